#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class About;
class Form1;
class QUrl;
class TrayIcon;

// The tray icon, the status bar's web address and the About window ("Об авторе").
class TrayCommands : public QObject {
    Q_OBJECT

public:
    explicit TrayCommands(Form1 *form);

    void AddTrayIcon();
    void RemoveTrayIcon();
    TrayIcon *trayIcon() const { return m_trayIcon; }
    void TrayIcon_LeftClick();
    void TrayIcon_RightClick();
    // A click on status bar panel `panel` (1-5): panel 4 opens the program's web address.
    void StatusBar1_PanelClick(int panel);
    // Replaces the desktop's handler that opens web addresses (tests).
    void setWebAddressOpener(std::function<void(const QUrl &)> opener);
    void mnuAbout_Click();
    About *aboutWindow() const;
    // Closes the About window at the close.
    void closeAbout();

private:
    void openWebAddress(const QUrl &url);

    Form1 *m_form;
    TrayIcon *m_trayIcon = nullptr;
    std::function<void(const QUrl &)> m_webOpener;
    QPointer<About> m_about;
};
