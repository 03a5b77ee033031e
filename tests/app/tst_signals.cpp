#include "settings/inifile.h"

#include "runquillo.h"
#include "temporaryhome.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

// The real program, closed by a signal, runs its whole shut-down sequence.
class TestSignals : public QObject {
    Q_OBJECT

private slots:
    void terminationSignalsRunTheShutDown_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignalsRunTheShutDown() {
        QFETCH(int, signalNumber);
        const TemporaryHome home;
        QProcess quillo;
        QVERIFY(StartQuilloAndWait(quillo));

        ::kill(static_cast<pid_t>(quillo.processId()), signalNumber);
        QVERIFY(quillo.waitForFinished(30000));
        QCOMPARE(quillo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ReadIniValue(ExpandedListPath(), "Expanded", "Count", ""), QString("0"));
        QCOMPARE(ReadIniValue(PrefIniPath(), "Form", "MinOrNorm", ""), QString("0"));
        QVERIFY(!ReadIniValue(PrefIniPath(), "FormPos", "X", "").isEmpty());
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
