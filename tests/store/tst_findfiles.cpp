/*
 * Tests FindItemsByName, which walks the store and returns matching files and folders as sorted
 * paths relative to the program folder, and FindFilesAPI, which fills counters of files and
 * folders and returns a size total. initTestCase sets QUILLO_HOME to one temporary folder and
 * builds the shared store there once, so every test reads the same tree. Tests that need a tree of
 * their own point QUILLO_HOME elsewhere and set it back afterwards, since the shared tests find
 * the store through it.
 */
#include "platform/nativepath.h"
#include "rawnames.h"
#include "store/findfiles.h"
#include "store/paths.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TstFindFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void find_data();
    void find();
    void emptyTextFindsNothing();
    void countsAndSizes();
    void folderLinkedIntoItselfEndsTheWalk();
    void namesNotUtf8InAProgramFolderNamedUserFiles_data();
    void namesNotUtf8InAProgramFolderNamedUserFiles();

private:
    void touch(const QString &relative, const QByteArray &content = QByteArray());
    // Holds the shared home for the whole test case; it and its tree are removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // The store path with its trailing slash, taken once QUILLO_HOME points into m_dir.
    QString m_store;
};

void TstFindFiles::touch(const QString &relative, const QByteArray &content) {
    writeFile(m_store + relative, content);
}

void TstFindFiles::initTestCase() {
    // The results are display paths: relative to the program folder.
    qputenv("QUILLO_HOME", m_dir.path().toUtf8());
    // UserFilesFolder() is read only after QUILLO_HOME is set, so the store lands inside m_dir.
    m_store = UserFilesFolder();
    // Only these two files have content, 5 and 2 bytes, which the size total in countsAndSizes
    // relies on.
    touch(QStringLiteral("Apple.rtf"), "12345");
    touch(QStringLiteral("apricot/april.txt"), "12");
    touch(QStringLiteral("b/deep/er/APPLE2.txt"));
    touch(QStringLiteral("b/.apex"));
    touch(QStringLiteral("b/banana.rtf"));
    touch(QStringLiteral("Яблоко.rtf"));
    touch(QStringLiteral("b/яблоня/x.txt"));
    // Together with x.txt, shows whether brackets in the search text are read literally.
    touch(QStringLiteral("[x]note.txt"));
    touch(QStringLiteral("x.txt"));
    // Two nested hidden folders with no files, adding two folders to the counts.
    QDir().mkpath(m_store + QStringLiteral(".hiddenfolder/.a"));
}

void TstFindFiles::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // ".apex" is not found by "ap", so the text is matched against the start of a name; the order
    // shown puts Apple.rtf before apricot, ignoring case.
    QTest::newRow("prefix, any case, any depth, folders too, sorted")
        << "ap"
        << QStringList{"UserFiles/Apple.rtf", "UserFiles/apricot", "UserFiles/apricot/april.txt",
                       "UserFiles/b/deep/er/APPLE2.txt"};
    QTest::newRow("hidden files and folders")
        << "."
        << QStringList{"UserFiles/.hiddenfolder", "UserFiles/.hiddenfolder/.a",
                       "UserFiles/b/.apex"};
    QTest::newRow("Cyrillic in either case")
        << "Я" << QStringList{"UserFiles/b/яблоня", "UserFiles/Яблоко.rtf"};
    // Apple.rtf is left out because its third character is "p", not "r".
    QTest::newRow("question mark is any one character")
        << "a?r" << QStringList{"UserFiles/apricot", "UserFiles/apricot/april.txt"};
    // A leading star lets the match begin anywhere in the name, reaching the "2" near its end.
    QTest::newRow("star is any run") << "*2" << QStringList{"UserFiles/b/deep/er/APPLE2.txt"};
    // Brackets are no character class: "[x]" does not find "x.txt".
    QTest::newRow("brackets are literal") << "[x]" << QStringList{"UserFiles/[x]note.txt"};
    // A lone bracket does not make the pattern invalid; it is matched as the character itself.
    QTest::newRow("unmatched bracket") << "[" << QStringList{"UserFiles/[x]note.txt"};
    QTest::newRow("no match") << "zz" << QStringList{};
}

void TstFindFiles::find() {
    QFETCH(QString, text);
    QTEST(FindItemsByName(m_store, text), "expected");
}

void TstFindFiles::emptyTextFindsNothing() {
    QVERIFY(FindItemsByName(m_store, QString()).isEmpty());
}

void TstFindFiles::countsAndSizes() {
    QStringList results;
    FindCounters counters;
    // Takes the store path without its trailing slash; results and counters are passed in to be
    // written, and the size total is the return value.
    const qint64 total = FindFilesAPI(m_store.chopped(1), QStringLiteral("ap*"), results, counters);
    QCOMPARE(counters.FileCount, 4);
    QCOMPARE(counters.DirCount, 7); // apricot b deep er яблоня .hiddenfolder .a
    QVERIFY(total >= 7);            // 5 + 2 bytes of files, plus the folder's own size
}

