/*
 * Checks the swatch picture's colour lookup and its texts. Cell borders fall at multiples of 16
 * pixels, so the 224 by 32 picture holds 14 columns and 2 rows. Points outside the picture clamp
 * to the nearest edge cell, every cell has a colour of its own, and the number and tip strings
 * must match exactly.
 */
#include "palette/swatches.h"

#include <QtTest>

class TestSwatches : public QObject {
    Q_OBJECT

private slots:
    // The colour under a point of the 224 x 32 picture, at swatch centres, on the lines between
    // swatches and past the picture's edges.
    void colourUnderPoint_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<uint>("colour");
        QTest::newRow("top-left") << 0.0 << 0.0 << 0u;
        QTest::newRow("top-left centre") << 8.0 << 8.0 << 0u;
        // The commented triples read from the lowest byte up: 255 + 128·256 + 64·65536 = 4227327,
        // and the two rows below follow the same rule.
        QTest::newRow("bottom-right centre") << 216.0 << 24.0 << 4227327u; // (255, 128, 64)
        QTest::newRow("bottom-right corner") << 223.9 << 31.9 << 4227327u;
        // 15.99 and 16.0 lie on either side of the border at 16, so the cell index is the
        // coordinate rounded down; rounding to nearest would put 15.99 in the second column.
        QTest::newRow("last point of the first column") << 15.99 << 8.0 << 0u;
        QTest::newRow("first point of the second column") << 16.0 << 8.0 << 8421504u; // grey
        QTest::newRow("last point of the top row") << 8.0 << 15.99 << 0u;
        QTest::newRow("first point of the bottom row") << 8.0 << 16.0 << 16777215u; // white
        // Column names here count from 1: x = 168 is 10·16 + 8, the centre of the eleventh column,
        // and 152 = 9·16 + 8 is the centre of the tenth.
        QTest::newRow("top row, column 11") << 168.0 << 8.0 << 16744448u;           // (0, 128, 255)
        QTest::newRow("bottom row, column 10") << 152.0 << 24.0 << 8453888u;        // (0, 255, 128)
        // Points outside the picture clamp to the edge cell on each axis rather than failing: x =
        // 300 gives the last column, and negative coordinates give the first.
        QTest::newRow("past the right edge") << 300.0 << 24.0 << 4227327u;
        QTest::newRow("above and left of the picture") << -5.0 << -5.0 << 0u;
    }
    void colourUnderPoint() {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(uint, colour);
        QCOMPARE(SwatchColourAt(x, y), ColorNumber(colour));
    }

    // Every swatch is a colour of its own.
    void swatchesDiffer() {
        QSet<ColorNumber> seen;
        for (int row = 0; row < SwatchRows; ++row)
            for (int column = 0; column < SwatchColumns; ++column)
                seen.insert(SwatchColour(row, column));
        // A repeated colour would collapse in the set, leaving its size short of the cell count.
        QCOMPARE(seen.size(), SwatchRows * SwatchColumns);
    }

    void texts() {
        // The number is printed as a plain decimal with no digit grouping, and zero is printed
        // too.
        QCOMPARE(ColourNumberText(4227327), QString("As Long: 4227327"));
        QCOMPARE(ColourNumberText(0), QString("As Long: 0"));
        QCOMPARE(PaletteButtonTip(PaletteTarget::Text), QString("Изменить цвет"));
        QCOMPARE(PaletteButtonTip(PaletteTarget::TreeItem), QString("Изменить  цвет"));
    }
};

QTEST_GUILESS_MAIN(TestSwatches)
#include "tst_swatches.moc"
