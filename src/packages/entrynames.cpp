/*
 * Decodes the raw byte names of archive entries: ASCII as it is, then UTF-8. A name that is not
 * valid UTF-8 is read as DOS code page 866 or Windows 1251, whichever turns it into Cyrillic
 * letters and name signs only. When both do, a vote across the whole package settles it.
 * Backslashes become slashes. CheckEntryName refuses names that would leave the target folder or
 * name a root or a drive, and ImportedCopyName builds a stamped name within a byte limit.
 */
#include "packages/entrynames.h"

#include "platform/nativepath.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

// Code page 866 from 0x80 on: Cyrillic letters, the box-drawing characters of DOS screens
// and a few signs.
constexpr char16_t kCp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// The letters of Russian, Ukrainian and Belarusian: what names are written in.
bool isCyrillicLetter(char16_t c) {
    return (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451 || c == 0x0404 ||
           c == 0x0454 || c == 0x0406 || c == 0x0456 || c == 0x0407 || c == 0x0457 || c == 0x0490 ||
           c == 0x0491 || c == 0x040E || c == 0x045E;
}

// Signs that a name may hold beside its letters: "№", quotes, dashes, "…", "°", a no-break
// space.
bool isNameSign(char16_t c) {
    switch (c) {
    case 0x2116:
    case 0x00AB:
    case 0x00BB:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2013:
    case 0x2014:
    case 0x2026:
    case 0x00B0:
    case 0x00A0:
        return true;
    default:
        return false;
    }
}

// True when every character past ASCII is a letter or a name's sign, and one at least a
// letter.
bool readsAsWords(const QString &text) {
    // Stays false for a text with nothing past ASCII, so a pure ASCII name never reads as words.
    bool letter = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80)
            continue;
        if (isCyrillicLetter(c))
            letter = true;
        else if (!isNameSign(c))
            return false;
    }
    return letter;
}

// Each byte maps to exactly one character, so every byte string decodes; only the table's letters
// tell the code pages apart.
QString fromCp866(QByteArrayView raw) {
    QString text;
    text.reserve(raw.size());
    for (const char c : raw) {
        const uchar b = uchar(c);
        text += b < 0x80 ? QChar(b) : QChar(kCp866High[b - 0x80]);
    }
    return text;
}

QString fromCp1251(QByteArrayView raw) {
    QStringDecoder cp1251("windows-1251");
    // Without a windows-1251 codec in Qt, the result is empty, which readsAsWords rejects, so that
    // page is never chosen.
    return cp1251.isValid() ? QString(cp1251.decode(raw)) : QString();
}

bool isAscii(QByteArrayView raw) {
    return std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 0x80; });
}

bool isUtf8(QByteArrayView raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless keeps no partial sequence for a later call, so a sequence cut off at the end
    // counts as an error.
    const QString text = utf8.decode(raw); // decoded only when made a QString
    return !utf8.hasError();
}

bool isDriveLetter(const QString &part) {
    // Only an ASCII letter counts, so a Cyrillic letter followed by a colon is an ordinary name.
    return part.size() == 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter() &&
           part.at(0).unicode() < 0x80;
}

} // namespace

// Each name is tried in both pages; a name that reads as words in both is Either, and the caller
// decides.
NameCodePage NameCodePageOf(QByteArrayView raw) {
    const bool cp866 = readsAsWords(fromCp866(raw));
    const bool cp1251 = readsAsWords(fromCp1251(raw));
    if (cp866 && cp1251)
        return NameCodePage::Either;
    if (cp866)
        return NameCodePage::Cp866;
    return cp1251 ? NameCodePage::Cp1251 : NameCodePage::Neither;
}

QString DecodeEntryName(QByteArrayView raw, NameCodePage package) {
    QString text;
    // Most names are plain ASCII: no decoder needed (a package may hold 100,000 names).
    if (isAscii(raw)) {
        // Below 0x80, Latin-1 and ASCII agree, and fromLatin1 is the cheapest conversion.
        text = QString::fromLatin1(raw);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(raw);
        if (utf8.hasError()) {
            NameCodePage page = NameCodePageOf(raw);
            // Either defers to the package's page; if that is Neither too, the name goes to
            // PathFromNative.
            if (page == NameCodePage::Either)
                page = package;
            if (page == NameCodePage::Cp866)
                text = fromCp866(raw);
            else if (page == NameCodePage::Cp1251)
                text = fromCp1251(raw);
            else
                text = PathFromNative(raw);
        }
    }
    // The replacement runs after decoding, so only real backslash characters become separators.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return text;
}

