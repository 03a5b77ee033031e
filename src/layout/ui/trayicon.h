#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

// The program's icon in the desktop's notification area (the tray), the way back to a window
// that was minimized into it. Where the desktop has no tray there is no icon, and the window must
// then never hide itself.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Whether the desktop has a tray now; tests replace the question (an empty function asks the
    // desktop again).
    static bool isAvailable();
    static void setAvailability(std::function<bool()> available);

    // Shows the icon with its tooltip; nothing is shown where the desktop has no tray.
    TrayIcon(const QIcon &icon, const QString &tip, QObject *parent = nullptr);
    ~TrayIcon() override;
    bool isShown() const;
    QString toolTip() const { return m_tip; }

signals:
    void leftClicked();
    void rightClicked();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QString m_tip;
};
