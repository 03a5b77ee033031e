/*
 * Tests the main window's package export and import commands against a throwaway home directory
 * seeded with two notes under "Работа". Each test calls start() to load a fresh Form1 with the
 * date pinned, drives menu actions, then checks the resulting .QPK entries, the recorded message
 * boxes and the tree. MessageRecorder captures every message box and answers with a preset button,
 * Yes unless a test changes it. cleanup() destroys the form first, while the recorder and
 * temporary home still exist, then the recorder, then the home.
 */
#include "answernamedialog.h"
#include "app/form1.h"
#include "app/form1_packages.h"
#include "messagerecorder.h"
#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/packageimport.h"
#include "packages/ui/exportframe.h"
#include "packages/ui/form5.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"
#include "typing.h"
#include "widgets/glintbutton.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

// The main window's package commands: exporting the selected item or the whole store from
// the "Дерево" menu and the tree's context menu, and the package manager from "Файл".
class TstPackages : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    // Held by pointer so the form is built only in start(), after init() has written the seed
    // files, and destroyed before the home in cleanup().
    std::unique_ptr<Form1> m_form;
    std::optional<MessageRecorder> m_messages;

    // Looked up by object name among the form's children; start() verifies it is found before any
    // test uses it.
    PackageCommands *commands() const {
        return m_form->findChild<PackageCommands *>(QStringLiteral("PackageCommands"));
    }

    void start() {
        m_form = std::make_unique<Form1>();
        QVERIFY(m_form->Form_Load());
        QVERIFY(commands());
        // Fixes today at 31 December 2024 so the whole-store export suggests "12-31-2024"
        // (month-day-year).
        commands()->setToday([] { return QDate(2024, 12, 31); });
    }

    // Folder keys end in '/', document keys do not, so each part tries the bare key first and then
    // the key with a slash. For "Работа/план.rtf", root+"Работа" misses, root+"Работа/" hits, then
    // root+"Работа/план.rtf" hits. An empty path selects the root. Each level is expanded before
    // its child is looked up.
    void select(const QString &relative) {
        QString key = UserFilesFolder();
        QTreeWidgetItem *found = FindNodeByKey(m_form->TreeView1(), key);
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            found->setExpanded(true);
            key += part;
            QTreeWidgetItem *next = FindNodeByKey(m_form->TreeView1(), key);
            found = next ? next : FindNodeByKey(m_form->TreeView1(), key + QLatin1Char('/'));
            key += QLatin1Char('/');
        }
        QVERIFY(found);
        m_form->TreeView1()->setCurrentItem(found);
    }

    // Entry names come back in the order PackageComponent lists them, which the exact-list
    // comparisons rely on.
    QStringList entriesOf(const QString &package) {
        PackageComponent component;
        return component.ListEntries(package);
    }

