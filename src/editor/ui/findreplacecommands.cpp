/*
 * Ties the toolbar's find actions to a modeless Find or Replace dialog and runs what that dialog
 * asks for on the editor's text. Each dialog request stores its search text and option flags in
 * m_lastFind, then goes to FindNext for Find Next or to runReplace for Replace and Replace All.
 * FindAgain replays m_lastFind with the direction forced, so F3 and Shift+F3 work after the dialog
 * is gone. Every search starts from the editor's current cursor and writes the resulting cursor
 * back, so the selection shows the match.
 */
#include "editor/ui/findreplacecommands.h"

#include "editor/findreplace.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/findreplacedialog.h"
#include "widgets/messages.h"

#include <QAction>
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
    // The helpers work on a copy of the cursor; setTextCursor then shows in the editor whatever
    // selection and position they left.
    QTextCursor cursor = editor->textCursor();
    // Each dialog button sends exactly one action flag, so only one branch runs; a flags value
    // with neither bit does nothing.
    if (flags & FR_REPLACE) {
        const bool found = ReplaceOnce(cursor, search, replacement, flags);
        editor->setTextCursor(cursor);
        if (!found)
            showNoMatches(dialog);
    } else if (flags & FR_REPLACEALL) {
        const int count = ReplaceAll(cursor, search, replacement, flags);
        editor->setTextCursor(cursor);
        // With count 3, the message reads "Text has been searched. 3 replacements were made.";
        // with 0, it shows the no-matches warning under the Find/Replace title instead.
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

FindReplaceCommands::FindReplaceCommands(QWidget *window, QTextEdit *editor, EditorToolbar *toolbar,
                                         QObject *parent)
    : QObject(parent), m_window(window), m_editor(editor) {
    setObjectName(QStringLiteral("FindReplaceCommands"));
    // The find button does on its main part what its menu's first item does.
    connect(toolbar->action("tool_Find"), &QAction::triggered, this,
            &FindReplaceCommands::ShowFind);
    connect(toolbar->action("tool_mnuFind"), &QAction::triggered, this,
            &FindReplaceCommands::ShowFind);
    connect(toolbar->action("tool_mnuReplace"), &QAction::triggered, this,
            &FindReplaceCommands::ShowReplace);
}

void FindReplaceCommands::ShowFind() {
    ShowFindReplace(false);
}

void FindReplaceCommands::ShowReplace() {
    ShowFindReplace(true);
}

void FindReplaceCommands::FindAgainDown() {
    FindAgain(false);
}

void FindReplaceCommands::FindAgainUp() {
    FindAgain(true);
}

// The Find or the Replace dialog over TXT, opened with the selection's text (its first 255
// characters) to search for. It stays open while the user goes on editing; while one is
// open, a second request does nothing.
void FindReplaceCommands::ShowFindReplace(bool replaceMode) {
    // Closing a dialog schedules its deletion, so a closed one may still be a child for a moment;
    // only a visible dialog blocks a new one.
    for (const FindReplaceDialog *open :
         m_window->findChildren<FindReplaceDialog *>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            return;
    }
    auto *dialog = new FindReplaceDialog(
        replaceMode, m_editor->textCursor().selectedText().left(kFindTextLimit), m_window);
    // Each request builds a fresh dialog, which is freed when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &FindReplaceDialog::requested, this,
            [this, dialog](int flags, const QString &search, const QString &replacement) {
                // Only the option bits are kept, not the action bit, so FindAgain never replays a
                // replace. The Replace dialog has no direction buttons, so its queries always
                // carry FR_DOWN.
                m_lastFind = {search, flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE)};
                if (flags & FR_FINDNEXT)
                    FindNext(m_lastFind, dialog);
                else
                    runReplace(m_editor, dialog, flags, search, replacement);
            });
    // Closing the dialog in any way (Cancel, Escape or the close button) hands the focus back to
    // the editor.
    connect(dialog, &QDialog::finished, this, [this] { m_editor->setFocus(); });
    dialog->show();
    // Brings the dialog to the front with the keyboard focus, even when it opens over a busy
    // editor.
    dialog->raise();
    dialog->activateWindow();
}

void FindReplaceCommands::FindNext(const FindQuery &query, QWidget *messageParent) {
    QTextCursor cursor = m_editor->textCursor();
    const bool down = query.flags & FR_DOWN;
    bool found = down ? FindForward(cursor, query.search, query.flags)
                      : FindBackward(cursor, query.search, query.flags);
    // Past the last match in the search's direction: the search may go on from the other end
    // when a match lies there.
    if (!found) {
        // The wrapped search runs on a copy, so its result is used only if the user agrees to go
        // on.
        QTextCursor wrapped = cursor;
        if (FindFromFarEnd(wrapped, query.search, query.flags)) {
            const QString question =
                down ? QStringLiteral("Достигнут конец документа. Продолжить с начала?")
                     : QStringLiteral("Достигнуто начало документа. Продолжить с конца?");
            // Yes is the default answer. Any other answer returns without moving the editor's
            // cursor and without a no-matches message.
            if (ShowMessage(messageParent, QMessageBox::Question, question,
                            QMessageBox::Yes | QMessageBox::No, QStringLiteral("Quillo"),
                            QMessageBox::Yes) != QMessageBox::Yes)
                return;
            cursor = wrapped;
            found = true;
        }
    }
    // Runs whether or not a match was found, so the editor always gets the cursor as the search
    // left it.
    m_editor->setTextCursor(cursor);
    if (!found)
        showNoMatches(messageParent);
}

void FindReplaceCommands::FindAgain(bool backwards) {
    // Without an earlier search, F3 opens the Find dialog; if one is already open, nothing
    // happens.
    if (m_lastFind.search.isEmpty()) {
        ShowFindReplace(false);
        return;
    }
    FindQuery query = m_lastFind;
    // Stored flags FR_DOWN|FR_MATCHCASE become FR_MATCHCASE for Shift+F3 and stay
    // FR_DOWN|FR_MATCHCASE for F3. Messages go to the main window because no dialog may be open.
    query.flags = backwards ? query.flags & ~FR_DOWN : query.flags | FR_DOWN;
    FindNext(query, m_window);
}
