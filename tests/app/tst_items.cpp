/*
 * Tests of the main window's store tree, run through real widgets. They cover creating, renaming
 * and deleting documents and folders below the user files folder, the tree's context menu and
 * keys, the find window, names whose bytes are not UTF-8, and the autostart and on-top menu
 * entries. Each case gets a fresh temporary home from init and a MessageRecorder that answers Yes
 * until the case changes its answer field; its messages list shows what was asked. Files a case
 * wants listed must be written with touch before start, because start builds Form1 and runs
 * Form_Load, which reads the folder into the tree.
 */
#include "answernamedialog.h"
#include "app/form1.h"
#include "messagerecorder.h"
#include "platform/autostart.h"
#include "platform/nativepath.h"
#include "rawnames.h"
#include "rtf/rtfwriter.h"
#include "settings/inifile.h"
#include "store/paths.h"
#include "store/ui/findwindow.h"
#include "store/ui/treenodes.h"
#include "storenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"
#include "widgets/glintbutton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include <optional>

// Each private slot is one Qt Test case; init runs before and cleanup after every case, and for
// the _data cases before and after every row.
class TstItems : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createWithDocumentSelectedGoesToItsFolder();
    void createWithEmptyEntry();
    void createExistingNameDoesNothing();
    void createIntoUnlistedFolderListsItFirst();
    void renameOfOpenDocumentsFolderFollows();
    void renameByEditingTheLabel();
    void renameFailureIsUndone_data();
    void renameFailureIsUndone();
    void renameKeepsTheNotesKind_data();
    void renameKeepsTheNotesKind();
    void deleteFolderWithContents();
    void deleteRefusedOrFailed();
    void contextMenuDelete_data();
    void contextMenuDelete();
    void contextMenuRunsTheTreeMenusEntries();
    void contextMenuByMouse();
    void keysOnRelease();
    void findWindowListsAndOpens();
    void namesNotUtf8FromAnArchive();
    void autostartEntry();
    void topMost();

private:
    void start();
    void touch(const QString &relative, const QByteArray &content = QByteArray());
    QTreeWidgetItem *node(const QString &relative);
    QPoint pointOf(QTreeWidgetItem *item);
    void chooseInContextMenu(QAction *entry, const QPoint &at,
                             const std::function<void()> &beforeChoosing = {});
    bool loadsADocument();

    // Replaced by emplace in each init, which destroys the previous home first; cleanup leaves it
    // alone.
    std::optional<TemporaryHome> m_home;
    // Null until start; autostartEntry and topMost reset it and call start again, so a new Form1
    // reads the stored state.
    std::unique_ptr<Form1> m_form;
    // Optional so that cleanup can destroy it after the form, and init can make a fresh one per
    // case.
    std::optional<MessageRecorder> m_messages;
};

void TstItems::init() {
    // The home is set up before the user files folder is created, so mkpath below creates the
    // folder inside this case's home.
    m_home.emplace();
    // Every message box is answered Yes until a case sets answer, for example to No before a
    // delete it wants refused.
    m_messages.emplace(QMessageBox::Yes);
    QDir().mkpath(UserFilesFolder());
}

void TstItems::cleanup() {
    // The form goes before the recorder, so nothing the form does while closing finds the recorder
    // gone.
    m_form.reset();
    m_messages.reset();
    // Autostart is turned off after every case, so an entry written by autostartEntry cannot make
    // a later case start with the menu item checked.
    DisableAutostart();
}

void TstItems::start() {
    m_form = std::make_unique<Form1>();
    // Form_Load must report success; it is what lists the store, so a file touched after this
    // appears only after a refresh (F5 or the refresh menu entry).
    QVERIFY(m_form->Form_Load());
}

void TstItems::touch(const QString &relative, const QByteArray &content) {
    // The path is taken relative to the user files folder; cases rely on missing folders being
    // made, as deleteFolderWithContents does with "f/g/doc.rtf" and then finds node "f".
    writeFile(UserFilesFolder() + relative, content);
}

QTreeWidgetItem *TstItems::node(const QString &relative) {
    // Folder keys end with "/" while the relative path given here does not, as the NodeKey
    // comparisons in the cases show.
    return NodeOfStoreItem(m_form->TreeView1(), relative);
}

QPoint TstItems::pointOf(QTreeWidgetItem *item) {
    // Scrolling first keeps the rectangle inside the viewport, so a click at its centre lands on
    // the item even when the tree is taller than the window.
    m_form->TreeView1()->scrollToItem(item);
    return m_form->TreeView1()->visualItemRect(item).center();
}

// Some checks need a document opened first: opening one must work.
bool TstItems::loadsADocument() {
    // The probe's name starts with "." and is created after start, so it takes no place among the
    // nodes the cases count or select.
    touch(QStringLiteral(".probe.txt"));
    return m_form->LoadFileNow(UserFilesFolder() + QStringLiteral(".probe.txt"), true);
}

