#include "app/form1.h"
#include "messagerecorder.h"
#include "store/documentio.h"
#include "store/longparagraphs.h"
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/recoverywriter.h"
#include "store/ui/treenodes.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

// Large notes are read in the background: the window answers meanwhile, another note or the
// close stops the reading, and nothing of a note still being read is ever written. The notes
// here are small; the window is told to read anything over a few bytes in the background.

namespace {

constexpr qint64 kBackgroundSize = 64;

// An RTF note of `paragraphs` short paragraphs.
QByteArray rtfNote(int paragraphs, char letter = 'a') {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += letter + QByteArray::number(i) + "\\par\r\n";
    return rtf + '}';
}

// Words without a line break, `length` bytes.
QByteArray oneLine(int length) {
    QByteArray line;
    while (line.size() < length)
        line += "word ";
    return line.left(length);
}

} // namespace

class TestLargeNotes : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    std::optional<MessageRecorder> messages;

    static QString store(const QString &relative = QString()) {
        return UserFilesFolder() + relative;
    }

    static void open(Form1 &form, const QString &path) {
        QTreeWidgetItem *node = FindNodeByKey(form.TreeView1(), path);
        QVERIFY2(node, qPrintable(path));
        form.TreeView1()->setCurrentItem(node);
        form.OpenSelectedItem();
    }

    static void waitForLoad(Form1 &form) {
        while (form.isLoadingDocument())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

private slots:
    void init() {
        home.emplace();
        messages.emplace();
        QDir().mkpath(store());
    }
    void cleanup() {
        messages.reset();
        home.reset();
    }

    // The open returns before the note is read; until the editor has it, it is empty,
    // takes no typing and nothing is written; then it is the note, editable and saved as
    // any other.
    void windowAnswersWhileANoteLoads() {
        const QByteArray note = rtfNote(3000);
        writeFile(store("big.rtf"), note);
        writeFile(store("small.txt"), "small");
        Form1 form;
        QVERIFY(form.Form_Load());
        form.setBackgroundLoadSize(kBackgroundSize);
        open(form, store("small.txt"));
        QCOMPARE(form.TXT()->toPlainText(), QString("small"));

        open(form, store("big.rtf"));
        QVERIFY(form.isLoadingDocument());
        QCOMPARE(form.currentDocumentPath(), store("big.rtf"));
        QVERIFY(form.TXT()->document()->isEmpty());
        QVERIFY(form.TXT()->isReadOnly());
        QTest::keyClicks(form.TXT(), "typed");
        QVERIFY(form.TXT()->document()->isEmpty());
        form.menus().mnuSaveActiveDoc->trigger();
        QCOMPARE(readFile(store("big.rtf")), note);

        waitForLoad(form);
        QVERIFY(!form.TXT()->isReadOnly());
        QCOMPARE(form.TXT()->document()->blockCount(), 3000);
        QCOMPARE(form.TXT()->document()->firstBlock().text(), QString("a0"));
        QCOMPARE(form.Label3()->text(), QString("UserFiles/big.rtf"));
        QVERIFY(form.statusPanel(0)->text().startsWith("Size: "));
        QVERIFY(form.documentFileState().loaded);
        QVERIFY(!form.TXT()->document()->isModified());

        // Left unedited, it is not written; edited, it is, and its crash copy follows it.
        open(form, store("small.txt"));
        QCOMPARE(readFile(store("big.rtf")), note);
        open(form, store("big.rtf"));
        waitForLoad(form);
        QTextCursor cursor(form.TXT()->document());
        cursor.insertText("edited ");
        form.TXT()->setTextCursor(cursor);
        form.recoveryWriter()->writeNow();
        form.recoveryWriter()->waitForIdle();
        QVERIFY(HasRecoveryCopies());
        form.close();
        QVERIFY(readFile(store("big.rtf")).contains("edited a0"));
        QVERIFY(!HasRecoveryCopies());
        QVERIFY(messages->messages.isEmpty());
    }

    // Another note, read at once or in the background, or the close stops the reading: the
    // note being read never reaches the editor later and is never written.
    void openingAnotherOrClosingStopsTheLoad_data() {
        QTest::addColumn<QString>("next");
        QTest::newRow("a small note") << "small.txt";
        QTest::newRow("another large note") << "other.rtf";
        QTest::newRow("the close") << QString();
    }
    void openingAnotherOrClosingStopsTheLoad() {
        QFETCH(QString, next);
        const QByteArray note = rtfNote(20000);
        const QByteArray other = rtfNote(100, 'o');
        writeFile(store("big.rtf"), note);
        writeFile(store("other.rtf"), other);
        writeFile(store("small.txt"), "small");
        {
            Form1 form;
            QVERIFY(form.Form_Load());
            form.setBackgroundLoadSize(kBackgroundSize);
            open(form, store("big.rtf"));
            QVERIFY(form.isLoadingDocument());
            if (next.isEmpty()) {
                form.close();
                QVERIFY(!form.isLoadingDocument());
            } else {
                open(form, store(next));
                // The notes are read one after another: once the last is in, the first
                // has ended too, and any report of it would have come before.
                waitForLoad(form);
                open(form, store("other.rtf"));
                waitForLoad(form);
                open(form, store(next));
                waitForLoad(form);
                QCOMPARE(form.currentDocumentPath(), store(next));
                QCOMPARE(form.TXT()->toPlainText().left(2),
                         next == "small.txt" ? QString("sm") : QString("o0"));
                QVERIFY(!form.TXT()->isReadOnly());
                form.close();
            }
        }
        QCOMPARE(readFile(store("big.rtf")), note);
        QCOMPARE(readFile(store("other.rtf")), other);
        QCOMPARE(readFile(store("small.txt")), QByteArray("small"));
        QVERIFY(!HasRecoveryCopies());
    }

    // A paragraph too long to edit opens for reading only, with a message, shown in lines;
    // it is never written, not even by a change of kind.
    void tooLongParagraphOpensReadOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("background");
        QTest::newRow("text") << "line.txt" << false;
        QTest::newRow("text, background") << "line.txt" << true;
        QTest::newRow("rtf, background") << "line.rtf" << true;
    }
    void tooLongParagraphOpensReadOnly() {
        QFETCH(QString, name);
        QFETCH(bool, background);
        const QByteArray line = oneLine(kLongestEditableParagraph + 1000);
        const QByteArray note =
            name.endsWith(".rtf") ? "{\\rtf1\\ansi " + line + "\\par second\\par}" : line;
        writeFile(store(name), note);
        writeFile(store("small.txt"), "small");
        Form1 form;
        QVERIFY(form.Form_Load());
        if (background)
            form.setBackgroundLoadSize(kBackgroundSize);
        open(form, store(name));
        waitForLoad(form);
        QCOMPARE(messages->messages.size(), 1);
        QVERIFY(messages->texts().constFirst().contains("только для чтения"));
        QVERIFY(form.TXT()->isReadOnly());
        QVERIFY(!form.documentFileState().loaded);
        QTextDocument *doc = form.TXT()->document();
        QVERIFY(doc->blockCount() > 20);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            QVERIFY(b.length() - 1 <= kShownLineLength);
        QCOMPARE(doc->firstBlock().text().left(10), QString("word word "));
        QCOMPARE(doc->toPlainText().remove(QChar('\n')).left(line.size()),
                 QString::fromLatin1(line));

        QTest::keyClicks(form.TXT(), "typed");
        form.menus().mnuSaveActiveDoc->trigger();
        QCOMPARE(readFile(store(name)), note);

        // The change of kind renames the file and keeps its bytes.
        form.mnuDocc_Click();
        form.ChangeDocumentKind();
        waitForLoad(form);
        const QString renamed = form.currentDocumentPath();
        QVERIFY(renamed != store(name));
        QCOMPARE(readFile(renamed), note);

        // The next note is editable again.
        open(form, store("small.txt"));
        QVERIFY(!form.TXT()->isReadOnly());
        form.close();
        QCOMPARE(readFile(renamed), note);
        QVERIFY(!HasRecoveryCopies());
    }

    // A note that cannot be read in the background leaves the editor empty and read-only,
    // with its own labels, as one read at once does.
    void unreadableLargeNote() {
        writeFile(store("small.txt"), "small");
        QByteArray binary(4096, '\0');
        writeFile(store("bad.rtf"), binary);
        Form1 form;
        QVERIFY(form.Form_Load());
        form.setBackgroundLoadSize(kBackgroundSize);
        open(form, store("small.txt"));
        open(form, store("bad.rtf"));
        waitForLoad(form);
        QVERIFY(!form.documentFileState().loaded);
        QVERIFY(form.TXT()->document()->isEmpty());
        QVERIFY(form.TXT()->isReadOnly());
        QCOMPARE(form.Label3()->text(), QString("UserFiles/bad.rtf"));
        QCOMPARE(form.statusPanel(0)->text(), "Size: " + FormatByteSize(binary.size()));
        form.close();
        QCOMPARE(readFile(store("bad.rtf")), binary);
    }
};

QTEST_MAIN(TestLargeNotes)
#include "tst_largenotes.moc"
