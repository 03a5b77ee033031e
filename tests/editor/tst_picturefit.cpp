/*
 * Checks that FittedPictures shows a picture no wider than the document's usable width, scaling
 * the format's given size if there is one and the picture's pixel size if not, while the stored
 * character format keeps exactly the size it was given. Each row builds a fresh document with 4 px
 * margins, installs the fitting, sets the text width, inserts one picture named "p" and then
 * checks the reported size, the height of the laid-out line and the format kept in the document.
 */
#include "editor/picturefit.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QtTest>

// Pictures wider than the editor are shown at its width; the document keeps their size.
class TestPictureFit : public QObject {
    Q_OBJECT

private slots:
    void shownSize_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSizeF>("given"); // the format's size; empty: none given
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<QSizeF>("shown");
        // The document's margins (4 px each side) leave 592 px of a 600 px editor.
        QTest::newRow("photo") << QSize(3000, 2000) << QSizeF() << 600.0
                               << QSizeF(592, 2000 * 592 / 3000.0);
        // A given size already within 592 px is used as it is, whatever the picture's pixel size.
        QTest::newRow("photo shown smaller already")
            << QSize(3000, 2000) << QSizeF(300, 200) << 600.0 << QSizeF(300, 200);
        // The given 1184 x 100, not the 30 x 20 pixels, is what gets scaled: halving it to 592
        // wide gives 50 high.
        QTest::newRow("wide given size")
            << QSize(30, 20) << QSizeF(1184, 100) << 600.0 << QSizeF(592, 50);
        // A picture exactly as wide as the usable width is not scaled.
        QTest::newRow("fits") << QSize(592, 20) << QSizeF() << 600.0 << QSizeF(592, 20);
        // A text width of -1 turns off wrapping, so there is no width to fit and the picture keeps
        // its pixel size.
        QTest::newRow("lines not wrapped")
            << QSize(3000, 2000) << QSizeF() << -1.0 << QSizeF(3000, 2000);
        // A 0 x 0 size is valid, so it is set on the format and comes back unchanged.
        QTest::newRow("kept part") << QSize(3000, 2000) << QSizeF(0, 0) << 600.0 << QSizeF(0, 0);
    }
    void shownSize() {
        QFETCH(QSize, picture);
        QFETCH(QSizeF, given);
        QFETCH(qreal, textWidth);
        QFETCH(QSizeF, shown);
        QTextDocument doc;
        doc.setDocumentMargin(4);
        FittedPictures::install(&doc);
        doc.setTextWidth(textWidth);
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The format's name refers to this resource, so the picture is found without any file.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("p")), image);
        QTextImageFormat format;
        format.setName(QStringLiteral("p"));
        // An invalid QSizeF leaves the format with no width or height, so the picture's own pixels
        // decide.
        if (given.isValid()) {
            format.setWidth(given.width());
            format.setHeight(given.height());
        }
        QTextCursor(&doc).insertImage(format);

        QCOMPARE(FittedPictures::shownSize(&doc, format), shown);
        // The layout takes it at that size; the document keeps what it was given.
        const QRectF line = doc.documentLayout()->blockBoundingRect(doc.begin());
        // The 30 px margin over the fitted height allows for the line's own spacing but rules out
        // a layout at the unscaled height.
        QVERIFY2(line.height() >= shown.height() && line.height() < shown.height() + 30,
                 qPrintable(QString::number(line.height())));
        const QTextImageFormat kept = doc.begin().begin().fragment().charFormat().toImageFormat();
        // Fitting must not write a size into the stored format: it has a width only when the row
        // gave one.
        QCOMPARE(kept.hasProperty(QTextFormat::ImageWidth), given.isValid());
        if (given.isValid())
            QCOMPARE(QSizeF(kept.width(), kept.height()), given);
    }
};

QTEST_MAIN(TestPictureFit)
#include "tst_picturefit.moc"
