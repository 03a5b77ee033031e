#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// An event filter that hands the watched object's events to a function; returning true
// stops the event.
class EventHook : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QEvent *)>;
    EventHook(QObject *watched, Handler handler)
        : QObject(watched), m_watched(watched), m_handler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        return watched == m_watched && m_handler && m_handler(event);
    }

private:
    QObject *m_watched;
    Handler m_handler;
};
