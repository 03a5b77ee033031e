#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Told of every note content Quillo is about to give up: a save that writes different content
// over a note, and edits the user chose to drop. It keeps them (the note's history); it never
// refuses, and whatever it fails at, the save goes on as it would without it.
class ReplacedContentKeeper {
public:
    virtual ~ReplacedContentKeeper() = default;

    // `newContent` is about to be written over the note at `path`. The keeper may take hold of
    // the file's present content now; the returned function (which may be empty) is called
    // once the write ended, with whether it succeeded.
    virtual std::function<void(bool written)> aboutToReplace(const QString &path,
                                                             const QByteArray &newContent) = 0;

    // The editor's unsaved `content` of the note at `path` is being dropped on purpose.
    virtual void keepDroppedEdits(const QString &path, const QByteArray &content) = 0;
};
