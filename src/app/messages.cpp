/*
 * Message boxes go through a replaceable handler: once SetMessageHandler stores a non-empty
 * function, ShowMessage hands every call to it instead of opening a box.
 */
#include "app/messages.h"

namespace {
// Function-local static, so the handler exists on first use.
MessageHandler &handler() {
    static MessageHandler h;
    return h;
}
} // namespace

void SetMessageHandler(MessageHandler h) {
    handler() = std::move(h);
}

QMessageBox::StandardButton ShowMessage(QWidget *parent, QMessageBox::Icon icon,
                                        const QString &text, QMessageBox::StandardButtons buttons,
                                        const QString &title) {
    // An empty handler falls through to a modal box.
    if (handler())
        return handler()(parent, icon, title, text, buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