private slots:
    void init() {
        m_home.emplace();
        // Yes by default lets any confirmation prompt go ahead unless a test sets another answer.
        m_messages.emplace(QMessageBox::Yes);
        writeFile(UserFilesFolder() + "Работа/план.rtf", "{\\rtf1 plan}");
        writeFile(UserFilesFolder() + "Работа/дела/список.txt", "milk");
    }
    void cleanup() {
        m_form.reset();
        m_messages.reset();
        m_home.reset();
    }

    // A document packs into "<its name>.QPK"; a folder chosen from the context menu into
    // "<folder>.QPK"; the root into "UserFiles.QPK".
    void exportsTheSelectedItem() {
        start();
        const Form1::Menus &m = m_form->menus();
        for (QAction *entry : {m.mnuExportThisTree, m.mnuExportAllTree, m.mnuQPKManager})
            QVERIFY(entry->isEnabled());
        select("Работа/план.rtf");
        m_form->menus().mnuExportThisTree->trigger();
        // A document's package keeps its full file name with ".QPK" appended.
        const QString document = PackageFolder() + "план.rtf.QPK";
        QCOMPARE(entriesOf(document), QStringList{"план.rtf"});
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].text, "Сохраненно сдесь: " + document);
        QCOMPARE(m_messages->messages[0].title, QStringLiteral("Quillo"));

        select("Работа");
        // The tree's context menu shares the same action object, so triggering it covers both
        // entry points.
        QVERIFY(m_form->menus().mnuTreeOperations->actions().contains(
            m_form->menus().mnuExportThisTree));
        m_form->menus().mnuExportThisTree->trigger();
        QCOMPARE(
            entriesOf(PackageFolder() + "Работа.QPK"),
            (QStringList{"Работа/", "Работа/план.rtf", "Работа/дела/", "Работа/дела/список.txt"}));

        select("");
        m_form->menus().mnuExportThisTree->trigger();
        QCOMPARE(entriesOf(PackageFolder() + "UserFiles.QPK").first(),
                 QStringLiteral("UserFiles/"));
        QVERIFY(m_form->isEnabled());
        // After the exports the form is usable again and the export frame is hidden.
        QVERIFY(!commands()->frame()->isVisible());
    }

    // The open note's unsaved edits are saved before its branch is packed.
    void exportSavesTheOpenNoteFirst() {
        start();
        const QString note = UserFilesFolder() + "Работа/дела/список.txt";
        m_form->setCurrentDocumentPath(note);
        // Makes the note the open document so its typed edit is unsaved at the moment of export.
        QVERIFY(m_form->LoadFileNow(note, true));
        TypeOver(m_form->TXT(), QStringLiteral("milk, bread"));
        select("Работа");
        m_form->menus().mnuExportThisTree->trigger();
        QCOMPARE(readFile(note), QByteArray("milk, bread"));
        PackageComponent component;
        const QString package = PackageFolder() + "Работа.QPK";
        const QString unpacked = m_home->path() + "/unpacked/";
        // Extracting only that entry must write exactly one file, whose bytes must be the edited
        // text.
        QCOMPARE(ImportEntries(component, package, unpacked, {"Работа/дела/список.txt"}).written,
                 1);
        QCOMPARE(readFile(unpacked + "Работа/дела/список.txt"), QByteArray("milk, bread"));
    }

    // The whole store: the name window suggests the date, takes no kind, and adds no
    // extension; a second export of the day asks before replacing; a cancel exports
    // nothing.
    void exportsTheWholeStore() {
        start();
        QString caption, preset;
        bool kindsEnabled = true;
        // The callback records the dialog's caption, preset and kind options before accepting it.
        whenNameDialogShown([&](Dialog *d) {
            caption = d->windowTitle();
            preset = d->Text1->text();
            kindsEnabled = d->Option1->isEnabled() || d->Option2->isEnabled();
            d->cmdOk->click();
        });
        m_form->menus().mnuExportAllTree->trigger();
        QCOMPARE(caption, QStringLiteral("Введите название файла"));
        QCOMPARE(preset, QStringLiteral("12-31-2024"));
        QVERIFY(!kindsEnabled);
        const QString package = PackageFolder() + "12-31-2024.QPK";
        // Five entries: "UserFiles/", "Работа/", "план.rtf", "дела/" and "список.txt".
        QCOMPARE(entriesOf(package).size(), 5);
        QCOMPARE(m_messages->messages.last().text, "Сохраненно сдесь: " + package);

        writeFile(UserFilesFolder() + "новый.txt", "new");
        const QByteArray before = readFile(package);
        m_messages->messages.clear();
        // No to the overwrite prompt must leave the package byte-identical even though "новый.txt"
        // now exists in the store.
        m_messages->answer = QMessageBox::No;
        whenNameDialogShown([](Dialog *d) { d->cmdOk->click(); });
        m_form->menus().mnuExportAllTree->trigger();
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].title, QStringLiteral("Перезаписать"));
        QCOMPARE(readFile(package), before);

        m_messages->messages.clear();
        whenNameDialogShown([](Dialog *d) { d->cmdCancel->click(); });
        m_form->menus().mnuExportAllTree->trigger();
        QVERIFY(m_messages->messages.isEmpty());
        // Hidden files are listed too, so any leftover from the cancelled export would fail the
        // comparison.
        QCOMPARE(QDir(PackageFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"12-31-2024.QPK"});
    }

    // The manager opens modally from "Файл"; an import lands in "UserFiles/QPK/" and the
    // tree shows it.
    void managerImportsAndRefreshesTheTree() {
        start();
        select("Работа");
        m_form->menus().mnuExportThisTree->trigger();
        m_messages->messages.clear();
        QVERIFY(m_form->menus().mnuQPKManager->isEnabled());
        bool modal = false;
        // trigger() blocks in the manager's modal loop, so this zero-delay timer runs inside that
        // loop. The scope guard clicks OK even when a QVERIFY returns early, letting the modal
        // loop and trigger() end.
        QTimer::singleShot(0, [&] {
            auto *manager = qobject_cast<Form5 *>(QApplication::activeModalWidget());
            QVERIFY(manager);
            modal = true;
            const auto close = qScopeGuard([manager] { manager->cmdOk->click(); });
            manager->File1->setCurrentRow(0);
            manager->SelectAll();
            manager->GlintButton1->click();
        });
        // Expanded beforehand so the check below can confirm the refresh keeps it open.
        FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + "Работа/")->setExpanded(true);
        m_form->menus().mnuQPKManager->trigger();
        QVERIFY(modal);
        QCOMPARE(m_messages->messages.size(), 1);
        QCOMPARE(m_messages->messages[0].text,
                 QStringLiteral("Все файлы успешно импортированны в: \r\nUserFiles/QPK/"));
        QCOMPARE(readFile(ImportFolder() + "Работа/дела/список.txt"), QByteArray("milk"));
        QVERIFY(FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + "QPK/"));
        // A folder open before the import is open after it.
        QVERIFY(FindNodeByKey(m_form->TreeView1(), UserFilesFolder() + "Работа/")->isExpanded());
    }
};

// Generates main(), which creates the application object and runs every private slot as a test.
QTEST_MAIN(TstPackages)
#include "tst_packages.moc"
