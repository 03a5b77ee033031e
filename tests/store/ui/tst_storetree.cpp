#include "platform/nativepath.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/storetree.h"

#include "rawnames.h"
#include "testfiles.h"

#include <QDir>
#include <QLocale>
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

    // What the view itself shows as expanded: every folder node below the root that it
    // reports open, in node order.
    static void shownOpen(const StoreTree &tree, const QTreeWidgetItem *parent,
                          QStringList *folders) {
        for (int i = 0; i < parent->childCount(); ++i) {
            const QTreeWidgetItem *child = parent->child(i);
            const QString path = tree.pathOf(child);
            if (!path.endsWith(QLatin1Char('/')))
                continue;
            if (child->isExpanded())
                folders->append(QStringLiteral("UserFiles/") + path.mid(store().size()));
            shownOpen(tree, child, folders);
        }
    }
    static QStringList shownOpen(const StoreTree &tree) {
        QStringList folders;
        shownOpen(tree, tree.view()->topLevelItem(0), &folders);
        return folders;
    }

    static QStringList childTexts(const QTreeWidgetItem *node) {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        home = new QTemporaryDir;
        qputenv("QUILLO_HOME", home->path().toUtf8());
        writeFile(store("A/B/doc.txt"), "doc");
        writeFile(store("A/B/C/x.txt"), "x");
        writeFile(store("other/y.txt"), "y");
    }
    void cleanup() {
        delete home;
        QLocale::setDefault(QLocale::system());
    }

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

    // The list follows what the view shows through every way a folder opens or closes: a
    // collapse keeps the state of the folders below, a moved branch shows collapsed, a
    // document opened by a drag is no folder, a folder listed again loses its nodes' state,
    // and "*" opens a whole branch.
    void expandedFoldersFollowTheView() {
        writeFile(store("A/B/C/D/z.txt"), "z");
        writeFile(store("other/only/w.txt"), "w");
        writeFile(store("E/only/v.txt"), "v");
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        view.show();
        // The same folders as the view shows, in its order.
        const auto check = [&](QStringList open) {
            QStringList shown = shownOpen(tree);
            QCOMPARE(expanded(tree), shown);
            shown.sort();
            open.sort();
            QCOMPARE(shown, open);
        };

        tree.expandTo(store("A/B/C/D/"));
        tree.expandTo(store("other/only/"));
        check({"UserFiles/A/", "UserFiles/A/B/", "UserFiles/A/B/C/", "UserFiles/A/B/C/D/",
               "UserFiles/other/", "UserFiles/other/only/"});

        tree.node(store("A/"))->setExpanded(false);
        tree.node(store("A/B/C/"))->setExpanded(false);
        check(
            {"UserFiles/A/B/", "UserFiles/A/B/C/D/", "UserFiles/other/", "UserFiles/other/only/"});

        tree.node(store("A/B/doc.txt"))->setExpanded(true); // a drag opens what it lifts
        check(
            {"UserFiles/A/B/", "UserFiles/A/B/C/D/", "UserFiles/other/", "UserFiles/other/only/"});

        // The branch moves on disk first, then its node.
        QVERIFY(QDir().rename(store("A/B/"), store("other/B/")));
        tree.moveNode(tree.node(store("A/B/")), tree.node(store("other/")));
        QVERIFY(tree.node(store("other/B/C/D/")));
        check({"UserFiles/other/", "UserFiles/other/only/"});
        tree.node(store("other/B/C/"))->setExpanded(true);
        check({"UserFiles/other/", "UserFiles/other/only/", "UserFiles/other/B/C/"});

        // "E" holds one item: opening it again lists it again, as a new node.
        tree.expandTo(store("E/only/"));
        check({"UserFiles/other/", "UserFiles/other/only/", "UserFiles/other/B/C/", "UserFiles/E/",
               "UserFiles/E/only/"});
        tree.node(store("E/"))->setExpanded(false);
        tree.node(store("E/"))->setExpanded(true);
        check(
            {"UserFiles/other/", "UserFiles/other/only/", "UserFiles/other/B/C/", "UserFiles/E/"});

        view.setCurrentItem(tree.node(store("other/B/")));
        QTest::keyClick(&view, Qt::Key_Asterisk);
        check({"UserFiles/other/", "UserFiles/other/only/", "UserFiles/other/B/",
               "UserFiles/other/B/C/", "UserFiles/other/B/C/D/", "UserFiles/E/"});

        view.collapseAll();
        check({});
    }

    // An item made, renamed or moved in appears at its place in its folder's order, as the
    // folder's next listing would show it: folders first, each group by name.
    void orderAfterChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("item"); // "…/" for a folder, below the store
        QTest::addColumn<QString>("to");   // the new name, or the folder moved into
        QTest::addColumn<QStringList>("listed");
        const QStringList folders{"Б", "Г"};
        QTest::newRow("document created")
            << "create"
            << "F/Глава 2.txt"
            << ""
            << folders + QStringList{"Глава 1.txt", "Глава 2.txt", "Глава 3.txt", "Глава 10.txt"};
        QTest::newRow("folder created")
            << "create"
            << "F/В/"
            << "" << QStringList{"Б", "В", "Г", "Глава 1.txt", "Глава 3.txt", "Глава 10.txt"};
        QTest::newRow("document renamed")
            << "rename"
            << "F/Глава 10.txt"
            << "Глава 0.txt" << folders + QStringList{"Глава 0.txt", "Глава 1.txt", "Глава 3.txt"};
        QTest::newRow("folder renamed")
            << "rename"
            << "F/Г/"
            << "А" << QStringList{"А", "Б", "Глава 1.txt", "Глава 3.txt", "Глава 10.txt"};
        QTest::newRow("document moved in")
            << "move"
            << "X/Глава 5.txt"
            << "F/"
            << folders + QStringList{"Глава 1.txt", "Глава 3.txt", "Глава 5.txt", "Глава 10.txt"};
        QTest::newRow("folder moved in")
            << "move"
            << "X/В/"
            << "F/" << QStringList{"Б", "В", "Г", "Глава 1.txt", "Глава 3.txt", "Глава 10.txt"};
    }
    void orderAfterChanges() {
        QFETCH(QString, change);
        QFETCH(QString, item);
        QFETCH(QString, to);
        QFETCH(QStringList, listed);
        for (const char *file : {"F/Глава 1.txt", "F/Глава 3.txt", "F/Глава 10.txt", "F/Б/x.txt",
                                 "F/Г/y.txt", "X/Глава 5.txt", "X/В/z.txt"})
            writeFile(store(file), "text");
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        tree.expandTo(store("F/"));
        tree.expandTo(store("X/"));
        QTreeWidgetItem *folder = tree.node(store("F/"));
        const QString itemPath = item.endsWith('/') ? item.chopped(1) : item;
        if (change == "create") {
            tree.prepareForNewItem(folder);
            if (item.endsWith('/'))
                QVERIFY(QDir().mkpath(store(item)));
            else
                writeFile(store(item), "new");
            QVERIFY(tree.addCreatedItem(store(item)));
        } else if (change == "rename") {
            QTreeWidgetItem *node = tree.node(store(item));
            QVERIFY(QDir().rename(store(itemPath), store("F/" + to)));
            tree.renameNode(node, to);
        } else {
            QTreeWidgetItem *node = tree.node(store(item));
            QVERIFY(QDir().rename(store(itemPath), store(to + LastPathPart(itemPath))));
            tree.moveNode(node, tree.node(store(to)));
        }
        QCOMPARE(childTexts(folder), listed);
        // The same order as a fresh listing.
        tree.build();
        tree.expandTo(store("F/"));
        QCOMPARE(childTexts(tree.node(store("F/"))), listed);
    }

    // A renamed folder goes to its new place as it was: open, with its nodes, and selected.
    void renamedFolderKeepsItsState() {
        writeFile(store("F/Я/inner/w.txt"), "w");
        writeFile(store("F/Б/v.txt"), "v");
        QTreeWidget view;
        StoreTree tree(&view);
        tree.build();
        tree.expandTo(store("F/Я/inner/"));
        QTreeWidgetItem *node = tree.node(store("F/Я/"));
        view.setCurrentItem(node);
        QVERIFY(QDir().rename(store("F/Я"), store("F/А")));
        tree.renameNode(node, QStringLiteral("А"));
        QCOMPARE(childTexts(tree.node(store("F/"))), (QStringList{"А", "Б"}));
        QCOMPARE(tree.node(store("F/А/")), node);
        QCOMPARE(view.currentItem(), node);
        QVERIFY(node->isExpanded());
        QVERIFY(tree.node(store("F/А/inner/"))->isExpanded());
        QVERIFY(tree.node(store("F/А/inner/w.txt")));
        QCOMPARE(expanded(tree),
                 (QStringList{"UserFiles/F/", "UserFiles/F/А/", "UserFiles/F/А/inner/"}));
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
