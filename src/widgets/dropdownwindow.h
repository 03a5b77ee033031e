#pragma once

#include <QWidget>

class QWindow;

// A window that drops down from a toolbar button: borderless, out of the task bar, above the
// other windows while it exists, and closed - and deleted - as soon as another window becomes
// active, unless it is held open (while a dialog of its own is up).
class DropDownWindow : public QWidget {
    Q_OBJECT
public:
    explicit DropDownWindow(QWidget *parent = nullptr);

    // While held, another window's activation leaves it open. Released, the window takes the
    // focus back: the focus its closing dialog hands to nobody or to the main window on the way
    // does not close it.
    void holdOpen(bool held);
    bool isHeldOpen() const { return m_held; }

    // Shows the window where it was placed and makes it the active window.
    void showActive();
    // Closed, and about to be deleted.
    bool isUnloading() const { return m_unloading; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void focusWindowChanged(QWindow *focus);
    bool m_held = false;
    bool m_regaining = false; // released from a hold, the focus not yet back
    bool m_hadFocus = false;
    bool m_unloading = false;
};
