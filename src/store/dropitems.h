#pragma once

#include <QString>

class QMimeData;

// What a drop on the tree moves or copies, and the move or copy itself. The tree's drag
// carries the dragged node's key as plain text; other programs drop plain text naming a path,
// or (file managers) one file:// address.

// The item a drop names.
struct DropSource {
    // The item's full path in the program's path form, without a trailing "/"; empty when
    // the data names no single item.
    QString path;
    // Several files were dropped at once; they are refused together.
    bool several = false;
};

// Reads the dropped data: one local file:// address (its exact bytes), or else plain text
// holding one absolute path or one file:// address. Anything else names nothing.
DropSource ReadDropSource(const QMimeData *data);

// How a dropped path may be taken in.
enum class DropSourceKind {
    Store,   // an item below "UserFiles" (not the store folder itself)
    Outside, // a readable regular file or folder outside the program folder
    Refused, // anything else: the program's own files, links, devices, unreadable items
};
DropSourceKind ClassifyDropSource(const QString &path);

// The outcome of moving or copying a dropped item into a folder.
enum class DropResult {
    Done,
    SameFolder, // a move into the folder it already is in: nothing to do
    Circular,   // a folder into itself or below itself
    NameTaken,  // the folder already holds an item of that name; nothing changed
    Failed,     // the file system refused; `reason` says why
};

// Moves (FO_MOVE) or copies (FO_COPY) the item at `source` into `folder` (ending with "/").
// Nothing is ever overwritten.
DropResult DropItemInto(const QString &source, const QString &folder, int operation,
                        QString *reason = nullptr);
