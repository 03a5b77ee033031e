#pragma once

#include "tabs/storedtabs.h"
#include "tabs/tablist.h"
#include "tabs/tabsession.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QAction;
class QTabBar;
class QTextEdit;
class QWidget;

// Several notes open at once, in tabs over the editor. The tab shown lives in the editor and
// the window (their document, the open document's record, the save toggle); the others keep
// theirs in a TabSession, and a switch only trades the two: nothing is read or written, and
// each document keeps its undo history. The tab bar shows while two or more notes are open.
class DocumentTabs : public QObject {
    Q_OBJECT

public:
    // What the window does for the tabs.
    struct Host {
        QTextEdit *editor = nullptr;
        QAction *saveToggle = nullptr;
        // The window's parts of the tab shown go into a session, and a session's come back.
        std::function<void(TabSession &)> park;
        std::function<void(TabSession &)> unpark;
        // A new tab's document gets what the window adds to every document (the crash copy's
        // writer, the highlighter, the picture handler).
        std::function<void(TabSession &)> prepare;
        // Saves the note shown by the rules of leaving it: false after a failed save (its
        // message was shown), when the note must stay open.
        std::function<bool()> saveCurrent;
        // Reads the note of the tab shown, now current and empty.
        std::function<void(const QString &path)> load;
        // Stops a reading going on in the background; true when there was one.
        std::function<bool()> stopLoading;
        // The tab shown changed: the labels, the tree and the status bar follow.
        std::function<void()> shown;
        // The bar appeared or went: the editor's place changes.
        std::function<void()> relayout;
    };

    DocumentTabs(Host host, QWidget *barParent, QObject *parent = nullptr);
    ~DocumentTabs() override;

    QTabBar *bar() const { return m_bar; }
    int count() const { return m_tabs.count(); }
    int currentIndex() const { return m_tabs.current(); }
    QStringList paths() const { return m_tabs.paths(); }
    // The crash copies the tabs' writers keep (their own notes' unsaved edits).
    QStringList copyIds() const;

    // The note shown is now `path` (opened in the current tab, renamed, moved, its copy).
    void currentPathChanged(const QString &path);
    // Makes the tab of `path` current; false when no tab holds it.
    bool showOpen(const QString &path);
    // Opens `path` in a new tab after the current one (or shows its tab), read from its file.
    void openInNewTab(const QString &path);
    // Shows the tab at `index`. Leaving a tab saves nothing.
    void setCurrent(int index);
    void next();
    void previous();
    // Closes the tab, saving its note first by the rules of leaving it; false when the save
    // failed and the tab stays. The only tab is never closed.
    bool closeTab(int index);
    // Opens the tab closed last again, if its note is still there.
    void reopenClosed();

    // The item at `oldPath` (a note or a folder) was renamed or moved to `newPath`.
    void itemMoved(const QString &oldPath, const QString &newPath);
    // The item at `path` was deleted: its tabs and those of the notes below it close, by the
    // rules of leaving a note, while another tab remains.
    void itemDeleted(const QString &path);

    // The file of `path` was written from outside the tabs (a restored crash copy): a tab that
    // holds it, not shown and without edits, reads it again when it is shown next.
    void noteChangedOnDisk(const QString &path);

    // Opens the stored tabs: the current one as the note shown (the caller reads it), the
    // others read when they are first shown.
    void restore(const StoredTabs &tabs);
    // Settles every tab whose note was read, each shown in turn, with `settle` (true: saved or
    // given up); false when one refused, which then stays shown. The tab current before is
    // shown again when all settled.
    bool settleAll(const std::function<bool()> &settle);

    // Where the editor goes: below the bar while it shows, which takes the top of `editor`.
    QRect placeBar(const QRect &editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertTab(int index, const QString &path);
    void parkCurrent();
    void unparkCurrent();
    void closeAt(int index);
    void destroySession(TabSession &session);
    void updateTab(int index);
    void updateBar();
    void showBarCurrent();

    Host m_host;
    QTabBar *m_bar;
    TabList<TabSession> m_tabs;
    ClosedTabs m_closed;
    bool m_updating = false; // the bar is being changed from here
};
