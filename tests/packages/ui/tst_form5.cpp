/*
 * Exercises Form5, the package manager window, inside a temporary home. init() fills its package
 * folder with four packages that must be listed and three items that must not. open() makes the
 * form with a message hook that records each message's icon and text, notes whether the notice
 * Frame1 was visible at that moment, and always answers Ok. Tests act as a user would: clicking a
 * package in File1 fills List2 with its entries and sets the labels, and selecting rows in List2
 * updates the size in Label5. GlintButton1 imports, GlintButton2 selects all, and the File1
 * context menu deletes, with setMenuRunner choosing the action in place of a person. Imports land
 * under ImportFolder() and are read back from disk.
 */
#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/ui/form5.h"
#include "platform/nativepath.h"
#include "store/paths.h"
#include "widgets/glintbutton.h"

#include "rawnames.h"
#include "pixels.h"
#include "rawzip.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

// The package manager: the package list, the entries and the size of those selected,
// selecting all, importing and deleting.
class TestForm5 : public QObject {
    Q_OBJECT

    struct Message {
        QMessageBox::Icon icon;
        QString text;
        // Whether the notice was on screen when the message was raised.
        bool noticeShown;
    };

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Form5> m_form;
    QList<Message> m_messages;

    void open() {
        // The hook never shows a dialog and always returns Ok, so no test blocks on a modal box.
        m_form = std::make_unique<Form5>(
            nullptr, [this](QWidget *, QMessageBox::Icon icon, const QString &text,
                            QMessageBox::StandardButtons, const QString &) {
                m_messages.append({icon, text, m_form->Frame1->isVisible()});
                return QMessageBox::Ok;
            });
        m_form->show();
    }

