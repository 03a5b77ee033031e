/*
 * Tests ShellFileOperation's copy, move, rename and delete on real folders. Before each test
 * function and data row, init builds the same small tree under src with an empty dst, and cleanup
 * deletes it afterwards, so every row starts alike. Successful operations are checked by content
 * at the new place. Failing ones must return nonzero with a reason and leave both sides exactly as
 * they were. The cases with names that are not UTF-8 build their files by raw bytes and check that
 * a look-alike name is never touched.
 */
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "rawnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parent folders are created first, so any depth of path can be given. A failed open returns from
// this helper only.
void makeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray content(const QString &path) {
    QFile f(path);
    // A missing or unreadable file gives a marker that no expected content equals.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestFileOperation : public QObject {
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    QString p(const QString &rel) const { return dir->filePath(rel); }

private slots:
    // Qt runs init before each test function and each data row, and cleanup after it, so the tree
    // is rebuilt for every row.
    void init() {
        dir = new QTemporaryDir;
        makeFile(p("src/folder/inner/deep.txt"), "deep");
        makeFile(p("src/folder/note.rtf"), "note");
        makeFile(p("src/single.txt"), "single");
        QDir().mkpath(p("dst"));
    }
    void cleanup() { delete dir; }

    void moveCopyDeleteRenameWholeFolders() {
        // Copying a folder into dst puts it at dst/folder, with its inner subfolder, and leaves
        // the source in place.
        QCOMPARE(ShellFileOperation(p("src/folder"), p("dst"), FO_COPY), 0);
        QCOMPARE(content(p("dst/folder/inner/deep.txt")), QByteArray("deep"));
        QCOMPARE(content(p("src/folder/inner/deep.txt")), QByteArray("deep"));

        // The target may end with a slash; the file still lands inside that folder under its own
        // name.
        QCOMPARE(ShellFileOperation(p("src/single.txt"), p("dst/folder/"), FO_MOVE), 0);
        QCOMPARE(content(p("dst/folder/single.txt")), QByteArray("single"));
        QVERIFY(!QFile::exists(p("src/single.txt")));

        QCOMPARE(ShellFileOperation(p("dst/folder/"), p("dst/renamed"), FO_RENAME), 0);
        QCOMPARE(content(p("dst/renamed/note.rtf")), QByteArray("note"));

        // Deleting takes an empty target and removes the folder together with everything in it.
        QCOMPARE(ShellFileOperation(p("dst/renamed"), QString(), FO_DELETE), 0);
        QVERIFY(!QFileInfo::exists(p("dst/renamed")));
    }

    // A clash or an impossible target changes nothing on either side.
    void failuresChangeNothing_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("code");
        QTest::newRow("move onto existing name") << "src/single.txt"
                                                 << "dst" << int(FO_MOVE);
        QTest::newRow("copy onto existing name") << "src/single.txt"
                                                 << "dst" << int(FO_COPY);
        QTest::newRow("rename onto existing") << "src/single.txt"
                                              << "src/folder/note.rtf" << int(FO_RENAME);
        QTest::newRow("move folder into itself") << "src/folder"
                                                 << "src/folder" << int(FO_MOVE);
        QTest::newRow("move folder below itself") << "src/folder"
                                                  << "src/folder/inner" << int(FO_MOVE);
        QTest::newRow("copy folder below itself") << "src/folder"
                                                  << "src/folder/inner" << int(FO_COPY);
        QTest::newRow("rename folder below itself") << "src/folder"
                                                    << "src/folder/inner/x" << int(FO_RENAME);
        QTest::newRow("missing source") << "src/none"
                                        << "dst" << int(FO_MOVE);
        QTest::newRow("target not a folder") << "src/single.txt"
                                             << "src/folder/note.rtf" << int(FO_COPY);
        QTest::newRow("unknown code") << "src/single.txt"
                                      << "dst" << 9;
    }
    void failuresChangeNothing() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, code);
        // This file at dst/single.txt makes both move and copy of src/single.txt into dst clash
        // with an existing name.
        makeFile(p("dst/single.txt"), "other");
        QString reason;
        QVERIFY(ShellFileOperation(p(from), p(to), code, &reason) != 0);
        QVERIFY(!reason.isEmpty());
        QCOMPARE(content(p("src/single.txt")), QByteArray("single"));
        QCOMPARE(content(p("dst/single.txt")), QByteArray("other"));
        QCOMPARE(content(p("src/folder/inner/deep.txt")), QByteArray("deep"));
        QCOMPARE(content(p("src/folder/note.rtf")), QByteArray("note"));
        // A copy or move of src/folder into its own inner folder would create inner/folder, and
        // the rename would create inner/x; neither may appear even partly.
        QVERIFY(!QFileInfo::exists(p("src/folder/inner/folder")));
        QVERIFY(!QFileInfo::exists(p("src/folder/inner/x")));
    }

    // Names that are not UTF-8 are reached by their exact bytes: "bad\xFF.rtf" is not its
    // lossy twin "bad\uFFFD.rtf" beside it, which every operation leaves alone.
    void namesNotUtf8_data() {
        using namespace rawnames;
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArrayList>("present"); // afterwards, below the folder
        QTest::addColumn<QByteArrayList>("gone");
        QTest::newRow("delete a document") << kBad << QByteArray() << int(FO_DELETE)
                                           << QByteArrayList{kDecoy} << QByteArrayList{kBad};
        QTest::newRow("delete a folder with its contents")
            << kFolder << QByteArray() << int(FO_DELETE) << QByteArrayList{kBad, kDecoy}
            << QByteArrayList{kFolder};
        QTest::newRow("rename a document")
            << kBad << QByteArray("Отчёт.rtf") << int(FO_RENAME)
            << QByteArrayList{"Отчёт.rtf", kDecoy} << QByteArrayList{kBad};
        QTest::newRow("rename onto its lossy twin fails")
            << kBad << kDecoy << int(FO_RENAME) << QByteArrayList{kBad, kDecoy} << QByteArrayList{};
        QTest::newRow("rename a folder")
            << kFolder << QByteArray("Папка") << int(FO_RENAME)
            << QByteArrayList{"Папка/" + kDocument, kBad} << QByteArrayList{kFolder};
        QTest::newRow("move a document into a folder")
            << kBad << kFolder << int(FO_MOVE) << QByteArrayList{kFolder + "/" + kBad, kDecoy}
            << QByteArrayList{kBad};
        QTest::newRow("copy a folder into another")
            << kFolder << QByteArray("plain") << int(FO_COPY)
            << QByteArrayList{"plain/" + kFolder + "/" + kDocument, kFolder + "/" + kDocument}
            << QByteArrayList{};
    }
    void namesNotUtf8() {
        using namespace rawnames;
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, code);
        QFETCH(QByteArrayList, present);
        QFETCH(QByteArrayList, gone);
        const QByteArray base = NativePath(dir->path()) + "/";
        // These byte-path makeFile and makeFolder calls return a result, unlike the local makeFile
        // helper, which returns nothing.
        QVERIFY(makeFile(base + kBad, "bad"));
        QVERIFY(makeFile(base + kDecoy, "decoy"));
        QVERIFY(makeFolder(base + kFolder));
        QVERIFY(makeFile(base + kFolder + "/" + kDocument, "inside"));
        QVERIFY(makeFolder(base + "plain"));
        // Only renaming onto the look-alike name is expected to fail, because that name already
        // exists.
        const bool fails = code == FO_RENAME && to == kDecoy;
        // An empty target becomes an empty path, as used for delete; any other target is built
        // from raw bytes, like the source.
        const QString target = to.isEmpty() ? QString() : PathFromNative(base + to);
        QCOMPARE(ShellFileOperation(PathFromNative(base + from), target, code) != 0, fails);
        for (const QByteArray &name : present)
            QVERIFY2(exists(base + name), name.constData());
        for (const QByteArray &name : gone)
            QVERIFY2(!exists(base + name), name.constData());
        // Whatever the row did, the look-alike file must keep its own content.
        QCOMPARE(content(base + kDecoy), QByteArray("decoy"));
    }

    // /dev/shm is another file system than the temporary folder on most machines.
    void moveAcrossFileSystems() {
        // The XXXXXX part is replaced with a unique suffix. Without /dev/shm the folder is invalid
        // and the case is skipped.
        QTemporaryDir other(QStringLiteral("/dev/shm/quillo-test-XXXXXX"));
        if (!other.isValid())
            QSKIP("no second file system here");
        // rename(2) cannot cross file systems, so this checks that the whole tree still arrives
        // and the source is gone.
        QCOMPARE(ShellFileOperation(p("src/folder"), other.path(), FO_MOVE), 0);
        QCOMPARE(content(other.filePath("folder/inner/deep.txt")), QByteArray("deep"));
        QVERIFY(!QFileInfo::exists(p("src/folder")));
    }
};

QTEST_MAIN(TestFileOperation)
#include "tst_fileoperation.moc"