// A document created while a document is selected goes into that document's folder. It is created
// empty with the ".rtf" ending added, and it is selected but not opened.
void TstItems::createWithDocumentSelectedGoesToItsFolder() {
    touch(QStringLiteral("f/doc.rtf"), "x");
    start();
    m_form->TreeView1()->setCurrentItem(node(QStringLiteral("f/doc.rtf")));
    QString caption;
    whenNameDialogShown([&](Dialog *d) {
        caption = d->windowTitle();
        d->Text1->setText(QStringLiteral("note"));
        d->cmdOk->click();
    });
    // GlintButton1 starts the creation here; the callback answers the name dialog with "note" and
    // confirms it.
    m_form->findChild<GlintButton *>(QStringLiteral("GlintButton1"))->click();
    // The dialog's title is the target folder, written relative to the program folder, so "f"
    // shows as "UserFiles/f".
    QCOMPARE(caption, QStringLiteral("UserFiles/f"));
    const QString path = UserFilesFolder() + QStringLiteral("f/note.rtf");
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);
    QTreeWidgetItem *created = m_form->TreeView1()->currentItem();
    QCOMPARE(NodeKey(created), path);
    QCOMPARE(created->text(0), QStringLiteral("note.rtf"));
    QVERIFY(m_form->currentDocumentPath().isEmpty()); // created, not opened

    // A folder: no extension, not selected.
    whenNameDialogShown([](Dialog *d) { d->cmdOk->click(); });
    // Confirmed with the dialog's default name, so the folder gets that name; a folder key ends
    // with "/".
    m_form->menus().mnuCreateCat->trigger();
    QVERIFY(QFileInfo(UserFilesFolder() + QStringLiteral("f/Новая папка")).isDir());
    QCOMPARE(NodeKey(node(QStringLiteral("f/Новая папка"))),
             UserFilesFolder() + QStringLiteral("f/Новая папка/"));
    // Creating a folder leaves the selection on the document created before.
    QCOMPARE(m_form->TreeView1()->currentItem(), created);
}

