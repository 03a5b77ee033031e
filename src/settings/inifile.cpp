#include "settings/inifile.h"

#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "platform/programfolder.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

constexpr int kMaxValueLength = 254;
int g_parseCount = 0;
int g_writeCount = 0;

// What tells that a file changed since it was parsed: a write replaces the file, so its
// identity changes even when size and time come out the same.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identityOf(const struct stat &info) {
    return {info.st_dev, info.st_ino, info.st_size,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

struct ParsedIni {
    FileIdentity identity;
    QString text; // the whole file, for writing values into it without reading it again
    // Lower-cased "section\nkey" to the value of its first occurrence.
    QHash<QString, QString> values;
};

QHash<QString, ParsedIni> &cache() {
    static QHash<QString, ParsedIni> parsed;
    return parsed;
}

QString lookupKey(const QString &section, const QString &key) {
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}

// A line "[name]" (blanks allowed around it); gives the name.
bool sectionName(QStringView line, QString *name) {
    const QStringView t = line.trimmed();
    if (t.size() < 2 || t.front() != QLatin1Char('[') || t.back() != QLatin1Char(']'))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed().toString();
    return true;
}

bool isQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// True when reading the value back as written would give other text.
bool needsQuotedForm(const QString &value) {
    if (value.isEmpty())
        return false;
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return true;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    return value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
}

QString storedForm(const QString &value) {
    if (!needsQuotedForm(value))
        return value;
    QString out;
    out.reserve(value.size() + 8);
    out += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("%0A");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("%0D");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Turns back "%25", "%0A" and "%0D" (either letter case); any other "%" stays.
QString unescaped(QStringView quoted) {
    if (!quoted.contains(QLatin1Char('%')))
        return quoted.toString();
    QString out;
    out.reserve(quoted.size());
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == QLatin1Char('%') && i + 2 < quoted.size()) {
            const QChar first = quoted[i + 1];
            const QChar second = quoted[i + 2].toUpper();
            QChar decoded;
            if (first == QLatin1Char('2') && second == QLatin1Char('5'))
                decoded = QLatin1Char('%');
            else if (first == QLatin1Char('0') && second == QLatin1Char('A'))
                decoded = QLatin1Char('\n');
            else if (first == QLatin1Char('0') && second == QLatin1Char('D'))
                decoded = QLatin1Char('\r');
            if (!decoded.isNull()) {
                out += decoded;
                i += 2;
                continue;
            }
        }
        out += quoted[i];
    }
    return out;
}

QString cleanValue(QStringView raw) {
    QStringView v = raw.trimmed();
    QString value;
    if (v.size() >= 2 && v.front() == QLatin1Char('"') && v.back() == v.front())
        value = unescaped(v.mid(1, v.size() - 2));
    else if (v.size() >= 2 && v.front() == QLatin1Char('\'') && v.back() == v.front())
        value = v.mid(1, v.size() - 2).toString();
    else
        value = v.toString();
    value.truncate(kMaxValueLength);
    return value;
}

QStringList splitLines(const QString &text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

// Renames a file past the size limit aside, under a name of its own that ends in ".damaged"
// (never over an earlier one). True when the file is no longer in the way.
// The files set aside and not yet reported (a write on another thread may set one aside).
QMutex setAsideMutex;
QList<SetAsideIniFile> setAsideFiles;

bool setAside(const QByteArray &native) {
    for (int n = 1; n < 1000; ++n) {
        const QByteArray aside =
            n == 1 ? native + ".damaged" : native + '.' + QByteArray::number(n) + ".damaged";
        struct stat info {};
        if (::lstat(aside.constData(), &info) == 0)
            continue;
        if (::rename(native.constData(), aside.constData()) != 0)
            return false;
        const QMutexLocker lock(&setAsideMutex);
        setAsideFiles.append({PathFromNative(native), PathFromNative(aside)});
        return true;
    }
    return false;
}

enum class FileState { Missing, Read, Damaged, Unreadable };

// The file's stat; a file past the size limit is set aside and reads as missing (`Damaged`).
FileState statSettingsFile(const QByteArray &native, struct stat *info) {
    if (::stat(native.constData(), info) != 0 || !S_ISREG(info->st_mode))
        return FileState::Missing;
    if (info->st_size > kIniFileSizeLimit) {
        setAside(native);
        return FileState::Damaged;
    }
    return FileState::Read;
}

// The file's text, read as paths are (bytes that are not UTF-8 keep their exact form).
FileState readText(const QString &file, QString *text, FileIdentity *identity = nullptr) {
    const QByteArray native = NativePath(file);
    struct stat info {};
    const FileState state = statSettingsFile(native, &info);
    if (state != FileState::Read)
        return state;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FileState::Unreadable;
    // The file may have changed since the stat: read what is there, but never past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype length = 0;
    while (length < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return FileState::Unreadable;
        }
        if (got == 0)
            break;
        length += got;
        if (length == bytes.size() && bytes.size() <= kIniFileSizeLimit)
            bytes.resize(qMin<qsizetype>(bytes.size() * 2, kIniFileSizeLimit + 1));
    }
    struct stat after {};
    const bool statted = ::fstat(fd, &after) == 0;
    ::close(fd);
    if (length > kIniFileSizeLimit) {
        setAside(native);
        return FileState::Damaged;
    }
    bytes.truncate(length);
    if (identity && statted)
        *identity = identityOf(after);
    *text = PathFromNative(bytes);
    return FileState::Read;
}

