/*
 * Runs the quillo-doc executable, whose path the build supplies as QUILLO_DOC_EXECUTABLE, as a
 * child process, and checks its exit code, its standard output and the files it writes. "text"
 * must print a document's plain text, judged by content rather than extension, ending with a
 * newline. "resave" must write to a target whose extension, in any letter case, picks RTF or text.
 * Bad commands and missing or unwritable files must fail with a positive code, a message on
 * standard error, no output and no file. Inputs are written into one temporary folder shared by
 * every slot.
 */
#include "rtf/rtfreader.h"

#include "fulldisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

// The quillo-doc tool, run as a program.
class TestQuilloDoc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void text_data();
    void text();
    void resave_data();
    void resave();
    void failures_data();
    void failures();
    void fullDiskFailsAndKeepsTheNote();

private:
    // The exit code stays -1 when the tool times out or crashes, so both "== 0" and "> 0" checks
    // fail then.
    struct Result {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };
    Result run(const QStringList &args);
    QString write(const QString &name, const QByteArray &bytes);
    QByteArray read(const QString &path);

    QString tool_;
    // One folder for all slots and rows; a reused name such as in.rtf is overwritten each time.
    QTemporaryDir dir_;
};

void TestQuilloDoc::initTestCase() {
    // QUILLO_DOC_EXECUTABLE is a string literal from the build. If this check fails, QtTest runs
    // none of the other slots.
    tool_ = QStringLiteral(QUILLO_DOC_EXECUTABLE);
    QVERIFY(QFile::exists(tool_));
    QVERIFY(dir_.isValid());
}

TestQuilloDoc::Result TestQuilloDoc::run(const QStringList &args) {
    QProcess p;
    p.start(tool_, args);
    Result r;
    // Waits up to 60 seconds; on a timeout r is returned with code -1 and no output.
    if (!p.waitForFinished(60000))
        return r;
    // A crash reports -1 rather than whatever exitCode would hold.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// An open failure is silent and the path is returned anyway, so the tool then meets a missing or
// empty file.
QString TestQuilloDoc::write(const QString &name, const QByteArray &bytes) {
    const QString path = dir_.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QByteArray TestQuilloDoc::read(const QString &path) {
    QFile f(path);
    // The "<missing>" marker keeps an unreadable file apart from an empty one in comparisons.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void TestQuilloDoc::text_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // \ansicpg1251 makes the \'xx escapes read through code page 1251. \par and \line both come
    // out as newlines, and the output ends with one.
    QTest::newRow("rtf") << "a.rtf"
                         << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2"
                                       "\\par two\\line three}")
                         << QStringLiteral("Привет\ntwo\nthree\n");
    // A .txt holding RTF is still read as RTF.
    QTest::newRow("rtf content in a .txt file")
        << "b.txt" << QByteArray("{\\rtf1 rich}") << QStringLiteral("rich\n");
    // A .rtf holding plain UTF-8 is read as text, and the byte-order mark is not printed.
    QTest::newRow("plain utf-8 in a .rtf file")
        << "c.rtf" << QByteArray("\xef\xbb\xbfplain \xd0\x94\xd0\xb0")
        << QStringLiteral("plain Да\n");
    // Plain text without a mark reads as 1251, and CRLF becomes a single newline.
    QTest::newRow("plain 1251") << "d.txt" << QByteArray("\xc4\xe0\r\n\xcd\xe5\xf2")
                                << QStringLiteral("Да\nНет\n");
}

void TestQuilloDoc::text() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const Result r = run({QStringLiteral("text"), write(name, bytes)});
    QCOMPARE(r.code, 0);
    QCOMPARE(QString::fromUtf8(r.out), text);
}

