#pragma once

#include <QAnyStringView>
#include <QList>
#include <QObject>
#include <QToolButton>

class QAction;
class QMenu;
class QToolBar;

// A toolbar button with a main part and a separate arrow that opens a window instead of a
// menu: a press on the arrow emits arrowClicked(), a click on the main part triggers the
// button's action as usual.
class DropDownToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit DropDownToolButton(QWidget *parent = nullptr);
    // The arrow's rectangle inside the button.
    QRect arrowRect() const;

signals:
    void arrowClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QMenu *m_arrowOnly; // never shown; it makes the style draw the arrow
};

// The editor's commands and the toolbar that shows them. Every command is a QAction named by
// its key: the buttons (tool_Cut ... tool_RightAlign) and the items of their menus
// (tool_mnuPaste ... wordBigw). Whatever runs a command - a button, a menu item, a key in the
// editor - triggers its action, and the main window connects each action to its work, so a
// new button changes nothing for the others.
class EditorToolbar : public QObject {
    Q_OBJECT
public:
    // Fills the toolbar, left to right. The save toggle, an existing checkable action, becomes
    // the tool_SaveOrNot button and stays the same object.
    EditorToolbar(QToolBar *toolbar, QAction *saveToggle, QObject *parent = nullptr);

    // The action of a button or of a button-menu item; nullptr for a key that names neither.
    QAction *action(QAnyStringView key) const;
    // The button that shows a button's action; nullptr for other keys.
    QToolButton *button(QAnyStringView key) const;
    // The button whose arrow opens a window (tool_Separarator, tool_Font, tool_Color).
    DropDownToolButton *windowButton(QAnyStringView key) const;
    QToolBar *toolbar() const { return m_toolbar; }
    // Places a window that drops down from a button (tool_Separarator, tool_Font, tool_Color)
    // below the button, or leftwards / upwards at the screen's edges, and shows it.
    void placeDropDownWindow(QWidget *window, QAnyStringView buttonKey) const;
    // Commands that change the note work only while the note can be edited; copying,
    // finding and the save toggle always work.
    void setEditable(bool editable);

    // The save toggle's tool tips, pressed and released.
    static QString saveToggleTip(bool pressed);

private:
    QToolBar *m_toolbar;
    QList<QAction *> m_actions;
    QList<QToolButton *> m_buttons;
};
