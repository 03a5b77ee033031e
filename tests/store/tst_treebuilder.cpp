/*
 * Builds a QTreeWidget of the store folder with BuildTree inside a temporary home, then checks
 * what it shows: folders before documents, names in the locale's collation, hidden files left out,
 * and placeholder children standing for folders not yet read. The folder listing done by
 * FillFolderOnExpand on expansion is checked too. Names that are not valid UTF-8 are made through
 * rawnames; they must keep their exact bytes in node keys and tree paths while showing decoded
 * text. The last test checks that one node at a time carries the drop highlight.
 */
#include "platform/nativepath.h"
#include "rawnames.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treeitems.h"
#include "store/ui/treenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTreeWidget>
#include <QtTest>

#include <optional>
#include <sys/stat.h>

namespace {

// Column-0 texts of the direct children in row order, the form every listing comparison uses.
QStringList childTexts(const QTreeWidgetItem *node) {
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// First direct child whose column-0 text matches exactly, or nullptr; with duplicate texts only
// the earliest row is found.
QTreeWidgetItem *child(QTreeWidgetItem *node, const QString &text) {
    for (int i = 0; i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == text)
            return node->child(i);
    }
    return nullptr;
}

} // namespace

class TestTreeBuilder : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    // Created in each init and deleted in cleanup, so every test starts from an empty widget.
    QTreeWidget *tree = nullptr;

    QString store(const QString &relative = QString()) const {
        return UserFilesFolder() + relative;
    }
    // BuildTree leaves a single top-level item, the store root, so row 0 is it.
    QTreeWidgetItem *root() const { return tree->topLevelItem(0); }

