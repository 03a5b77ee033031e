/*
 * Connects the main window to the notes' history. setupHistory fills a HistoryCommands::Host with
 * callbacks into the window: the open path, saving, reloading, refreshing the tree and showing
 * messages. It then builds the history commands over the program folder and two menus, and lets
 * the open document hand replaced content to that history.
 */
#include "app/form1.h"

#include "app/messages.h"
#include "history/notehistory.h"
#include "history/ui/historycommands.h"
#include "store/paths.h"

// The notes' history: every saved version and every deleted item can be brought back
// (src/history/).

void Form1::setupHistory() {
    HistoryCommands::Host host;
    host.window = this;
    host.openDocumentPath = [this] { return m_document.path(); };
    host.saveOpenDocument = [this] { return SaveCurrentDocument(); };
    host.reloadDocument = [this](const QString &path) { LoadFileNow(path, true); };
    host.refreshTree = [this] { RefreshTree(); };
    host.report = [](QWidget *parent, const QString &text) {
        ShowMessage(parent, QMessageBox::Information, text);
    };
    // Returns true only for Yes; No is the default button, so pressing Enter declines.
    host.ask = [](QWidget *parent, const QString &question) {
        return ShowMessage(parent, QMessageBox::Question, question,
                           QMessageBox::Yes | QMessageBox::No, QStringLiteral("Quillo"),
                           QMessageBox::No) == QMessageBox::Yes;
    };
    m_history = new HistoryCommands(host, ProgramFolder(), m.mnuDocc, m.mnuTreeOperations, this);
    // This must follow the construction above, because the keeper is the history that m_history
    // owns.
    m_document.setReplacedContentKeeper(m_history->history());
}
