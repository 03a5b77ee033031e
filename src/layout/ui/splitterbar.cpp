/*
 * Turns mouse events on a QLabel-based bar into signals and accepts every event, so none reaches
 * the parent. The first bar built registers an accessibility factory, so assistive tools see each
 * bar as a splitter. The constructor sets the resize cursor and a plain one-pixel box frame, and
 * lets layouts size the bar freely. A right double-click is emitted as rightPressed, so right
 * presses and releases stay paired.
 */
#include "layout/ui/splitterbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

// Screen readers and automated checks see a bar as a splitter, with its name, and the text it
// shows (the open document's name on the horizontal bar) as its description.
class SplitterBarAccessible : public QAccessibleWidget {
public:
    explicit SplitterBarAccessible(SplitterBar *bar)
        : QAccessibleWidget(bar, QAccessible::Splitter) {}
    QString text(QAccessible::Text t) const override {
        const auto *bar = static_cast<const SplitterBar *>(widget());
        if (t == QAccessible::Description && !bar->text().isEmpty())
            return bar->text();
        return QAccessibleWidget::text(t);
    }
};

// Qt offers each installed factory the object's class name; returning null for any other class
// lets other factories or the default interface answer.
QAccessibleInterface *splitterBarAccessible(const QString &className, QObject *object) {
    if (className == QLatin1String("SplitterBar") && object && object->isWidgetType())
        return new SplitterBarAccessible(static_cast<SplitterBar *>(object));
    return nullptr;
}

} // namespace

SplitterBar::SplitterBar(Qt::Orientation orientation, QWidget *parent)
    : QLabel(parent), m_orientation(orientation) {
    // A function-local static runs its initializer once, on the first bar built, so the factory is
    // installed only once however many bars exist.
    static const bool installed = [] {
        QAccessible::installFactory(splitterBarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setCursor(orientation == Qt::Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(0, 0);
    // The Ignored policy and zero minimum let the window give the bar any size, even none,
    // whatever its text's size hint.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void SplitterBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit leftPressed(event->position());
    else if (event->button() == Qt::RightButton)
        emit rightPressed();
    event->accept();
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event) {
    // buttons() is the set held now, so a drag with a second button also down emits nothing.
    if (event->buttons() == Qt::LeftButton)
        emit leftDragged(event->position());
    event->accept();
}

void SplitterBar::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit leftReleased();
    else if (event->button() == Qt::RightButton)
        emit rightReleased();
    event->accept();
}

void SplitterBar::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    else if (event->button() == Qt::RightButton)
        emit rightPressed();
    event->accept();
}
