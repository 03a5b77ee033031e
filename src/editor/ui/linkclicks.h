#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "editor/links.h"

#include <functional>

class QTextEdit;

// Opens the links of an editor: a left-button press and a release on the same link open it
// once with the desktop's default handler; a release elsewhere, other buttons and addresses
// that are not web or mail addresses open nothing. Shows the pointing hand over links.
class LinkClicks : public QObject {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl &)>;

    explicit LinkClicks(QTextEdit *editor, QObject *parent = nullptr);
    // Replaces the desktop's handler (tests).
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    // The link under a point of the editor's viewport (an anchor the document brought or a
    // web address in its text); invalid when there is none.
    LinkSpan linkAt(const QPoint &viewportPos) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QTextEdit> m_editor;
    Opener m_opener;
    LinkSpan m_pressed;
};
