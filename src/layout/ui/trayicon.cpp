/*
 * Wraps a QSystemTrayIcon that exists only if the desktop had a tray when the wrapper was built,
 * and turns its activations into left and right click signals; a replaceable function answers
 * isAvailable for tests.
 */
#include "layout/ui/trayicon.h"

#include <QSystemTrayIcon>

namespace {
std::function<bool()> &availability() {
    static std::function<bool()> f;
    return f;
}
} // namespace

bool TrayIcon::isAvailable() {
    // An empty std::function converts to false, so the desktop is asked unless a test has set a
    // function.
    return availability() ? availability()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setAvailability(std::function<bool()> available) {
    availability() = std::move(available);
}

TrayIcon::TrayIcon(const QIcon &icon, const QString &tip, QObject *parent)
    : QObject(parent), m_tip(tip) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(tip);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger)
                    emit leftClicked();
                else if (why == QSystemTrayIcon::Context)
                    emit rightClicked();
            });
    m_icon->show();
}

TrayIcon::~TrayIcon() {
    // The icon is a QObject child and is deleted only after this body runs; hiding it first takes
    // it out of the tray now.
    if (m_icon)
        m_icon->hide();
}

bool TrayIcon::isShown() const {
    return m_icon && m_icon->isVisible();
}