ParsedIni parse(QString text, const FileIdentity &identity) {
    ParsedIni entry;
    entry.identity = identity;
    QString section;
    for (const QString &line : splitLines(text)) {
        QString name;
        if (sectionName(line, &name)) {
            section = name.toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isNull())
            continue;
        const QString key = section + QLatin1Char('\n') + line.left(eq).trimmed().toLower();
        if (!entry.values.contains(key))
            entry.values.insert(key, cleanValue(QStringView(line).mid(eq + 1)));
    }
    entry.text = std::move(text);
    return entry;
}

const ParsedIni *parsed(const QString &file) {
    const QByteArray native = NativePath(file);
    struct stat info {};
    if (statSettingsFile(native, &info) != FileState::Read) {
        cache().remove(file);
        return nullptr;
    }
    const auto cached = cache().constFind(file);
    if (cached != cache().constEnd() && cached->identity == identityOf(info))
        return &*cached;

    QString text;
    FileIdentity identity;
    if (readText(file, &text, &identity) != FileState::Read) {
        cache().remove(file);
        return nullptr;
    }
    ++g_parseCount;
    return &*cache().insert(file, parse(std::move(text), identity));
}

// The file's text as it is now: the one parsed last while the file has not changed since,
// else read anew.
FileState currentText(const QString &file, QString *text) {
    struct stat info {};
    const FileState state = statSettingsFile(NativePath(file), &info);
    if (state != FileState::Read)
        return state;
    const auto cached = cache().constFind(file);
    if (cached != cache().constEnd() && cached->identity == identityOf(info)) {
        *text = cached->text;
        return FileState::Read;
    }
    return readText(file, text);
}

// The lines of a file, grouped by section, for writing values into it. Each value is placed
// exactly as it would be by editing the file line by line: only the first section of a name
// is looked at, the first line of a key is replaced, and a new key goes after the last
// non-blank line of its section.
class IniLines {
public:
    explicit IniLines(const QString &text) {
        QStringList lines = splitLines(text);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        m_blocks.append(Block()); // the lines before the first section
        for (QString &line : lines) {
            QString name;
            if (sectionName(line, &name)) {
                const QString lower = name.toLower();
                m_sections.emplace(lower, m_blocks.size()); // the first one stays
                Block block;
                block.header = std::move(line);
                m_blocks.append(std::move(block));
                continue;
            }
            Block &block = m_blocks.last();
            const bool blank = line.trimmed().isEmpty();
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0) {
                const QString key = line.left(eq).trimmed().toLower();
                block.keys.emplace(key, block.lines.size()); // the first one stays
            }
            block.lines.append(std::move(line));
            if (!blank)
                block.end = block.lines.size();
        }
    }

    void set(const IniEntry &entry) {
        const QString wantedSection = entry.section.trimmed().toLower();
        const QString wantedKey = entry.key.trimmed().toLower();
        QString line = entry.key + QLatin1Char('=') + storedForm(entry.value);
        const auto found = m_sections.find(wantedSection);
        if (found == m_sections.end()) {
            Block block;
            block.header = QLatin1Char('[') + entry.section + QLatin1Char(']');
            block.lines.append(std::move(line));
            block.end = 1;
            block.keys.emplace(wantedKey, 0);
            m_sections.emplace(wantedSection, m_blocks.size());
            m_blocks.append(std::move(block));
            return;
        }
        Block &block = m_blocks[found->second];
        if (const auto key = block.keys.find(wantedKey); key != block.keys.end()) {
            block.lines[key->second] = std::move(line);
            return;
        }
        // Only blank lines follow the section's end, so no key line moves.
        block.lines.insert(block.end, std::move(line));
        block.keys.emplace(wantedKey, block.end);
        ++block.end;
    }

    QByteArray bytes() const {
        QString text;
        const QLatin1String crlf("\r\n");
        for (const Block &block : m_blocks) {
            if (!block.header.isNull())
                text += block.header + crlf;
            for (const QString &line : block.lines)
                text += line + crlf;
        }
        return NativePath(text);
    }

private:
    struct Block {
        QString header; // null for the lines before the first section
        QStringList lines;
        qsizetype end = 0; // after the last non-blank line
        // Lower-cased key to its first line. (The standard map: with thousands of keys,
        // as in a long list of expanded folders, Qt's hash spends milliseconds growing.)
        std::unordered_map<QString, qsizetype> keys;
    };
    QList<Block> m_blocks;
    std::unordered_map<QString, qsizetype> m_sections; // lower-cased name to its first block
};

