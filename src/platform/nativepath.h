#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Names on disk are bytes and need not be UTF-8: archives made on Windows keep their cp1251 or
// cp866 names. A path in the program is a QString that maps back to its exact bytes: valid
// UTF-8 reads as its text, and every other byte b becomes the lone low surrogate U+DC00 + b
// (b is 0x80..0xFF), which no decoded text can hold. Every file system call goes through
// NativePath(); QFile::encodeName would turn such a path into another file's name.

// The path's exact bytes on disk.
QByteArray NativePath(const QString &path);

// The program's form of a name or path read from the file system.
QString PathFromNative(QByteArrayView bytes);

// True when the path holds bytes that are not UTF-8.
bool HasUndecodedBytes(const QString &path);

// What a person sees for a name or path: unchanged when it is UTF-8; otherwise its bytes read
// as Windows-1251, the likely origin of such a name. Only for showing: never for the disk.
QString ShownPath(const QString &path);

// `name` without as many whole characters at its end as it takes for its bytes on disk to fit
// `maxBytes` (a surrogate pair is one character, and so is each undecoded byte).
QString NameFittingBytes(QString name, qsizetype maxBytes);

// What a path names on disk, links followed.
enum class PathType { Missing, File, Folder, Other };
PathType TypeOfPath(const QString &path);
