/*
 * Runs the built quillo-doc executable and checks its pack, list and unpack commands by exit
 * status, standard output, standard error and the files left on disk. Each case gets a fresh
 * temporary folder from init(), seeded with a tree Работа that holds a 12-byte RTF file and a
 * 4-byte text file in a subfolder. run() starts the tool in that folder, so every relative path in
 * the arguments resolves inside it. Packages with hand-made names or broken contents come from
 * rawzip::build and are written before the tool reads them.
 */
#include "rawnames.h"
#include "rawzip.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

// quillo-doc's package commands, run as a program: what they print, write and exit with.
class TestQuilloDocPackages : public QObject {
    Q_OBJECT

    QString m_tool;
    // Replaced in init() for each test function and each data row, so no package or unpacked tree
    // carries over between cases.
    std::unique_ptr<QTemporaryDir> m_dir;

    struct Run {
        int status;
        QString out;
        QString err;
    };

    // Runs the tool to completion in the test folder. A run that takes over 60 seconds, or ends by
    // a crash, reports status -1, which no check against 0 or 1 accepts. Both streams are read
    // only after exit and decoded as UTF-8.
    Run run(const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(m_dir->path());
        p.start(m_tool, args);
        if (!p.waitForFinished(60000))
            return {-1, {}, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QString path(const QString &relative) const { return m_dir->filePath(relative); }

private slots:
    void initTestCase() {
        // The macro is the tool's path; every test fails here at once if it is missing or not
        // executable.
        m_tool = QStringLiteral(QUILLO_DOC_EXECUTABLE);
        QVERIFY(QFileInfo(m_tool).isExecutable());
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeFile(path("Работа/план.rtf"), "{\\rtf1 plan}");
        writeFile(path("Работа/дела/список.txt"), "milk");
    }

    // A folder packs, lists with sizes and unpacks as it was; a second unpack changes
    // nothing and succeeds.
    void packListUnpack() {
        QVERIFY(QDir().mkpath(path("out")));
        Run r = run({"pack", "Работа", "out/Работа.QPK"});
        QCOMPARE(r.status, 0);
        // Hidden is included so that a leftover temporary file would also show, making the package
        // the only thing written.
        QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Работа.QPK"});
        r = run({"list", "out/Работа.QPK"});
        QCOMPARE(r.status, 0);
        // Each line is the entry path, a tab and its size in bytes. Folders end in a slash with
        // size 0, план.rtf is 12 bytes and список.txt is 4, and a folder comes before what it
        // holds.
        QCOMPARE(r.out, QStringLiteral("Работа/\t0\nРабота/план.rtf\t12\nРабота/дела/\t0\n"
                                       "Работа/дела/список.txt\t4\n"));
        // The second pass unpacks over the tree the first made; it must still exit 0 and print
        // nothing on stderr.
        for (int pass = 0; pass < 2; ++pass) {
            r = run({"unpack", "out/Работа.QPK", "dest"});
            QCOMPARE(r.status, 0);
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        }
        QCOMPARE(readFile(path("dest/Работа/дела/список.txt")), QByteArray("milk"));
        QCOMPARE(QDir(path("dest/Работа")).count(), 4u); // ., .., план.rtf, дела

        // An entry named after the destination restricts the unpack to that entry, so the
        // subfolder дела is never made.
        r = run({"unpack", "out/Работа.QPK", "only", "Работа/план.rtf"});
        QCOMPARE(r.status, 0);
        QVERIFY(!QFileInfo::exists(path("only/Работа/дела")));
    }

    // An existing package is replaced only with --force; without it nothing is written and
    // the command fails.
    void packRefusesExisting_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("plain") << QStringList{"pack", "Работа", "old.QPK"} << 1 << false;
        QTest::newRow("force") << QStringList{"pack", "--force", "Работа", "old.QPK"} << 0 << true;
    }
    void packRefusesExisting() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(bool, replaced);
        writeFile(path("old.QPK"), "an older package");
        const Run r = run(args);
        QCOMPARE(r.status, status);
        QCOMPARE(readFile(path("old.QPK")) != QByteArray("an older package"), replaced);
        if (!replaced)
            QVERIFY2(r.err.contains("old.QPK: файл уже существует"), qPrintable(r.err));
        // With or without --force, no temporary file stays beside the package. Работа is a folder,
        // not a file, so it is not listed.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.QPK"});
    }

    // A name whose code page cannot be told is listed and unpacked as its very bytes.
    void keepsUndecidedNames() {
        const QByteArray raw = "\xE4\xEE\xEC.txt"; // letters in both cp1251 and cp866
        writeFile(path("old.QPK"), rawzip::build({{raw, "old"}}));
        QProcess p;
        p.setWorkingDirectory(m_dir->path());
        // QProcess is used directly because run() decodes stdout as UTF-8, and the name's bytes
        // must be compared exactly as stored.
        p.start(m_tool, {"list", "old.QPK"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // 3 is the size of the entry's content "old".
        QCOMPARE(p.readAllStandardOutput(), raw + "\t3\n");
        const Run r = run({"unpack", "old.QPK", "dest"});
        QCOMPARE(r.status, 0);
        QCOMPARE(rawnames::content(QFile::encodeName(path("dest/")) + raw), QByteArray("old"));
        std::filesystem::remove_all(QFile::encodeName(path("dest")).toStdString()); // Qt cannot
    }

    // Failures exit non-zero, say why on stderr and leave nothing half-written.
    void failures() {
        // A missing item or output folder: nothing is made.
        for (const QStringList &args : {QStringList{"pack", "нет такой", "Работа.QPK"},
                                        QStringList{"pack", "Работа", "нет/Работа.QPK"}}) {
            const Run r = run(args);
            QCOMPARE(r.status, 1);
            QVERIFY(!r.err.isEmpty());
        }
        // After both failed packs the folder root holds no files at all, hidden ones included.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        Run r;

        // ../evil.txt would land one level above dest, in the test folder itself.
        writeFile(path("hostile.QPK"), rawzip::build({{"../evil.txt", "x"}, {"ok.txt", "ok"}}));
        r = run({"unpack", "hostile.QPK", "dest"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("отказано: ../evil.txt"), qPrintable(r.err));
        // Only the bad entry is refused: ok.txt after it is still unpacked, yet the run exits 1.
        QCOMPARE(readFile(path("dest/ok.txt")), QByteArray("ok"));
        QVERIFY(!QFileInfo::exists(path("evil.txt")));

        writeFile(path("broken.QPK"), "not a zip");
        for (const QStringList &args :
             {QStringList{"list", "broken.QPK"}, QStringList{"unpack", "broken.QPK", "nothing"}}) {
            r = run(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("broken.QPK"), qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(path("nothing")) || QDir(path("nothing")).isEmpty());

        r = run({"unpack", "нет.QPK", "nothing"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("нет.QPK: нет такого файла"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestQuilloDocPackages)
#include "tst_quillodocpackages.moc"
