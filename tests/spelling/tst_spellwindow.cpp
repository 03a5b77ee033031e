/*
 * Drives the main window, Form1, in a temporary home to check spell marking. A note is written in
 * a given format and opened from the tree. Its wavy-underlined words are read from the text
 * layouts and compared with the expected ones. The note is then left, reopened and the window
 * closed, before the file's bytes are compared with what was written. A second test turns the
 * spell check option off and checks that a new window starts with it off. init and cleanup give
 * each test its own home and answer every message box.
 */
#include "app/form1.h"
#include "app/messages.h"
#include "rtf/rtfwriter.h"
#include "spelling/ui/spellcommands.h"
#include "spelling/ui/spellmarks.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QAction>
#include <QMenu>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

// The spell check in the main window: opening notes with misspelled words leaves their files
// as they were, and the option is kept from one run to the next.
class TestSpellWindow : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;

    // The words shown with the wavy underline.
    static QStringList wavyWords(const QTextEdit *editor) {
        QStringList words;
        // The marks are read from each block layout's extra format ranges rather than from the
        // characters' own formats, which matches the later check that marking leaves the document
        // unmodified.
        for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next()) {
            for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
                if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                    words << b.text().mid(r.start, r.length);
            }
        }
        return words;
    }

    static QStringList repeated(const QStringList &words, int times) {
        QStringList all;
        for (int i = 0; i < times; ++i)
            all += words;
        return all;
    }

    // Selects the note's tree node by its path, then waits until the window reports that path as
    // open and loading as done, because opening may finish later.
    static void open(Form1 &form, const QString &path) {
        QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), path);
        QVERIFY2(node, qPrintable(path));
        form.TreeView1()->setCurrentItem(node);
        form.OpenSelectedItem();
        QTRY_COMPARE(form.currentDocumentPath(), path);
        QTRY_VERIFY(!form.isLoadingDocument());
    }

    // Marked words are expected only when both the Cyrillic and the Latin dictionary are loaded.
    static bool hasDictionaries(Form1 &form) {
        return form.spellCommands()->checker().hasDictionary(WordScript::Cyrillic) &&
               form.spellCommands()->checker().hasDictionary(WordScript::Latin);
    }

private slots:
    void init() {
        home.emplace();
        // Every message box is answered with Ok at once, so no dialog holds up a test.
        SetMessageHandler([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                             QMessageBox::StandardButtons) { return QMessageBox::Ok; });
        QDir().mkpath(UserFilesFolder());
    }
    void cleanup() {
        SetMessageHandler({});
        home.reset();
    }

    void notesStayByteIdentical_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("marked");
        QTextDocument doc;
        // The misspelled words are split across bold and italic runs, yet each is expected as one
        // marked word; the misspelled web address is not marked.
        doc.setHtml(
            "<p>Превет, <b>заме</b>ткка! Helo <i>wr</i>old.</p><p>www.exampel.com ошибкка</p>");
        QTest::newRow("RTF") << "note.rtf" << WriteRtf(&doc)
                             << QStringList{"Превет", "заметкка", "Helo", "wrold", "ошибкка"};
        QStringEncoder cp1251("windows-1251");
        QTest::newRow("text in windows-1251")
            << "old.txt" << QByteArray(cp1251(QStringLiteral("Превет\r\nмир ошибкка\r\n")))
            << QStringList{"Превет", "ошибкка"};
        // The first three bytes are the UTF-8 byte order mark, and the text has no final line end.
        QTest::newRow("UTF-8 with its mark, no line end at the end")
            << "mark.txt"
            << QByteArray("\xef\xbb\xbfhelo \xd0\xbf\xd1\x80\xd0\xb5\xd0\xb2\xd0\xb5\xd1\x82")
            << QStringList{"helo", "превет"};
        // Each line is 18 bytes in UTF-8 (six two-byte letters, a space, helo and a line end), so
        // 20000 lines make 360000 bytes, above the 64 KiB set on the form, and the note is read in
        // the background.
        QTest::newRow("large, read in the background")
            << "large.txt" << QByteArray("превет helo\n").repeated(20000)
            << repeated({"превет", "helo"}, 20000);
    }

    void notesStayByteIdentical() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, marked);
        const QString path = UserFilesFolder() + name;
        const QString other = UserFilesFolder() + QStringLiteral("other.txt");
        writeFile(path, bytes);
        writeFile(other, "other");
        {
            Form1 form;
            form.setBackgroundLoadSize(64 * 1024);
            QVERIFY(form.Form_Load());
            // The dictionaries are read on a thread of their own.
            QTRY_VERIFY_WITH_TIMEOUT(!form.spellCommands()->isLoadingDictionaries(), 60000);
            if (!hasDictionaries(form))
                QSKIP("the Russian and English Hunspell dictionaries are not installed");
            open(form, path);
            // Pending marks are completed before they are read, so the comparison sees all of
            // them.
            form.spellCommands()->marks()->finishPending();
            QCOMPARE(wavyWords(form.TXT()).join(u' '), marked.join(u' '));
            QVERIFY(!form.TXT()->document()->isModified());
            // Leaving the note and closing the window write back only what was edited.
            open(form, other);
            open(form, path);
            form.spellCommands()->marks()->finishPending();
            form.close();
        }
        // Compared after the form is destroyed, so anything written when the window closed is
        // included.
        QCOMPARE(readFile(path), bytes);
    }

    void optionKeptAcrossRuns() {
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            QAction *option = form.spellCommands()->mnuSpellCheck();
            QVERIFY(form.menus().mnuOpt->actions().contains(option));
            // The option is disabled when the dictionaries are missing, so the test cannot go on.
            if (!option->isEnabled())
                QSKIP("the Hunspell dictionaries are not installed");
            // The option is on by default in a fresh home; triggering it turns it off, and the
            // second window in the same home must start with it off and the marks disabled.
            QVERIFY(option->isChecked());
            option->trigger();
            form.close();
        }
        Form1 form;
        QVERIFY(form.Form_Load());
        QVERIFY(!form.spellCommands()->mnuSpellCheck()->isChecked());
        QVERIFY(!form.spellCommands()->marks()->isEnabled());
    }
};

QTEST_MAIN(TestSpellWindow)
#include "tst_spellwindow.moc"
