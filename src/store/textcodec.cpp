/*
 * Turns a note's bytes into text and back, keeping the encoding and byte-order mark they came with
 * so a save can write the same form. DecodePlainText fills a PlainText whose encoding and bom are
 * what EncodePlainText takes to write it back. LooksBinary screens a file's first bytes before it
 * is treated as text. DominantLineEnding reports the ending a text uses most, and WithLineFeeds
 * turns every ending into LF. The decode, encode and binary paths share only the constant names
 * and the mark table.
 */
#include "store/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace {

const char Utf8Bom[] = "\xEF\xBB\xBF";
const QByteArray Utf8 = QByteArrayLiteral("UTF-8");
const QByteArray Windows1251 = QByteArrayLiteral("windows-1251");

// The encodings recognised by their byte-order mark; UTF-32LE before UTF-16LE, whose mark
// starts the same way.
struct MarkedEncoding {
    QByteArrayView mark;
    const char *name;
    QStringConverter::Encoding encoding;
};
const std::array<MarkedEncoding, 4> &markedEncodings() {
    static const std::array<MarkedEncoding, 4> table = {{
        {QByteArrayView("\xFF\xFE\x00\x00", 4), "UTF-32LE", QStringConverter::Utf32LE},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), "UTF-32BE", QStringConverter::Utf32BE},
        {QByteArrayView("\xFF\xFE", 2), "UTF-16LE", QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), "UTF-16BE", QStringConverter::Utf16BE},
    }};
    return table;
}

// Returns the first entry whose mark starts the bytes. An input shorter than a mark cannot match
// it, so a two-byte input can only match a two-byte mark.
const MarkedEncoding *markedEncodingOf(QByteArrayView bytes) {
    for (const MarkedEncoding &m : markedEncodings()) {
        if (bytes.startsWith(m.mark))
            return &m;
    }
    return nullptr;
}

// Matched without regard to case, so "utf-16le" finds the UTF-16LE entry; "UTF-8" and
// "windows-1251" match none and fall to the code that follows.
const MarkedEncoding *markedEncodingNamed(const QByteArray &name) {
    for (const MarkedEncoding &m : markedEncodings()) {
        if (name.compare(m.name, Qt::CaseInsensitive) == 0)
            return &m;
    }
    return nullptr;
}

} // namespace

PlainText DecodePlainText(const QByteArray &bytes) {
    PlainText result;
    result.encoding = Utf8;
    // A UTF-16 or UTF-32 mark wins over every other test. The mark is cut from the text and bom is
    // set, so EncodePlainText puts the same mark back.
    if (const MarkedEncoding *marked = markedEncodingOf(bytes)) {
        result.encoding = marked->name;
        result.bom = true;
        QStringDecoder decoder(marked->encoding, QStringDecoder::Flag::Stateless);
        result.text = decoder.decode(QByteArrayView(bytes).sliced(marked->mark.size()));
        return result;
    }
    // The encoding stays "UTF-8" from the default above; only the three mark bytes are cut off.
    if (bytes.startsWith(Utf8Bom)) {
        result.bom = true;
        result.text = QString::fromUtf8(QByteArrayView(bytes).sliced(3));
        return result;
    }
    // hasError reports on this one decode, so a single pass both decodes and tests validity. Empty
    // input decodes without error and comes back as UTF-8 with no mark.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        result.text = std::move(text);
        return result;
    }
    // isValid is false when the Qt build has no converter of that name. The bytes are then read as
    // UTF-8 anyway, invalid sequences becoming replacement characters, and the encoding stays
    // "UTF-8".
    QStringDecoder cp1251(Windows1251.constData());
    if (cp1251.isValid()) {
        result.encoding = Windows1251;
        result.text = cp1251.decode(bytes);
    } else {
        result.text = QString::fromUtf8(bytes);
    }
    return result;
}

QByteArray EncodePlainText(const QString &text, const QByteArray &encoding, bool bom) {
    // UTF-16 and UTF-32 always get their mark, whatever bom says.
    if (const MarkedEncoding *marked = markedEncodingNamed(encoding)) {
        QStringEncoder encoder(marked->encoding, QStringEncoder::Flag::Stateless);
        return marked->mark.toByteArray() + QByteArray(encoder.encode(text));
    }
    // Text holding a character Windows-1251 lacks fails the error or round-trip test and falls
    // through to UTF-8 below, with a mark only when bom is set.
    if (encoding.compare(Windows1251, Qt::CaseInsensitive) == 0) {
        QStringEncoder encoder(Windows1251.constData());
        if (encoder.isValid()) {
            QByteArray bytes = encoder.encode(text);
            // Only when the bytes read back as the same text has nothing been lost.
            QStringDecoder check(Windows1251.constData());
            if (!encoder.hasError() && QString(check.decode(bytes)) == text)
                return bytes;
        }
    }
    // Reached for "UTF-8", any name not known here, and Windows-1251 text that could not be
    // written whole.
    QByteArray bytes = text.toUtf8();
    if (bom)
        bytes.prepend(Utf8Bom);
    return bytes;
}

bool LooksBinary(QByteArrayView head) {
    // Only the first kBinaryCheckLength bytes are searched; a shorter head is used whole.
    head = head.first(qMin(head.size(), kBinaryCheckLength));
    // A UTF-16 or UTF-32 mark means text, since such text holds NUL bytes in its ordinary
    // characters.
    if (markedEncodingOf(head))
        return false;
    // Signatures that a note could hardly start with; most binary files also hold a NUL.
    static const QByteArrayView signatures[] = {
        "\x89PNG\r\n",
        "GIF87a",
        "GIF89a",
        "\xFF\xD8\xFF",
        "%PDF-",
        "PK\x03\x04",
        "\x7F"
        "ELF",
        "\x1F\x8B",
        "\xFD"
        "7zXZ",
        "7z\xBC\xAF\x27\x1C",
        "Rar!\x1A\x07",
        "\xD0\xCF\x11\xE0\xA1\xB1",
        "\x1A\x45\xDF\xA3",
        "ID3\x03",
        "ID3\x04",
        "fLaC",
    };
    for (const QByteArrayView &signature : signatures) {
        if (head.startsWith(signature))
            return true;
    }
    // Video and other ISO media files name their kind after a length.
    if (head.size() >= 8 && head.sliced(4, 4) == "ftyp")
        return true;
    return head.contains('\0');
}

// An LF right after a CR is skipped, so CR LF counts once. Example: "a\r\nb\nc\r\n" gives crlf 2,
// lf 1 and returns "\r\n". With cr 1 and lf 1, cr > lf fails and "\n" is returned.
QByteArray DominantLineEnding(QStringView text) {
    qsizetype crlf = 0, lf = 0, cr = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (c == QLatin1Char('\n')) {
            ++lf;
        }
    }
    // crlf > 0 keeps a text with no line endings from returning "\r\n"; it falls through to "\n".
    if (crlf >= lf && crlf >= cr && crlf > 0)
        return QByteArrayLiteral("\r\n");
    if (cr > lf)
        return QByteArrayLiteral("\r");
    return QByteArrayLiteral("\n");
}

QString WithLineFeeds(QString text) {
    // A text without CR is returned as it came.
    if (!text.contains(QLatin1Char('\r')))
        return text;
    // CR LF is replaced first, or each pair would become two LFs. Example: "a\r\nb\rc" becomes
    // "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
