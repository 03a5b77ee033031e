#include "widgets/dropdownwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

DropDownWindow::DropDownWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &DropDownWindow::focusWindowChanged);
}

void DropDownWindow::showActive() {
    show();
    raise();
    activateWindow();
}

void DropDownWindow::focusWindowChanged(QWindow *focus) {
    if (!isVisible())
        return;
    if (focus && focus == windowHandle()) {
        m_hadFocus = true;
        return;
    }
    // Another of the program's windows became active, or (after this one had been active) the
    // focus went to another program. While a dialog of this window is up it stays.
    if (m_held || (!focus && !m_hadFocus))
        return;
    close();
}

void DropDownWindow::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_unloading = true;
}