QStringList DecodeEntryNames(const std::vector<QByteArrayView> &raw) {
    // The names that tell their code page by themselves vote for the package's.
    bool cp866 = false, cp1251 = false;
    for (const QByteArrayView name : raw) {
        // ASCII and valid UTF-8 names say nothing about a DOS or Windows code page, so they do not
        // vote.
        if (isAscii(name) || isUtf8(name))
            continue;
        const NameCodePage page = NameCodePageOf(name);
        cp866 = cp866 || page == NameCodePage::Cp866;
        cp1251 = cp1251 || page == NameCodePage::Cp1251;
    }
    // Example: one name that reads only as 866 and one that reads only as 1251 make cp866 ==
    // cp1251, so the package is Neither, as it is when no name votes.
    const NameCodePage package = cp866 == cp1251 ? NameCodePage::Neither
                                 : cp866         ? NameCodePage::Cp866
                                                 : NameCodePage::Cp1251;
    QStringList names;
    names.reserve(qsizetype(raw.size()));
    for (const QByteArrayView name : raw)
        names.append(DecodeEntryName(name, package));
    return names;
}

EntryNameProblem CheckEntryName(const QString &name, QStringList *parts, bool *folder) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder)
        *folder = path.endsWith(QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return EntryNameProblem::Absolute;
    QStringList kept;
    // SkipEmptyParts turns "a//b" into "a" and "b", and "." parts are skipped below, so "./a" is
    // checked as "a".
    const QStringList split = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : split) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return EntryNameProblem::ParentFolder;
        // "C:" anywhere would name another disk to a Windows reader of the same store.
        if (isDriveLetter(part.left(2)) && (part.size() == 2 || kept.isEmpty()))
            return EntryNameProblem::DriveLetter;
        kept.append(part);
    }
    // A name made only of slashes and dots ends here as Empty.
    if (kept.isEmpty())
        return EntryNameProblem::Empty;
    // Both outputs are optional; the folder flag is set even for a refused name, while parts is
    // written only when the name passes.
    if (parts)
        *parts = kept;
    return EntryNameProblem::None;
}

bool IsPlainEntryPart(QStringView part) {
    // Unlike CheckEntryName, this refuses only a drive exactly two characters long, so "D:x"
    // passes.
    if (part.isEmpty() || part == u"." || part == u"..")
        return false;
    if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')))
        return false;
    return !isDriveLetter(part.toString());
}

QString EntryProblemText(EntryNameProblem problem) {
    // Each problem has a short text in Russian; None gives an empty string.
    switch (problem) {
    case EntryNameProblem::None:
        return QString();
    case EntryNameProblem::Empty:
        return QStringLiteral("пустое имя");
    case EntryNameProblem::Absolute:
        return QStringLiteral("абсолютный путь");
    case EntryNameProblem::DriveLetter:
        return QStringLiteral("имя диска");
    case EntryNameProblem::ParentFolder:
        return QStringLiteral("выход из папки (\"..\")");
    }
    return QString();
}

QString ImportedCopyName(const QString &name, const QDateTime &when, int number,
                         qsizetype maxBytes) {
    QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // A number from 2 upward follows the time, so copies stamped in the same second differ; 1 adds
    // nothing.
    if (number > 1)
        stamp += QLatin1Char(' ') + QString::number(number);
    stamp = QStringLiteral(" (импорт ") + stamp + QLatin1Char(')');
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts the name, not an extension.
    const QString stem = dot <= 0 ? name : name.left(dot);
    // Example: "notes.txt" keeps ".txt" after the stamp, while ".bashrc" and "notes" have no
    // extension; the stem gets maxBytes less the native size of the stamp and extension.
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    // A long name gives up the end of its stem.
    return NameFittingBytes(stem, maxBytes - NativePath(stamp + extension).size()) + stamp +
           extension;
}
