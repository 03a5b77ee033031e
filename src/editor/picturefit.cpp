/*
 * Lays out and paints a document's pictures: install registers the handler for image objects, the
 * layout asks intrinsicSize for each picture's size, which shownSize derives from the format and
 * the picture resource and caps at the room a line has, and drawObject paints into the given
 * rectangle. A picture more than twice its drawn pixel size in width or height is scaled once and
 * kept in m_scaled under its name until the picture or target size changes.
 */
#include "editor/picturefit.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace {

// The resource may be held as an image, a pixmap or encoded bytes; any other kind, or none, gives
// a null image.
QImage pictureOf(const QTextDocument *doc, const QString &name) {
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
    if (v.metaType().id() == QMetaType::QImage)
        return v.value<QImage>();
    if (v.metaType().id() == QMetaType::QPixmap)
        return v.value<QPixmap>().toImage();
    if (v.metaType().id() == QMetaType::QByteArray)
        return QImage::fromData(v.toByteArray());
    return {};
}

// The picture's own size: the format's width and height, the one that is missing from the
// picture's shape, both from the picture when neither is given.
QSizeF ownSize(const QTextDocument *doc, const QTextImageFormat &format) {
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    if (hasWidth && hasHeight)
        return {format.width(), format.height()};
    const QSizeF image = pictureOf(doc, format.name()).size();
    // With no picture to measure, a missing side stays 0.
    if (image.isEmpty())
        return {hasWidth ? format.width() : 0, hasHeight ? format.height() : 0};
    // One side given: the other follows the picture's shape, so width 200 on a 400×300 picture
    // gives height 150.
    if (hasWidth)
        return {format.width(), format.width() * image.height() / image.width()};
    if (hasHeight)
        return {format.height() * image.width() / image.height(), format.height()};
    return image;
}

} // namespace

FittedPictures *FittedPictures::install(QTextDocument *doc) {
    auto *handler = new FittedPictures(doc);
    doc->documentLayout()->registerHandler(QTextFormat::ImageObject, handler);
    return handler;
}

QSizeF FittedPictures::shownSize(const QTextDocument *doc, const QTextFormat &format) {
    const QSizeF size = ownSize(doc, format.toImageFormat());
    // The room a line has: the text width less the margins of the page.
    const qreal room = doc->textWidth() - 2 * doc->rootFrame()->frameFormat().padding() -
                       2 * doc->documentMargin();
    // No text width, too little room or a picture that fits keeps its own size; otherwise room 500
    // and a 1000×600 picture give 500×300.
    if (doc->textWidth() <= 0 || room <= 1 || size.width() <= room)
        return size;
    return {room, size.height() * room / size.width()};
}

QSizeF FittedPictures::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format) {
    return shownSize(doc, format);
}

void FittedPictures::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int,
                                const QTextFormat &format) {
    if (rect.isEmpty())
        return;
    const QString name = format.toImageFormat().name();
    const QImage image = pictureOf(doc, name);
    if (image.isNull())
        return;
    // Target in device pixels: on a 2x screen a 100×50 rectangle needs 200×100.
    const QSize target = (rect.size() * painter->device()->devicePixelRatioF()).toSize();
    if (image.width() <= target.width() * 2 && image.height() <= target.height() * 2) {
        painter->drawImage(rect, image);
        return;
    }
    // A picture much larger than where it is drawn is scaled once, smoothly, and kept.
    const qint64 key = image.cacheKey() ^ (qint64(target.width()) << 32) ^ target.height();
    Scaled &scaled = m_scaled[name];
    if (scaled.key != key || scaled.pixmap.isNull()) {
        scaled.key = key;
        scaled.pixmap = QPixmap::fromImage(
            image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled.pixmap.setDevicePixelRatio(painter->device()->devicePixelRatioF());
    }
    painter->drawPixmap(rect.topLeft(), scaled.pixmap);
}
