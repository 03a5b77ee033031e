/*
 * Runs the quillo-doc executable as a child process and checks its output and exit status against
 * files in a fresh temporary home for each test. init writes the note with one and a second file
 * with two, so a resave leaves one as the note's only kept version. The refusal rows then check
 * that each rejected history call leaves the note untouched.
 */
#include "store/paths.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <optional>

// quillo-doc's history command, run as a program, and its resave keeping what it replaces.
class TestQuilloDocHistory : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    QString m_tool;

    struct Run {
        int status;
        QByteArray out;
    };

    // Status is -1 when the tool runs past 60 seconds or does not exit normally. The working
    // folder lets bare names such as Заметка.txt resolve inside UserFiles.
    Run run(const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(UserFilesFolder());
        p.start(m_tool, args);
        if (!p.waitForFinished(60000))
            return {-1, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                p.readAllStandardOutput()};
    }

    static QString note() { return UserFilesFolder() + QStringLiteral("Заметка.txt"); }

private slots:
    void initTestCase() {
        m_tool = QStringLiteral(QUILLO_DOC_EXECUTABLE);
        QVERIFY(QFileInfo(m_tool).isExecutable());
    }
    void init() {
        home.emplace();
        writeFile(note(), "one\n");
        writeFile(home->filePath(QStringLiteral("in.txt")), "two\n");
    }
    void cleanup() { home.reset(); }

    // A resave over a note keeps the old content; history lists, shows and restores it.
    void resaveListShowRestore() {
        QCOMPARE(run({"resave", home->filePath(QStringLiteral("in.txt")), "Заметка.txt"}).status,
                 0);
        QCOMPARE(readFile(note()), QByteArray("two\n"));
        Run list = run({"history", "Заметка.txt"});
        QCOMPARE(list.status, 0);
        QCOMPARE(list.out.count('\n'), 1);
        QVERIFY(list.out.startsWith("1\t"));
        // The fields are tab-separated, and the 4 matches the byte length of the kept "one\n".
        QVERIFY(list.out.endsWith("\t4\tone\n"));
        // Passing the absolute path checks that it names the same note as the bare name.
        const Run show = run({"history", note(), "--show", "1"});
        QCOMPARE(show.status, 0);
        QCOMPARE(show.out, QByteArray("one\n"));
        QCOMPARE(run({"history", "Заметка.txt", "--restore", "1"}).status, 0);
        QCOMPARE(readFile(note()), QByteArray("one\n"));
        // The restore kept what it replaced.
        list = run({"history", "Заметка.txt"});
        // The restore adds the replaced "two\n" as version 2, after the resave's version 1.
        QCOMPARE(list.out.count('\n'), 2);
        QCOMPARE(run({"history", "Заметка.txt", "--show", "2"}).out, QByteArray("two\n"));
    }

    // Status 1 rows ask for a version that is absent, and status 2 rows are malformed commands.
    // Заметка.txt has no history here, since init does no resave.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no such version")
            << QStringList{"history", "Заметка.txt", "--show", "5"} << 1;
        QTest::newRow("not a number") << QStringList{"history", "Заметка.txt", "--show", "x"} << 2;
        QTest::newRow("unknown option")
            << QStringList{"history", "Заметка.txt", "--drop", "1"} << 2;
        QTest::newRow("restore without history")
            << QStringList{"history", "Заметка.txt", "--restore", "1"} << 1;
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QCOMPARE(run(args).status, status);
        QCOMPARE(readFile(note()), QByteArray("one\n"));
    }
};

QTEST_GUILESS_MAIN(TestQuilloDocHistory)
#include "tst_quillodochistory.moc"