// An empty name would make a hidden document named ".txt" (never listed, never saved): "Ok"
// takes no empty name, and the entry drops a leading ".".
void TstItems::createWithEmptyEntry() {
    start();
    bool okEnabled = true;
    whenNameDialogShown([&](Dialog *d) {
        d->Text1->clear();
        d->Option1->setChecked(true);
        okEnabled = d->cmdOk->isEnabled();
        d->cmdOk->click(); // refused: the window stays; the test helper cancels it
    });
    m_form->CreateDocument();
    // This was read inside the callback while the entry was empty, so it shows "Ok" was disabled
    // then, not after the helper cancelled the dialog.
    QVERIFY(!okEnabled);

    whenNameDialogShown([](Dialog *d) {
        d->Text1->clear();
        d->cmdOk->click();
    });
    const int before = m_form->TreeView1()->topLevelItem(0)->childCount();
    m_form->CreateFolder();
    // An empty folder name changes neither the root's children nor the disk; the listing includes
    // hidden entries, so a stray ".txt" or "." entry would fail the comparison.
    QCOMPARE(m_form->TreeView1()->topLevelItem(0)->childCount(), before);
    QCOMPARE(
        QDir(UserFilesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{});

    whenNameDialogShown([](Dialog *d) {
        d->Text1->clear();
        // Typed key by key through the entry, so the leading dot is dropped as it is typed; the
        // document is then "hidden.txt", listed and selected.
        QTest::keyClicks(d->Text1, QStringLiteral(".hidden"));
        d->cmdOk->click();
    });
    m_form->CreateDocument();
    QCOMPARE(
        QDir(UserFilesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"hidden.txt"});
    QCOMPARE(m_form->TreeView1()->currentItem()->text(0), QStringLiteral("hidden.txt"));
}

// "doc" becomes "doc.rtf", which exists; "." and ".." would name the folder itself or its parent.
// All three are dropped without a message, and the existing file keeps its content.
void TstItems::createExistingNameDoesNothing() {
    touch(QStringLiteral("doc.rtf"), "keep");
    start();
    const int before = m_form->TreeView1()->topLevelItem(0)->childCount();
    whenNameDialogShown([](Dialog *d) {
        d->Text1->setText(QStringLiteral("doc"));
        d->cmdOk->click();
    });
    m_form->CreateDocument();
    for (const QString &name : {QStringLiteral("."), QStringLiteral("..")}) {
        whenNameDialogShown([name](Dialog *d) {
            d->Text1->setText(name);
            d->cmdOk->click();
        });
        m_form->CreateFolder();
    }
    QCOMPARE(m_form->TreeView1()->topLevelItem(0)->childCount(), before);
    QFile f(UserFilesFolder() + QStringLiteral("doc.rtf"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
    QVERIFY(m_messages->messages.isEmpty()); // silently
}

// A folder not yet expanded holds a single placeholder child. Creating into it must fill it from
// the disk first, so the new document appears once beside the old one, and not twice or alone.
void TstItems::createIntoUnlistedFolderListsItFirst() {
    touch(QStringLiteral("f/old.rtf"));
    start();
    QTreeWidgetItem *folder = FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + "f/");
    QCOMPARE(folder->childCount(), 1); // the placeholder
    m_form->TreeView1()->setCurrentItem(folder);
    whenNameDialogShown([](Dialog *d) {
        d->Text1->setText(QStringLiteral("new"));
        d->cmdOk->click();
    });
    m_form->CreateDocument();
    QStringList names;
    for (int i = 0; i < folder->childCount(); ++i)
        names << folder->child(i)->text(0);
    // Each once, in the folder's order.
    QCOMPARE(names, (QStringList{"new.rtf", "old.rtf"}));
}

// Renaming an ancestor folder renames every key below it, the open document's path included, and
// the next save writes to the moved file.
void TstItems::renameOfOpenDocumentsFolderFollows() {
    touch(QStringLiteral("a/b/doc.rtf"));
    start();
    QTreeWidgetItem *doc = node(QStringLiteral("a/b/doc.rtf"));
    QTreeWidgetItem *a = node(QStringLiteral("a"));
    QVERIFY(loadsADocument());
    m_form->setCurrentDocumentPath(UserFilesFolder() + QStringLiteral("a/b/doc.rtf"));
    // The editor holds the document, as after opening it.
    m_form->LoadFileNow(m_form->currentDocumentPath(), true);

    // The label is trimmed at both ends, so "  renamed " becomes "renamed".
    QVERIFY(m_form->TreeView1_AfterLabelEdit(a, QStringLiteral("  renamed ")));
    QCOMPARE(a->text(0), QStringLiteral("renamed"));
    QCOMPARE(NodeKey(a), UserFilesFolder() + QStringLiteral("renamed/"));
    QCOMPARE(NodeKey(a->child(0)), UserFilesFolder() + QStringLiteral("renamed/b/"));
    QCOMPARE(NodeKey(doc), UserFilesFolder() + QStringLiteral("renamed/b/doc.rtf"));
    QCOMPARE(m_form->currentDocumentPath(), NodeKey(doc));
    QVERIFY(QFileInfo(NodeKey(doc)).isFile());

    m_form->setCurrentDocumentPath(NodeKey(doc));
    TypeOver(m_form->TXT(), QStringLiteral("kept"));
    m_form->SaveCurrentDocument();
    // The file was created empty by touch, so a nonzero size shows the save reached the renamed
    // path.
    QVERIFY(QFileInfo(NodeKey(doc)).size() > 0);
}

void TstItems::renameByEditingTheLabel() {
    touch(QStringLiteral("doc.rtf"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    // The root's label cannot be edited.
    tree->editItem(tree->topLevelItem(0));
    // editItem on the root opens no line editor, so the root keeps its name.
    QVERIFY(!tree->viewport()->findChild<QLineEdit *>());

    // A first click on a node selects it without starting an edit.
    QTreeWidgetItem *doc = node(QStringLiteral("doc.rtf"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pointOf(doc));
    // Waiting past the double-click interval means a later click cannot pair with this one, and an
    // edit that a single click might start would have opened by now.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(tree->currentItem(), doc);
    QVERIFY(!tree->viewport()->findChild<QLineEdit *>());

    tree->editItem(doc);
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("other.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The label is polled because the rename may land only after the Return key's events have been
    // processed.
    QTRY_COMPARE(doc->text(0), QStringLiteral("other.txt"));
    QCOMPARE(NodeKey(doc), UserFilesFolder() + QStringLiteral("other.txt"));
    QVERIFY(QFileInfo(UserFilesFolder() + QStringLiteral("other.txt")).isFile());
}

// Every row must be refused, with the node, its key, the current document path and the file left
// as they were.
void TstItems::renameFailureIsUndone_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("name of an existing item") << "taken.rtf";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("into another folder") << "f/doc.rtf";
    QTest::newRow("parent folder") << "..";
    // Each QChar(0x0416) takes two bytes in UTF-8, so 200 of them make 400 bytes in a name of only
    // 200 characters.
    QTest::newRow("too long in bytes") << QString(200, QChar(0x0416));
    // Hidden: the tree would drop it at the next refresh and the document would never be saved.
    QTest::newRow("starting with a dot") << ".doc.rtf";
    // Trimmed, this is ".rtf": a name that starts with a dot and has no base.
    QTest::newRow("only an extension") << " .rtf";
    QTest::newRow("empty") << "";
}

void TstItems::renameFailureIsUndone() {
    QFETCH(QString, label);
    touch(QStringLiteral("doc.rtf"), "x");
    touch(QStringLiteral("taken.rtf"), "y");
    QDir().mkpath(UserFilesFolder() + QStringLiteral("f"));
    start();
    QTreeWidgetItem *doc = node(QStringLiteral("doc.rtf"));
    m_form->setCurrentDocumentPath(NodeKey(doc));
    QVERIFY(!m_form->TreeView1_AfterLabelEdit(doc, label));
    QCOMPARE(doc->text(0), QStringLiteral("doc.rtf"));
    QCOMPARE(NodeKey(doc), UserFilesFolder() + QStringLiteral("doc.rtf"));
    QCOMPARE(m_form->currentDocumentPath(), NodeKey(doc));
    QVERIFY(QFileInfo(NodeKey(doc)).isFile());
    // The refusal is silent: no message box for any row.
    QVERIFY(m_messages->messages.isEmpty());
}

void TstItems::renameKeepsTheNotesKind_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<QString>("after");
    const QString toPlain = QStringLiteral("Документ станет простым текстом: форматирование и "
                                           "картинки будут потеряны. Переименовать?");
    // Stored as int because the "answer" column is declared int and converted back to a
    // StandardButton in the case.
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    // Typed as anyone would, without the extension: the note stays rich, unasked.
    QTest::newRow("no extension typed") << "Борщ бабушки" << no << ""
                                        << "Борщ бабушки.rtf";
    QTest::newRow("rich extension typed") << "Борщ.zotix" << no << ""
                                          << "Борщ.zotix";
    // A typed extension that makes it plain text is asked about; No keeps the note.
    QTest::newRow(".txt, kept") << "Борщ.txt" << no << toPlain << "Борщ.rtf";
    QTest::newRow(".txt, agreed") << "Борщ.txt" << yes << toPlain << "Борщ.txt";
    QTest::newRow("other extension, kept") << "Борщ.doc" << no << toPlain << "Борщ.rtf";
}

// The open rich note keeps its kind through a rename, so its next save is RTF still.
void TstItems::renameKeepsTheNotesKind() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QString, after);
    QTextDocument rich;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The note is made rich with a bold run and written as RTF, so loading it gives a rich
    // document whose kind the rename must keep.
    QTextCursor(&rich).insertText(QStringLiteral("борщ"), bold);
    touch(QStringLiteral("Борщ.rtf"), WriteRtf(&rich));
    start();
    const QString path = UserFilesFolder() + QStringLiteral("Борщ.rtf");
    m_form->setCurrentDocumentPath(path);
    QVERIFY(m_form->LoadFileNow(path, true));
    // This answer is the reply to the plain-text question that the rename may ask; rows without
    // that question never use it.
    m_messages->answer = QMessageBox::StandardButton(answer);

    QTreeWidgetItem *doc = node(QStringLiteral("Борщ.rtf"));
    m_form->TreeView1_AfterLabelEdit(doc, typed);
    QCOMPARE(doc->text(0), after);
    // The folder holds exactly one file afterwards, so the rename moved the note and did not copy
    // it.
    QCOMPARE(QDir(UserFilesFolder()).entryList(QDir::Files), QStringList(after));
    QCOMPARE(m_form->currentDocumentPath(), UserFilesFolder() + after);
    if (question.isEmpty()) {
        QVERIFY(m_messages->messages.isEmpty());
    } else {
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].icon, QMessageBox::Question);
        QCOMPARE(m_messages->messages[0].text, question);
        QCOMPARE(m_messages->messages[0].defaultButton, QMessageBox::No);
    }

    TypeOver(m_form->TXT(), QStringLiteral("борщ с чесноком"));
    QVERIFY(m_form->SaveCurrentDocument());
    const QByteArray written = readFile(UserFilesFolder() + after);
    // The saved file starts with an RTF header exactly when the final name is a rich kind; for
    // ".txt, agreed" the save must be plain text.
    QCOMPARE(written.startsWith("{\\rtf"), DocumentKindOf(after) == DocumentKind::RichText);
}

