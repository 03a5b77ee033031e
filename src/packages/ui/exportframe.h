#pragma once

#include "packages/ui/packagemessages.h"

#include <QGroupBox>

class PackageComponent;
class QLabel;
class QProgressBar;

// The export frame: shown over the main window while a package is written, with the
// progress, the component's last message and the new package's size.
class ExportFrame : public QGroupBox {
    Q_OBJECT

public:
    explicit ExportFrame(QWidget *parent);

    // Follows the component's FileSaving and PercentSaved. Each report also lets the
    // window repaint (but takes no input), so the bar is seen to move.
    void follow(PackageComponent *component);
    // Centres the frame in `area` (in its parent's coordinates).
    void centreIn(const QRect &area);

    QLabel *Label4 = nullptr; // "Сделано:"
    QProgressBar *ExportBar = nullptr;
    QLabel *Label5 = nullptr; // the component's last message, two lines
    QLabel *Label6 = nullptr; // "Новый размер: ..."
};

// Writes the folder or document `source` (no trailing "/") into the package `target`,
// asking before it replaces one, with the frame shown and `window` disabled meanwhile.
// True when the package was saved. A failure is reported with its reason, and files that
// could not be read are named after the package was saved.
bool ExportPackage(QWidget *window, ExportFrame *frame, PackageComponent &component,
                   const QString &source, const QString &target,
                   const PackageMessage &message = {});
