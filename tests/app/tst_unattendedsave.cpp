#include "settings/inifile.h"
#include "store/paths.h"

#include "runquillo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// A shut-down by a signal has nobody to answer a message box: what a save has to say goes to
// stderr, after the save, and the program still ends.
class TestUnattendedSave : public QObject {
    Q_OBJECT

private slots:
    void conflictAtSignalShutDownIsWrittenAndReportedOnStderr() {
        QTemporaryDir home;
        qputenv("QUILLO_HOME", home.path().toUtf8());
        const QString doc = UserFilesFolder() + QStringLiteral("note.txt");
        QDir().mkpath(UserFilesFolder());
        {
            QFile f(doc);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("as Quillo read it");
        }
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", doc);

        QProcess quillo;
        QVERIFY(StartQuilloAndWait(quillo));

        {
            QFile f(doc);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("changed by another program");
        }
        ::kill(static_cast<pid_t>(quillo.processId()), SIGTERM);
        QVERIFY(quillo.waitForFinished(30000));
        QCOMPARE(quillo.exitStatus(), QProcess::NormalExit);

        QFile f(doc);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("changed by another program"));
        const QStringList copies =
            QDir(UserFilesFolder()).entryList({"note (conflict *).txt"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(UserFilesFolder() + copies[0]);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("as Quillo read it"));
        QVERIFY(quillo.readAllStandardError().contains(copies[0].toUtf8()));
    }
};

QTEST_MAIN(TestUnattendedSave)
#include "tst_unattendedsave.moc"
