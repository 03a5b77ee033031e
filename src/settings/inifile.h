#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <optional>

// The INI-layout files pref.ini and ExpandedList. Files are UTF-8, written with CR LF line
// ends and read with either. Section and key names match without regard to case; blanks
// around a value and one pair of enclosing quotes are dropped; a value comes back cut to its
// first 254 characters. A missing file, section or key gives the caller's default; a key
// present with an empty value gives empty text.
//
// A stored value is always one line. A value that the reading rules would change (one holding
// a line break, with blanks at either end, or itself enclosed in quotes) is written inside
// double quotes with "%" as "%25", LF as "%0A" and CR as "%0D"; reading a double-quoted value
// turns those three back. Every other value is written as it is, as it always was.
//
// Paths need not be UTF-8 (see platform/nativepath.h): a value holding bytes that are not
// UTF-8 is written as those very bytes, and a file is read through PathFromNative, so such a
// path comes back as the same path.
//
// A file larger than kIniFileSizeLimit is damaged (no setting needs a fraction of that): the
// first read or write that meets it renames it aside, with ".damaged" added to its name, and
// goes on as if the file were missing, so the program starts with its defaults at once.

constexpr qint64 kIniFileSizeLimit = 4 * 1024 * 1024;

// A file set aside for its size, and the name it has now.
struct SetAsideIniFile {
    QString file;
    QString aside;
};
// The files set aside since the last call, each given once, so that the user hears of it.
QList<SetAsideIniFile> TakeSetAsideIniFiles();

// Files are parsed once and cached until they change, so reading many keys from one file
// stays linear.
QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &def);
// The same, for a caller whose default depends on whether the key is there at all: nothing
// when the file, the section or the key is missing.
std::optional<QString> FindIniValue(const QString &file, const QString &section,
                                    const QString &key);

// Replaces the key's value in place, adds a new key at the end of its section and a new
// section at the end of the file, creating the file when missing. The file is replaced
// atomically (platform/atomicfile.h); a failed write is passed over silently and leaves the
// file as it was; the return value says whether it succeeded. A file that already holds the
// very text the write would give is left as it is.
bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value);

struct IniEntry {
    QString section;
    QString key;
    QString value;
};

// Writes several values in one replacement of the file, with the same result as writing them
// one after the other with WriteIniValue.
bool WriteIniValues(const QString &file, const QList<IniEntry> &entries);

// Replaces the whole file by one holding only `entries` (as if it had been deleted and they
// were written one after the other), in one atomic write.
bool ReplaceIniFile(const QString &file, const QList<IniEntry> &entries);

// Replaces the whole file with one section holding the values as "1=", "2=" ... and "Count=":
// the same text ReplaceIniFile gives for those entries, made directly (a list of thousands of
// folders is written at every shut-down).
bool ReplaceIniFileWithList(const QString &file, const QString &section, const QStringList &values);
// The same write, with the file's way to the disk on a thread of its own, so that the caller
// goes on meanwhile (another file can wait for the disk at the same time): the text is made
// before this returns, and the result tells whether the file was written. Nothing may read
// or write the file before the result is ready.
std::future<bool> StartReplacingIniFileWithList(const QString &file, const QString &section,
                                                const QStringList &values);

// How many times a file was parsed so far (for tests of the cache).
int IniFileParseCount();
// How many times a file was written so far (for tests that settings go in one write).
int IniFileWriteCount();

// Paths of the two settings files in the program folder.
QString PrefIniPath();
QString ExpandedListPath();

// Conversions of the settings' text forms; `ok` tells whether the text converted.
bool IniToBool(const QString &text, bool *ok);
QString BoolToIni(bool value); // "True" / "False"
// Real numbers in the user's number format (the locale's decimal separator, no grouping).
double IniToReal(const QString &text, bool *ok);
QString RealToIni(double value);
qint64 IniToInt(const QString &text, bool *ok);
