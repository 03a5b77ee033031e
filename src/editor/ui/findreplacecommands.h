#pragma once

#include "editor/findreplace.h"

#include <QObject>

class EditorToolbar;
class QTextEdit;
class QWidget;

// Find and replace over the editor: the Find and the Replace dialogs (modeless, one at a time,
// opened with the selection to search for), Find Next, and F3 / Shift+F3.
class FindReplaceCommands : public QObject {
    Q_OBJECT

public:
    // The dialogs belong to `window`; the toolbar's find buttons open them.
    FindReplaceCommands(QWidget *window, QTextEdit *editor, EditorToolbar *toolbar,
                        QObject *parent = nullptr);

    void ShowFind();
    void ShowReplace();
    // Find Next: the next match in the query's direction; past the last one, offers to go on
    // from the other end when a match lies there, else says there is none.
    void FindNext(const FindQuery &query, QWidget *messageParent);
    // F3 and Shift+F3: the last query again, down or up; without one, the Find dialog.
    void FindAgainDown();
    void FindAgainUp();

private:
    void ShowFindReplace(bool replaceMode);
    void FindAgain(bool backwards);

    QWidget *m_window;
    QTextEdit *m_editor;
    FindQuery m_lastFind;
};