// Answering No keeps the folder. Answering Yes deletes it with its subfolder and its hidden file,
// and its node leaves the tree.
void TstItems::deleteFolderWithContents() {
    touch(QStringLiteral("f/g/doc.rtf"));
    touch(QStringLiteral("f/.hidden"));
    start();
    QTreeWidgetItem *folder = node(QStringLiteral("f"));
    m_form->TreeView1()->setCurrentItem(folder);
    m_messages->answer = QMessageBox::No;
    m_form->DeleteSelectedItem();
    QVERIFY(QFileInfo::exists(UserFilesFolder() + QStringLiteral("f")));

    m_messages->answer = QMessageBox::Yes;
    m_form->findChild<GlintButton *>(QStringLiteral("GlintButton4"))->click();
    // Two questions were recorded: the first, answered No, and this one.
    QCOMPARE(m_messages->messages.size(), 2);
    QCOMPARE(m_messages->messages[1].text, QStringLiteral("Удалить UserFiles/f"));
    QCOMPARE(m_messages->messages[1].icon, QMessageBox::Question);
    QCOMPARE(m_messages->messages[1].title, QStringLiteral("Quillo"));
    QVERIFY(!QFileInfo::exists(UserFilesFolder() + QStringLiteral("f")));
    QVERIFY(!FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + QStringLiteral("f/")));
}

