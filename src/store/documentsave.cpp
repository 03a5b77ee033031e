#include "store/documentsave.h"

#include "platform/nativepath.h"
#include "store/paths.h"

#include <QDir>
#include <QTextDocument>

namespace {

SaveOutcome failed(const QString &reason) {
    return {SaveStatus::Failed, QString(), reason};
}

} // namespace

SaveOutcome WriteRescueCopy(const QString &path, const QTextDocument *doc,
                            const DocumentFileState &state, const QDateTime &now) {
    if (!QDir().mkpath(RescueFolder()))
        return failed(QStringLiteral("не удалось создать папку \"%1\"").arg(RescueFolder()));
    const QString copy = RescueCopyPath(path, now);
    DocumentFileState copyState = state;
    QString reason;
    if (!SaveDocumentFile(copy, doc, DocumentKindOf(path), &copyState, &reason))
        return failed(reason);
    return {SaveStatus::RescueCopy, copy, QString()};
}

SaveOutcome SaveEditedDocument(const QString &path, QTextDocument *doc, DocumentFileState *state,
                               const QDateTime &now, SaveMode mode, ReplacedContentKeeper *keeper) {
    // The editor does not hold this document's content (its file could not be read): writing
    // the editor over it would destroy the file.
    if (path.isEmpty() || !state->loaded)
        return {};
    if (mode == SaveMode::IfEdited && !doc->isModified())
        return {};
    // A hidden document is not written back.
    if (LastPathPart(path).startsWith(QLatin1Char('.')))
        return {};
    state->path = path;

    // Deleted or replaced by a folder: the file is not made again behind the other program's
    // back, but the text is kept.
    if (TypeOfPath(path) != PathType::File)
        return WriteRescueCopy(path, doc, *state, now);

    QString reason;
    if (FileChangedSince(path, *state)) {
        // Another program changed the file since it was read or last written: its text stays,
        // and the editor's goes into a copy beside it, which the editor then follows, so
        // later saves go there rather than into more copies.
        DocumentFileState copyState = *state;
        const QString copy = ConflictCopyPath(path, now);
        if (!SaveDocumentFile(copy, doc, DocumentKindOf(path), &copyState, &reason))
            return failed(reason);
        *state = copyState;
        doc->setModified(false);
        return {SaveStatus::ConflictCopy, copy, QString()};
    }
    if (!SaveDocumentFile(path, doc, DocumentKindOf(path), state, &reason, keeper))
        return failed(reason);
    doc->setModified(false);
    return {SaveStatus::Saved, QString(), QString()};
}
