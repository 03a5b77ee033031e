/*
 * Implements the byte-keeping path form: PathFromNative decodes valid UTF-8 and turns each other
 * byte into U+DC00 + byte, and NativePath turns it back by writing each unpaired escape as its one
 * byte and all else as UTF-8. HasUndecodedBytes is the shared test for an unpaired escape; it
 * picks the fast paths and decides which parts ShownPath reads as Windows-1251. NameFittingBytes
 * and TypeOfPath measure and stat through NativePath, so they see the bytes the file system sees.
 */
#include "platform/nativepath.h"

#include <QStringDecoder>
#include <QStringList>

#include <sys/stat.h>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Only U+DC80..U+DCFF: a byte below 0x80 is always valid UTF-8 and is never escaped.
bool isEscapedByte(char16_t c) {
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the byte there does not start
// one (overlong forms, surrogates and values past U+10FFFF are not valid).
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto byte = [&](qsizetype i) { return uchar(bytes[i]); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return 1;
    qsizetype length;
    char32_t value;
    // 0xC0 and 0xC1 are left out because they only start overlong two-byte forms; leads from 0xF5
    // would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes is invalid.
    if (at + length > bytes.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const uchar next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Example: E0 80 80 builds 0, below 0x800, so it is overlong; ED A0 80 builds 0xD800, a
    // surrogate; both return 0.
    if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QByteArray NativePath(const QString &path) {
    if (!HasUndecodedBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    // Three bytes per UTF-16 unit is the most any unit can need: a BMP character takes three, a
    // pair four for two units, an escape one.
    bytes.reserve(path.size() * 3);
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            bytes += QStringView(path).sliced(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // A low surrogate right after a high one is half of an ordinary character.
        const bool paired = i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode());
        if (isEscapedByte(c) && !paired) {
            // The text before the escape is written first, so the bytes keep their order.
            flushRun(i);
            bytes += char(c - kEscapeBase);
            runStart = i + 1;
        }
    }
    flushRun(path.size());
    return bytes;
}

QString PathFromNative(QByteArrayView bytes) {
    // Stateless decoding lets hasError() judge the whole input after one call; fully valid input
    // returns at once.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QString result;
    result.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        result += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        // Example: bytes 61 E9 62: E9 starts a three-byte form with too few bytes after it, so the
        // result is "a", U+DCE9, "b".
        result += QChar(char16_t(kEscapeBase + uchar(bytes[i])));
        runStart = ++i;
    }
    result += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
    return result;
}

bool HasUndecodedBytes(const QString &path) {
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (isEscapedByte(c) && !(i > 0 && QChar::isHighSurrogate(path.at(i - 1).unicode())))
            return true;
    }
    return false;
}

QString ShownPath(const QString &path) {
    if (!HasUndecodedBytes(path))
        return path;
    // Without that codec the raw bytes go through fromUtf8, which shows each undecoded byte as a
    // replacement character.
    QStringDecoder cp1251("windows-1251");
    if (!cp1251.isValid())
        return QString::fromUtf8(NativePath(path));
    // Each part is shown on its own: a folder named in UTF-8 keeps its letters even when a
    // document inside it has an old name.
    const QStringList parts = path.split(QLatin1Char('/'));
    QStringList shown;
    shown.reserve(parts.size());
    for (const QString &part : parts)
        shown.append(HasUndecodedBytes(part) ? QString(cp1251.decode(NativePath(part))) : part);
    return shown.join(QLatin1Char('/'));
}

QString NameFittingBytes(QString name, qsizetype maxBytes) {
    // Example: "ab€" with maxBytes 3 is 5 bytes; one chop leaves "ab", 2 bytes. A maxBytes of 0 or
    // less yields an empty name.
    while (!name.isEmpty() && NativePath(name).size() > maxBytes) {
        const bool pair = name.size() > 1 && name.back().isLowSurrogate() &&
                          name.at(name.size() - 2).isHighSurrogate();
        // A surrogate pair is chopped whole, so no lone high half is left.
        name.chop(pair ? 2 : 1);
    }
    return name;
}

PathType TypeOfPath(const QString &path) {
    struct stat info {};
    // Any stat failure, such as a refused parent folder, reads as Missing.
    if (::stat(NativePath(path).constData(), &info) != 0)
        return PathType::Missing;
    if (S_ISREG(info.st_mode))
        return PathType::File;
    return S_ISDIR(info.st_mode) ? PathType::Folder : PathType::Other;
}
