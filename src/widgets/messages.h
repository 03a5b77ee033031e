#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Every message box of the program goes through here, so tests can answer it.
using MessageHandler = std::function<QMessageBox::StandardButton(
    QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons)>;

// Replaces the real message box (tests); an empty handler restores it.
void SetMessageHandler(MessageHandler handler);

// A message box with exactly these texts; the title "Quillo" when none is named. A question
// whose "Yes" would lose something names "No" as its default button (Enter answers it).
QMessageBox::StandardButton
ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            const QString &title = QStringLiteral("Quillo"),
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// While a message is shown: the default button it names (NoButton when it names none), for a
// replaced handler (tests).
QMessageBox::StandardButton ShownDefaultButton();
