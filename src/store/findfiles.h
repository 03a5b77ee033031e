#pragma once

#include <QString>
#include <QStringList>

// Finding items of the store by the start of their names.

// A name read from the file system, cut at its first NUL character.
QString StripNulls(const QString &OriginalStr);

struct FindCounters {
    qint64 FileCount = 0; // matches
    qint64 DirCount = 0;  // folders passed
};

// Walks `Path` and every folder below it, adding the display path of every entry whose name
// matches `SearchStr` ("*" any run of characters, "?" any one character, everything else
// literal, letters compared without regard to case) to `results`: files and folders alike,
// hidden ones too. A name is compared as it is shown (ShownPath); the result keeps its
// exact form, so ProgramFolder() followed by it names the item on disk. Symbolic links are matched
// by their own names but never followed, so a folder linked into itself ends the walk. Returns the
// total size in bytes of the matches.
qint64 FindFilesAPI(const QString &Path, const QString &SearchStr, QStringList &results,
                    FindCounters &counters);

// Every item below `storeFolder` whose name starts with `text` (wildcards keep their
// meaning), as display paths in their exact form, sorted alphabetically by their shown text
// without regard to case. An empty text finds nothing.
QStringList FindItemsByName(const QString &storeFolder, const QString &text);
