#include "app/form1.h"
#include "app/shutdownsignals.h"
#include "settings/inifile.h"
#include "store/paths.h"

#include "runquillo.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextEdit>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the program writes to stderr while `run` runs.
template <typename Run> QByteArray captureStderr(Run run) {
    QTemporaryFile sink;
    if (!sink.open())
        return {};
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(sink.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}

} // namespace

// A shut-down by a signal has nobody to answer a message box: what a save has to say goes to
// stderr, after the save, and the program still ends. Nothing typed is lost on the way.
class TestUnattendedSave : public QObject {
    Q_OBJECT

private slots:
    // The real program: a note that was not edited is never written, even when another
    // program changed it meanwhile.
    void uneditedNoteIsLeftAlone() {
        const TemporaryHome home;
        const QString doc = UserFilesFolder() + QStringLiteral("note.txt");
        writeFile(doc, "as Quillo read it");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", doc);

        QProcess quillo;
        QVERIFY(StartQuilloAndWait(quillo));
        writeFile(doc, "changed by another program");
        ::kill(static_cast<pid_t>(quillo.processId()), SIGTERM);
        QVERIFY(quillo.waitForFinished(30000));
        QCOMPARE(quillo.exitStatus(), QProcess::NormalExit);

        QCOMPARE(readFile(doc), QByteArray("changed by another program"));
        QCOMPARE(QDir(UserFilesFolder()).entryList(QDir::Files), QStringList{"note.txt"});
    }

    // Edits meet a document that cannot take them at a signal's shut-down: they go into a
    // copy, and stderr names it.
    void editsSurviveASignalShutDown_data() {
        QTest::addColumn<QString>("mishap");
        QTest::addColumn<QString>("copyFolder"); // relative to the program folder
        QTest::addColumn<QString>("copyPattern");
        QTest::newRow("changed by another program") << "changed"
                                                    << "UserFiles/"
                                                    << "note (конфликт *).txt";
        QTest::newRow("deleted by another program") << "deleted"
                                                    << "Recovered/"
                                                    << "note (*).txt";
        QTest::newRow("replaced by a folder") << "folder"
                                              << "Recovered/"
                                              << "note (*).txt";
        QTest::newRow("save fails") << "readonly"
                                    << "Recovered/"
                                    << "note (*).txt";
    }
    void editsSurviveASignalShutDown() {
        QFETCH(QString, mishap);
        QFETCH(QString, copyFolder);
        QFETCH(QString, copyPattern);
        const TemporaryHome home;
        const QString doc = UserFilesFolder() + QStringLiteral("note.txt");
        writeFile(doc, "as Quillo read it");
        WriteIniValue(PrefIniPath(), "Form", "NowDocPath", doc);

        Form1 form;
        QVERIFY(form.Form_Load());
        CloseOnTerminationSignals(&form);
        TypeOver(form.TXT(), QStringLiteral("typed in Quillo"));
        if (mishap == "changed") {
            writeFile(doc, "changed by another program");
        } else if (mishap == "deleted") {
            QVERIFY(QFile::remove(doc));
        } else if (mishap == "folder") {
            QVERIFY(QFile::remove(doc));
            QVERIFY(QDir().mkpath(doc));
        } else {
            // A read-only file is not replaced, not even by root.
            QVERIFY(QFile::setPermissions(doc, QFileDevice::ReadOwner));
        }

        const QByteArray said = captureStderr([&] {
            ::raise(SIGTERM);
            QTRY_VERIFY(!form.isVisible());
        });

        const QStringList copies =
            QDir(ProgramFolder() + copyFolder).entryList({copyPattern}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(readFile(ProgramFolder() + copyFolder + copies[0]), QByteArray("typed in Quillo"));
        QVERIFY2(said.contains(copies[0].toUtf8()), said.constData());
        if (mishap == "changed" || mishap == "readonly")
            QCOMPARE(readFile(doc), mishap == "changed" ? QByteArray("changed by another program")
                                                        : QByteArray("as Quillo read it"));
        else
            QVERIFY(!QFileInfo(doc).isFile()); // never made again behind the other's back
    }
};

QTEST_MAIN(TestUnattendedSave)
#include "tst_unattendedsave.moc"
