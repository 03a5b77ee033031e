// Always-on-top: a window goes into or out of the top band and stays where it was, as big as
// it was, shown or hidden as it was, with its other window flags.

#include "settings/ui/topmost.h"

#include <QWidget>
#include <QtTest>

class TestTopMost : public QObject {
    Q_OBJECT

private slots:
    void windowKeepsItsPlace_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<Qt::WindowStates>("states");
        QTest::newRow("shown") << true << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("hidden") << false << Qt::WindowStates(Qt::WindowNoState);
        QTest::newRow("minimized") << true << Qt::WindowStates(Qt::WindowMinimized);
    }
    void windowKeepsItsPlace() {
        QFETCH(bool, shown);
        QFETCH(Qt::WindowStates, states);
        QWidget window(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        window.setGeometry(120, 90, 333, 222);
        if (shown) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        window.setWindowState(states);
        const QRect geometry = window.geometry();

        for (const bool onTop : {true, true, false, false}) {
            SetTopMost(&window, onTop);
            QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            QCOMPARE(window.geometry(), geometry);
            QCOMPARE(window.isVisible(), shown);
            QCOMPARE(window.windowState(), states);
            QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        }
    }

    void noWindowIsNoFault() { SetTopMost(nullptr, true); }
};

QTEST_MAIN(TestTopMost)
#include "tst_topmost.moc"
