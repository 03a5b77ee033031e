#include "settings/ui/topmost.h"

#include <QWidget>

void SetTopMost(QWidget *window, bool onTop) {
    if (!window)
        return;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing the flags re-creates the native window, which hides it: put it back where it was.
    const QRect geometry = window->geometry();
    const bool wasVisible = window->isVisible();
    const Qt::WindowStates states = window->windowState();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->setGeometry(geometry);
    window->setWindowState(states);
    if (wasVisible)
        window->show();
}
