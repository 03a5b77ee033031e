#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DeletedWindow;
class NoteHistory;
class QAction;
class QMenu;
class QWidget;
class VersionsWindow;

// The main window's history commands: "История документа…" of the "Документ" menu and
// "Удалённые…" of the "Дерево" menu, the deletion of items that keeps them, and the notes'
// histories following renames and moves. Owns the store's history.
class HistoryCommands : public QObject {
    Q_OBJECT

public:
    // What the commands ask of the main window.
    struct Host {
        QWidget *window = nullptr;
        std::function<QString()> openDocumentPath;
        // Saves the editor; false when that failed (the failure was shown).
        std::function<bool()> saveOpenDocument;
        std::function<void(const QString &path)> reloadDocument;
        std::function<void()> refreshTree;
        std::function<void(QWidget *parent, const QString &text)> report;
        std::function<bool(QWidget *parent, const QString &question)> ask;
    };

    HistoryCommands(Host host, const QString &programFolder, QMenu *documentMenu, QMenu *treeMenu,
                    QObject *parent = nullptr);
    ~HistoryCommands() override;

    NoteHistory *history() const { return m_history; }
    QAction *mnuDocHistory() const { return m_docHistory; }
    QAction *mnuDeletedItems() const { return m_deleted; }
    // The open windows, or nullptr.
    VersionsWindow *versionsWindow() const;
    DeletedWindow *deletedWindow() const;

    void mnuDocHistory_Click();
    void mnuDeletedItems_Click();

    enum class Deletion { Deleted, Failed, Cancelled };
    // Deletes the item at `path`, keeping it in the history. When it cannot be kept the user
    // is asked whether to delete it for good; `reason` holds the system's reason of a failure.
    Deletion deleteItem(const QString &path, QString *reason = nullptr);
    // The item at `oldPath` was renamed or moved to `newPath`.
    void itemMoved(const QString &oldPath, const QString &newPath);

private:
    void versionNotKept(const QString &path, const QString &reason);

    Host m_host;
    NoteHistory *m_history;
    QAction *m_docHistory;
    QAction *m_deleted;
    QPointer<VersionsWindow> m_versionsWindow;
    QPointer<DeletedWindow> m_deletedWindow;
    bool m_failureShown = false;
};
