#include "settings/inifile.h"

#include "store/paths.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr int kMaxValueLength = 254;
int g_parseCount = 0;

struct ParsedIni {
    qint64 size = -1;
    QDateTime modified;
    // Lower-cased "section\nkey" to the raw value of its first occurrence.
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

QString cleanValue(QStringView raw) {
    QStringView v = raw.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
        v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxValueLength).toString();
}

QStringList splitLines(const QString &text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normalized.split(QLatin1Char('\n'));
}

QString readText(const QString &file, bool *exists) {
    QFile f(file);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return QString();
    return QString::fromUtf8(f.readAll());
}

const ParsedIni *parsed(const QString &file) {
    const QFileInfo info(file);
    if (!info.isFile())
        return nullptr;
    ParsedIni &entry = cache()[file];
    if (entry.size == info.size() && entry.modified == info.lastModified())
        return &entry;

    bool exists = false;
    const QString text = readText(file, &exists);
    ++g_parseCount;
    entry = ParsedIni();
    entry.size = info.size();
    entry.modified = info.lastModified();
    QString section;
    QString sectionKey;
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
    return &entry;
}

} // namespace

QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &def) {
    const ParsedIni *ini = parsed(file);
    if (!ini)
        return def;
    const auto it = ini->values.constFind(lookupKey(section, key));
    return it == ini->values.constEnd() ? def : *it;
}

bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value) {
    bool exists = false;
    QStringList lines = splitLines(readText(file, &exists));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const QString wantedSection = section.trimmed().toLower();
    const QString wantedKey = key.trimmed().toLower();
    const QString entry = key + QLatin1Char('=') + value;

    qsizetype sectionStart = -1; // index of the section's header line
    qsizetype sectionEnd = -1;   // index after its last key line
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        QString name;
        if (sectionName(lines[i], &name)) {
            if (sectionStart >= 0)
                break; // the section ended
            if (name.toLower() == wantedSection)
                sectionStart = sectionEnd = i + 1;
            continue;
        }
        if (sectionStart < 0)
            continue;
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed().toLower() == wantedKey) {
            lines[i] = entry;
            replaced = true;
        } else if (!lines[i].trimmed().isEmpty()) {
            sectionEnd = i + 1;
        }
    }
    if (!replaced) {
        if (sectionStart < 0) {
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        } else {
            lines.insert(sectionEnd, entry);
        }
    }

    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes = lines.join(QStringLiteral("\r\n")).toUtf8();
    bytes += "\r\n";
    out.write(bytes);
    const bool ok = out.commit();
    cache().remove(file);
    return ok;
}

int IniFileParseCount() {
    return g_parseCount;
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
