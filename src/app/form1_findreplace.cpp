#include "app/form1.h"

#include "app/messages.h"
#include "editor/findreplace.h"
#include "editor/ui/findreplacedialog.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {

const QString kFindReplaceTitle = QStringLiteral("Find/Replace");

void showNoMatches(QWidget *parent, const QString &title = QStringLiteral("Quillo")) {
    ShowMessage(parent, QMessageBox::Warning, QStringLiteral("No matches found"), QMessageBox::Ok,
                title);
}

// Replace and Replace All of the dialog, run on the editor's text as it is now.
void runReplace(QTextEdit *editor, QWidget *dialog, int flags, const QString &search,
                const QString &replacement) {
    QTextCursor cursor = editor->textCursor();
    if (flags & FR_REPLACE) {
        const bool found = ReplaceOnce(cursor, search, replacement, flags);
        editor->setTextCursor(cursor);
        if (!found)
            showNoMatches(dialog);
    } else if (flags & FR_REPLACEALL) {
        const int count = ReplaceAll(cursor, search, replacement, flags);
        editor->setTextCursor(cursor);
        if (count == 0)
            showNoMatches(dialog, kFindReplaceTitle);
        else
            ShowMessage(
                dialog, QMessageBox::Information,
                QStringLiteral("Text has been searched. %1 replacements were made.").arg(count),
                QMessageBox::Ok, kFindReplaceTitle);
    }
}

} // namespace

// The Find or the Replace dialog over TXT, opened with the selection's text (its first 255
// characters) to search for. It stays open while the user goes on editing; while one is
// open, a second request does nothing.
void Form1::ShowFindReplace(bool replaceMode) {
    for (const FindReplaceDialog *open :
         findChildren<FindReplaceDialog *>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            return;
    }
    auto *dialog = new FindReplaceDialog(
        replaceMode, m_txt->textCursor().selectedText().left(kFindTextLimit), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindReplaceDialog::requested, this,
            [this, dialog](int flags, const QString &search, const QString &replacement) {
                m_lastFind = {search, flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE)};
                if (flags & FR_FINDNEXT)
                    FindNext(m_lastFind, dialog);
                else
                    runReplace(m_txt, dialog, flags, search, replacement);
            });
    connect(dialog, &QDialog::finished, this, [this] { m_txt->setFocus(); });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void Form1::FindNext(const FindQuery &query, QWidget *messageParent) {
    QTextCursor cursor = m_txt->textCursor();
    const bool down = query.flags & FR_DOWN;
    bool found = down ? FindForward(cursor, query.search, query.flags)
                      : FindBackward(cursor, query.search, query.flags);
    // Past the last match in the search's direction: the search may go on from the other end
    // when a match lies there.
    if (!found) {
        QTextCursor wrapped = cursor;
        if (FindFromFarEnd(wrapped, query.search, query.flags)) {
            const QString question =
                down ? QStringLiteral("Достигнут конец документа. Продолжить с начала?")
                     : QStringLiteral("Достигнуто начало документа. Продолжить с конца?");
            if (ShowMessage(messageParent, QMessageBox::Question, question,
                            QMessageBox::Yes | QMessageBox::No, QStringLiteral("Quillo"),
                            QMessageBox::Yes) != QMessageBox::Yes)
                return;
            cursor = wrapped;
            found = true;
        }
    }
    m_txt->setTextCursor(cursor);
    if (!found)
        showNoMatches(messageParent);
}

void Form1::FindAgain(bool backwards) {
    if (m_lastFind.search.isEmpty()) {
        ShowFindReplace(false);
        return;
    }
    FindQuery query = m_lastFind;
    query.flags = backwards ? query.flags & ~FR_DOWN : query.flags | FR_DOWN;
    FindNext(query, this);
}
