#pragma once

#include <QString>

// Operation codes of ShellFileOperation.
enum FileOperationCode {
    FO_MOVE = 1,   // move `from` into the folder `to`
    FO_COPY = 2,   // copy `from` into the folder `to`
    FO_DELETE = 3, // delete `from` with everything below it; no trash
    FO_RENAME = 4, // rename `from` to the full path `to`
};

// One file or whole folder, silently, without confirmation or undo. Paths are in the
// program's path form (platform/nativepath.h): every name keeps its exact bytes. Returns 0 on
// success and an errno-style code otherwise; `reason` (when given) receives the system's text.
// Nothing is ever overwritten: a target name that already exists fails and changes
// nothing, and so does moving or copying a folder into itself or below itself. A move
// across file systems copies and then removes the source.
int ShellFileOperation(const QString &from, const QString &to, int code, QString *reason = nullptr);

// True when the item at `inner` is the one at `outer` or lies below it, with links resolved;
// either may be missing (what exists of it is resolved).
bool IsSameOrBelowOnDisk(const QString &inner, const QString &outer);