    // Clicks the package, as a person does: the list follows the selection.
    void clickPackage(const QString &shown) {
        const auto found = m_form->File1->findItems(shown, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // A real mouse click at the item's centre, so the list's own selection handling loads the
        // package just as it does for a user.
        QTest::mouseClick(m_form->File1->viewport(), Qt::LeftButton, {},
                          m_form->File1->visualItemRect(found.first()).center());
    }
    // Used when the package must load and stay selected. clickPackage alone serves when the click
    // may drop the package from the list.
    void choosePackage(const QString &shown) {
        clickPackage(shown);
        QVERIFY(m_form->File1->findItems(shown, Qt::MatchExactly).first()->isSelected());
    }

    // Clearing first makes Label5 show the size of exactly these rows.
    void selectRows(std::initializer_list<int> rows) {
        m_form->List2->clearSelection();
        for (int row : rows)
            m_form->List2->item(row)->setSelected(true);
    }

    QStringList selectedRows() const {
        QStringList rows;
        for (QListWidgetItem *item : m_form->List2->selectedItems())
            rows.append(item->text());
        return rows;
    }

private slots:
    void init() {
        m_home = std::make_unique<TemporaryHome>();
        QVERIFY(QDir().mkpath(UserFilesFolder()));
        // Three entries: a folder entry, a 12-byte file, and a 4-byte file in a subfolder that has
        // no entry of its own.
        writeFile(PackageFolder() + "Работа.QPK",
                  rawzip::build({{"Работа/", ""},
                                 {"Работа/план.rtf", "{\\rtf1 plan}"},
                                 {"Работа/дела/список.txt", "milk"}}));
        // The lowercase .qpk extension still counts as a package.
        writeFile(PackageFolder() + "второй.qpk", rawzip::build({{"a.txt", "a"}}));
        writeFile(PackageFolder() + "пустой.QPK", rawzip::build({}));
        // Listed although it is not a zip; its error appears only when it is clicked.
        writeFile(PackageFolder() + "битый.QPK", "not a zip at all");
        // Neither packages nor listed: another extension, a package being built, a folder.
        writeFile(PackageFolder() + "notes.txt", "x");
        writeFile(PackageFolder() + ".quillo-package-abc.QPK", "x");
        QVERIFY(QDir().mkpath(PackageFolder() + "папка.QPK"));
        // Cleared before open(), so any message raised while the form reads the folder would be
        // seen. Opening the form must raise none, even with битый.QPK present.
        m_messages.clear();
        open();
    }
    void cleanup() {
        m_form.reset();
        m_home.reset();
    }

    // The notice "Подождите..." lies over the lists and hides them: nothing of their rows
    // shows through it.
    void importNoticeHidesTheLists() {
        choosePackage("Работа.QPK");
        selectRows({0, 1, 2});
        // Magenta becomes both the base and the selection colour of both lists. If any row showed
        // through the notice, the grab would hold magenta inside the notice's rectangle.
        for (QListWidget *list : {m_form->File1, m_form->List2}) {
            QPalette loud = list->palette();
            loud.setColor(QPalette::Base, QColor(255, 0, 255));
            loud.setColor(QPalette::Highlight, QColor(255, 0, 255));
            list->setPalette(loud);
        }
        m_form->Frame1->show();
        m_form->Frame1->raise();
        const QImage shot = m_form->grab().toImage();
        const QRect notice = m_form->Frame1->geometry();
        QCOMPARE(PixelsOfColour(shot, notice, QColor(255, 0, 255)), 0);
    }

    void listsPackagesAndEntries() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Form5"));
        QStringList files;
        for (int row = 0; row < m_form->File1->count(); ++row)
            files.append(m_form->File1->item(row)->text());
        // Работа.QPK comes last although its capital Р (U+0420) precedes the lowercase б, в and п
        // (U+0431 and up), so the order is not by raw code point. The hidden, non-package and
        // folder items from init() are absent.
        QCOMPARE(files, (QStringList{"битый.QPK", "второй.qpk", "пустой.QPK", "Работа.QPK"}));
        QCOMPARE(m_form->List2->count(), 0);

        choosePackage("Работа.QPK");
        QStringList entries;
        for (int row = 0; row < m_form->List2->count(); ++row)
            entries.append(m_form->List2->item(row)->text());
        // No row is made for the subfolder дела, since the package has no entry for it.
        QCOMPARE(entries, (QStringList{"Работа/", "Работа/план.rtf", "Работа/дела/список.txt"}));
        // Label3 reads 2 for three entries, one of which is the folder entry.
        QCOMPARE(m_form->Label3->text(), QStringLiteral("2"));
        QVERIFY(m_form->Label5->text().isEmpty());

        selectRows({1, 2});
        // Rows 1 and 2 are the 12-byte план.rtf and the 4-byte список.txt, so 16 bytes.
        QCOMPARE(m_form->Label5->text(), PackageComponent::FormatSize(12 + 4));
        m_form->List2->clearSelection();
        QVERIFY(m_form->Label5->text().isEmpty());

        // A package with no entries leaves the list empty and both labels as they were.
        selectRows({1});
        choosePackage("пустой.QPK");
        QCOMPARE(m_form->List2->count(), 0);
        QCOMPARE(m_form->Label3->text(), QStringLiteral("2"));
        // 12 is still the size of row 1 of Работа.QPK, selected before the empty package was
        // chosen.
        QCOMPARE(m_form->Label5->text(), PackageComponent::FormatSize(12));
        QVERIFY(m_messages.isEmpty());
    }

