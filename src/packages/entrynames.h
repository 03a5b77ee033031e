#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// How the names inside a package read and where they may land.

// Which old code page a name that is not UTF-8 reads as Cyrillic in: a DOS packer wrote code
// page 866, a Windows one Windows-1251. The letters of one are mostly the other's box-drawing
// characters or signs, so a name usually tells by itself.
enum class NameCodePage {
    Neither, // not letters in either: kept as its bytes
    Cp866,
    Cp1251,
    Either, // letters in both (lower-case letters only, say): the package's other names tell
};
NameCodePage NameCodePageOf(QByteArrayView raw);

// The text of an entry's stored name. Names that are valid UTF-8 (marked so or not, as Linux
// tools write them) read as UTF-8; any other name was written by an old DOS or Windows packer
// and reads in the code page it is letters in. A name that is letters in both reads in
// `package` (the code page of the package's other names), and a name that cannot be told is
// kept as its bytes (see PathFromNative), so it lands under the very name it was stored with
// and is never shown garbled as if it were read. "\" separators become "/".
QString DecodeEntryName(QByteArrayView raw, NameCodePage package = NameCodePage::Neither);

// The names of one package, in stored order, each as DecodeEntryName reads it with the code
// page the package's telling names agree on (none when they disagree).
QStringList DecodeEntryNames(const std::vector<QByteArrayView> &raw);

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
// "plan (импорт 2024-12-31 23-59-05).rtf". The extension stays last, so the kind stays.
// A `number` past 1 tells copies made in the same second apart: "... 23-59-05 2).rtf".
// The stem is shortened so the name takes at most `maxBytes` bytes on disk.
QString ImportedCopyName(const QString &name, const QDateTime &when, int number = 1,
                         qsizetype maxBytes = 255);
