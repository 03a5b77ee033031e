/*
 * Draws the 24x24 fallback pictures, antialiased on a transparent canvas, and returns each as the
 * fallback of a themed icon, so the drawing shows only where the theme has no icon of that name.
 */
#include "templates/ui/templatepictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap canvas() {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon ApplyTemplatePicture() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    // The shaft runs from x 3 to 12 between y 9 and 15; the head widens to y 4..20 at x 12 and
    // ends in its tip at (21, 12).
    arrow.moveTo(3, 9);
    arrow.lineTo(12, 9);
    arrow.lineTo(12, 4);
    arrow.lineTo(21, 12);
    arrow.lineTo(12, 20);
    arrow.lineTo(12, 15);
    arrow.lineTo(3, 15);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0, 90, 0), 1.2));
    p.setBrush(QColor(40, 170, 40));
    p.drawPath(arrow);
    p.end();
    return QIcon::fromTheme(QStringLiteral("go-next"), QIcon(pixmap));
}

QIcon EditTemplatePicture() {
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The pencil's body from the upper right down to its point at the lower left.
    QPainterPath body;
    body.moveTo(17, 3);
    body.lineTo(21, 7);
    body.lineTo(9, 19);
    body.lineTo(5, 15);
    body.closeSubpath();
    p.setPen(QPen(QColor(90, 60, 0), 1.2));
    p.setBrush(QColor(240, 190, 40));
    p.drawPath(body);
    QPainterPath point;
    point.moveTo(5, 15);
    point.lineTo(9, 19);
    point.lineTo(3, 21);
    point.closeSubpath();
    // Only the brush changes, so the dark point keeps the body's outline pen; it shares the body's
    // edge from (5, 15) to (9, 19).
    p.setBrush(QColor(60, 60, 60));
    p.drawPath(point);
    p.end();
    return QIcon::fromTheme(QStringLiteral("document-edit"), QIcon(pixmap));
}
