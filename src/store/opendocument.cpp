#include "store/opendocument.h"

#include "store/itemnames.h"

void OpenDocument::setPath(const QString &path) {
    m_path = path;
}

bool OpenDocument::load(const QString &path, QTextDocument *doc, QString *error) {
    return LoadDocumentFile(path, doc, &m_state, error);
}

SaveOutcome OpenDocument::save(QTextDocument *doc, const QDateTime &now, SaveMode mode) {
    const SaveOutcome outcome = SaveEditedDocument(m_path, doc, &m_state, now, mode);
    if (outcome.status == SaveStatus::ConflictCopy)
        m_path = outcome.copyPath;
    return outcome;
}

SaveOutcome OpenDocument::writeRecoveryCopy(const QTextDocument *doc, const QDateTime &now) const {
    return WriteRecoveryCopy(m_path, doc, m_state, now);
}

bool OpenDocument::followMove(const QString &oldPath, const QString &newPath) {
    const QString moved = RebasePath(m_path, oldPath, newPath);
    if (moved == m_path)
        return false;
    m_path = moved;
    m_state.path = moved;
    return true;
}

void OpenDocument::recordFileWritten() {
    RecordFileStamp(m_path, &m_state);
}
