/*
 * TextDecoder turns RTF text bytes into QString in two ways. decode() maps each byte through a
 * 256-entry table per code page, built once and kept in tables_, and keeps the last table's
 * pointer for repeated calls on one page. collect() gathers bytes for take() to decode together
 * with a full QStringDecoder, so a sequence spread over several calls still decodes. Both drop
 * control characters below 0x20 other than tab.
 */
#include "rtfcharset.h"

#include "rtfformat.h"

#include <QStringDecoder>

namespace rtf {

const std::array<char16_t, 256> &TextDecoder::singleByteTable(int codePage) {
    auto it = tables_.find(codePage);
    if (it != tables_.end())
        return *it;
    std::array<char16_t, 256> t;
    // Bytes below 0x80 map to themselves; an unknown page falls back to windows-1252, and a byte
    // not decoding to exactly one UTF-16 unit becomes U+FFFD.
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(i);
    QStringDecoder decoder(CodePageName(codePage).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (decoder.isValid()) {
        for (int i = 0x80; i < 256; ++i) {
            const char b = char(i);
            QString s = decoder.decode(QByteArrayView(&b, 1));
            // Reset, so no state from one byte carries into the next.
            decoder.resetState();
            t[i] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
    }
    return *tables_.insert(codePage, t);
}

void TextDecoder::decode(const char *p, qsizetype n, int codePage, QString &out) {
    bool ascii = true;
    // Text wholly in 0x20..0x7F is appended as Latin-1 without a table.
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = uchar(p[i]) >= 0x20 && uchar(p[i]) < 0x80;
    if (ascii) {
        out.append(QLatin1StringView(p, n));
        return;
    }
    if (codePage != tableCodePage_) {
        table_ = &singleByteTable(codePage);
        tableCodePage_ = codePage;
    }
    const auto &table = *table_;
    // Written in place: appending character by character costs more than the look-ups.
    const qsizetype start = out.size();
    out.resize(start + n);
    // Example: bytes 41 0A 42 give "AB": the line feed is below 0x20 and skipped, so the string
    // shrinks from start + 3 to start + 2.
    char16_t *d = reinterpret_cast<char16_t *>(out.data()) + start;
    char16_t *const first = d;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = uchar(p[i]);
        if (b == '\t')
            *d++ = u'\t';
        else if (b >= 0x20)
            *d++ = table[b];
    }
    out.resize(start + (d - first));
}

void TextDecoder::collect(const char *p, qsizetype n, int codePage) {
    bytesCodePage_ = codePage;
    bytes_.append(p, n);
}

QString TextDecoder::take() {
    QStringDecoder decoder(CodePageName(bytesCodePage_).constData());
    QString s = decoder.isValid() ? decoder.decode(bytes_) : QString::fromLatin1(bytes_);
    bytes_.clear();
    s.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    return s;
}

char16_t UnicodeOfParam(int param) {
    int v = param;
    if (v < 0)
        v += 65536;
    return v > 0 && v <= 0xFFFF ? char16_t(v) : char16_t(0);
}

// Pairs are passed over whole; any other surrogate, such as two high halves in a row, becomes
// U+FFFD.
void ReplaceLoneSurrogates(QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
}

} // namespace rtf
