/*
 * Keeps an open document's path and file state, and passes loads, saves, moves and writes to the
 * file functions, telling the recovery writer (when there is one) each time the state changes. A
 * load is either one call to load, or beginLoading and then finishLoading around a load done
 * elsewhere.
 */
#include "store/opendocument.h"

#include "store/itemnames.h"
#include "store/recoverywriter.h"
#include "store/replacedcontent.h"

#include <QTextDocument>

void OpenDocument::setPath(const QString &path) {
    m_path = path;
}

bool OpenDocument::load(const QString &path, QTextDocument *doc, QString *error) {
    if (!m_recovery)
        return LoadDocumentFile(path, doc, &m_state, error);
    m_recovery->documentLoading();
    QByteArray content;
    // With a recovery writer, the file's bytes are also asked for, so the writer receives what was
    // read.
    const bool loaded = LoadDocumentFile(path, doc, &m_state, error, &content);
    // Called whether or not the load succeeded, so the writer always sees the load end.
    m_recovery->documentLoaded(m_state, content);
    return loaded;
}

void OpenDocument::beginLoading(const QString &path) {
    m_state = DocumentFileState();
    m_state.path = path;
    if (m_recovery)
        m_recovery->documentLoading();
}

void OpenDocument::finishLoading(const DocumentFileState &state, const QByteArray &content) {
    m_state = state;
    if (m_recovery)
        m_recovery->documentLoaded(m_state, content);
}

SaveOutcome OpenDocument::save(QTextDocument *doc, const QDateTime &now, SaveMode mode) {
    const SaveOutcome outcome = SaveEditedDocument(m_path, doc, &m_state, now, mode, m_keeper);
    // Later saves go to the conflict copy, not the original file.
    if (outcome.status == SaveStatus::ConflictCopy)
        m_path = outcome.copyPath;
    if (outcome.status == SaveStatus::Saved || outcome.status == SaveStatus::ConflictCopy)
        fileStateChanged();
    return outcome;
}

void OpenDocument::fileStateChanged() {
    if (m_recovery)
        m_recovery->fileStateChanged(m_state);
}

SaveOutcome OpenDocument::writeRescueCopy(const QTextDocument *doc, const QDateTime &now) const {
    return WriteRescueCopy(m_path, doc, m_state, now);
}

bool OpenDocument::followMove(const QString &oldPath, const QString &newPath) {
    // Only a path equal to or below oldPath changes: "/a/b.txt" with "/a" moved to "/c" gives
    // "/c/b.txt".
    const QString moved = RebasePath(m_path, oldPath, newPath);
    if (moved == m_path)
        return false;
    m_path = moved;
    m_state.path = moved;
    fileStateChanged();
    return true;
}

void OpenDocument::recordFileWritten() {
    RecordFileStamp(m_path, &m_state);
    fileStateChanged();
}

void OpenDocument::keepDroppedEdits(const QTextDocument *doc) const {
    if (!m_keeper || !m_state.loaded || m_path.isEmpty() || !doc->isModified())
        return;
    m_keeper->keepDroppedEdits(m_path, DocumentFileBytes(doc, DocumentKindOf(m_path), m_state));
}
