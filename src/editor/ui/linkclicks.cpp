/*
 * Watches the editor's viewport to make links clickable. A left press records the link under the
 * pointer, and a left release over that same link opens its URL through m_opener, which is
 * QDesktopServices by default. Moving the mouse with no buttons held switches between the hand and
 * the I-beam cursor. The filter never stops an event, so selecting and editing work as usual.
 */
#include "editor/ui/linkclicks.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextEdit>

LinkClicks::LinkClicks(QTextEdit *editor, QObject *parent)
    : QObject(parent), m_editor(editor),
      m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); }) {
    // Mouse tracking delivers moves with no button held, which the cursor change needs.
    editor->viewport()->setMouseTracking(true);
    editor->viewport()->installEventFilter(this);
}

LinkSpan LinkClicks::linkAt(const QPoint &viewportPos) const {
    if (!m_editor)
        return {};
    QTextDocument *doc = m_editor->document();
    // Adds the scroll offsets to turn viewport coordinates into document coordinates.
    const QPoint contentsPos(viewportPos.x() + m_editor->horizontalScrollBar()->value(),
                             viewportPos.y() + m_editor->verticalScrollBar()->value());
    // ExactHit gives -1 when the point is not over text, so empty space beside a link does not
    // count as the link.
    const int position = doc->documentLayout()->hitTest(contentsPos, Qt::ExactHit);
    return LinkAtPosition(doc, position);
}

bool LinkClicks::eventFilter(QObject *watched, QEvent *event) {
    if (!m_editor || watched != m_editor->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed =
            mouse->button() == Qt::LeftButton ? linkAt(mouse->position().toPoint()) : LinkSpan{};
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const LinkSpan pressed = m_pressed;
        m_pressed = {};
        // A press that ends off its link, or over a different link, opens nothing.
        if (!pressed.isValid() || linkAt(mouse->position().toPoint()) != pressed)
            break;
        const QUrl url = LinkUrlToOpen(pressed.href);
        if (url.isValid() && m_opener)
            m_opener(url);
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton) {
            const bool overLink = linkAt(mouse->position().toPoint()).isValid();
            m_editor->viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
        }
        break;
    }
    default:
        break;
    }
    // Always false, so the editor still gets every mouse event.
    return false;
}
