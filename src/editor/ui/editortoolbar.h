#pragma once

#include <QObject>
#include <QString>
#include <QToolButton>

#include <array>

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

// The editor's toolbar: 22 buttons addressed by index 1-22 and by key, with pictures,
// tooltips and three button menus. It reports clicks; the main window decides what they do.
class EditorToolbar : public QObject {
    Q_OBJECT
public:
    static constexpr int kButtonCount = 22;

    // Fills the toolbar in button order. The save toggle, an existing checkable action, becomes
    // button 7 and stays the same object.
    EditorToolbar(QToolBar *toolbar, QAction *saveToggle, QObject *parent = nullptr);

    // The action of button 1-22; nullptr for the separators 5, 9, 12, 16 and 19.
    QAction *action(int index) const;
    QToolButton *button(int index) const;
    // A button-menu item by its key (tool_mnuPaste ... wordBigw).
    QAction *menuItem(const QString &key) const;
    QMenu *buttonMenu(int index) const;
    QToolBar *toolbar() const { return m_toolbar; }

signals:
    // A push or check button, or the main part of a drop-down button.
    void buttonClick(int index);
    // An item of a button menu, by key.
    void buttonMenuClick(const QString &key);
    // The arrow of a drop-down button that opens a window (10, 17, 18).
    void buttonDropDown(int index);

private:
    QToolBar *m_toolbar;
    std::array<QAction *, kButtonCount + 1> m_actions{};
    std::array<QToolButton *, kButtonCount + 1> m_buttons{};
    std::array<QMenu *, kButtonCount + 1> m_menus{};
};