    // A package that cannot be read, or is gone since the list was read, is said to be so
    // and leaves the list and both labels empty.
    void unreadablePackages_data() {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("listed"); // still in the package list afterwards
        QTest::newRow("not a zip")
            << "битый.QPK"
            << "Не удалось прочитать пакет битый.QPK:\r\nэто не ZIP-архив" << true;
        QTest::newRow("damaged")
            << "поврежденный.QPK"
            << "Не удалось прочитать пакет поврежденный.QPK:\r\nархив поврежден или обрезан"
            << true;
        QTest::newRow("deleted") << "второй.qpk"
                                 << "Пакет второй.qpk удален." << false;
    }
    void unreadablePackages() {
        QFETCH(QString, package);
        QFETCH(QString, message);
        QFETCH(bool, listed);
        QByteArray damaged = rawzip::build({{"a.txt", QByteArray(500, 'a')}});
        damaged.remove(100, 300); // the directory is not where the end says
        writeFile(PackageFolder() + "поврежденный.QPK", damaged);
        // reloadFiles() makes the newly written package appear in File1 without reopening the
        // form.
        m_form->reloadFiles();
        // Loading Работа.QPK and selecting a row first fills List2 and both labels. The test then
        // shows that the failure clears them, rather than finding them already empty.
        choosePackage("Работа.QPK");
        selectRows({1});
        // In the deleted row the file goes only after File1 was filled, so it is still listed when
        // clicked.
        if (!listed)
            QVERIFY(QFile::remove(PackageFolder() + package));
        // clickPackage is used rather than choosePackage, because a deleted package drops out of
        // File1 and cannot stay selected.
        clickPackage(package);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::Warning);
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(m_form->List2->count(), 0);
        QVERIFY(m_form->Label3->text().isEmpty());
        QVERIFY(m_form->Label5->text().isEmpty());
        QCOMPARE(m_form->File1->findItems(package, Qt::MatchExactly).size(), listed ? 1 : 0);
    }

    // Importing the entries of a package deleted since they were listed says it is gone
    // (whichever package is selected then) and empties the list.
    void importsFromDeletedPackage_data() {
        QTest::addColumn<bool>("inManager");
        QTest::newRow("deleted in the manager") << true;
        QTest::newRow("deleted by another program") << false;
    }
    void importsFromDeletedPackage() {
        QFETCH(bool, inManager);
        // Always takes the first action, the delete entry, without showing the menu.
        m_form->setMenuRunner([](QMenu *menu, const QPoint &) { return menu->actions().first(); });
        choosePackage("Работа.QPK");
        if (inManager)
            m_form->File1_ContextMenu(QPoint());
        else
            QVERIFY(QFile::remove(PackageFolder() + "Работа.QPK"));
        // Either way the entries of the vanished package are still listed, so the import below
        // starts against a package no longer on disk.
        QCOMPARE(m_form->List2->count(), 3);
        selectRows({1, 2});
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::Critical);
        QCOMPARE(m_messages[0].text,
                 QStringLiteral("Импорт из Работа.QPK прерван:\r\nпакет удален"));
        QCOMPARE(m_form->List2->count(), 0);
        QVERIFY(m_form->Label3->text().isEmpty());
        QVERIFY(m_form->Label5->text().isEmpty());
        // Besides emptying List2 and the labels, the failed import drops the package from File1
        // and writes nothing of it.
        QCOMPARE(m_form->File1->findItems("Работа.QPK", Qt::MatchExactly).size(), 0);
        QVERIFY(!QFileInfo::exists(ImportFolder() + "Работа"));
    }

    // One window imports package after package: an import that stopped inside an entry does
    // not spoil the next.
    void importsAfterAFailedImport() {
        // The fifth field is the size the entry declares, as showsLargeSizes bears out. longer.txt
        // declares 10 bytes while holding 1 MiB, so its import stops inside the entry.
        rawzip::Entry longer{"longer.txt", QByteArray(1 << 20, 'a'), false, 0, 10};
        rawzip::Entry good{"good.txt", QByteArray(100000, 'g')};
        // Both entries are deflated, so both imports go through decompression in the same window.
        longer.deflated = good.deflated = true;
        writeFile(PackageFolder() + "сломанный.QPK", rawzip::build({longer}));
        writeFile(PackageFolder() + "хороший.QPK", rawzip::build({good}));
        m_form->reloadFiles();
        // The same form imports the broken package first and then the good one. The first must end
        // Critical and the second with the plain success message, and good.txt must come out
        // whole.
        for (const char *package : {"сломанный.QPK", "хороший.QPK"}) {
            choosePackage(package);
            m_form->SelectAll();
            QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        }
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[0].icon, QMessageBox::Critical);
        QCOMPARE(m_messages[1].icon, QMessageBox::NoIcon);
        QCOMPARE(readFile(ImportFolder() + "good.txt"), good.data);
    }

    // Rows of one name are told apart by their place: the size and the import are those of
    // the rows selected.
    void repeatedNames_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QByteArray>("imported"); // what "a.txt" holds afterwards
        QTest::addColumn<int>("files");
        // Sizes are those of the contents: "first" is 5 bytes, "second" 6, and both together 11.
        QTest::newRow("first") << QList<int>{0} << PackageComponent::FormatSize(5)
                               << QByteArray("first") << 1;
        QTest::newRow("second") << QList<int>{1} << PackageComponent::FormatSize(6)
                                << QByteArray("second") << 1;
        // With both rows selected, a.txt keeps the first row's content and the second lands beside
        // it under another name, giving two files.
        QTest::newRow("both") << QList<int>{0, 1} << PackageComponent::FormatSize(11)
                              << QByteArray("first") << 2;
    }
    void repeatedNames() {
        QFETCH(QList<int>, rows);
        QFETCH(QString, size);
        QFETCH(QByteArray, imported);
        QFETCH(int, files);
        writeFile(PackageFolder() + "дважды.QPK",
                  rawzip::build({{"a.txt", "first"}, {"a.txt", "second"}}));
        m_form->reloadFiles();
        choosePackage("дважды.QPK");
        m_form->List2->clearSelection();
        for (int row : rows)
            m_form->List2->item(row)->setSelected(true);
        QCOMPARE(m_form->Label5->text(), size);
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QCOMPARE(readFile(ImportFolder() + "a.txt"), imported);
        QCOMPARE(QDir(ImportFolder()).entryList(QDir::Files).size(), files);
    }

    // Names from old packers are shown as read and land under their text; a name that
    // cannot be read for sure lands under its very bytes.
    void oldNames_data() {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("onDisk");
        // The first two rows store the same name in two different byte forms. Both must be shown
        // as the given text and written under its UTF-8 bytes. The third row cannot be decided, so
        // it is shown as one reading but written under its stored bytes.
        QTest::newRow("windows") << QByteArray("\xCE\xF2\xF7\xB8\xF2.txt")
                                 << QStringLiteral("Отчёт.txt")
                                 << QStringLiteral("Отчёт.txt").toUtf8();
        QTest::newRow("dos") << QByteArray("\x8E\xE2\xE7\xF1\xE2.txt")
                             << QStringLiteral("Отчёт.txt") << QStringLiteral("Отчёт.txt").toUtf8();
        QTest::newRow("undecided") << QByteArray("\xE4\xEE\xEC.txt") << QStringLiteral("дом.txt")
                                   << QByteArray("\xE4\xEE\xEC.txt");
    }
    void oldNames() {
        QFETCH(QByteArray, raw);
        QFETCH(QString, shown);
        QFETCH(QByteArray, onDisk);
        writeFile(PackageFolder() + "старый.QPK", rawzip::build({{raw, "old"}}));
        m_form->reloadFiles();
        choosePackage("старый.QPK");
        QCOMPARE(m_form->List2->count(), 1);
        QCOMPARE(m_form->List2->item(0)->text(), shown);
        m_form->SelectAll();
        // 3 bytes is the content "old".
        QCOMPARE(m_form->Label5->text(), PackageComponent::FormatSize(3));
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::NoIcon);
        // NativePath gives the folder as bytes, so the stored name can be appended unchanged.
        QCOMPARE(rawnames::content(NativePath(ImportFolder()) + onDisk), QByteArray("old"));
        std::filesystem::remove_all(NativePath(ImportFolder()).toStdString()); // Qt cannot
    }

    // Sizes past 2 GB add up and show whole.
    void showsLargeSizes() {
        // Each entry declares 0x90000000 = 2415919104 bytes while holding one. Their sum,
        // 4831838208, exceeds 4294967296, so it fits neither a signed nor an unsigned 32-bit
        // count.
        writeFile(PackageFolder() + "большой.QPK",
                  rawzip::build({{"a.bin", "a", false, 0, 0x90000000LL},
                                 {"b.bin", "b", false, 0, 0x90000000LL}}));
        m_form->reloadFiles();
        choosePackage("большой.QPK");
        m_form->SelectAll();
        QCOMPARE(m_form->Label5->text(), PackageComponent::FormatSize(2 * 0x90000000LL));
        // Showing whole means the label starts with the full byte count in the current locale's
        // digits.
        QVERIFY(m_form->Label5->text().startsWith(QLocale().toString(4831838208LL)));
    }

    void selectsAll_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("all");
        // Only Ctrl alone with A selects all; adding Shift or Alt, or using no modifier, selects
        // nothing.
        QTest::newRow("Ctrl+A") << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+A") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Alt+Ctrl+A") << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("A") << int(Qt::NoModifier) << false;
    }
    void selectsAll() {
        QFETCH(int, modifiers);
        QFETCH(bool, all);
        choosePackage("Работа.QPK");
        m_form->List2->setFocus();
        QTest::keyClick(m_form->List2, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(selectedRows().size(), all ? 3 : 0);
        // 16 is 0 for the folder entry, plus 12 plus 4.
        QCOMPARE(m_form->Label5->text(), all ? PackageComponent::FormatSize(16) : QString());
    }

    void selectAllButton() {
        choosePackage("Работа.QPK");
        QTest::mouseClick(m_form->GlintButton2, Qt::LeftButton);
        QCOMPARE(selectedRows().size(), 3);
        QCOMPARE(m_form->Label5->text(), PackageComponent::FormatSize(16));
    }

    // The chosen entries land below "UserFiles/QPK/" with the notice shown meanwhile; the
    // tree is asked to refresh. Without a selection nothing happens.
    void imports() {
        // Form5::imported is the signal that asks the tree to refresh.
        QSignalSpy refreshed(m_form.get(), &Form5::imported);
        choosePackage("Работа.QPK");
        // Nothing is selected yet, so this click must raise no message and emit no signal.
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(refreshed.size(), 0);

        selectRows({2});
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].icon, QMessageBox::NoIcon);
        QCOMPARE(m_messages[0].text,
                 QStringLiteral("Все файлы успешно импортированны в: \r\nUserFiles/QPK/"));
        // The notice was up while the message was raised and is gone once the import has finished.
        QVERIFY(m_messages[0].noticeShown);
        QVERIFY(!m_form->Frame1->isVisible());
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(readFile(ImportFolder() + "Работа/дела/список.txt"), QByteArray("milk"));
        // Only the selected entry is written, keeping its folder path from the package.
        QVERIFY(!QFileInfo::exists(ImportFolder() + "Работа/план.rtf"));

        // Into a note the user changed: it stays, the import goes beside it and is named.
        writeFile(ImportFolder() + "Работа/дела/список.txt", "my list");
        // The selection still holds row 2, so the same entry is imported again onto the file just
        // changed.
        QTest::mouseClick(m_form->GlintButton1, Qt::LeftButton);
        QCOMPARE(m_messages.size(), 2);
        QCOMPARE(m_messages[1].icon, QMessageBox::Warning);
        QVERIFY(m_messages[1].text.startsWith(
            QStringLiteral("Все файлы успешно импортированны в: \r\nUserFiles/QPK/\r\n\r\n")));
        QVERIFY(m_messages[1].text.contains("UserFiles/QPK/Работа/дела/список (импорт "));
        QCOMPARE(readFile(ImportFolder() + "Работа/дела/список.txt"), QByteArray("my list"));
        // Four items: ., .., the user's список.txt and the imported copy beside it.
        QCOMPARE(QDir(ImportFolder() + "Работа/дела").count(), 4u);
    }

    // The context menu of a package deletes it at once; the entries stay shown. Without a
    // selected package the entry names none and deletes nothing.
    void deletes() {
        QString offered;
        // Records the first action's text and chooses it, so the test sees both what is offered
        // and what choosing it does.
        m_form->setMenuRunner([&](QMenu *menu, const QPoint &) {
            offered = menu->actions().first()->text();
            return menu->actions().first();
        });
        // With no package selected the entry names none, and choosing it removes nothing: all four
        // packages stay.
        m_form->File1_ContextMenu(QPoint());
        QCOMPARE(offered, QStringLiteral("Удалить ()"));
        QCOMPARE(m_form->File1->count(), 4);

        choosePackage("Работа.QPK");
        const QRect row = m_form->File1->visualItemRect(m_form->File1->currentItem());
        // A real right click on the current row opens the menu through the list's own handling.
        QTest::mouseClick(m_form->File1->viewport(), Qt::RightButton, {}, row.center());
        QCOMPARE(offered, QStringLiteral("Удалить (Работа.QPK)"));
        QVERIFY(!QFileInfo::exists(PackageFolder() + "Работа.QPK"));
        QCOMPARE(m_form->File1->findItems("Работа.QPK", Qt::MatchExactly).size(), 0);
        QCOMPARE(m_form->File1->count(), 3);
        // The entries of the deleted package stay in List2.
        QCOMPARE(m_form->List2->count(), 3);

        // A menu closed without a choice deletes nothing.
        m_form->setMenuRunner([](QMenu *, const QPoint &) { return nullptr; });
        choosePackage("второй.qpk");
        m_form->File1_ContextMenu(QPoint());
        QVERIFY(QFileInfo::exists(PackageFolder() + "второй.qpk"));
    }

    void hides() {
        QTest::mouseClick(m_form->cmdOk, Qt::LeftButton);
        QVERIFY(!m_form->isVisible());
    }
};

QTEST_MAIN(TestForm5)
#include "tst_form5.moc"
