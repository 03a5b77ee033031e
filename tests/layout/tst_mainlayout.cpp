#include "layout/mainlayout.h"
#include "layout/toolbarflow.h"
#include "layout/weblinks.h"

#include <QtTest>

Q_DECLARE_METATYPE(TwipsRect)
Q_DECLARE_METATYPE(InterfaceLayout)

namespace {

QString show(const TwipsRect &r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.left).arg(r.top).arg(r.width).arg(r.height);
}

// A window of 8000 x 6000 twips of client area with a status bar of 300, the vertical bar at
// 2000 and the horizontal one at 2000, as the start-up leaves it: the stored positions, then the
// switch to the stored layout (from the other one).
MainLayoutState startedIn(InterfaceLayout layout, double clientWidth = 8000,
                          double clientHeight = 6000) {
    MainLayoutState s;
    s.clientWidth = clientWidth;
    s.clientHeight = clientHeight;
    s.statusBarHeight = 300;
    s.pathLabelHeight = 255;
    s.sepLeft.left = 2000;
    s.sepTop.top = 2000;
    s.layout = layout == InterfaceLayout::Vertical ? InterfaceLayout::Horizontal
                                                   : InterfaceLayout::Vertical;
    SwitchInterface(s);
    return s;
}

enum class Gesture {
    None,
    FrameDoubleClick,
    FrameDoubleClickTwice,
    RightDoubleClickBar,
    RightDoubleClickThenBarDoubleClick,
    BarDoubleClick, // a bar that is not at the far edge
    SwitchTwice,
};

void perform(MainLayoutState &s, Gesture g) {
    switch (g) {
    case Gesture::None:
        break;
    case Gesture::FrameDoubleClick:
        DoubleClickFrame(s);
        break;
    case Gesture::FrameDoubleClickTwice:
        DoubleClickFrame(s);
        DoubleClickFrame(s);
        break;
    case Gesture::RightDoubleClickBar:
        SendBarToFarEdge(s);
        break;
    case Gesture::RightDoubleClickThenBarDoubleClick:
        SendBarToFarEdge(s);
        DoubleClickBar(s);
        break;
    case Gesture::BarDoubleClick:
        DoubleClickBar(s);
        break;
    case Gesture::SwitchTwice:
        SwitchInterface(s);
        SwitchInterface(s);
        break;
    }
}

