#pragma once

#include <QString>

// Names of new and renamed items.

// The characters a typed name may not hold: \ / : * ? < > " | and the two line breaks.
QString ForbiddenNameCharacters();

// A name entry's text with every forbidden character removed, and the dots at its start (a
// name starting with "." is hidden), and where its caret goes: the caret stays after the
// same kept characters it followed before the removal.
struct FilteredName {
    QString text;
    int caret = 0;
};
FilteredName FilterNameText(const QString &text, int caret);

// A label typed in place loses its leading and trailing spaces (spaces only).
QString TrimLabelSpaces(const QString &label);

// False for names that would not name one new, shown item in its folder: empty, starting
// with "." (hidden: never listed, and a hidden document is never saved; this takes "." and
// ".." too), or holding "/" or NUL (which would reach another folder or cut the name).
bool IsAcceptableItemName(const QString &name);

// Create an empty file or folder `name` in `folderPath` (ending with "/"; the program's path
// form, so a folder whose name is not UTF-8 is found by its exact bytes). Never replaces or
// reuses an existing item: a name that exists, that the file system refuses or that is not
// acceptable gives false and changes nothing. On success `path` (when given) receives the new
// item's full path.
bool CreateEmptyDocument(const QString &folderPath, const QString &name, QString *path = nullptr);
bool CreateEmptyFolder(const QString &folderPath, const QString &name, QString *path = nullptr);

// What renaming a document to a typed name does to its kind. A rich-text note named without
// its extension keeps the extension (a rename is no change of kind), and a typed extension
// that changes the kind is `kindChange`, to be asked about first.
enum class RenameKindChange {
    None,
    RichToPlain, // the note would be written as plain text: formatting and pictures go
    PlainToRich, // the note's plain text would be read as RTF, which it is not
};
struct DocumentRename {
    QString name; // the name the document gets
    RenameKindChange kindChange = RenameKindChange::None;
};
DocumentRename PlanDocumentRename(const QString &oldName, const QString &typedName);

// Whether a typed name ends in an extension: a "." followed by a few characters without
// spaces ("Борщ.txt", not "Письмо от А.С. Пушкина"), after the name's first character.
bool HasTypedExtension(const QString &name);

// `path` after the item at `oldPath` moved to `newPath`: the new path when it names that item
// or something below it; otherwise unchanged.
QString RebasePath(const QString &path, const QString &oldPath, const QString &newPath);
