#include "widgets/dropdownwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {

// How long a window released from a hold waits for the focus to come back.
constexpr int kRegainMs = 1000;

} // namespace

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

void DropDownWindow::holdOpen(bool held) {
    m_held = held;
    if (held || !isVisible())
        return;
    m_regaining = true;
    raise();
    activateWindow();
    // A desktop that never gives the focus back leaves the usual rule to the focus as it is.
    QTimer::singleShot(kRegainMs, this, [this] {
        if (!m_regaining)
            return;
        m_regaining = false;
        focusWindowChanged(QGuiApplication::focusWindow());
    });
}

void DropDownWindow::focusWindowChanged(QWindow *focus) {
    if (!isVisible())
        return;
    if (focus && focus == windowHandle()) {
        m_hadFocus = true;
        m_regaining = false;
        return;
    }
    // Another of the program's windows became active, or (after this one had been active) the
    // focus went to another program. While a dialog of this window is up it stays, and so it
    // does while the focus comes back from that dialog through nobody or the main window.
    if (m_held || (!focus && !m_hadFocus))
        return;
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (m_regaining && (!focus || (owner && focus == owner->windowHandle())))
        return;
    close();
}

void DropDownWindow::closeEvent(QCloseEvent *event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_unloading = true;
}
