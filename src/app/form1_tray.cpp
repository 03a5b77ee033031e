#include "app/form1.h"

#include "app/about.h"
#include "app/messages.h"
#include "editor/ui/eventhook.h"
#include "layout/ui/trayicon.h"
#include "layout/weblinks.h"
#include "palette/ui/form4.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QThread>

// The tray icon, the status bar's web address and the About window.

namespace {

// The program's icon: the one the application was given, else the pictures built into the
// program, else a picture of the desktop's style, so the tray never shows an empty icon.
QIcon programIcon(const QWidget *window) {
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        return icon;
    icon = QIcon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/quillo/icons/%1.png").arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon.isNull() ? window->style()->standardIcon(QStyle::SP_ComputerIcon) : icon;
}

} // namespace

void Form1::setupTray() {
    setWindowIcon(programIcon(this));

    // The web address in panel 4 opens on a click.
    QLabel *address = m_statusPanels[3];
    address->setText(ProgramWebAddress());
    address->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 5; ++i) {
        new EventHook(m_statusPanels[i], [this, i](QEvent *event) {
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                StatusBar1_PanelClick(i + 1);
            return false;
        });
    }

    connect(m.mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
}

void Form1::setWebAddressOpener(std::function<void(const QUrl &)> opener) {
    m_webOpener = std::move(opener);
}

void Form1::openWebAddress(const QUrl &url) {
    // Only http and https addresses are opened; a failure is passed over.
    const QUrl checked = WebAddressToOpen(url.toString());
    if (!checked.isValid())
        return;
    if (m_webOpener)
        m_webOpener(checked);
    else
        QDesktopServices::openUrl(checked);
}

void Form1::StatusBar1_PanelClick(int panel) {
    if (panel == 4)
        openWebAddress(QUrl(ProgramWebAddress()));
}

void Form1::AddTrayIcon() {
    // Where the desktop has no tray there is no icon; the window then never hides itself.
    if (m_trayIcon || !TrayIcon::isAvailable())
        return;
    m_trayIcon = new TrayIcon(windowIcon(), QStringLiteral("Quillo DEMO"), this);
    connect(m_trayIcon, &TrayIcon::leftClicked, this, [this] { TrayIcon_LeftClick(); });
    connect(m_trayIcon, &TrayIcon::rightClicked, this, [this] { TrayIcon_RightClick(); });
}

void Form1::RemoveTrayIcon() {
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

void Form1::TrayIcon_LeftClick() {
    // Back from the tray (or from the task bar) in the normal state.
    showNormal();
    raise();
    activateWindow();
}

void Form1::TrayIcon_RightClick() {
    if (ShowMessage(this, QMessageBox::Question, QStringLiteral("Close program ?"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const bool hidden = isHidden();
    if (!close())
        return;
    // A window closed while hidden in the tray may not count as the last one to close.
    if (hidden && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void Form1::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Minimizing hides the window into the tray (the layout pass decides).
    if (event->type() == QEvent::WindowStateChange)
        LayoutMainWindow();
}

void Form1::mnuAbout_Click() {
    if (!m_about) {
        m_about = new About([this](const QUrl &url) { openWebAddress(url); }, this);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void Form1::unloadLayoutWindows() {
    // Each closes by its own close, which writes its settings (the palette's check box).
    if (m_form4)
        m_form4->close();
    if (m_about)
        m_about->close();
}

About *Form1::aboutWindow() const {
    return m_about;
}
