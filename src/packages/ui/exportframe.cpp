/*
 * Shows the export frame over the main window and runs one package export through it. ExportFrame
 * is built hidden, at a fixed size given in twips. follow ties a PackageComponent's saving signals
 * to the frame's message label and bar, and each report handles pending non-input events so the
 * frame repaints during the long synchronous write. ExportPackage asks before it overwrites a
 * file, then centres and shows the frame, disables the window and refuses its close. It then packs
 * the source, shows the packed size, saves, and reports the result and any skipped files. A scope
 * guard undoes the window changes on every return path.
 */
#include "packages/ui/exportframe.h"

#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/packageimport.h"
#include "platform/nativepath.h"
#include "settings/twips.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScopeGuard>

#include <filesystem>

namespace {

// Closing the main window while it writes a package would end the program under the
// export; the close is refused until the export ends.
class RefuseClose : public QObject {
public:
    using QObject::QObject;
    // Swallows every Close event on the watched object: ignore() tells the sender not to close,
    // and returning true keeps the event from reaching the window. Any other event passes on
    // unchanged.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// Handles pending paint and timer events but no user input, which Qt keeps for a later pass, so
// the frame shows progress inside a long synchronous call while clicks and keys wait.
void keepRepainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ExportFrame::ExportFrame(QWidget *parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("Frame2"));
    setAccessibleName(QStringLiteral("Экспорт"));
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    setFont(bold);
    // Sizes and places are given in twips, and px turns each one into pixels for the screen's
    // current twips-per-pixel.
    const double tpp = TwipsPerPixel();
    const auto px = [tpp](double twips) { return TwipsToPixels(twips, tpp); };
    setFixedSize(px(5145), px(1455));
    // The frame stays readable while the window under it is disabled.
    QPalette readable = palette();
    // Copies the active colours of these roles into the disabled group, so the frame does not grey
    // out along with its parent when ExportPackage disables the window.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::Highlight, QPalette::Base, QPalette::Window})
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    setPalette(readable);
    // It lies over the tree and the editor: its own background hides them.
    setAutoFillBackground(true);

    Label4 = new QLabel(QStringLiteral("Сделано:"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(px(120), px(270), px(855), px(255));
    ExportBar = new QProgressBar(this);
    ExportBar->setObjectName(QStringLiteral("ExportBar"));
    ExportBar->setAccessibleName(QStringLiteral("Сделано"));
    // The bar takes percentages, and follow drops any PercentSaved value outside this range.
    ExportBar->setRange(0, 100);
    ExportBar->setValue(0);
    ExportBar->setGeometry(px(1000), px(240), px(4020), px(255));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAccessibleName(QStringLiteral("Что делается"));
    Label5->setFrameShape(QFrame::Box);
    Label5->setGeometry(px(120), px(570), px(4900), px(480));
    Label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAccessibleName(QStringLiteral("Новый размер"));
    Label6->setFrameShape(QFrame::Box);
    Label6->setGeometry(px(120), px(1110), px(4900), px(255));
    // Hidden until ExportPackage shows it.
    hide();
}

void ExportFrame::follow(PackageComponent *component) {
    // The frame is passed as the context object, so these connections end when the frame is
    // destroyed.
    connect(component, &PackageComponent::FileSaving, this, [this](const QString &message) {
        Label5->setText(message);
        keepRepainting();
    });
    // The bool* argument of PercentSaved is ignored here, so nothing is written through it.
    connect(component, &PackageComponent::PercentSaved, this, [this](int percent, bool *) {
        // A value outside the bar's range, e.g. 150 against 0..100, leaves the bar where it was,
        // but the window still repaints.
        if (percent >= ExportBar->minimum() && percent <= ExportBar->maximum())
            ExportBar->setValue(percent);
        keepRepainting();
    });
}

void ExportFrame::centreIn(const QRect &area) {
    // Integer halving: a 400-wide frame in a 1000-wide area at x 0 lands at x 300. A frame wider
    // than the area gets a negative offset and overhangs both sides equally.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

bool ExportPackage(QWidget *window, ExportFrame *frame, PackageComponent &component,
                   const QString &source, const QString &target, const PackageMessage &message) {
    // An existing target is replaced only on an explicit Yes. Any other answer ends the export
    // before the frame is shown or anything changes.
    if (PackageComponent::FileExists(target) &&
        ShowPackageMessage(message, window, QMessageBox::Question,
                           QStringLiteral("Файл уже существует\r\nПерезаписать его ?"),
                           QMessageBox::Yes | QMessageBox::No,
                           QStringLiteral("Перезаписать")) != QMessageBox::Yes)
        return false;

    // The client area: below the menu bar and above the status bar of a main window.
    QWidget *area = frame->parentWidget();
    // The central widget's geometry is in the main window's coordinates, which are the frame's
    // parent coordinates, so it is passed as is.
    if (auto *main = qobject_cast<QMainWindow *>(area); main && main->centralWidget())
        frame->centreIn(main->centralWidget()->geometry());
    else if (area)
        frame->centreIn(area->rect());
    frame->show();
    frame->raise();
    // The scope guard below restores the window on every return, including the two failure
    // returns.
    window->setEnabled(false);
    // Lives on the stack. The guard is declared after it, so the guard runs first and removes the
    // filter before the filter object is destroyed.
    RefuseClose refuseClose;
    window->installEventFilter(&refuseClose);
    const auto restore = qScopeGuard([&] {
        window->removeEventFilter(&refuseClose);
        window->setEnabled(true);
        frame->setTitle(QString());
        frame->hide();
    });
    // The title is set after the guard exists, so the guard also clears it.
    frame->setTitle(ExportFrameTitle(target));
    keepRepainting();

    // The package folder is made at start; one removed since is made again.
    if (target.startsWith(PackageFolder())) {
        // The error_code overload keeps create_directories from throwing, and its result is not
        // checked here.
        std::error_code made;
        std::filesystem::create_directories(NativePath(PackageFolder()).toStdString(), made);
    }
    // The component is reset before packing and again after each failure, so every export starts
    // from a reset component, and a failure also ends on one.
    component.Reset();
    if (!component.PackFolder(source)) {
        ShowPackageMessage(message, window, QMessageBox::Critical,
                           QStringLiteral("Не удалось создать пакет %1:\r\n%2")
                               .arg(ShownPath(target), component.errorString()));
        component.Reset();
        return false;
    }
    // The packed size is known once PackFolder returns, so it is shown while SavePackage writes.
    frame->Label6->setText(QStringLiteral("Новый размер: ") +
                           PackageComponent::FormatSize(component.PackedSize()));
    keepRepainting();
    if (!component.SavePackage(target)) {
        ShowPackageMessage(message, window, QMessageBox::Critical,
                           QStringLiteral("Не удалось сохранить пакет %1:\r\n%2")
                               .arg(ShownPath(target), component.errorString()));
        component.Reset();
        return false;
    }
    ShowPackageMessage(message, window, QMessageBox::NoIcon,
                       QStringLiteral("Сохраненно сдесь: ") + ShownPath(target));
    // Skipped files are named only after a successful save, and NamedList cuts a long list.
    const QStringList skipped = component.skippedFiles();
    if (!skipped.isEmpty()) {
        ShowPackageMessage(
            message, window, QMessageBox::Warning,
            QStringLiteral("Не удалось прочитать, в пакет не вошли (%1):").arg(skipped.size()) +
                NamedList(skipped));
    }
    return true;
}
