#pragma once

#include "store/documentio.h"

#include <QDateTime>
#include <QString>

class QTextDocument;
class ReplacedContentKeeper;

// When and where the editor's text is written back to its document. Nothing the user typed
// is ever dropped without a copy: a document that is gone gets a rescue copy, one that
// another program changed a conflict copy, and a failed write says so, so that the caller
// keeps the text in the editor.

enum class SaveStatus {
    NothingToSave, // no document, its content was never loaded, nothing edited, or a hidden file
    Saved,
    ConflictCopy, // another program changed the file: it stays, and the text went to the copy,
                  // which is the open document from now on
    RescueCopy,   // the file was deleted or replaced by a folder: the text went to a copy in
                  // the rescue folder
    Failed,       // nothing was written: the editor holds the only copy of the text
};

struct SaveOutcome {
    SaveStatus status = SaveStatus::NothingToSave;
    QString copyPath; // the conflict or rescue copy
    QString reason;   // the system's reason of a failure
    // False when the editor's content must not be discarded.
    bool editsAreSafe() const { return status != SaveStatus::Failed; }
};

enum class SaveMode {
    IfEdited, // leaving, refreshing, closing, "save": only a text edited since it was loaded
    Always,   // a change of kind: the content is rewritten in the new kind
};

// Writes the editor's document `doc` back to `path` (in the kind its name gives) by the rules
// above. `state` describes the file the content came from and follows the writes. `keeper`,
// when given, is handed the content a save replaces.
SaveOutcome SaveEditedDocument(const QString &path, QTextDocument *doc, DocumentFileState *state,
                               const QDateTime &now, SaveMode mode = SaveMode::IfEdited,
                               ReplacedContentKeeper *keeper = nullptr);

// Writes the editor's text into the rescue folder as a copy of `path` (in `path`'s kind and
// the form `state` remembers): the last resort when the document cannot take it.
SaveOutcome WriteRescueCopy(const QString &path, const QTextDocument *doc,
                            const DocumentFileState &state, const QDateTime &now);