// Deleting the root is refused without a question. A file removed from disk behind the tree gives
// the question, then an error, and its node stays.
void TstItems::deleteRefusedOrFailed() {
    touch(QStringLiteral("doc.rtf"));
    start();
    // The root: not even asked.
    m_form->TreeView1()->setCurrentItem(m_form->TreeView1()->topLevelItem(0));
    m_form->menus().mnuDelSmt->trigger();
    QVERIFY(m_messages->messages.isEmpty());
    QVERIFY(QDir(UserFilesFolder()).exists());

    // Gone from the disk meanwhile: the failure message, and the node stays.
    QTreeWidgetItem *doc = node(QStringLiteral("doc.rtf"));
    m_form->TreeView1()->setCurrentItem(doc);
    QFile::remove(NodeKey(doc));
    m_form->DeleteSelectedItem();
    // The first message is the delete question, answered Yes; the second reports the failed
    // removal.
    QCOMPARE(m_messages->messages.size(), 2);
    QCOMPARE(m_messages->messages[1].text,
             QStringLiteral("Ошибка файловых операций\nПопробуйте перезагрузить дерево файлов"));
    QCOMPARE(m_messages->messages[1].title, QStringLiteral("Error"));
    QCOMPARE(m_messages->messages[1].icon, QMessageBox::Critical);
    QCOMPARE(node(QStringLiteral("doc.rtf")), doc);
}