private slots:
    void init() {
        // The order of names is the user's collation: the same one on every machine here.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        home.emplace();
        QDir().mkpath(store());
        tree = new QTreeWidget;
        // The expansion tests rely on this connection: setExpanded alone would open a folder
        // without reading what is inside it.
        QObject::connect(tree, &QTreeWidget::itemExpanded, tree, &FillFolderOnExpand);
    }
    void cleanup() {
        delete tree;
        home.reset();
        // Several tests change the default locale, so it is put back here for the next test.
        QLocale::setDefault(QLocale::system());
    }

    // Even with nothing in the store the root is present, keyed by the store folder, childless,
    // and made the current item.
    void emptyStoreIsTheRootAlone() {
        BuildTree(tree);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(root()->text(0), QString("UserFiles"));
        QCOMPARE(NodeKey(root()), store());
        QCOMPARE(root()->childCount(), 0);
        QCOMPARE(tree->currentItem(), root());
    }

    void foldersFirstThenDocuments() {
        for (const char *name : {"zeta.txt", "alpha.rtf", "Мир.zotix", "no extension", "b.log"})
            writeFile(store(name));
        for (const char *name : {"Beta", "aFolder", "Ёлка", "folder.rtf"})
            QDir().mkpath(store(name));
        writeFile(store(".hidden.txt"));
        QDir().mkpath(store(".hiddenFolder"));
        writeFile(store(".hiddenFolder/inside.txt"));
        BuildTree(tree);
        // Hidden folders are shown, hidden files are not.
        QCOMPARE(childTexts(root()),
                 QStringList({".hiddenFolder", "aFolder", "Beta", "folder.rtf", "Ёлка", "alpha.rtf",
                              "b.log", "no extension", "zeta.txt", "Мир.zotix"}));
        // A folder whose name looks like a document is still a folder node and sorts among the
        // folders.
        QVERIFY(IsFolderNode(child(root(), "folder.rtf")));
        QCOMPARE(NodeKey(child(root(), "alpha.rtf")), store("alpha.rtf"));
        // Folder keys end in a slash; document keys do not.
        QCOMPARE(NodeKey(child(root(), "Ёлка")), store("Ёлка/"));
    }

    // Each group by the shown name, case ignored, in the user's collation, numbers as numbers;
    // names the collation cannot tell apart by their exact names. Items named "…/" are
    // folders; the names are the bytes on disk.
    void listedInNameOrder_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArrayList>("items");
        QTest::addColumn<QStringList>("listed");
        // Runs of digits compare by value, so 2 comes before 10.
        QTest::newRow("numbers in natural order")
            << "ru_RU"
            << QByteArrayList{"Глава 10.txt", "Глава 2.txt", "Глава 1.txt", "Глава 21.txt"}
            << QStringList{"Глава 1.txt", "Глава 2.txt", "Глава 10.txt", "Глава 21.txt"};
        QTest::newRow("case ignored")
            << "en_US"
            << QByteArrayList{"beta.txt", "Gamma.txt", "alpha2.txt", "delta.txt", "Alpha.txt"}
            << QStringList{"Alpha.txt", "alpha2.txt", "beta.txt", "delta.txt", "Gamma.txt"};
        // Names equal but for case fall back to their exact names, which puts the capital first in
        // this locale.
        QTest::newRow("same but for case: exact names")
            << "en_US" << QByteArrayList{"a.txt", "B.txt", "A.txt", "b.txt"}
            << QStringList{"A.txt", "a.txt", "B.txt", "b.txt"};
        QTest::newRow("folders first, Russian collation")
            << "ru_RU"
            << QByteArrayList{"Работа/", "заметка.txt", "QPK/", "Анкета.txt", "Личное/", "Recipes/"}
            << QStringList{"Личное", "Работа", "QPK", "Recipes", "Анкета.txt", "заметка.txt"};
        // Under English collation the Latin names come before the Cyrillic ones.
        QTest::newRow("English collation")
            << "en_US" << QByteArrayList{"Работа/", "QPK/", "Личное/", "Recipes/"}
            << QStringList{"QPK", "Recipes", "Личное", "Работа"};
        // ё sorts together with е here, rather than after the rest of the alphabet.
        QTest::newRow("ё among е")
            << "ru_RU" << QByteArrayList{"Ель.txt", "Жук.txt", "Ёлка.txt", "Еда.txt"}
            << QStringList{"Еда.txt", "Ёлка.txt", "Ель.txt", "Жук.txt"};
        // Raw names are ordered by their decoded text, not by their bytes.
        QTest::newRow("names not UTF-8 by their shown text")
            << "ru_RU" << QByteArrayList{"Счёт.rtf", rawnames::kDocument,     "Быт.rtf",
                                         "Акт.rtf",  rawnames::kFolder + "/", "Ящик/",
                                         "Архив/"}
            << QStringList{"Архив", "Папка", "Ящик", "Акт.rtf", "Быт.rtf", "Отчёт.rtf", "Счёт.rtf"};
        // Even in the C locale case is ignored and digits compare as numbers, so B9 precedes b10.
        QTest::newRow("C locale: case and numbers still")
            << "C" << QByteArrayList{"b10.txt", "B9.txt", "a.txt", "_x.txt"}
            << QStringList{"_x.txt", "a.txt", "B9.txt", "b10.txt"};
    }
    void listedInNameOrder() {
        QFETCH(QString, locale);
        QFETCH(QByteArrayList, items);
        QFETCH(QStringList, listed);
        // Set before building, since the order is fixed when a folder is listed.
        QLocale::setDefault(QLocale(locale));
        // In a folder of its own too: a folder opened later lists in the same order.
        const QByteArray storeBytes = NativePath(store());
        QVERIFY(rawnames::makeFolder(storeBytes + "F"));
        for (const QByteArray &item : items) {
            for (const QByteArray &folder : {storeBytes, storeBytes + "F/"}) {
                QVERIFY(item.endsWith('/') ? rawnames::makeFolder(folder + item)
                                           : rawnames::makeFile(folder + item));
            }
        }
        BuildTree(tree);
        QStringList inRoot = childTexts(root());
        // F is only the container for the second copy, so it is dropped before comparing with the
        // expected row.
        QVERIFY(inRoot.removeOne(QStringLiteral("F")));
        QCOMPARE(inRoot, listed);
        QTreeWidgetItem *folder = child(root(), "F");
        folder->setExpanded(true);
        QCOMPARE(childTexts(folder), listed);
    }

    void placeholderOnlyWhereSomethingIsShown_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QStringList>("listed");
        // A folder with nothing shown gets no placeholder, so it has no expander.
        QTest::newRow("empty") << QStringList() << false << QStringList();
        QTest::newRow("one document") << QStringList{"a.txt"} << true << QStringList{"a.txt"};
        QTest::newRow("only hidden files") << QStringList{".a", ".b.rtf"} << false << QStringList();
        QTest::newRow("only hidden folders") << QStringList{".git/x"} << false << QStringList();
        QTest::newRow("hidden folder beside a document")
            << QStringList{".git/x", "a.txt"} << true << QStringList{".git", "a.txt"};
        // An empty subfolder is itself shown, so its parent does get a placeholder.
        QTest::newRow("empty subfolder") << QStringList{"sub/"} << true << QStringList{"sub"};
    }
    void placeholderOnlyWhereSomethingIsShown() {
        QFETCH(QStringList, files);
        QFETCH(bool, placeholder);
        QFETCH(QStringList, listed);
        QDir().mkpath(store("F"));
        for (const QString &f : files) {
            if (f.endsWith('/'))
                QDir().mkpath(store("F/" + f));
            else
                writeFile(store("F/" + f));
        }
        BuildTree(tree);
        QTreeWidgetItem *folder = child(root(), "F");
        QVERIFY(folder);
        // Before expansion a folder holds at most one child, the placeholder.
        QCOMPARE(folder->childCount(), placeholder ? 1 : 0);
        if (placeholder)
            QVERIFY(IsPlaceholderNode(folder->child(0)));
        folder->setExpanded(true);
        QStringList shown = childTexts(folder);
        // Sorted because this test checks only which names are shown; the order is covered
        // elsewhere.
        shown.sort();
        QCOMPARE(shown, listed);
    }

    void specialFilesAndLinks() {
        writeFile(store("real.txt"));
        QDir().mkpath(store("Target/inner"));
        // A named pipe on disk, to check that listing skips it rather than trying to read it.
        QCOMPARE(::mkfifo(QFile::encodeName(store("pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(store("Target"), store("LinkToFolder")));
        // loop points back at Target, making a cycle that would never end if the builder followed
        // links in depth.
        QVERIFY(QFile::link(store("Target"), store("Target/inner/loop")));
        QVERIFY(QFile::link(store("gone.txt"), store("dangling.txt")));
        BuildTree(tree);
        QStringList shown = childTexts(root());
        shown.sort();
        // A pipe would hang whoever opens it and a dangling link opens nothing: not listed.
        QCOMPARE(shown, QStringList({"LinkToFolder", "Target", "real.txt"}));
        // A link to a folder is shown as a folder node.
        QVERIFY(IsFolderNode(child(root(), "LinkToFolder")));
        // A link back up is listed, and only opens one level per expansion.
        child(root(), "Target")->setExpanded(true);
        QTreeWidgetItem *inner = child(child(root(), "Target"), "inner");
        QVERIFY(inner);
        inner->setExpanded(true);
        QVERIFY(IsFolderNode(child(inner, "loop")));
    }

    void folderWithOneItemIsListedAgainOnExpansion() {
        QDir().mkpath(store("Only/Sub/Deeper"));
        BuildTree(tree);
        // The root holds exactly one item: expanding it in the build listed it once more.
        QCOMPARE(childTexts(root()), QStringList{"Only"});
        QTreeWidgetItem *only = child(root(), "Only");
        only->setExpanded(true);
        QTreeWidgetItem *sub = child(only, "Sub");
        sub->setExpanded(true);
        QVERIFY(sub->isExpanded());
        // Collapsing and reopening lists Only again and replaces its children. The Sub node is
        // therefore looked up anew rather than reusing sub, and its earlier expanded state is not
        // carried over.
        only->setExpanded(false);
        only->setExpanded(true);
        QTreeWidgetItem *fresh = child(only, "Sub");
        QVERIFY(fresh);
        QVERIFY(!fresh->isExpanded()); // a new node, collapsed
        QVERIFY(IsPlaceholderNode(fresh->child(0)));
    }

    void ensureFolderListedBeforeAdding() {
        writeFile(store("F/a.txt"));
        writeFile(store("Empty/.hidden"));
        BuildTree(tree);
        QTreeWidgetItem *folder = child(root(), "F");
        // True when the call had to list the folder now; the later calls show false when there was
        // nothing to list.
        QVERIFY(EnsureFolderListed(folder));
        QCOMPARE(childTexts(folder), QStringList{"a.txt"});
        QVERIFY(!EnsureFolderListed(folder)); // already listed
        // A second node makes the folder hold two; it keeps both when expanded.
        AddDocumentNode(folder, "b.txt");
        folder->setExpanded(true);
        QCOMPARE(childTexts(folder), QStringList({"a.txt", "b.txt"}));
        // A folder holding only hidden files has no placeholder, so there is nothing to list.
        QVERIFY(!EnsureFolderListed(child(root(), "Empty")));
        // A document node is not a folder and is refused.
        QVERIFY(!EnsureFolderListed(child(folder, "a.txt")));
    }

    // Names from an archive made on Windows: shown decoded, listed and expanded by their
    // exact bytes, and a lossy twin beside one of them stays a node of its own.
    void namesNotUtf8KeepTheirBytes() {
        using namespace rawnames;
        const QByteArray storeBytes = NativePath(store());
        QVERIFY(makeFolder(storeBytes + kFolder + "/\xC2\xED\xF3\xF2\xF0\xE8")); // "Внутри"
        QVERIFY(makeFile(storeBytes + kFolder + "/\xC2\xED\xF3\xF2\xF0\xE8/deep.txt"));
        QVERIFY(makeFile(storeBytes + kFolder + "/" + kBad));
        QVERIFY(makeFile(storeBytes + kFolder + "/" + kDecoy));
        QVERIFY(makeFile(storeBytes + kDocument));
        BuildTree(tree);

        QStringList top = childTexts(root());
        top.sort();
        QCOMPARE(top, QStringList({"Отчёт.rtf", "Папка"}));
        QTreeWidgetItem *folder = child(root(), "Папка");
        QTreeWidgetItem *document = child(root(), "Отчёт.rtf");
        QVERIFY(IsFolderNode(folder));
        QVERIFY(!IsFolderNode(document));
        // NativePath turns the key back into bytes, and equality shows the key kept the raw folder
        // name.
        QCOMPARE(NativePath(NodeKey(folder)), storeBytes + kFolder + "/");
        QCOMPARE(NativePath(NodeKey(document)), storeBytes + kDocument);
        // The node's path below the program folder names the item by its bytes.
        QCOMPARE(NativePath(ProgramFolder() + TreePath(document)), storeBytes + kDocument);
        // ShownPath gives the same path as decoded text for display.
        QCOMPARE(ShownPath(TreePath(document)), QStringLiteral("UserFiles/Отчёт.rtf"));
        QVERIFY(IsPlaceholderNode(folder->child(0)));

        folder->setExpanded(true);
        QStringList inside = childTexts(folder);
        QCOMPARE(inside.size(), 3);
        // Folders come first, so the inner folder leads and the two documents follow; they are
        // sorted because their order is not under test here.
        QCOMPARE(inside.first(), QStringLiteral("Внутри"));
        inside.removeFirst();
        inside.sort();
        QCOMPARE(inside, QStringList({"badя.rtf", "bad\uFFFD.rtf"}));
        QTreeWidgetItem *bad = child(folder, "badя.rtf");
        QTreeWidgetItem *decoy = child(folder, "bad\uFFFD.rtf");
        QCOMPARE(NativePath(ProgramFolder() + TreePath(bad)), storeBytes + kFolder + "/" + kBad);
        QCOMPARE(NativePath(ProgramFolder() + TreePath(decoy)),
                 storeBytes + kFolder + "/" + kDecoy);
        // For a raw-named document too, the key equals the program folder followed by the tree
        // path.
        QCOMPARE(NodeKey(bad), ProgramFolder() + TreePath(bad));

        QTreeWidgetItem *inner = child(folder, "Внутри");
        QVERIFY(IsPlaceholderNode(inner->child(0)));
        inner->setExpanded(true);
        QCOMPARE(childTexts(inner), QStringList{"deep.txt"});

        // A name given as text (a rename) is the node's name from then on.
        SetNodeName(bad, QStringLiteral("Новое имя.rtf"));
        QCOMPARE(bad->text(0), QStringLiteral("Новое имя.rtf"));
        // After the rename the path carries the new name as UTF-8, while the sibling folder below
        // keeps its raw bytes.
        QCOMPARE(NativePath(TreePath(bad)),
                 QByteArray("UserFiles/") + kFolder + "/" + QByteArray("Новое имя.rtf"));
        QCOMPARE(NativePath(TreePath(inner)),
                 QByteArray("UserFiles/") + kFolder + "/\xC2\xED\xF3\xF2\xF0\xE8");
    }

    void dropHighlightMarksOneNode() {
        writeFile(store("a.txt"));
        writeFile(store("b.txt"));
        BuildTree(tree);
        QTreeWidgetItem *a = child(root(), "a.txt");
        QTreeWidgetItem *b = child(root(), "b.txt");
        // Setting a highlight bolds that node and records it, so DropHighlight returns it.
        SetDropHighlight(tree, a);
        QCOMPARE(DropHighlight(tree), a);
        QVERIFY(a->font(0).bold());
        // Moving the highlight to another node clears both the bold font and the role flag on the
        // first.
        SetDropHighlight(tree, b);
        QCOMPARE(DropHighlight(tree), b);
        QVERIFY(!a->font(0).bold());
        QVERIFY(!a->data(0, DropHighlightRole).toBool());
        // The highlight must not be made by selecting the node.
        QVERIFY(tree->selectedItems().isEmpty() || !tree->selectedItems().contains(b));
        // Once the highlighted item is deleted, DropHighlight returns nullptr rather than the
        // deleted item.
        delete root()->takeChild(root()->indexOfChild(b));
        QCOMPARE(DropHighlight(tree), nullptr);
        SetDropHighlight(tree, a);
        // Passing nullptr clears the highlight and unbolds the node that held it.
        SetDropHighlight(tree, nullptr);
        QCOMPARE(DropHighlight(tree), nullptr);
        QVERIFY(!a->font(0).bold());
    }
};

QTEST_MAIN(TestTreeBuilder)
#include "tst_treebuilder.moc"