bool noNegativeLength(const MainLayoutState &s) {
    for (const TwipsRect &r :
         {s.tree, s.sepLeft, s.sepTop, s.frame, s.strip, s.toolbar, s.editor, s.pathLabel}) {
        if (r.width < 0 || r.height < 0)
            return false;
    }
    return true;
}

} // namespace

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    // Where each control goes, by layout and gesture. The shown bar is the one the layout uses.
    void placesControls_data() {
        QTest::addColumn<InterfaceLayout>("layout");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<TwipsRect>("tree");
        QTest::addColumn<TwipsRect>("bar");
        QTest::addColumn<TwipsRect>("frame");
        QTest::addColumn<TwipsRect>("strip");

        const auto V = InterfaceLayout::Vertical;
        const auto H = InterfaceLayout::Horizontal;
        const TwipsRect vTree{30, 90, 1950, 5175};
        const TwipsRect vBar{2000, 105, 105, 5125};
        const TwipsRect vStrip{30, 5295, 2100, 375};
        const TwipsRect hTree{30, 90, 7940, 1880};
        const TwipsRect hBar{2160, 2000, 5780, 405};
        const TwipsRect hStrip{60, 2010, 2100, 375};

        QTest::newRow("vertical") << V << Gesture::None << vTree << vBar
                                  << TwipsRect{2125, 30, 5815, 5640} << vStrip;
        // The frame 30 below the bar after a switch; the strip at the left of the bar's row.
        QTest::newRow("horizontal, bar stored at 2000")
            << H << Gesture::None << hTree << hBar << TwipsRect{30, 2435, 7940, 3235} << hStrip;
        QTest::newRow("vertical, switched there and back")
            << V << Gesture::SwitchTwice << vTree << vBar << TwipsRect{2125, 30, 5815, 5640}
            << vStrip;
        // Enlarged: the frame starts at the client's left (top) edge and covers the tree.
        QTest::newRow("vertical, editor enlarged")
            << V << Gesture::FrameDoubleClick << vTree << vBar << TwipsRect{30, 30, 7910, 5640}
            << vStrip;
        QTest::newRow("horizontal, editor enlarged")
            << H << Gesture::FrameDoubleClick << hTree << hBar << TwipsRect{30, 30, 7940, 5640}
            << hStrip;
        // Restored: beside the bar again; in the horizontal layout 20 below it, not 30.
        QTest::newRow("vertical, enlarged and restored")
            << V << Gesture::FrameDoubleClickTwice << vTree << vBar
            << TwipsRect{2125, 30, 5815, 5640} << vStrip;
        QTest::newRow("horizontal, enlarged and restored")
            << H << Gesture::FrameDoubleClickTwice << hTree << hBar
            << TwipsRect{30, 2425, 7940, 3245} << hStrip;
        // A double-click on a bar that is not at the far edge is one on the frame.
        QTest::newRow("vertical, bar double-clicked in place")
            << V << Gesture::BarDoubleClick << vTree << vBar << TwipsRect{30, 30, 7910, 5640}
            << vStrip;
        // At the far edge the tree takes the whole client area; the frame goes out of view and
        // keeps the size it cannot take.
        QTest::newRow("vertical, bar sent to the right edge")
            << V << Gesture::RightDoubleClickBar << TwipsRect{30, 90, 7845, 5175}
            << TwipsRect{7895, 105, 105, 5125} << TwipsRect{8020, 30, 5815, 5640} << vStrip;
        QTest::newRow("horizontal, bar sent to the bottom")
            << H << Gesture::RightDoubleClickBar << TwipsRect{30, 90, 7940, 5175}
            << TwipsRect{2160, 5295, 5780, 405} << TwipsRect{30, 5700, 7940, 3235}
            << TwipsRect{60, 5305, 2100, 375};
        // From the far edge a double-click brings the bar to the middle.
        QTest::newRow("vertical, bar back to the middle")
            << V << Gesture::RightDoubleClickThenBarDoubleClick << TwipsRect{30, 90, 3950, 5175}
            << TwipsRect{4000, 105, 105, 5125} << TwipsRect{4125, 30, 3815, 5640} << vStrip;
        QTest::newRow("horizontal, bar back to the middle")
            << H << Gesture::RightDoubleClickThenBarDoubleClick << TwipsRect{30, 90, 7940, 2677.5}
            << TwipsRect{2160, 2797.5, 5780, 405} << TwipsRect{30, 3222.5, 7940, 2447.5}
            << TwipsRect{60, 2807.5, 2100, 375};
    }
    void placesControls() {
        QFETCH(InterfaceLayout, layout);
        QFETCH(Gesture, gesture);
        MainLayoutState s = startedIn(layout);
        perform(s, gesture);
        QFETCH(TwipsRect, tree);
        QFETCH(TwipsRect, frame);
        QFETCH(TwipsRect, strip);
        QFETCH(TwipsRect, bar);
        QCOMPARE(show(s.tree), show(tree));
        QCOMPARE(show(layout == InterfaceLayout::Vertical ? s.sepLeft : s.sepTop), show(bar));
        QCOMPARE(show(s.frame), show(frame));
        QCOMPARE(show(s.strip), show(strip));
        QCOMPARE(s.sepLeftShown(), layout == InterfaceLayout::Vertical);
        QCOMPARE(s.sepTopShown(), layout == InterfaceLayout::Horizontal);
    }

    // Inside the frame: the toolbar's rows, then the editor, then the path label in a band of its
    // own, all within the frame.
    void placesFrameInside_data() {
        QTest::addColumn<double>("toolbarHeight");
        QTest::addColumn<TwipsRect>("toolbar");
        QTest::addColumn<TwipsRect>("editor");
        QTest::addColumn<TwipsRect>("label");
        QTest::newRow("one row") << 330.0 << TwipsRect{60, 225, 5725, 330}
                                 << TwipsRect{60, 615, 5695, 4710}
                                 << TwipsRect{60, 5355, 5695, 255};
        QTest::newRow("three rows")
            << 990.0 << TwipsRect{60, 225, 5725, 990} << TwipsRect{60, 1275, 5695, 4050}
            << TwipsRect{60, 5355, 5695, 255};
    }
    void placesFrameInside() {
        QFETCH(double, toolbarHeight);
        QFETCH(TwipsRect, toolbar);
        QFETCH(TwipsRect, editor);
        QFETCH(TwipsRect, label);
        MainLayoutState s = startedIn(InterfaceLayout::Vertical);
        s.toolbar.height = toolbarHeight;
        LayoutFrameInside(s);
        QCOMPARE(show(s.toolbar), show(toolbar));
        QCOMPARE(show(s.editor), show(editor));
        QCOMPARE(show(s.pathLabel), show(label));
        QVERIFY(s.pathLabel.bottom() <= s.frame.height);
    }

    // A drag moves the shown bar by the pointer's way from where it took the bar, within its
    // limits; in the horizontal layout the frame follows 30 below the bar.
    void dragsWithinLimits_data() {
        QTest::addColumn<InterfaceLayout>("layout");
        QTest::addColumn<double>("pointer"); // within the bar; taken at 50
        QTest::addColumn<double>("position");
        const auto V = InterfaceLayout::Vertical;
        const auto H = InterfaceLayout::Horizontal;
        QTest::newRow("vertical, right") << V << 1050.0 << 3000.0;
        QTest::newRow("vertical, left to the limit") << V << -1650.0 << 300.0;
        QTest::newRow("vertical, far left") << V << -9000.0 << 300.0;
        // Its right edge stays 300 from the client's right edge.
        QTest::newRow("vertical, far right") << V << 9000.0 << 7595.0;
        QTest::newRow("horizontal, down") << H << 550.0 << 2500.0;
        QTest::newRow("horizontal, far up") << H << -9000.0 << 500.0;
        // Its lower edge stays 1400 above the client's bottom.
        QTest::newRow("horizontal, far down") << H << 9000.0 << 4195.0;
    }
    void dragsWithinLimits() {
        QFETCH(InterfaceLayout, layout);
        QFETCH(double, pointer);
        QFETCH(double, position);
        MainLayoutState s = startedIn(layout);
        if (layout == InterfaceLayout::Vertical) {
            DragSepLeft(s, pointer, 50);
            QCOMPARE(s.sepLeft.left, position);
            QCOMPARE(s.frame.left, position + 105 + 20);
            QCOMPARE(s.tree.width, position - 30 - 20);
        } else {
            DragSepTop(s, pointer, 50);
            QCOMPARE(s.sepTop.top, position);
            QCOMPARE(s.frame.top, position + 405 + 30);
            QCOMPARE(s.tree.height, position - 90 - 30);
        }
    }

    // Beside a tree narrower than its button strip the frame ends above the strip, so the
    // strip's buttons are neither covered nor covering; the enlarged editor still covers all.
    void frameLeavesTheStripFree_data() {
        QTest::addColumn<double>("bar");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<TwipsRect>("frame");
        QTest::newRow("bar at 300") << 300.0 << Gesture::None << TwipsRect{425, 30, 7515, 5235};
        QTest::newRow("bar at 1500") << 1500.0 << Gesture::None << TwipsRect{1625, 30, 6315, 5235};
        QTest::newRow("bar at 2000: beside the strip")
            << 2000.0 << Gesture::None << TwipsRect{2125, 30, 5815, 5640};
        QTest::newRow("bar at 300, editor enlarged")
            << 300.0 << Gesture::FrameDoubleClick << TwipsRect{30, 30, 7910, 5640};
        QTest::newRow("bar at 300, enlarged and restored")
            << 300.0 << Gesture::FrameDoubleClickTwice << TwipsRect{425, 30, 7515, 5235};
    }
    void frameLeavesTheStripFree() {
        QFETCH(double, bar);
        QFETCH(Gesture, gesture);
        QFETCH(TwipsRect, frame);
        MainLayoutState s = startedIn(InterfaceLayout::Vertical);
        DragSepLeft(s, bar - s.sepLeft.left, 0);
        perform(s, gesture);
        QCOMPARE(show(s.frame), show(frame));
        const bool enlarged = s.frame.left == FrameEnlarged;
        const bool besideStrip = s.frame.left >= s.strip.left + Designed::StripButtonsWidth;
        const bool aboveStrip = s.frame.bottom() <= s.strip.top;
        QVERIFY(enlarged || besideStrip || aboveStrip);
        // The editor and the path label stay inside the frame.
        QVERIFY(s.pathLabel.bottom() <= s.frame.height);
    }

    // A drag of the horizontal bar while the vertical layout shows leaves the frame alone.
    void hiddenBarDragLeavesFrame() {
        MainLayoutState s = startedIn(InterfaceLayout::Vertical);
        DragSepTop(s, 1000, 0);
        QCOMPARE(s.sepTop.top, 3000.0);
        QCOMPARE(show(s.frame), show(TwipsRect{2125, 30, 5815, 5640}));
    }

    void minimizedPlacesNothing() {
        MainLayoutState s = startedIn(InterfaceLayout::Vertical);
        const MainLayoutState before = s;
        s.minimized = true;
        s.clientWidth = 100;
        QCOMPARE(LayoutMainWindow(s), LayoutOutcome::HideWindow);
        QCOMPARE(show(s.tree), show(before.tree));
        QCOMPARE(show(s.frame), show(before.frame));
        QCOMPARE(show(s.editor), show(before.editor));
    }

    // A window too small for its controls: the refused lengths keep their former values, the
    // other steps still run, and nothing gets a negative size.
    void smallWindowRefusesNegativeLengths() {
        MainLayoutState s = startedIn(InterfaceLayout::Vertical);
        s.clientWidth = 1000;
        s.clientHeight = 800;
        LayoutMainWindow(s);
        QCOMPARE(s.strip.top, 95.0);       // placed
        QCOMPARE(s.tree.height, 5175.0);   // 95 - 90 - 30 refused
        QCOMPARE(s.frame.width, 5815.0);   // 1000 - 2125 - 60 refused
        QCOMPARE(s.frame.height, 440.0);   // placed
        QCOMPARE(s.editor.height, 4710.0); // refused
        for (const InterfaceLayout layout :
             {InterfaceLayout::Vertical, InterfaceLayout::Horizontal})
            for (double w : {0.0, 15.0, 400.0, 2500.0})
                for (double h : {0.0, 15.0, 700.0, 2400.0}) {
                    MainLayoutState tiny = startedIn(layout, w, h);
                    for (Gesture g : {Gesture::FrameDoubleClickTwice, Gesture::RightDoubleClickBar,
                                      Gesture::RightDoubleClickThenBarDoubleClick})
                        perform(tiny, g);
                    DragSepLeft(tiny, 5000, 0);
                    DragSepTop(tiny, 5000, 0);
                    QVERIFY2(noNegativeLength(tiny),
                             qPrintable(QStringLiteral("%1 x %2").arg(w).arg(h)));
                }
    }

    // Right releases on a bar within 500 ms of the first right press make a double-click.
    void rightDoubleClickWindow_data() {
        QTest::addColumn<QList<int>>("presses");       // press, release, press, release ... in ms
        QTest::addColumn<QList<bool>>("doubleClicks"); // after each release
        QTest::newRow("quick") << QList<int>{0, 100, 200, 300} << QList<bool>{false, true};
        QTest::newRow("single click") << QList<int>{0, 100} << QList<bool>{false};
        // The window runs from the first press; a second press does not lengthen it.
        QTest::newRow("second release after 500 ms")
            << QList<int>{0, 100, 450, 600} << QList<bool>{false, false};
        QTest::newRow("slow, then quick")
            << QList<int>{0, 100, 550, 600, 700, 800} << QList<bool>{false, false, true};
        QTest::newRow("two double-clicks") << QList<int>{0, 50, 100, 150, 1000, 1050, 1100, 1150}
                                           << QList<bool>{false, true, false, true};
    }
    void rightDoubleClickWindow() {
        QFETCH(QList<int>, presses);
        QFETCH(QList<bool>, doubleClicks);
        RightDoubleClick clicks;
        QList<bool> seen;
        for (qsizetype i = 0; i + 1 < presses.size(); i += 2) {
            clicks.press(presses[i]);
            seen << clicks.release(presses[i + 1]);
        }
        QCOMPARE(seen, doubleClicks);
    }

    // A left double-click on a bar is ignored while a right click is still being counted.
    void rightClickCountsUntilWindowCloses() {
        RightDoubleClick clicks;
        QVERIFY(!clicks.counting(0));
        clicks.press(0);
        clicks.release(100);
        QVERIFY(clicks.counting(499));
        QVERIFY(!clicks.counting(500));
    }

    void toolbarWraps_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QRect>>("places");
        QTest::addColumn<int>("height");
        QTest::newRow("one row") << 200
                                 << QList<QRect>{{0, 2, 30, 20}, {30, 0, 40, 24}, {70, 2, 30, 20}}
                                 << 24;
        QTest::newRow("two rows") << 80
                                  << QList<QRect>{{0, 2, 30, 20}, {30, 0, 40, 24}, {0, 24, 30, 20}}
                                  << 44;
        // An item wider than the toolbar still gets a row of its own.
        QTest::newRow("narrower than an item")
            << 10 << QList<QRect>{{0, 0, 30, 20}, {0, 20, 40, 24}, {0, 44, 30, 20}} << 64;
    }
    void toolbarWraps() {
        QFETCH(int, width);
        QFETCH(QList<QRect>, places);
        QFETCH(int, height);
        const ToolbarFlow flow = FlowToolbarItems({{30, 20}, {40, 24}, {30, 20}}, width, 0);
        QCOMPARE(flow.places, places);
        QCOMPARE(flow.height, height);
    }

    void webAddressesOpenOnlyOverHttp_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/page" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("bare word") << "example" << false;
    }
    void webAddressesOpenOnlyOverHttp() {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(WebAddressToOpen(address).isValid(), opens);
        QVERIFY(WebAddressToOpen(ProgramWebAddress()).isValid());
    }
};

QTEST_GUILESS_MAIN(TestMainLayout)
#include "tst_mainlayout.moc"