// Right-clicks the tree at `at` and chooses `entry` in the menu that opens; `beforeChoosing`
// runs while the menu is shown.
void TstItems::chooseInContextMenu(QAction *entry, const QPoint &at,
                                   const std::function<void()> &beforeChoosing) {
    // The tree's context menu is this QMenu, the same object as the "Дерево" menu.
    QMenu *menu = m_form->menus().mnuTreeOperations;
    // Queued with a zero timer so it runs from the event loop once the click below has opened the
    // menu; qWaitFor keeps events flowing until the menu shows.
    QTimer::singleShot(0, [menu, entry, beforeChoosing] {
        // A failed QVERIFY returns from this lambda early; the guard still closes a menu left
        // open, so the click below can return and the case can end.
        const auto closeLeftOpen = qScopeGuard([menu] {
            if (menu->isVisible())
                menu->close();
        });
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        // The context menu is the "Дерево" menu, with its own entries.
        QVERIFY(menu->actions().contains(entry));
        if (beforeChoosing)
            beforeChoosing();
        menu->setActiveAction(entry);
        // Return triggers the active entry, as choosing it with the keyboard would.
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QWidget *viewport = m_form->TreeView1()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void TstItems::contextMenuDelete_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<QStringList>("asked");
    // The document stays selected from before; only a right click on it deletes it.
    QTest::newRow("empty space") << "empty space" << QStringList{};
    QTest::newRow("the root") << "the root" << QStringList{};
    QTest::newRow("a document") << "the document"
                                << QStringList{QStringLiteral("Удалить UserFiles/f/doc.rtf")};
}

void TstItems::contextMenuDelete() {
    QFETCH(QString, over);
    QFETCH(QStringList, asked);
    touch(QStringLiteral("f/doc.rtf"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    QTreeWidgetItem *doc = node(QStringLiteral("f/doc.rtf"));
    tree->setCurrentItem(doc);
    m_messages->answer = QMessageBox::No;
    // Three targets: the root's row, the document's row, or a point near the viewport's
    // bottom-left below the few rows this store has, where no item is.
    const QPoint at = over == QStringLiteral("the root") ? pointOf(tree->topLevelItem(0))
                      : over == QStringLiteral("the document")
                          ? pointOf(doc)
                          : QPoint(5, tree->viewport()->height() - 2);
    chooseInContextMenu(m_form->menus().mnuDelSmt, at);
    QStringList texts;
    for (const MessageRecorder::Message &question : m_messages->messages)
        texts << question.text;
    QCOMPARE(texts, asked);
    // The answer is No, so the document survives in every row, even the one that asks.
    QVERIFY(QFileInfo(UserFilesFolder() + QStringLiteral("f/doc.rtf")).isFile());
}

// Entries run from the context menu act on the right-clicked node and do what the same entries in
// the "Дерево" menu do.
void TstItems::contextMenuRunsTheTreeMenusEntries() {
    touch(QStringLiteral("f/doc.rtf"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    const Form1::Menus &m = m_form->menus();

    // A right-clicked document: "Создать документ" creates in its folder.
    chooseInContextMenu(m.mnuCreateDoc, pointOf(node(QStringLiteral("f/doc.rtf"))),
                        [] { whenNameDialogShown([](Dialog *d) { d->cmdOk->click(); }); });
    QVERIFY(QFileInfo(UserFilesFolder() + QStringLiteral("f/Новый документ.rtf")).isFile());

    // "Обновить дерево" lists what appeared on the disk meanwhile.
    touch(QStringLiteral("later.rtf"));
    chooseInContextMenu(m.mnuRefrTree, pointOf(tree->topLevelItem(0)));
    QVERIFY(FindNodeByKey(tree, UserFilesFolder() + QStringLiteral("later.rtf")));

    // "Найти документ" shows the find window.
    chooseInContextMenu(m.mnuFindDoc, pointOf(tree->topLevelItem(0)));
    // The find window is made as a child of the form, so findChild reaches it.
    QVERIFY(m_form->findChild<Form2 *>());
    QVERIFY(m_form->findChild<Form2 *>()->isVisible());
    QVERIFY(m_messages->messages.isEmpty());
}

// A right click makes the clicked node current without opening it. The delete chosen then asks
// about that node, not the one selected before.
void TstItems::contextMenuByMouse() {
    touch(QStringLiteral("f/doc.rtf"));
    touch(QStringLiteral("other.rtf"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    QTreeWidgetItem *doc = node(QStringLiteral("f/doc.rtf"));
    tree->setCurrentItem(node(QStringLiteral("other.rtf")));
    m_messages->answer = QMessageBox::No;
    // Choose "Удалить активный" in the menu that the right button opens.
    QTimer::singleShot(0, [this] {
        QMenu *menu = m_form->menus().mnuTreeOperations;
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        menu->setActiveAction(m_form->menus().mnuDelSmt);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint at = pointOf(doc);
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
    // The selection moved from "other.rtf" to the right-clicked document.
    QCOMPARE(tree->currentItem(), doc); // the right-clicked node, not opened
    QVERIFY(m_form->currentDocumentPath().isEmpty());
    QCOMPARE(m_messages->messages.size(),
             1); // asked once: the entry's own handler did not run as well
    QCOMPARE(m_messages->messages[0].text, QStringLiteral("Удалить UserFiles/f/doc.rtf"));
}

// Delete acts on key release, not on press; F5 reads the disk again; Up and Down open the document
// at the newly current item.
void TstItems::keysOnRelease() {
    touch(QStringLiteral("a.rtf"));
    touch(QStringLiteral("b.rtf"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    tree->setFocus();
    QTreeWidgetItem *first = tree->topLevelItem(0)->child(0);
    tree->setCurrentItem(first);
    m_messages->answer = QMessageBox::No;
    QTest::keyPress(tree, Qt::Key_Delete);
    QVERIFY(m_messages->messages.isEmpty()); // acted on when released
    QTest::keyRelease(tree, Qt::Key_Delete);
    QCOMPARE(m_messages->messages.size(), 1);

    // F5 reads the disk again.
    touch(QStringLiteral("c.rtf"));
    QTest::keyClick(tree, Qt::Key_F5);
    QVERIFY(FindNodeByKey(tree, UserFilesFolder() + QStringLiteral("c.rtf")));

    QVERIFY(loadsADocument());
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QTest::keyClick(tree, Qt::Key_Down);
    // The open document is the current item's path, made from the program folder and the item's
    // tree path.
    QCOMPARE(m_form->currentDocumentPath(), ProgramFolder() + TreePath(tree->currentItem()));
    const QString second = m_form->currentDocumentPath();
    QTest::keyClick(tree, Qt::Key_Up);
    // Moving back up opens a different document, so each move opens its own item and does not keep
    // the first one.
    QVERIFY(m_form->currentDocumentPath() != second);
    QCOMPARE(m_form->currentDocumentPath(), ProgramFolder() + TreePath(tree->currentItem()));
}

// The search ignores case: "NOTE" finds "Note one.rtf" and "note two.txt", while the hidden
// ".notes" and "other.txt" stay out. Results are paths from the program folder.
void TstItems::findWindowListsAndOpens() {
    touch(QStringLiteral("x/Note one.rtf"), "{\\rtf1 one}");
    touch(QStringLiteral("note two.txt"), "two");
    touch(QStringLiteral("x/.notes"), "hidden");
    touch(QStringLiteral("other.txt"));
    start();
    m_form->menus().mnuFindDoc->trigger();
    auto *find = m_form->findChild<Form2 *>();
    QVERIFY(find && find->isVisible());
    QCOMPARE(find->windowTitle(), QStringLiteral("Найти документ"));
    find->Text1->setText(QStringLiteral("NOTE"));
    find->Command1->click();
    QStringList listed;
    for (int i = 0; i < find->List1->count(); ++i)
        listed << find->List1->item(i)->text();
    QCOMPARE(listed, (QStringList{"UserFiles/note two.txt", "UserFiles/x/Note one.rtf"}));

    // An empty text keeps the results; the menu brings back the same window.
    find->Text1->clear();
    find->Command1->click();
    // The list still holds two results after a search with empty text.
    QCOMPARE(find->List1->count(), 2);
    m_form->menus().mnuFindDoc->trigger();
    // The menu shows the same window again, so the form still has only one Form2.
    QCOMPARE(m_form->findChildren<Form2 *>().size(), 1);

    QListWidgetItem *result = find->List1->item(1);
    // The signal is emitted directly, so no mouse position in the list is needed; the click opens
    // the second result.
    emit find->List1->itemClicked(result);
    QCOMPARE(m_form->currentDocumentPath(), UserFilesFolder() + QStringLiteral("x/Note one.rtf"));

    find->Command2->click();
    // Polled because the closed window may leave the form's children only after further events
    // run.
    QTRY_VERIFY(!m_form->findChild<Form2 *>());
}

// Names from an archive made on Windows keep their cp1251 bytes on disk. The tree shows them in
// Cyrillic, and opening, finding, deleting and renaming reach that very item, never the lossy
// twin "bad\uFFFD.rtf" beside "bad\xFF.rtf". The program folder has "UserFiles" in its name.
void TstItems::namesNotUtf8FromAnArchive() {
    using namespace rawnames;
    // Set before any path is taken, so UserFilesFolder and the store bytes below already point
    // inside this nested home.
    qputenv("QUILLO_HOME", (m_home->path() + QStringLiteral("/UserFilesBackup/q/")).toUtf8());
    // Names are built by joining native bytes, so they reach the disk without passing through text
    // decoding.
    const QByteArray store = NativePath(UserFilesFolder());
    const QByteArray folderBytes = store + kFolder + "/";
    QVERIFY(makeFolder(store + kFolder));
    QVERIFY(makeFile(folderBytes + kDocument, "{\\rtf1 report}"));
    QVERIFY(makeFile(folderBytes + kBad, "bad"));
    QVERIFY(makeFile(folderBytes + kDecoy, "{\\rtf1 decoy}"));       // opens: no message about it
    const QByteArray oldFolder = store + "\xD1\xF2\xE0\xF0\xEE\xE5"; // "Старое"
    QVERIFY(makeFolder(oldFolder));
    QVERIFY(makeFile(oldFolder + "/" + kBad, "old"));
    start();
    QTreeWidget *tree = m_form->TreeView1();
    // Turns native bytes into the key that the tree uses, so each node is looked up by its exact
    // bytes.
    const auto nodeOf = [tree](const QByteArray &bytes) {
        return FindNodeByKey(tree, PathFromNative(bytes));
    };

    // Listed, shown and expanded.
    QTreeWidgetItem *folder = nodeOf(folderBytes);
    QVERIFY(folder);
    QCOMPARE(folder->text(0), QStringLiteral("Папка"));
    // Expanding lists the folder's children, replacing its placeholder, so the three nodes below
    // exist.
    folder->setExpanded(true);
    QTreeWidgetItem *doc = nodeOf(folderBytes + kDocument);
    QTreeWidgetItem *bad = nodeOf(folderBytes + kBad);
    QTreeWidgetItem *decoy = nodeOf(folderBytes + kDecoy);
    QVERIFY(doc && bad && decoy);
    QCOMPARE(doc->text(0), QStringLiteral("Отчёт.rtf"));
    QCOMPARE(bad->text(0), QStringLiteral("badя.rtf"));
    // The two similar files are separate nodes: one shows its name decoded, the other shows the
    // replacement character that it really holds.
    QCOMPARE(decoy->text(0), QStringLiteral("bad\uFFFD.rtf"));

    // Opened from the tree.
    tree->setCurrentItem(doc);
    m_form->OpenSelectedItem();
    QCOMPARE(NativePath(m_form->currentDocumentPath()), folderBytes + kDocument);
    QCOMPARE(m_form->TXT()->toPlainText(), QStringLiteral("report"));

    // Found by its Cyrillic name, listed as shown, and opened by its exact name.
    tree->setCurrentItem(decoy);
    // The decoy is opened first, so opening from the find window must switch back to the real
    // document, which it can only reach by its exact name.
    m_form->OpenSelectedItem();
    QCOMPARE(NativePath(m_form->currentDocumentPath()), folderBytes + kDecoy);
    m_form->menus().mnuFindDoc->trigger();
    auto *find = m_form->findChild<Form2 *>();
    QVERIFY(find);
    // The search text mixes cases, and it must still find the name that is not UTF-8.
    find->Text1->setText(QStringLiteral("оТЧ"));
    find->Command1->click();
    QCOMPARE(find->List1->count(), 1);
    QCOMPARE(find->List1->item(0)->text(), QStringLiteral("UserFiles/Папка/Отчёт.rtf"));
    emit find->List1->itemClicked(find->List1->item(0));
    QCOMPARE(NativePath(m_form->currentDocumentPath()), folderBytes + kDocument);
    QCOMPARE(m_form->TXT()->toPlainText(), QStringLiteral("report"));
    find->close();

    // Deleted: the item itself, not its twin.
    tree->setCurrentItem(bad);
    m_form->DeleteSelectedItem();
    QCOMPARE(m_messages->messages.size(), 1);
    QCOMPARE(m_messages->messages[0].text, QStringLiteral("Удалить UserFiles/Папка/badя.rtf"));
    QVERIFY(!exists(folderBytes + kBad));
    // Only the chosen file goes; its lookalike keeps its content and its node.
    QCOMPARE(content(folderBytes + kDecoy), QByteArray("{\\rtf1 decoy}"));
    QVERIFY(!nodeOf(folderBytes + kBad));
    QCOMPARE(nodeOf(folderBytes + kDecoy), decoy);

    // The label editor shows the name decoded; leaving it as shown renames nothing.
    tree->editItem(doc);
    auto *editor = tree->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Отчёт.rtf"));
    // Return with the shown name unchanged renames nothing; the UTF-8 spelling of the same name
    // must not appear on disk.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!tree->viewport()->findChild<QLineEdit *>());
    QVERIFY(exists(folderBytes + kDocument));
    QVERIFY(!exists(folderBytes + QByteArray("Отчёт.rtf")));

    // A typed name is text, written as UTF-8; the open document follows.
    QVERIFY(m_form->TreeView1_AfterLabelEdit(doc, QStringLiteral("Отчёт 2024.rtf")));
    QVERIFY(!exists(folderBytes + kDocument));
    QVERIFY(exists(folderBytes + QByteArray("Отчёт 2024.rtf")));
    QCOMPARE(doc->text(0), QStringLiteral("Отчёт 2024.rtf"));
    QCOMPARE(NativePath(m_form->currentDocumentPath()), folderBytes + QByteArray("Отчёт 2024.rtf"));
    QCOMPARE(m_form->Label3()->text(), QStringLiteral("UserFiles/Папка/Отчёт 2024.rtf"));

    // The folder renamed: everything below it follows.
    QVERIFY(m_form->TreeView1_AfterLabelEdit(folder, QStringLiteral("Архив")));
    QVERIFY(!exists(store + kFolder));
    QCOMPARE(content(store + QByteArray("Архив/") + kDecoy), QByteArray("{\\rtf1 decoy}"));
    QCOMPARE(NodeKey(folder), UserFilesFolder() + QStringLiteral("Архив/"));
    QCOMPARE(NodeKey(decoy), UserFilesFolder() + QStringLiteral("Архив/bad\uFFFD.rtf"));
    QCOMPARE(m_form->currentDocumentPath(),
             UserFilesFolder() + QStringLiteral("Архив/Отчёт 2024.rtf"));

    // A folder deleted with its contents.
    QTreeWidgetItem *old = nodeOf(oldFolder + "/");
    QVERIFY(old);
    QCOMPARE(old->text(0), QStringLiteral("Старое"));
    tree->setCurrentItem(old);
    m_form->DeleteSelectedItem();
    QCOMPARE(m_messages->messages.last().text, QStringLiteral("Удалить UserFiles/Старое"));
    QVERIFY(!exists(oldFolder));
    QVERIFY(!nodeOf(oldFolder + "/"));
    QVERIFY(exists(store + QByteArray("Архив")));
}

void TstItems::autostartEntry() {
    start();
    // Unchecked at the first start because cleanup turned autostart off after earlier cases.
    QVERIFY(!m_form->menus().mnuAutoLoad->isChecked());
    m_form->menus().mnuAutoLoad->trigger();
    QVERIFY(m_form->menus().mnuAutoLoad->isChecked());
    // What the entry holds is the autostart code's own test (tests/platform); here, that the
    // menu entry writes it and that the next start shows the real state.
    QVERIFY(IsAutostartOn());
    m_form.reset();
    start();
    // After the form is rebuilt, the check comes from the actual autostart state, not from a
    // stored flag.
    QVERIFY(m_form->menus().mnuAutoLoad->isChecked());
    m_form->menus().mnuAutoLoad->trigger();
    // Turning it off removes the entry file.
    QVERIFY(!QFileInfo::exists(AutostartEntryPath()));
    m_form.reset();
    start();
    QVERIFY(!m_form->menus().mnuAutoLoad->isChecked());
}

void TstItems::topMost() {
    start();
    // The on-top state is kept in pref.ini as "True" or "False" under [Form], key TopMost.
    const auto stored = [] {
        return ReadIniValue(PrefIniPath(), QStringLiteral("Form"), QStringLiteral("TopMost"),
                            QString());
    };
    QAction *onTop = m_form->menus().mnuOnTop;
    onTop->trigger();
    QVERIFY(onTop->isChecked());
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(stored(), QStringLiteral("True"));

    // Stored on: the next start is on top again.
    m_form.reset();
    start();
    onTop = m_form->menus().mnuOnTop;
    QVERIFY(onTop->isChecked());
    QVERIFY(m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so a form that sets the on-top flag at start must
    // show itself again.
    QVERIFY(m_form->isVisible());

    onTop->trigger();
    // Triggering the entry again clears the flag on the running window and stores "False".
    QVERIFY(!m_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(stored(), QStringLiteral("False"));
}

// QTEST_MAIN creates the application object and runs each private slot as a case.
QTEST_MAIN(TstItems)
#include "tst_items.moc"
