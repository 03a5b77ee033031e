#pragma once

#include <QString>

// One value of an INI-layout file (pref.ini, ExpandedList). Files are UTF-8, written with
// CR LF line ends and read with either. Section and key names match without regard to
// case; blanks around a value and one pair of enclosing quotes are dropped; a value comes
// back cut to its first 254 characters. A missing file, section or key gives `def`; a key
// present with an empty value gives empty text. Files are parsed once and cached until
// they change, so reading many keys from a large file stays linear.
QString ReadIniValue(const QString &file, const QString &section, const QString &key,
                     const QString &def);

// Replaces the key's value in place, adds a new key at the end of its section and a new
// section at the end of the file, creating the file when missing. A failed write is
// passed over silently; the return value says whether it succeeded.
bool WriteIniValue(const QString &file, const QString &section, const QString &key,
                   const QString &value);

// How many times a file was parsed so far (for tests of the cache).
int IniFileParseCount();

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
