#pragma once

#include "app/messages.h"

#include <QList>
#include <QString>
#include <QStringList>

// Takes the place of the program's message boxes while it exists: each message is recorded
// instead of shown, and given `answer`. The real message box is back once it is gone.
class MessageRecorder {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton; // the one the message names, if any
    };

    explicit MessageRecorder(QMessageBox::StandardButton initialAnswer = QMessageBox::Ok)
        : answer(initialAnswer) {
        SetMessageHandler([this](QWidget *, QMessageBox::Icon icon, const QString &title,
                                 const QString &text, QMessageBox::StandardButtons buttons) {
            messages.append({icon, title, text, buttons, ShownDefaultButton()});
            if (questionsOnly && !buttons.testFlag(QMessageBox::Yes))
                return QMessageBox::Ok;
            return this->answer;
        });
    }
    ~MessageRecorder() { SetMessageHandler({}); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // Each message's text.
    QStringList texts() const {
        QStringList out;
        for (const Message &m : messages)
            out << m.text;
        return out;
    }
    // Each message as "icon|title|text".
    QStringList summaries() const {
        QStringList out;
        for (const Message &m : messages)
            out << QStringLiteral("%1|%2|%3").arg(int(m.icon)).arg(m.title, m.text);
        return out;
    }

    QList<Message> messages;
    QMessageBox::StandardButton answer;
    // True: only a question (a message with "Yes") gets `answer`; any other message "Ok".
    bool questionsOnly = false;
};
