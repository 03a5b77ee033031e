// Colour numbers: plain numbers keep red in the lowest byte; a system colour follows the
// palette, so a button or a text colour chosen as "button face" changes with the theme.

#include "editor/colornumbers.h"

#include <QtTest>

class TestColorNumbers : public QObject {
    Q_OBJECT

    // A palette whose every role the system colours use has a colour of its own, so a wrong
    // mapping shows.
    static QPalette distinctPalette() {
        QPalette pal;
        int n = 1;
        for (QPalette::ColorRole role :
             {QPalette::Base, QPalette::WindowText, QPalette::Highlight, QPalette::HighlightedText,
              QPalette::Button, QPalette::Dark, QPalette::ButtonText, QPalette::Light,
              QPalette::Shadow, QPalette::Midlight, QPalette::ToolTipText, QPalette::ToolTipBase,
              QPalette::Window, QPalette::Text}) {
            pal.setColor(QPalette::Active, role, QColor(n, n + 1, n + 2));
            // Other groups differ, so only the active group can give the expected colour.
            pal.setColor(QPalette::Inactive, role, QColor(200, n, 0));
            pal.setColor(QPalette::Disabled, role, QColor(0, n, 200));
            n += 3;
        }
        return pal;
    }

private slots:
    void systemColours_data() {
        QTest::addColumn<ColorNumber>("number");
        QTest::addColumn<QPalette::ColorGroup>("group");
        QTest::addColumn<QPalette::ColorRole>("role");
        const QPalette::ColorGroup active = QPalette::Active;
        QTest::newRow("window") << SystemColor(SysWindow) << active << QPalette::Base;
        QTest::newRow("window text")
            << SystemColor(SysWindowText) << active << QPalette::WindowText;
        QTest::newRow("highlight") << SystemColor(SysHighlight) << active << QPalette::Highlight;
        QTest::newRow("highlight text")
            << SystemColor(SysHighlightText) << active << QPalette::HighlightedText;
        QTest::newRow("button face as stored")
            << ColorNumber(0x8000000F) << active << QPalette::Button;
        QTest::newRow("button shadow") << SystemColor(SysButtonShadow) << active << QPalette::Dark;
        QTest::newRow("grey text")
            << SystemColor(SysGrayText) << QPalette::Disabled << QPalette::Text;
        QTest::newRow("button text")
            << SystemColor(SysButtonText) << active << QPalette::ButtonText;
        QTest::newRow("3D highlight") << SystemColor(Sys3DHighlight) << active << QPalette::Light;
        QTest::newRow("3D dark shadow")
            << SystemColor(Sys3DDarkShadow) << active << QPalette::Shadow;
        QTest::newRow("3D light") << SystemColor(Sys3DLight) << active << QPalette::Midlight;
        QTest::newRow("tooltip text")
            << SystemColor(SysInfoText) << active << QPalette::ToolTipText;
        QTest::newRow("tooltip background")
            << SystemColor(SysInfoBackground) << active << QPalette::ToolTipBase;
        QTest::newRow("unknown index") << SystemColor(99) << active << QPalette::Window;
    }
    void systemColours() {
        QFETCH(ColorNumber, number);
        QFETCH(QPalette::ColorGroup, group);
        QFETCH(QPalette::ColorRole, role);
        const QPalette pal = distinctPalette();
        QCOMPARE(ResolveColor(number, pal), pal.color(group, role));
    }

    void plainNumbers_data() {
        QTest::addColumn<ColorNumber>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red in the lowest byte") << ColorNumber(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue in the third byte") << ColorNumber(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("mixed") << ColorNumber(0x38220C) << QColor(12, 34, 56);
        QTest::newRow("white") << ColorNumber(0xFFFFFF) << QColor(Qt::white);
        QTest::newRow("black") << ColorNumber(0) << QColor(Qt::black);
    }
    void plainNumbers() {
        QFETCH(ColorNumber, number);
        QFETCH(QColor, colour);
        QCOMPARE(ResolveColor(number, distinctPalette()), colour);
        // Back to the same number, from the colour and from its parts.
        QCOMPARE(ColorNumberOf(colour), number);
        QCOMPARE(ColorNumberOf(colour.red(), colour.green(), colour.blue()), number);
    }

    // A colour's alpha is no part of its number: a half-transparent red is still red.
    void alphaIsDropped() {
        QCOMPARE(ColorNumberOf(QColor(255, 0, 0, 128)), ColorNumber(0x0000FF));
    }
};

QTEST_MAIN(TestColorNumbers)
#include "tst_colornumbers.moc"
