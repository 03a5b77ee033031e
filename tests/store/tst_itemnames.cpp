/*
 * Exercises the helpers that turn what a user types into item names and paths on disk. They filter
 * typed text together with its caret, trim labels, create empty documents and folders, move paths
 * under a renamed item, and plan a document rename. Each data-driven slot pairs a _data method,
 * whose rows give input and expected result, with a slot that runs the helper once per row.
 * Creation tests work inside a fresh QTemporaryDir, so each run starts from an empty folder.
 */
#include "platform/nativepath.h"
#include "rawnames.h"
#include "store/itemnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TstItemNames : public QObject {
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void trimLabel();
    void createRefusesWithoutChanging_data();
    void createRefusesWithoutChanging();
    void createMakesEmptyItems();
    void createInFolderNamedNotUtf8();
    void rebase_data();
    void rebase();
    void documentRename_data();
    void documentRename();
};

// Each row gives the text right after an edit, the caret at that moment, and the text and caret
// expected after filtering. The caret moves left by the number of removed characters that stood
// before it.
void TstItemNames::filter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");

    QTest::newRow("plain name") << "Новый документ" << 14 << "Новый документ" << 14;
    QTest::newRow("typed at the end") << "abc:" << 4 << "abc" << 3;
    QTest::newRow("typed in the middle") << "ab?c" << 3 << "abc" << 2;
    // Both ':' at index 2 and '|' at index 4 lie before caret 5, so the caret drops by two to 3.
    QTest::newRow("pasted in the middle") << "xa:b|y" << 5 << "xaby" << 3;
    QTest::newRow("caret before the removed part") << "a<>b" << 1 << "ab" << 1;
    // There are thirteen characters with the caret at the end; the eleven between "n" and "m" go,
    // leaving the caret at 2.
    QTest::newRow("every forbidden character pasted")
        << QStringLiteral("n\\/:*?<>\"|\r\nm") << 13 << "nm" << 2;
    QTest::newRow("only forbidden characters") << "***" << 3 << "" << 0;
    QTest::newRow("dots, spaces and other punctuation kept") << " .a;b, " << 7 << " .a;b, " << 7;
    // A name starting with "." would be hidden: such dots go as they are typed.
    QTest::newRow("leading dot typed") << "." << 1 << "" << 0;
    // Pasted as a whole, the leading dot is dropped too, and the caret moves from 7 to 6.
    QTest::newRow("hidden name pasted") << ".hidden" << 7 << "hidden" << 6;
    QTest::newRow("several leading dots") << "...a.b" << 6 << "a.b" << 3;
    QTest::newRow("first letter deleted before a dot") << ".rtf" << 0 << "rtf" << 0;
    // Removing ':' makes the dot first, so it goes as well: two characters before caret 3 are
    // removed, leaving it at 1.
    QTest::newRow("dot left first by a removed character") << ":.a" << 3 << "a" << 1;
    QTest::newRow("inner and trailing dots kept") << "a..b." << 5 << "a..b." << 5;
}

void TstItemNames::filter() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    const FilteredName result = FilterNameText(text, caret);
    QTEST(result.text, "expected");
    QTEST(result.caret, "expectedCaret");
}

// Only leading and trailing spaces are trimmed; a label of spaces alone becomes empty.
void TstItemNames::trimLabel() {
    QCOMPARE(TrimLabelSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    QCOMPARE(TrimLabelSpaces(QStringLiteral("   ")), QString());
    // Only spaces are dropped.
    QCOMPARE(TrimLabelSpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
}

// Every row must be refused by both creators, including a name of only 200 characters whose UTF-8
// form is still too long.
void TstItemNames::createRefusesWithoutChanging_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("existing document") << "doc.rtf";
    QTest::newRow("existing folder") << "folder";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("hidden") << ".hidden";
    QTest::newRow("empty document name") << ".rtf";
    QTest::newRow("empty text document name") << ".txt";
    QTest::newRow("slash") << "folder/inner";
    QTest::newRow("too long in bytes") << QString(200, QChar(0x0416)); // 400 bytes in UTF-8
}

// Sets up an empty subfolder and a four-byte document, snapshots the listing, then tries both
// creators with the row's name. A refusal returns false and must leave the out path as
// "untouched".
void TstItemNames::createRefusesWithoutChanging() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QDir(folder).mkdir(QStringLiteral("folder"));
    QFile doc(folder + QStringLiteral("doc.rtf"));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write("kept");
    doc.close();
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QString path = QStringLiteral("untouched");
    QVERIFY(!CreateEmptyDocument(folder, name, &path));
    QVERIFY(!CreateEmptyFolder(folder, name, &path));
    QCOMPARE(path, QStringLiteral("untouched"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // Nothing may appear inside "folder", which is what the "folder/inner" row would otherwise
    // create.
    QVERIFY(QDir(folder + QStringLiteral("folder")).isEmpty());
    // The existing document keeps its four bytes, so a refused name does not truncate it.
    QCOMPARE(doc.size(), 4);
}

// A folder name of 200 one-byte characters is accepted, unlike the 200 two-byte characters refused
// above.
void TstItemNames::createMakesEmptyItems() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QString path;
    QVERIFY(CreateEmptyDocument(folder, QStringLiteral("a.rtf"), &path));
    QCOMPARE(path, folder + QStringLiteral("a.rtf"));
    QCOMPARE(QFileInfo(path).size(), 0);
    QVERIFY(CreateEmptyFolder(folder, QString(200, QLatin1Char('x')), &path));
    QVERIFY(QFileInfo(path).isDir());
}

// In a folder whose name is not UTF-8 (from a Windows archive) new items land in that very
// folder; their typed names are written as UTF-8.
void TstItemNames::createInFolderNamedNotUtf8() {
    using namespace rawnames;
    QTemporaryDir dir;
    // NativePath gives the folder as bytes, so the raw name kFolder can be joined without passing
    // through QString.
    const QByteArray base = NativePath(dir.path()) + "/";
    QVERIFY(makeFolder(base + kFolder));
    const QString folder = PathFromNative(base + kFolder + "/");
    QString path;
    QVERIFY(CreateEmptyDocument(folder, QStringLiteral("Новый документ.rtf"), &path));
    // The new document's bytes are the parent's raw bytes followed by the typed name in UTF-8.
    QCOMPARE(NativePath(path), base + kFolder + "/" + QByteArray("Новый документ.rtf"));
    QVERIFY(exists(NativePath(path)));
    QVERIFY(CreateEmptyFolder(folder, QStringLiteral("Новая папка"), &path));
    QVERIFY(isFolder(base + kFolder + "/" + QByteArray("Новая папка")));
    // The name exists now: refused, as anywhere.
    QVERIFY(!CreateEmptyFolder(folder, QStringLiteral("Новая папка")));
    // The temporary folder must hold exactly one entry, so nothing was created beside kFolder
    // under a re-decoded name.
    const std::filesystem::path top(base.toStdString());
    QCOMPARE(std::distance(std::filesystem::directory_iterator(top),
                           std::filesystem::directory_iterator()),
             1);
}

void TstItemNames::rebase_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the item itself") << "/p/UserFiles/a"
                                     << "/p/UserFiles/b";
    QTest::newRow("below it") << "/p/UserFiles/a/x/d.rtf"
                              << "/p/UserFiles/b/x/d.rtf";
    // This path starts with the old path's text but names a sibling, so it must not move. Only the
    // item itself, or paths continuing after a "/", are rebased.
    QTest::newRow("same start, other item") << "/p/UserFiles/ab.rtf"
                                            << "/p/UserFiles/ab.rtf";
    QTest::newRow("elsewhere") << "/p/UserFiles/c.rtf"
                               << "/p/UserFiles/c.rtf";
    QTest::newRow("none") << ""
                          << "";
}

