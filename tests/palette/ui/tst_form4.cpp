#include "palette/ui/form4.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

class TestForm4 : public QObject {
    Q_OBJECT

private slots:
    // The lower row (the preview square, the colour number, the check box) lies wholly inside
    // the window, with the number readable on one line, at the desktop's font and at one twice
    // as large (a 200% desktop).
    void lowerRowIsNotClipped_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("100%") << 1.0;
        QTest::newRow("200%") << 2.0;
    }
    void lowerRowIsNotClipped() {
        QFETCH(double, scale);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSizeF(before.pointSizeF() * scale);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        Form4 palette(true);
        palette.Picture1_MouseMove(QPointF(223, 31)); // the widest number, 4227327

        const QRect inside = palette.rect();
        for (QWidget *part : {palette.Picture1(), palette.Picture2(),
                              static_cast<QWidget *>(palette.Label1()),
                              static_cast<QWidget *>(palette.Check1())})
            QVERIFY2(inside.contains(part->geometry()), qPrintable(part->objectName()));
        const QSize check = palette.Check1()->sizeHint();
        QVERIFY(palette.Check1()->width() >= check.width());
        QVERIFY(palette.Check1()->height() >= check.height());
        const QFontMetrics metrics = palette.Label1()->fontMetrics();
        QVERIFY(palette.Label1()->height() >= metrics.height());
        QVERIFY(palette.Label1()->width() >= metrics.horizontalAdvance(palette.Label1()->text()));
        QVERIFY(!palette.Label1()->geometry().intersects(palette.Check1()->geometry()));
        // The swatches keep their place and size.
        QCOMPARE(palette.Picture1()->geometry(), QRect(0, 0, 224, 32));
    }
};

QTEST_MAIN(TestForm4)
#include "tst_form4.moc"
