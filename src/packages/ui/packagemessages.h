#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// How the package windows show a message box. The main window passes its own, so every box
// of the program goes one way (and tests answer them); without one a plain QMessageBox with
// these texts is shown.
using PackageMessage = std::function<QMessageBox::StandardButton(
    QWidget *parent, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons,
    const QString &title)>;

QMessageBox::StandardButton
ShowPackageMessage(const PackageMessage &message, QWidget *parent, QMessageBox::Icon icon,
                   const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   const QString &title = QStringLiteral("Quillo"));