void TstItemNames::rebase() {
    QFETCH(QString, path);
    QTEST(RebasePath(path, QStringLiteral("/p/UserFiles/a"), QStringLiteral("/p/UserFiles/b")),
          "expected");
}

// The kind change is stored as an int so the enum fits a test column.
void TstItemNames::documentRename_data() {
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("change");
    const int none = int(RenameKindChange::None);
    const int toPlain = int(RenameKindChange::RichToPlain);
    const int toRich = int(RenameKindChange::PlainToRich);
    // Typed without an extension: a rich note keeps its own.
    QTest::newRow("rich, no extension typed") << "Борщ.rtf"
                                              << "Борщ бабушки"
                                              << "Борщ бабушки.rtf" << none;
    QTest::newRow("zotix, no extension typed") << "Суп.zotix"
                                               << "Суп гороховый"
                                               << "Суп гороховый.zotix" << none;
    QTest::newRow("upper-case extension kept") << "Отчёт.RTF"
                                               << "Отчёт за май"
                                               << "Отчёт за май.RTF" << none;
    // The part after the last dot holds spaces, so it is not taken as an extension, and ".rtf" is
    // still appended.
    QTest::newRow("dots in words are no extension") << "Письмо.rtf"
                                                    << "Письмо А.С. Пушкину"
                                                    << "Письмо А.С. Пушкину.rtf" << none;
    QTest::newRow("a long word after a dot is no extension") << "a.rtf"
                                                             << "Итоги.предварительные"
                                                             << "Итоги.предварительные.rtf" << none;
    // The same kind: the name as typed.
    QTest::newRow("rich to rich") << "Борщ.rtf"
                                  << "Борщ.zotix"
                                  << "Борщ.zotix" << none;
    QTest::newRow("plain, no extension typed") << "Список.txt"
                                               << "Покупки"
                                               << "Покупки" << none;
    QTest::newRow("plain to another plain extension") << "log.txt"
                                                      << "log.md"
                                                      << "log.md" << none;
    // A typed extension that changes the kind is asked about.
    QTest::newRow("rich to .txt") << "Борщ.rtf"
                                  << "Борщ.txt"
                                  << "Борщ.txt" << toPlain;
    // An extension that is not a rich one counts as plain text, so ".doc" is a rich-to-plain
    // change.
    QTest::newRow("rich to another extension") << "Борщ.rtf"
                                               << "Борщ.doc"
                                               << "Борщ.doc" << toPlain;
    QTest::newRow("plain to .rtf") << "Список.txt"
                                   << "Список.rtf"
                                   << "Список.rtf" << toRich;
    // A name with no extension counts as plain, so adding ".zotix" is a plain-to-rich change.
    QTest::newRow("no extension to .zotix") << "README"
                                            << "README.zotix"
                                            << "README.zotix" << toRich;
}

void TstItemNames::documentRename() {
    QFETCH(QString, oldName);
    QFETCH(QString, typed);
    const DocumentRename plan = PlanDocumentRename(oldName, typed);
    QTEST(plan.name, "name");
    QTEST(int(plan.kindChange), "change");
}

QTEST_MAIN(TstItemNames)
#include "tst_itemnames.moc"