void TestQuilloDoc::resave_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("expected"); // empty: check as RTF instead
    QTest::addColumn<QString>("text");
    // Text resaved as text keeps its own encoding, with or without a mark, and the target
    // extension (.txt or .notes) does not change it.
    QTest::newRow("1251 text stays 1251")
        << "a.txt" << QByteArray("\xc4\xe0 \xed\xe5\xf2") << "a2.txt"
        << QByteArray("\xc4\xe0 \xed\xe5\xf2") << QString();
    QTest::newRow("utf-8 with mark stays so")
        << "b.txt" << QByteArray("\xef\xbb\xbf\xd0\x94\xd0\xb0") << "b2.notes"
        << QByteArray("\xef\xbb\xbf\xd0\x94\xd0\xb0") << QString();
    // RTF written as text becomes UTF-8 without a mark; bold is dropped and \par becomes "\n" with
    // no trailing newline.
    QTest::newRow("rtf to text is utf-8")
        << "c.rtf" << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\b \\'c4\\'e0\\par x}") << "c.txt"
        << QByteArray("\xd0\x94\xd0\xb0\nx") << QString();
    // The upper-case ".RTF" still selects RTF, as does ".zotix" in the next row.
    QTest::newRow("text to rtf") << "d.txt" << QByteArray("\xc4\xe0\nline") << "d.RTF"
                                 << QByteArray() << QStringLiteral("Да\nline");
    QTest::newRow("rtf to zotix") << "e.rtf" << QByteArray("{\\rtf1 \\i it\\i0  plain}")
                                  << "e.zotix" << QByteArray() << QStringLiteral("it plain");
}

void TestQuilloDoc::resave() {
    QFETCH(QString, in);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, out);
    QFETCH(QByteArray, expected);
    QFETCH(QString, text);
    const QString outPath = dir_.filePath(out);
    const Result r = run({QStringLiteral("resave"), write(in, bytes), outPath});
    QCOMPARE(r.code, 0);
    const QByteArray written = read(outPath);
    // Exact bytes are checked only for text targets. RTF output is checked by reading it back, so
    // the writer's byte layout is not fixed here.
    if (!expected.isEmpty()) {
        QCOMPARE(written, expected);
        return;
    }
    QVERIFY(LooksLikeRtf(written));
    QTextDocument doc;
    QVERIFY(ReadRtf(written, &doc));
    QCOMPARE(doc.toPlainText(), text);
}

void TestQuilloDoc::failures_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no arguments") << QStringList();
    QTest::newRow("unknown command") << QStringList{QStringLiteral("show"), QStringLiteral("x")};
    QTest::newRow("missing file") << QStringList{QStringLiteral("text"),
                                                 QStringLiteral("/nonexistent/a.rtf")};
    QTest::newRow("resave of a missing file") << QStringList{
        QStringLiteral("resave"), QStringLiteral("/nonexistent/a.rtf"), QStringLiteral("OUT")};
    QTest::newRow("unwritable target") << QStringList{
        QStringLiteral("resave"), QStringLiteral("IN"), QStringLiteral("/nonexistent/dir/out.rtf")};
}

void TestQuilloDoc::failures() {
    QFETCH(QStringList, args);
    // A valid input exists under IN, so the "unwritable target" row fails only because of its
    // target.
    const QString in = write(QStringLiteral("in.rtf"), "{\\rtf1 x}");
    const QString out = dir_.filePath(QStringLiteral("never.rtf"));
    // The placeholders become real paths; rows without them are left as they are.
    args.replaceInStrings(QStringLiteral("OUT"), out);
    args.replaceInStrings(QStringLiteral("IN"), in);
    const Result r = run(args);
    QVERIFY(r.code > 0);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(r.out.isEmpty());
    // never.rtf must not appear after any failure, including rows that never name it.
    QVERIFY(!QFile::exists(out));
}

// The reproduction of a lost note: a small resave onto an existing note on a full disk.
void TestQuilloDoc::fullDiskFailsAndKeepsTheNote() {
    SmallFileSystem disk;
    // Skipped when the small file system could not be mounted.
    if (!disk.isMounted())
        QSKIP("needs root to mount a small tmpfs");
    // The input is a small valid RTF, so the resave can fail only for lack of space.
    const QString in = write(QStringLiteral("small.rtf"), "{\\rtf1 twenty-three b}");
    const QString note = disk.path() + QStringLiteral("note.rtf");
    QFile f(note);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 the user's note}");
    f.close();
    // Filling comes after the note is written, so the note exists but no room is left for its
    // replacement.
    disk.fill();
    const Result r = run({QStringLiteral("resave"), in, note});
    QVERIFY(r.code > 0);
    QVERIFY(!r.err.isEmpty());
    // The failed resave must leave the existing note byte for byte as it was, neither truncated
    // nor replaced.
    QCOMPARE(read(note), QByteArray("{\\rtf1 the user's note}"));
}

QTEST_MAIN(TestQuilloDoc)
#include "tst_quillodoc.moc"
