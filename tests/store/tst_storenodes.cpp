#include "store/paths.h"
#include "store/storenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

#include <optional>

// The store's node tree without any view: listing, keys that follow moves and renames, the
// order after single changes, and the open folders.
class TestStoreNodes : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;

    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }
    static QStringList names(const StoreNode *folder) {
        QStringList list;
        for (int i = 0; i < folder->childCount(); ++i)
            list << folder->child(i)->name();
        return list;
    }
    static StoreNode *listed(StoreNodeTree &tree, const QString &folder) {
        StoreNode *node = tree.find(store(folder));
        if (node && !node->isListed())
            StoreNodeTree::list(node);
        return node;
    }

private slots:
    void init() {
        QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
        home.emplace();
        for (const char *file : {"A/B/C/x.txt", "A/B/doc.txt", "A/Глава 10.txt", "A/Глава 2.txt",
                                 "A/empty/.hidden", "other/y.txt", "top.txt"})
            writeFile(store(file), "text");
    }
    void cleanup() {
        home.reset();
        QLocale::setDefault(QLocale::system());
    }

    // The first level at the build, folders first, each group by name; a folder shows an
    // expander only while it holds something shown; deeper folders are read when listed.
    void buildAndList() {
        StoreNodeTree tree;
        tree.build();
        StoreNode *root = tree.root();
        QCOMPARE(root->key(), store());
        QCOMPARE(root->treePath(), QStringLiteral("UserFiles"));
        QCOMPARE(names(root), (QStringList{"A", "other", "top.txt"}));
        StoreNode *a = tree.find(store("A/"));
        QVERIFY(a);
        QVERIFY(!a->isListed());
        QVERIFY(a->hasEntries());
        QCOMPARE(a->childCount(), 0);
        QVERIFY(!tree.find(store("A/B/")));

        QVERIFY(StoreNodeTree::list(a));
        QCOMPARE(names(a), (QStringList{"B", "empty", "Глава 2.txt", "Глава 10.txt"}));
        QVERIFY(!tree.find(store("A/empty/"))->hasEntries());
        QVERIFY(!StoreNodeTree::list(tree.find(store("top.txt"))));
    }

    void findByKey_data() {
        QTest::addColumn<QString>("key");   // below the program folder
        QTest::addColumn<QString>("found"); // the tree path, or empty for none
        QTest::newRow("root") << "UserFiles/"
                              << "UserFiles";
        QTest::newRow("folder") << "UserFiles/A/B/"
                                << "UserFiles/A/B";
        QTest::newRow("document") << "UserFiles/A/B/doc.txt"
                                  << "UserFiles/A/B/doc.txt";
        QTest::newRow("folder without its slash") << "UserFiles/A/B"
                                                  << "";
        QTest::newRow("document with a slash") << "UserFiles/A/B/doc.txt/"
                                               << "";
        QTest::newRow("not listed yet") << "UserFiles/A/B/C/x.txt"
                                        << "";
        QTest::newRow("outside the store") << "pref.ini"
                                           << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void findByKey() {
        QFETCH(QString, key);
        QFETCH(QString, found);
        StoreNodeTree tree;
        tree.build();
        listed(tree, "A/");
        listed(tree, "A/B/");
        const QString path = key.isEmpty() ? QString() : ProgramFolder() + key;
        const StoreNode *node = tree.find(path);
        QCOMPARE(node ? node->treePath() : QString(), found);
        if (node)
            QCOMPARE(node->key(), path);
    }

    // A move takes the node with its whole branch: the same nodes, keyed by their new paths,
    // at their place in the new folder; refused moves change nothing.
    void moveKeepsTheBranch() {
        StoreNodeTree tree;
        tree.build();
        listed(tree, "A/");
        StoreNode *b = listed(tree, "A/B/");
        StoreNode *c = listed(tree, "A/B/C/");
        StoreNode *x = tree.find(store("A/B/C/x.txt"));
        StoreNode *other = listed(tree, "other/");
        StoreNodeTree::setExpanded(b, true);
        StoreNodeTree::setExpanded(c, true);

        QVERIFY(!StoreNodeTree::move(b, c));                           // into its own branch
        QVERIFY(!StoreNodeTree::move(b, tree.find(store("A/"))));      // its own folder
        QVERIFY(!StoreNodeTree::move(tree.root(), other));             // the root
        QVERIFY(!StoreNodeTree::move(b, tree.find(store("top.txt")))); // a document
        QCOMPARE(b->parent(), tree.find(store("A/")));

        QVERIFY(StoreNodeTree::move(b, other));
        QCOMPARE(tree.find(store("other/B/")), b);
        QCOMPARE(tree.find(store("other/B/C/x.txt")), x);
        QCOMPARE(x->key(), store("other/B/C/x.txt"));
        QVERIFY(!tree.find(store("A/B/")));
        QCOMPARE(names(other), (QStringList{"B", "y.txt"}));
        // The moved branch shows closed.
        QVERIFY(!b->isExpanded());
        QVERIFY(!c->isExpanded());
    }

    // A node made, renamed or moved in stands where a fresh listing would put it.
    void orderAfterChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("item"); // "…/" for a folder, below "A/"
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("document added")
            << "add"
            << "Глава 3.txt"
            << "" << QStringList{"B", "empty", "Глава 2.txt", "Глава 3.txt", "Глава 10.txt"};
        QTest::newRow("folder added")
            << "add"
            << "Ж/"
            << "" << QStringList{"Ж", "B", "empty", "Глава 2.txt", "Глава 10.txt"};
        QTest::newRow("document renamed")
            << "rename"
            << "Глава 10.txt"
            << "Глава 1.txt" << QStringList{"B", "empty", "Глава 1.txt", "Глава 2.txt"};
        QTest::newRow("folder renamed")
            << "rename"
            << "B/"
            << "Я" << QStringList{"Я", "empty", "Глава 2.txt", "Глава 10.txt"};
        QTest::newRow("document moved in")
            << "move"
            << "top.txt"
            << "" << QStringList{"B", "empty", "Глава 2.txt", "Глава 10.txt", "top.txt"};
    }
    void orderAfterChanges() {
        QFETCH(QString, change);
        QFETCH(QString, item);
        QFETCH(QString, to);
        QFETCH(QStringList, listed);
        StoreNodeTree tree;
        tree.build();
        StoreNode *a = this->listed(tree, "A/");
        const bool folder = item.endsWith('/');
        const QString name = folder ? item.chopped(1) : item;
        if (change == "add") {
            if (folder)
                QVERIFY(QDir().mkpath(store("A/" + name + "/inner")));
            else
                writeFile(store("A/" + name), "new");
            StoreNode *made = StoreNodeTree::add(a, name, folder);
            QVERIFY(made);
            QCOMPARE(made->hasEntries(), folder);
            QVERIFY(!StoreNodeTree::add(a, name, folder)); // one node per item
        } else if (change == "rename") {
            StoreNode *node = tree.find(store("A/" + item));
            QVERIFY(QDir().rename(store("A/" + name), store("A/" + to)));
            StoreNodeTree::rename(node, to);
            QCOMPARE(tree.find(store("A/" + to + (folder ? "/" : ""))), node);
        } else {
            QVERIFY(QDir().rename(store(item), store("A/" + item)));
            QVERIFY(StoreNodeTree::move(tree.find(store(item)), a));
        }
        QCOMPARE(names(a), listed);
        for (int row = 0; row < a->childCount(); ++row)
            QCOMPARE(a->child(row)->row(), row);
        // The same order as a fresh listing.
        StoreNodeTree fresh;
        fresh.build();
        QCOMPARE(names(this->listed(fresh, "A/")), listed);
    }

    // The open folders in the tree's order, each before the folders inside it; a folder below
    // a closed one keeps its state; a removed branch takes its open folders with it.
    void expandedFolders() {
        StoreNodeTree tree;
        tree.build();
        StoreNode *a = listed(tree, "A/");
        StoreNode *b = listed(tree, "A/B/");
        StoreNode *c = listed(tree, "A/B/C/");
        StoreNode *other = listed(tree, "other/");
        for (StoreNode *folder : {other, c, b, a})
            StoreNodeTree::setExpanded(folder, true);
        QCOMPARE(tree.expandedFolders(), (QStringList{"UserFiles/A/", "UserFiles/A/B/",
                                                      "UserFiles/A/B/C/", "UserFiles/other/"}));
        StoreNodeTree::setExpanded(b, false);
        QCOMPARE(tree.expandedFolders(),
                 (QStringList{"UserFiles/A/", "UserFiles/A/B/C/", "UserFiles/other/"}));
        StoreNodeTree::remove(b);
        QCOMPARE(tree.expandedFolders(), (QStringList{"UserFiles/A/", "UserFiles/other/"}));
        StoreNodeTree::remove(tree.root()); // the root stays
        tree.build();
        QVERIFY(tree.expandedFolders().isEmpty());
    }
};

QTEST_MAIN(TestStoreNodes)
#include "tst_storenodes.moc"
