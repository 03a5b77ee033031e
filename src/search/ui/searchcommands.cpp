#include "search/ui/searchcommands.h"

#include "search/ui/searchwindow.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A note read in the background is waited for this often, and at most this many times.
constexpr int kLoadPollInterval = 50;
constexpr int kLoadPollAttempts = 600;

} // namespace

SearchCommands::SearchCommands(SearchHost host, QAction *entry)
    : QObject(host.window), m_host(std::move(host)) {
    setObjectName(QStringLiteral("SearchCommands"));
    entry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    entry->setEnabled(true);
    connect(entry, &QAction::triggered, this, &SearchCommands::mnuFindText_Click);
    if (QMenu *menu = m_host.menu) {
        // The menu opened without the menu bar is the tree's context menu.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            auto *main = qobject_cast<QMainWindow *>(m_host.window);
            m_fromContextMenu = !main || main->menuBar()->activeAction() != menu->menuAction();
        });
        // The chosen entry runs right after the menu closes.
        connect(menu, &QMenu::aboutToHide, this,
                [this] { QTimer::singleShot(0, this, [this] { m_fromContextMenu = false; }); });
    }
}

void SearchCommands::mnuFindText_Click() {
    if (!m_window) {
        m_window = new SearchWindow(m_host.window);
        connect(m_window, &SearchWindow::openRequested, this, &SearchCommands::openMatch);
    }
    // "В выбранной папке" is the selected folder, or the folder of the selected note.
    const QTreeWidgetItem *node = m_host.tree ? m_host.tree->currentItem() : nullptr;
    QString folder;
    if (node && IsFolderNode(node))
        folder = NodeKey(node);
    else if (node && node->parent() && !NodeKey(node).isEmpty())
        folder = ParentPath(NodeKey(node));
    const bool folderChosen = m_fromContextMenu && node && node->parent() && IsFolderNode(node);
    m_window->setSelectedFolder(folder.isEmpty() ? UserFilesFolder() : folder, folderChosen);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_window->queryField()->setFocus();
    m_window->queryField()->selectAll();
}

void SearchCommands::openMatch(const QString &displayPath, int occurrence) {
    if (!m_host.openNote || !m_host.openNote(displayPath))
        return;
    selectMatch(ProgramFolder() + displayPath, occurrence, kLoadPollAttempts);
}

void SearchCommands::selectMatch(const QString &path, int occurrence, int attempts) {
    if (m_host.isLoading && m_host.isLoading()) {
        // A large note is still being read: its text is not in the editor yet.
        if (attempts > 0)
            QTimer::singleShot(kLoadPollInterval, this, [this, path, occurrence, attempts] {
                selectMatch(path, occurrence, attempts - 1);
            });
        return;
    }
    if (!m_window || !m_host.editor)
        return;
    const TextMatcher matcher = m_window->matcher();
    const QString text = m_host.editor->document()->toPlainText();
    const qsizetype at = NthMatch(matcher, text, occurrence);
    if (at < 0)
        return;
    QTextCursor cursor = m_host.editor->textCursor();
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + matcher.length()), QTextCursor::KeepAnchor);
    m_host.editor->setTextCursor(cursor);
    m_host.editor->ensureCursorVisible();
}