// Writes the file, and keeps what was written as the file's parsed text, so that reading or
// writing values next needs no read of the file.
bool writeLines(const QString &file, const QByteArray &bytes) {
    ++g_writeCount;
    const bool ok = WriteFileAtomically(file, bytes);
    cache().remove(file);
    struct stat info {};
    if (ok && ::stat(NativePath(file).constData(), &info) == 0)
        cache().insert(file, parse(PathFromNative(bytes), identityOf(info)));
    return ok;
}

} // namespace

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &def) {
    return FindIniValue(file, section, key).value_or(def);
}

std::optional<QString> FindIniValue(const QString &file, const QString &section,
                                    const QString &key) {
    const ParsedIni *ini = parsed(file);
    if (!ini)
        return std::nullopt;
    const auto it = ini->values.constFind(lookupKey(section, key));
    if (it == ini->values.constEnd())
        return std::nullopt;
    return *it;
}

bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value) {
    return WriteIniValues(file, {IniEntry{section, key, value}});
}

bool WriteIniValues(const QString &file, const QList<IniEntry> &entries) {
    QString text;
    const FileState state = currentText(file, &text);
    if (state == FileState::Unreadable)
        return false; // never replace settings that could not be read
    IniLines lines(text);
    for (const IniEntry &entry : entries)
        lines.set(entry);
    const QByteArray bytes = lines.bytes();
    // Values written back as they stand leave the file alone.
    if (state == FileState::Read && bytes == NativePath(text))
        return true;
    return writeLines(file, bytes);
}

bool ReplaceIniFile(const QString &file, const QList<IniEntry> &entries) {
    struct stat info {};
    statSettingsFile(NativePath(file), &info); // a damaged file is kept aside, not lost
    IniLines lines{QString()};
    for (const IniEntry &entry : entries)
        lines.set(entry);
    return writeLines(file, lines.bytes());
}

namespace {

// The text of ReplaceIniFileWithList, as the bytes to write. Only plain functions: it may run
// on a thread of its own.
QByteArray listFileBytes(const QString &section, const QStringList &values) {
    const QLatin1String crlf("\r\n");
    QString text;
    text.reserve(32 + values.size() * 48);
    text += QLatin1Char('[');
    text += section;
    text += QLatin1Char(']');
    text += crlf;
    // Appended piece by piece: thousands of lines make no temporary strings.
    char number[24];
    const auto appendNumber = [&](qsizetype n) {
        const auto end = std::to_chars(number, number + sizeof number, n).ptr;
        text += QLatin1String(number, end);
    };
    for (qsizetype i = 0; i < values.size(); ++i) {
        appendNumber(i + 1);
        text += QLatin1Char('=');
        text += storedForm(values[i]);
        text += crlf;
    }
    text += QLatin1String("Count=");
    appendNumber(values.size());
    text += crlf;
    return NativePath(text);
}

// What comes before a list file is replaced: a damaged file is kept aside, not lost, and
// nothing read of the file before stays cached.
void prepareListFile(const QString &file) {
    struct stat info {};
    statSettingsFile(NativePath(file), &info);
    cache().remove(file);
    ++g_writeCount;
}

} // namespace

bool ReplaceIniFileWithList(const QString &file, const QString &section,
                            const QStringList &values) {
    prepareListFile(file);
    const bool ok = WriteFileAtomically(file, listFileBytes(section, values));
    cache().remove(file);
    return ok;
}

std::future<bool> StartReplacingIniFileWithList(const QString &file, const QString &section,
                                                const QStringList &values) {
    prepareListFile(file);
    const auto write = [file, section, values] {
        return WriteFileAtomically(file, listFileBytes(section, values));
    };
    try {
        return std::async(std::launch::async, write);
    } catch (const std::system_error &) {
        // No thread to be had: the file is written here and now.
        std::promise<bool> written;
        written.set_value(write());
        return written.get_future();
    }
}

int IniFileParseCount() {
    return g_parseCount;
}

int IniFileWriteCount() {
    return g_writeCount;
}

QString PrefIniPath() {
    return ProgramFolder() + QStringLiteral("pref.ini");
}
QString ExpandedListPath() {
    return ProgramFolder() + QStringLiteral("ExpandedList");
}

bool IniToBool(const QString &text, bool *ok) {
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    const double number = QLocale().toDouble(t, ok);
    if (!*ok)
        return false;
    return number != 0;
}

QString BoolToIni(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

double IniToReal(const QString &text, bool *ok) {
    return QLocale().toDouble(text.trimmed(), ok);
}

QString RealToIni(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

qint64 IniToInt(const QString &text, bool *ok) {
    const QString t = text.trimmed();
    const qint64 v = t.toLongLong(ok, 10);
    if (*ok)
        return v;
    // Whole numbers written in the real-number form ("8000.0", "8000,0").
    const double d = QLocale().toDouble(t, ok);
    if (*ok && d == static_cast<double>(static_cast<qint64>(d)))
        return static_cast<qint64>(d);
    *ok = false;
    return 0;
}

QList<SetAsideIniFile> TakeSetAsideIniFiles() {
    const QMutexLocker lock(&setAsideMutex);
    return std::exchange(setAsideFiles, {});
}
