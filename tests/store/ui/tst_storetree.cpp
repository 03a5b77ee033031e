#include "platform/nativepath.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/storetree.h"

#include "rawnames.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The tree asked by path: opening down to an item, the expanded folders and back, and single
// nodes added, removed and re-keyed.
class TestStoreTree : public QObject {
    Q_OBJECT

    QTemporaryDir *home = nullptr;

    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }

    static QStringList expanded(const StoreTree &tree) { return tree.expandedFolders(); }

private slots:
    void init() {
        home = new QTemporaryDir;
        qputenv("QUILLO_HOME", home->path().toUtf8());
        writeFile(store("A/B/doc.txt"), "doc");
        writeFile(store("A/B/C/x.txt"), "x");
        writeFile(store("other/y.txt"), "y");
    }
    void cleanup() { delete home; }

    void expandTo_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QStringList>("open");
        QTest::newRow("document: its folders")
            << "A/B/doc.txt" << true << QStringList{"UserFiles/A/", "UserFiles/A/B/"};
        QTest::newRow("folder: itself too")
            << "A/B/C" << true << QStringList{"UserFiles/A/", "UserFiles/A/B/", "UserFiles/A/B/C/"};
        QTest::newRow("gone: stops on the way")
            << "A/X/y.txt" << false << QStringList{"UserFiles/A/"};
        QTest::newRow("the root") << "" << false << QStringList();
    }
    void expandTo() {
        QFETCH(QString, path);
        QFETCH(bool, reached);
        QFETCH(QStringList, open);
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        QCOMPARE(tree.expandTo(store(path)), reached);
        QCOMPARE(expanded(tree), open);
    }

    // What is stored at a close comes back at the next start, names that are not UTF-8
    // and lists of old versions (with "\") included.
    void expandedFoldersComeBack() {
        QVERIFY(rawnames::makeFolder(NativePath(store()) + rawnames::kFolder + "/inner"));
        QVERIFY(rawnames::makeFile(NativePath(store()) + rawnames::kFolder + "/inner/z.txt"));
        const QString odd = PathFromNative(rawnames::kFolder);
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        tree.expandTo(store("A/B/C/"));
        tree.expandTo(store(odd + "/inner/"));
        const QStringList stored = expanded(tree);
        QCOMPARE(stored.size(), 5);

        tree.build();
        QVERIFY(expanded(tree).isEmpty());
        tree.expandFolders(stored + QStringList{"UserFiles/gone/"});
        QCOMPARE(expanded(tree), stored);

        tree.build();
        tree.expandFolders({"UserFiles\\other\\"});
        QCOMPARE(expanded(tree), QStringList{"UserFiles/other/"});
    }

    void singleNodes() {
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        // A folder not listed yet gets no node: it lists the file when opened.
        writeFile(store("A/B/new.txt"), "new");
        QVERIFY(!tree.addDocument(store("A/B/new.txt")));
        tree.expandTo(store("A/B/"));
        QTreeWidgetItem *made = tree.node(store("A/B/new.txt"));
        QVERIFY(made);
        QCOMPARE(tree.addDocument(store("A/B/new.txt")), made);
        writeFile(store("A/B/copy.txt"), "copy");
        QTreeWidgetItem *copy = tree.addDocument(store("A/B/copy.txt"));
        QVERIFY(copy);
        QCOMPARE(tree.pathOf(copy), store("A/B/copy.txt"));
        QCOMPARE(tree.pathOf(tree.node(store("A/B/"))), store("A/B/"));

        tree.highlight(store("A/B/copy.txt"));
        QCOMPARE(DropHighlight(&view), copy);

        tree.removeNode(store("A/B/copy.txt"));
        QVERIFY(!tree.node(store("A/B/copy.txt")));
        tree.removeNode(store()); // the root stays
        QVERIFY(tree.node(store()));
    }
};

QTEST_MAIN(TestStoreTree)
#include "tst_storetree.moc"
