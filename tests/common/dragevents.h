#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QWidget>

// A drag over a widget and its drop, as the window system delivers them (offscreen there is
// no drag of the system's own to do it).

// The drag enters at `at` and moves there.
inline void SendDragOver(QWidget *target, const QMimeData *data, const QPoint &at) {
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
}

inline void SendDrop(QWidget *target, const QMimeData *data, const QPoint &at) {
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}