// One link points at the folder above it and one at its own folder, so following either would walk
// the same folders again and again.
void TstFindFiles::folderLinkedIntoItselfEndsTheWalk() {
    QTemporaryDir dir;
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    const QString store = UserFilesFolder();
    QDir().mkpath(store + QStringLiteral("loop"));
    QVERIFY(::symlink("..", QFile::encodeName(store + QStringLiteral("loop/self")).constData()) ==
            0);
    QVERIFY(::symlink(".", QFile::encodeName(store + QStringLiteral("loop/same")).constData()) ==
            0);
    // The links are found by their names, and not followed.
    QCOMPARE(FindItemsByName(store, QStringLiteral("s")),
             (QStringList{"UserFiles/loop/same", "UserFiles/loop/self"}));
    // Points back at the shared home so later tests find the shared store.
    qputenv("QUILLO_HOME", m_dir.path().toUtf8());
}

// Names from an archive made on Windows are found by the text the user sees and keep their
// exact bytes, so the program folder followed by a result names that item and no other; a
// program folder with "UserFiles" in its own name does not cut the results short.
void TstFindFiles::namesNotUtf8InAProgramFolderNamedUserFiles_data() {
    using namespace rawnames;
    // Each row gives the search text, the paths as the user sees them, and the exact bytes each
    // result must name.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QByteArrayList>("bytes"); // each result's exact path below the store
    QTest::newRow("cp1251 document and folder, by Cyrillic text")
        << QStringLiteral("оТЧ")
        << QStringList{QStringLiteral("UserFiles/Отчёт.rtf"),
                       QStringLiteral("UserFiles/Папка/отчёты")}
        << QByteArrayList{kDocument, kFolder + "/\xEE\xF2\xF7\xB8\xF2\xFB"};
    QTest::newRow("inside a cp1251 folder")
        << QStringLiteral("new") << QStringList{QStringLiteral("UserFiles/Папка/new.txt")}
        << QByteArrayList{kFolder + "/new.txt"};
    // Two distinct names that may show alike; both must be found and keep different bytes.
    QTest::newRow("a bad byte beside its lossy twin")
        << QStringLiteral("bad")
        << QStringList{QStringLiteral("UserFiles/Папка/badя.rtf"),
                       QStringLiteral("UserFiles/Папка/bad\uFFFD.rtf")}
        << QByteArrayList{kFolder + "/" + kBad, kFolder + "/" + kDecoy};
    QTest::newRow("the folder itself")
        << QStringLiteral("Пап") << QStringList{QStringLiteral("UserFiles/Папка")}
        << QByteArrayList{kFolder};
}

void TstFindFiles::namesNotUtf8InAProgramFolderNamedUserFiles() {
    using namespace rawnames;
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    QFETCH(QByteArrayList, bytes);
    QTemporaryDir dir;
    // The home sits under a folder whose name holds "UserFiles", so the results must still begin
    // at the real store and not at that earlier match.
    qputenv("QUILLO_HOME", (dir.path() + QStringLiteral("/UserFilesBackup/q/")).toUtf8());
    // Sets QUILLO_HOME back even when a failed check returns early from the test.
    const auto restore = qScopeGuard([this] { qputenv("QUILLO_HOME", m_dir.path().toUtf8()); });
    // The store as native bytes: the items below are made by their raw byte names, not through
    // QString.
    const QByteArray store = NativePath(UserFilesFolder());
    QVERIFY(makeFolder(store + kFolder));
    QVERIFY(makeFile(store + kDocument));
    QVERIFY(makeFolder(store + kFolder + "/\xEE\xF2\xF7\xB8\xF2\xFB")); // "отчёты"
    QVERIFY(makeFile(store + kFolder + "/new.txt"));
    QVERIFY(makeFile(store + kFolder + "/" + kBad, "bad"));
    QVERIFY(makeFile(store + kFolder + "/" + kDecoy, "decoy"));

    // The search itself goes through the QString path, as the program calls it.
    const QStringList found = FindItemsByName(UserFilesFolder(), text);
    QStringList foundShown;
    QByteArrayList foundBytes;
    for (const QString &result : found) {
        foundShown << ShownPath(result);
        // The program folder joined to a result must convert back to bytes naming an existing
        // item; cutting off the store prefix leaves the bytes compared with the row.
        const QByteArray path = NativePath(ProgramFolder() + result);
        QVERIFY2(exists(path), path.constData());
        foundBytes << path.mid(store.size());
    }
    QCOMPARE(foundShown, shown);
    QCOMPARE(foundBytes, bytes);
}

QTEST_MAIN(TstFindFiles)
#include "tst_findfiles.moc"
