#pragma once

#include "search/ui/searchwindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QTextEdit;
class QTreeWidget;

// What the search needs of the main window.
struct SearchHost {
    QWidget *window = nullptr;
    QTreeWidget *tree = nullptr;
    QTextEdit *editor = nullptr;
    // The menu the entry sits in, which is also the tree's context menu.
    QMenu *menu = nullptr;
    // Opens a note by its display path by the usual rules for leaving the open one; false
    // when it was not opened (the open note could not be saved).
    std::function<bool(const QString &displayPath)> openNote;
    // True while the open note is still being read.
    std::function<bool()> isLoading;
};

// The command "Поиск по тексту документов…": shows the search window (one, kept between
// uses), searching the selected folder when it was chosen from the tree's context menu over
// a folder, and opens the lines found with their match selected in the editor.
class SearchCommands : public QObject {
    Q_OBJECT

public:
    SearchCommands(SearchHost host, QAction *entry);

    void mnuFindText_Click();
    SearchWindow *window() const { return m_window; }
    // Opens the note and selects its match (the occurrence-th one of the window's query).
    void openMatch(const QString &displayPath, int occurrence);

private:
    void selectMatch(const QString &path, int occurrence, int attempts);

    SearchHost m_host;
    QPointer<SearchWindow> m_window;
    bool m_fromContextMenu = false;
};
