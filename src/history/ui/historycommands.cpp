/*
 * Connects the main window's two history menu actions to a NoteHistory that this object creates in
 * the program folder and owns as a QObject child. The constructor adds the actions, enables the
 * document-history action each time its menu opens, and sends the history's versionNotKept signal
 * to a report shown once per run. Each click handler deletes the window it opened before, if any,
 * and opens a new VersionsWindow or DeletedWindow whose Host forwards to the main window's Host.
 * deleteItem and itemMoved route the main window's deletions and renames through the history.
 */
#include "history/ui/historycommands.h"

#include "history/notehistory.h"
#include "history/ui/deletedwindow.h"
#include "history/ui/versionswindow.h"
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "store/paths.h"

#include <QAction>
#include <QMenu>

HistoryCommands::HistoryCommands(Host host, const QString &programFolder, QMenu *documentMenu,
                                 QMenu *treeMenu, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_history(new NoteHistory(programFolder, this)) {
    setObjectName(QStringLiteral("HistoryCommands"));
    documentMenu->addSeparator();
    m_docHistory = documentMenu->addAction(QStringLiteral("История документа…"));
    m_docHistory->setObjectName(QStringLiteral("mnuDocHistory"));
    treeMenu->addSeparator();
    m_deleted = treeMenu->addAction(QStringLiteral("Удалённые…"));
    m_deleted->setObjectName(QStringLiteral("mnuDeletedItems"));
    connect(m_docHistory, &QAction::triggered, this, &HistoryCommands::mnuDocHistory_Click);
    connect(m_deleted, &QAction::triggered, this, &HistoryCommands::mnuDeletedItems_Click);
    // Checked each time the menu opens, because the open document can change between openings;
    // with no document open the action is greyed out.
    connect(documentMenu, &QMenu::aboutToShow, this,
            [this] { m_docHistory->setEnabled(!m_host.openDocumentPath().isEmpty()); });
    connect(m_history, &NoteHistory::versionNotKept, this, &HistoryCommands::versionNotKept);
}

HistoryCommands::~HistoryCommands() {
    // Runs while m_history still exists; the QObject base destructor deletes it as a child only
    // after this body returns.
    m_history->waitForIdle();
}

VersionsWindow *HistoryCommands::versionsWindow() const {
    return m_versionsWindow;
}

DeletedWindow *HistoryCommands::deletedWindow() const {
    return m_deletedWindow;
}

void HistoryCommands::mnuDocHistory_Click() {
    const QString path = m_host.openDocumentPath();
    if (path.isEmpty())
        return;
    // The edits in the editor are a version too: saved first, so the list ends with them.
    if (!m_host.saveOpenDocument())
        return;
    // The QPointer reads null once a window closed and deleted itself, so this deletes only a
    // window that is still open; at most one versions window exists at a time.
    delete m_versionsWindow;
    VersionsWindow::Host host;
    host.saveOpenDocument = m_host.saveOpenDocument;
    // The user may have opened another note while the window was open, so the editor is reloaded
    // only if it still shows the restored path.
    host.reloadDocument = [this, path](const QString &restored) {
        if (m_host.openDocumentPath() == restored)
            m_host.reloadDocument(restored);
    };
    // A saved copy is a new file beside the note, so the tree is refreshed to show it.
    host.copyAdded = [this](const QString &) { m_host.refreshTree(); };
    host.report = m_host.report;
    m_versionsWindow = new VersionsWindow(m_history, path, host, m_host.window);
    // With WA_DeleteOnClose, closing destroys the window and the QPointer becomes null;
    // versionsWindow() then returns nullptr.
    m_versionsWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_versionsWindow->show();
}

void HistoryCommands::mnuDeletedItems_Click() {
    delete m_deletedWindow;
    DeletedWindow::Host host;
    host.itemRestored = [this](const QString &) { m_host.refreshTree(); };
    host.report = m_host.report;
    m_deletedWindow = new DeletedWindow(m_history, host, m_host.window);
    m_deletedWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_deletedWindow->show();
}

// Returns Deleted as soon as the history keeps the item, without running the shell delete; `why`
// carries the history's reason into the question below.
HistoryCommands::Deletion HistoryCommands::deleteItem(const QString &path, QString *reason) {
    QString why;
    if (m_history->keepDeletedItem(path, &why))
        return Deletion::Deleted;
    // An item that went away meanwhile fails below as it always did; only one that is there
    // but cannot be kept needs the user's word.
    if (TypeOfPath(path) != PathType::Missing &&
        !m_host.ask(m_host.window, QStringLiteral("Не удалось сохранить \"%1\" в истории: %2\n"
                                                  "Удалить без возможности восстановления?")
                                       .arg(ShownPath(DisplayPath(path)), why)))
        return Deletion::Cancelled;
    // A non-zero result is a failure, with the system's reason written to `reason`; the empty
    // second path is the unused destination of FO_DELETE.
    if (ShellFileOperation(path, QString(), FO_DELETE, reason) != 0)
        return Deletion::Failed;
    return Deletion::Deleted;
}

void HistoryCommands::itemMoved(const QString &oldPath, const QString &newPath) {
    m_history->itemMoved(oldPath, newPath);
}

void HistoryCommands::versionNotKept(const QString &path, const QString &reason) {
    // Said once a run: the saves themselves go on either way.
    if (m_failureShown)
        return;
    m_failureShown = true;
    m_host.report(m_host.window,
                  QStringLiteral("Документ \"%1\" сохранён, но его прежняя версия не сохранена "
                                 "в истории: %2")
                      .arg(ShownPath(DisplayPath(path)), reason));
}
