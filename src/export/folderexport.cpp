/*
 * Exports a folder tree of notes as one PDF. NotesInTreeOrder walks the tree depth first through
 * CollectNotes: each folder's subfolders come before its own files, and both lists are sorted by
 * SortByName. ExportFolderPdf then loads each note into a temporary document, prepares it as a
 * single-note export would, puts a heading made by NoteHeading in front, and paints it through the
 * one PagePainter that WritePdf supplies. The finished bytes are then written atomically. A note
 * that fails to load is skipped, with its reason added to the list.
 */
#include "export/folderexport.h"

#include "platform/atomicfile.h"
#include "store/documentio.h"
#include "store/nameorder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Computes each name's sort key once and sorts the key-name pairs, so no key is computed again
// during comparisons; CompareNames gets both the key and the name.
void SortByName(QStringList &names) {
    const NameOrder &order = UserNameOrder();
    std::vector<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(size_t(names.size()));
    for (const QString &name : names)
        keyed.emplace_back(order.sortKey(name), name);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        return CompareNames(a.first, a.second, b.first, b.second) < 0;
    });
    names.clear();
    for (const auto &entry : keyed)
        names.append(entry.second);
}

void CollectNotes(const QString &folder, QSet<QString> &walked, QStringList &notes) {
    // The canonical path resolves links, so a folder reached by two routes has one identity. It is
    // empty for a path that does not exist, and such a path adds nothing.
    const QString identity = QFileInfo(folder).canonicalFilePath();
    if (identity.isEmpty() || walked.contains(identity))
        return;
    walked.insert(identity);
    const QDir dir(folder);
    // Hidden folders are walked, while the file list has no QDir::Hidden, so hidden files are left
    // out.
    QStringList folders =
        dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    QStringList files = dir.entryList(QDir::Files | QDir::System);
    SortByName(folders);
    SortByName(files);
    // Each subfolder, with everything below it, comes before this folder's own files.
    for (const QString &name : folders)
        CollectNotes(dir.filePath(name), walked, notes);
    for (const QString &name : files)
        notes.append(dir.filePath(name));
}

// The heading goes before the note's first paragraph, on a line of its own: the first
// paragraph is split at its start, and the empty part before it becomes the heading.
void AddHeading(QTextDocument *doc, const QString &heading) {
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    // The block that receives the first paragraph's text is given that paragraph's own formats, so
    // the note keeps its look.
    cursor.insertBlock(cursor.blockFormat(), cursor.blockCharFormat());
    // Back at the start, the cursor is in the new empty block, and only that block receives the
    // heading formats.
    cursor.movePosition(QTextCursor::Start);
    QTextBlockFormat block;
    block.setHeadingLevel(1);
    block.setBottomMargin(12);
    QTextCharFormat text;
    text.setFontWeight(QFont::Bold);
    text.setFontPointSize(14);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(text);
    cursor.insertText(heading, text);
}

} // namespace

QStringList NotesInTreeOrder(const QString &folder) {
    QSet<QString> walked;
    QStringList notes;
    CollectNotes(folder, walked, notes);
    return notes;
}

QString NoteHeading(const QString &folder, const QString &note) {
    // cleanPath drops a trailing slash, so the base is the folder's parent. For folder
    // "/n/Работа/" the base is "/n", and the note "/n/Работа/Планы/май.rtf" gives
    // "Работа/Планы/май.rtf".
    const QDir base(QFileInfo(QDir::cleanPath(folder)).path());
    return base.relativeFilePath(note);
}

bool ExportFolderPdf(const QString &folder, const QString &path, const PageSetup &page,
                     QString *error, QStringList *skipped) {
    if (!QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("папка не найдена");
        return false;
    }
    // The file being written is never one of its own notes.
    const QString target = QFileInfo(path).absoluteFilePath();
    QByteArray bytes;
    // All notes share one painter, so each note starts a new page after the first.
    const bool painted = WritePdf(page, &bytes, [&](PagePainter &painter) {
        for (const QString &note : NotesInTreeOrder(folder)) {
            if (QFileInfo(note).absoluteFilePath() == target)
                continue;
            QTextDocument doc;
            doc.setUndoRedoEnabled(false);
            DocumentFileState state;
            QString reason;
            if (!LoadDocumentFile(note, &doc, &state, &reason)) {
                if (skipped)
                    skipped->append(
                        QStringLiteral("%1: %2").arg(NoteHeading(folder, note), reason));
                continue;
            }
            PrepareForExport(&doc);
            AddHeading(&doc, NoteHeading(folder, note));
            painter.paint(&doc);
        }
    });
    // Painting fails only when the PDF painter cannot start; skipped notes do not fail the export.
    if (!painted) {
        if (error)
            *error = QStringLiteral("не удалось составить PDF");
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}
