#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

class QTextDocument;

// Pictures wider than the editor are shown scaled down to its width, keeping their shape; the
// document keeps each picture's own size (written to the file as it was) and its bytes. A
// picture that fits is shown as it is.
class FittedPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Shows the pictures of `doc` so from now on; the object lives as long as the document.
    static FittedPictures *install(QTextDocument *doc);

    // The size a picture of the given format takes in the document's layout.
    static QSizeF shownSize(const QTextDocument *doc, const QTextFormat &format);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    explicit FittedPictures(QObject *parent) : QObject(parent) {}

    // Scaled copies of large pictures at the size last drawn, so that scrolling does not scale
    // a photo again for every paint.
    struct Scaled {
        qint64 key = 0;
        QPixmap pixmap;
    };
    QHash<QString, Scaled> m_scaled;
};
