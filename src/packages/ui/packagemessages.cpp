/*
 * Shows a package message through the caller's PackageMessage or, when none is set, through a
 * modal QMessageBox.
 */
#include "packages/ui/packagemessages.h"

QMessageBox::StandardButton ShowPackageMessage(const PackageMessage &message, QWidget *parent,
                                               QMessageBox::Icon icon, const QString &text,
                                               QMessageBox::StandardButtons buttons,
                                               const QString &title) {
    if (message)
        return message(parent, icon, text, buttons, title);
    QMessageBox box(icon, title, text, buttons, parent);
    // exec returns the clicked standard button's value, cast back here.
    return QMessageBox::StandardButton(box.exec());
}
