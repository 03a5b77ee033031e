#include "history/changedline.h"

#include "store/textcodec.h"

#include <QStringDecoder>

namespace {

// The line of `bytes` starting at `start`, without its ending.
QByteArray lineAt(const QByteArray &bytes, qsizetype start) {
    qsizetype end = start;
    while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
        ++end;
    return bytes.mid(start, end - start);
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A line of RTF as the words it shows: control words and braces left out, \'hh as a
// Windows-1251 character and \uN as the character N.
QString rtfLineText(const QByteArray &line) {
    QString text;
    QByteArray pending; // \'hh bytes, decoded together
    auto flush = [&] {
        if (!pending.isEmpty())
            text += QStringDecoder("windows-1251").decode(pending);
        pending.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '{' || c == '}')
            continue;
        if (c != '\\') {
            flush();
            text += QChar::fromLatin1(c);
            continue;
        }
        if (i + 1 >= line.size())
            break;
        const char n = line.at(i + 1);
        if (n == '\'' && i + 3 < line.size() && hexDigit(line.at(i + 2)) >= 0 &&
            hexDigit(line.at(i + 3)) >= 0) {
            pending.append(char(hexDigit(line.at(i + 2)) * 16 + hexDigit(line.at(i + 3))));
            i += 3;
            continue;
        }
        if (!isLetter(n)) {
            flush();
            if (n == '\\' || n == '{' || n == '}')
                text += QChar::fromLatin1(n);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < line.size() && isLetter(line.at(j)))
            ++j;
        const QByteArray word = line.mid(i + 1, j - i - 1);
        const qsizetype numberStart = j;
        if (j < line.size() && line.at(j) == '-')
            ++j;
        while (j < line.size() && line.at(j) >= '0' && line.at(j) <= '9')
            ++j;
        if (word == "u") {
            flush();
            const int code = line.mid(numberStart, j - numberStart).toInt();
            text += QChar(char16_t(code < 0 ? code + 65536 : code));
            // The replacement character that follows for older readers.
            if (j < line.size() && line.at(j) == ' ')
                ++j;
            if (j < line.size() && line.at(j) != '\\' && line.at(j) != '{' && line.at(j) != '}')
                ++j;
        } else if (j < line.size() && line.at(j) == ' ') {
            ++j;
        }
        if (word == "tab")
            text += QLatin1Char(' ');
        i = j - 1;
    }
    flush();
    return text;
}

} // namespace

QString FirstChangedLine(const QByteArray &version, const QByteArray &next, bool rich,
                         qsizetype maxLength) {
    if (version == next)
        return {};
    // The common start, then back to the start of its line.
    qsizetype same = 0;
    const qsizetype shorter = std::min(version.size(), next.size());
    while (same < shorter && version.at(same) == next.at(same))
        ++same;
    qsizetype start = same;
    while (start > 0 && version.at(start - 1) != '\n' && version.at(start - 1) != '\r')
        --start;
    // A version that only lacks what was added at its end shows the added line.
    const QByteArray &shown = start < version.size() ? version : next;
    const QByteArray line = lineAt(shown, start);
    QString text = rich ? rtfLineText(line) : DecodePlainText(line).text;
    text = text.simplified();
    if (text.size() > maxLength)
        text = text.left(maxLength - 1) + QChar(0x2026);
    return text;
}
