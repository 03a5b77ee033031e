#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextEdit>

// Replaces the editor's text as a user's edit does: the document counts as changed, so the
// program writes it back. (QTextEdit::setPlainText loads text and leaves the document
// unchanged.)
inline void TypeOver(QTextEdit *editor, const QString &text) {
    QTextCursor cursor(editor->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
}
