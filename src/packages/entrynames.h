#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

// How the names inside a package read and where they may land.

// The text of an entry's stored name. Names marked as UTF-8, and names that are valid UTF-8
// anyway (as Linux tools write them), read as UTF-8; any other name was written by an old
// DOS or Windows packer and reads as code page 866. "\" separators become "/".
QString DecodeEntryName(QByteArrayView raw);

// Why an entry may not be unpacked below the destination folder.
enum class EntryNameProblem {
    None,
    Empty,        // nothing but separators and "." parts
    Absolute,     // starts with "/" (or "\")
    DriveLetter,  // "C:" and the like: another disk on Windows
    ParentFolder, // a ".." part climbs out of the destination
};

// Checks a listed name; for a safe one `parts` receives its folder and file names, without
// empty and "." parts. `folder` tells whether the name ends with a separator.
EntryNameProblem CheckEntryName(const QString &name, QStringList *parts = nullptr,
                                bool *folder = nullptr);

// True when `part`, following a folder that passed CheckEntryName, names a file as it
// stands: no separator, not "." or "..", not a disk name. (CheckEntryName of the whole
// name then keeps it as the last part.)
bool IsPlainEntryPart(QStringView part);

// The reason shown to the user for an entry that was refused.
QString EntryProblemText(EntryNameProblem problem);

// The name of an imported file that meets another file of the same name with other content:
// "plan (imported 2024-12-31 23-59-05).rtf". The extension stays last, so the kind stays.
// A `number` past 1 tells copies made in the same second apart: "... 23-59-05 2).rtf".
QString ImportedCopyName(const QString &name, const QDateTime &when, int number = 1);
