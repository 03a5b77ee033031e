#include "settings/inifile.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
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
        QTemporaryDir home;
        qputenv("QUILLO_HOME", home.path().toUtf8());
        QProcess quillo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        quillo.setProcessEnvironment(env);
        quillo.start(QStringLiteral(QUILLO_EXECUTABLE), {});
        QVERIFY(quillo.waitForStarted());

        // Start-up writes "Interface" once the window is laid out.
        QDeadlineTimer deadline(60000);
        while (ReadIniValue(PrefIniPath(), "Form", "Interface", "").isEmpty() &&
               !deadline.hasExpired())
            QTest::qWait(50);
        QTest::qWait(200);
        QVERIFY(!deadline.hasExpired());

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
