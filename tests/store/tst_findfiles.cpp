#include "store/findfiles.h"

#include <QDir>
#include <QFile>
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

private:
    void touch(const QString &relative, const QByteArray &content = QByteArray());
    QTemporaryDir m_dir;
    QString m_store;
};

void TstFindFiles::touch(const QString &relative, const QByteArray &content) {
    const QString path = m_store + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TstFindFiles::initTestCase() {
    m_store = m_dir.path() + QStringLiteral("/UserFiles/");
    touch(QStringLiteral("Apple.rtf"), "12345");
    touch(QStringLiteral("apricot/april.txt"), "12");
    touch(QStringLiteral("b/deep/er/APPLE2.txt"));
    touch(QStringLiteral("b/.apex"));
    touch(QStringLiteral("b/banana.rtf"));
    touch(QStringLiteral("Яблоко.rtf"));
    touch(QStringLiteral("b/яблоня/x.txt"));
    touch(QStringLiteral("[x]note.txt"));
    touch(QStringLiteral("x.txt"));
    QDir().mkpath(m_store + QStringLiteral(".hiddenfolder/.a"));
}

void TstFindFiles::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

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
    QTest::newRow("question mark is any one character")
        << "a?r" << QStringList{"UserFiles/apricot", "UserFiles/apricot/april.txt"};
    QTest::newRow("star is any run") << "*2" << QStringList{"UserFiles/b/deep/er/APPLE2.txt"};
    // Brackets are no character class: "[x]" does not find "x.txt".
    QTest::newRow("brackets are literal") << "[x]" << QStringList{"UserFiles/[x]note.txt"};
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
    const qint64 total = FindFilesAPI(m_store.chopped(1), QStringLiteral("ap*"), results, counters);
    QCOMPARE(counters.FileCount, 4);
    QCOMPARE(counters.DirCount, 7); // apricot b deep er яблоня .hiddenfolder .a
    QVERIFY(total >= 7);            // 5 + 2 bytes of files, plus the folder's own size
}

void TstFindFiles::folderLinkedIntoItselfEndsTheWalk() {
    QTemporaryDir dir;
    const QString store = dir.path() + QStringLiteral("/UserFiles/");
    QDir().mkpath(store + QStringLiteral("loop"));
    QVERIFY(::symlink("..", QFile::encodeName(store + QStringLiteral("loop/self")).constData()) ==
            0);
    QVERIFY(::symlink(".", QFile::encodeName(store + QStringLiteral("loop/same")).constData()) ==
            0);
    // The links are found by their names, and not followed.
    QCOMPARE(FindItemsByName(store, QStringLiteral("s")),
             (QStringList{"UserFiles/loop/same", "UserFiles/loop/self"}));
}

QTEST_MAIN(TstFindFiles)
#include "tst_findfiles.moc"
