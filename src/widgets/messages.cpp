/*
 * Sends each message either to the replaceable handler or to a real modal QMessageBox. While the
 * message is up, ShownDefaultButton reports the default button that this message names.
 */
#include "widgets/messages.h"

namespace {
MessageHandler &handler() {
    static MessageHandler h;
    return h;
}
QMessageBox::StandardButton g_shownDefault = QMessageBox::NoButton;
} // namespace

QMessageBox::StandardButton ShownDefaultButton() {
    return g_shownDefault;
}

void SetMessageHandler(MessageHandler h) {
    handler() = std::move(h);
}

QMessageBox::StandardButton ShowMessage(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &title,
                                        QMessageBox::StandardButton defaultButton) {
    // The caller's default is saved and put back afterwards, so a message shown from inside a
    // handler leaves the outer message's default as it was.
    const QMessageBox::StandardButton outer = g_shownDefault;
    g_shownDefault = defaultButton;
    QMessageBox::StandardButton answer;
    if (handler()) {
        answer = handler()(parent, icon, title, text, buttons);
    } else {
        QMessageBox box(icon, title, text, buttons, parent);
        if (defaultButton != QMessageBox::NoButton)
            box.setDefaultButton(defaultButton);
        answer = static_cast<QMessageBox::StandardButton>(box.exec());
    }
    g_shownDefault = outer;
    return answer;
}
