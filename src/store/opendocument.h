#pragma once

#include "store/documentio.h"
#include "store/documentsave.h"

#include <QDateTime>
#include <QString>

class QTextDocument;
class RecoveryWriter;
class ReplacedContentKeeper;

// The document shown in the editor: its path (the one record of it, followed through renames,
// moves, changes of kind and conflict copies), what is known about its file, and the rules
// for writing the editor back. It holds no widgets: the window turns the outcomes into
// messages.
class OpenDocument {
public:
    // The full path of the open document; empty before any was opened.
    const QString &path() const { return m_path; }
    const DocumentFileState &fileState() const { return m_state; }
    // The editor holds what was read from the file (false for a file that could not be read).
    bool isLoaded() const { return m_state.loaded; }

    // Names the document shown from now on; its content is read by `load`.
    void setPath(const QString &path);

    // Reads `path`'s file into `doc`. On failure `doc` is empty and nothing of the editor will
    // be written over the file.
    bool load(const QString &path, QTextDocument *doc, QString *error = nullptr);

    // The same in two steps, for a reading done elsewhere: until `finishLoading` the document
    // counts as not loaded, so nothing of the editor is written over its file or copied.
    void beginLoading(const QString &path);
    void finishLoading(const DocumentFileState &state, const QByteArray &content);

    // Writes the editor back by the save rules. After a conflict the copy is the open
    // document.
    SaveOutcome save(QTextDocument *doc, const QDateTime &now, SaveMode mode = SaveMode::IfEdited);

    // The editor's text into the rescue folder, when the document cannot take it.
    SaveOutcome writeRescueCopy(const QTextDocument *doc, const QDateTime &now) const;

    // The item at `oldPath` now lives at `newPath` (a rename, a move, a change of kind): the
    // document follows when it is that item or lies below it. True when its path changed.
    bool followMove(const QString &oldPath, const QString &newPath);

    // The file was written from outside the save rules (Save as over the open document):
    // its stamp is taken again, so the write is not mistaken for another program's change.
    void recordFileWritten();

    // Keeps the crash copy of the editor's unsaved edits: told of every load, save and move.
    void setRecoveryWriter(RecoveryWriter *writer) { m_recovery = writer; }
    // Keeps what a save replaces and the edits dropped on purpose (the notes' history).
    void setReplacedContentKeeper(ReplacedContentKeeper *keeper) { m_keeper = keeper; }
    // The editor's edits are being dropped on purpose (the save toggle is released, or the
    // program closes without saving): they go to the keeper rather than vanishing.
    void keepDroppedEdits(const QTextDocument *doc) const;

private:
    void fileStateChanged();

    QString m_path;
    DocumentFileState m_state;
    RecoveryWriter *m_recovery = nullptr;
    ReplacedContentKeeper *m_keeper = nullptr;
};
