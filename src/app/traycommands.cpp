#include "app/traycommands.h"

#include "app/about.h"
#include "app/form1.h"
#include "editor/ui/eventhook.h"
#include "layout/ui/trayicon.h"
#include "layout/weblinks.h"
#include "widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QThread>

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

TrayCommands::TrayCommands(Form1 *form) : QObject(form), m_form(form) {
    setObjectName(QStringLiteral("TrayCommands"));
    m_form->setWindowIcon(programIcon(m_form));

    // The web address in panel 4 opens on a click.
    QLabel *address = m_form->statusPanel(3);
    address->setText(ProgramWebAddress());
    address->setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < 5; ++i) {
        new EventHook(m_form->statusPanel(i), [this, i](QEvent *event) {
            if (event->type() == QEvent::MouseButtonRelease &&
                static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                StatusBar1_PanelClick(i + 1);
            return false;
        });
    }

    connect(m_form->menus().mnuAbout, &QAction::triggered, this, &TrayCommands::mnuAbout_Click);
}

void TrayCommands::setWebAddressOpener(std::function<void(const QUrl &)> opener) {
    m_webOpener = std::move(opener);
}

void TrayCommands::openWebAddress(const QUrl &url) {
    // Only http and https addresses are opened; a failure is passed over.
    const QUrl checked = WebAddressToOpen(url.toString());
    if (!checked.isValid())
        return;
    if (m_webOpener)
        m_webOpener(checked);
    else
        QDesktopServices::openUrl(checked);
}

void TrayCommands::StatusBar1_PanelClick(int panel) {
    if (panel == 4)
        openWebAddress(QUrl(ProgramWebAddress()));
}

void TrayCommands::AddTrayIcon() {
    // Where the desktop has no tray there is no icon; the window then never hides itself.
    if (m_trayIcon || !TrayIcon::isAvailable())
        return;
    m_trayIcon = new TrayIcon(m_form->windowIcon(), QStringLiteral("Quillo DEMO"), m_form);
    connect(m_trayIcon, &TrayIcon::leftClicked, this, &TrayCommands::TrayIcon_LeftClick);
    connect(m_trayIcon, &TrayIcon::rightClicked, this, &TrayCommands::TrayIcon_RightClick);
}

void TrayCommands::RemoveTrayIcon() {
    delete m_trayIcon;
    m_trayIcon = nullptr;
}

void TrayCommands::TrayIcon_LeftClick() {
    // Back from the tray (or from the task bar) in the normal state.
    m_form->showNormal();
    m_form->raise();
    m_form->activateWindow();
}

void TrayCommands::TrayIcon_RightClick() {
    if (ShowMessage(m_form, QMessageBox::Question, QStringLiteral("Close program ?"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const bool hidden = m_form->isHidden();
    if (!m_form->close())
        return;
    // A window closed while hidden in the tray may not count as the last one to close.
    if (hidden && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TrayCommands::mnuAbout_Click() {
    if (!m_about)
        m_about = new About([this](const QUrl &url) { openWebAddress(url); }, m_form);
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void TrayCommands::closeAbout() {
    if (m_about)
        m_about->close();
}

About *TrayCommands::aboutWindow() const {
    return m_about;
}
