#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "rtf/rtfwriter.h"
#include "store/documentio.h"
#include "store/opendocument.h"
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/recoveryjournal.h"
#include "store/recoverywriter.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <QtTest>

#include <optional>
#include <unistd.h>

namespace {

QByteArray richNote() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Заголовок"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("Первая строка и дальше."), QTextCharFormat());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("По центру"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Последняя строка"));
    return WriteRtf(&doc);
}

QTextCursor at(QTextDocument *doc, int position, int anchorTo = -1) {
    QTextCursor c(doc);
    c.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
    if (anchorTo >= 0)
        c.setPosition(std::clamp(anchorTo, 0, doc->characterCount() - 1), QTextCursor::KeepAnchor);
    return c;
}

// Edits as the editor makes them.
using EditFn = void (*)(QTextDocument *);
const QList<QPair<const char *, EditFn>> kEdits = {
    {"insert", [](QTextDocument *d) { at(d, 5).insertText(QStringLiteral("вставка ")); }},
    {"delete across paragraphs", [](QTextDocument *d) { at(d, 3, 20).removeSelectedText(); }},
    {"formatting",
     [](QTextDocument *d) {
         QTextCharFormat f;
         f.setFontItalic(true);
         f.setForeground(QColor(0, 0, 200));
         at(d, 2, 25).mergeCharFormat(f);
         QTextBlockFormat b;
         b.setAlignment(Qt::AlignRight);
         at(d, 12).mergeBlockFormat(b);
     }},
    {"split a paragraph", [](QTextDocument *d) { at(d, 15).insertBlock(); }},
    {"join paragraphs", [](QTextDocument *d) { QTextCursor(d->lastBlock()).deletePreviousChar(); }},
    {"picture",
     [](QTextDocument *d) {
         QImage image(3, 2, QImage::Format_RGB32);
         image.fill(Qt::green);
         d->addResource(QTextDocument::ImageResource, QUrl("pasted"), image);
         QTextImageFormat f;
         f.setName(QStringLiteral("pasted"));
         at(d, 4).insertImage(f);
         at(d, 6).insertText(QStringLiteral("после картинки"));
     }},
    {"undo",
     [](QTextDocument *d) {
         at(d, 6, 20).removeSelectedText();
         at(d, 2).insertText(QStringLiteral("q"));
         d->undo();
         d->undo();
         d->redo();
     }},
};

// A clock that moves only when the test says so.
struct FakeClock {
    qint64 ms = 0;
    QDateTime wall{QDate(2026, 3, 4), QTime(10, 20, 30)};
    RecoveryWriter::Clock clock() {
        return {[this] { return ms; }, [this] { return wall.addMSecs(ms); }, [](qint64) {}};
    }
};

QString note(const QString &name) {
    return UserFilesFolder() + name;
}

// A note open in the editor, as the main window holds it.
struct OpenNote {
    QTextDocument doc;
    OpenDocument open;
    RecoveryWriter writer;
    OpenNote(const QString &path, const RecoveryWriter::Clock &clock) : writer(&doc, clock) {
        open.setRecoveryWriter(&writer);
        open.setPath(path);
        loaded = open.load(path, &doc);
    }
    QByteArray bytes() const {
        return DocumentFileBytes(&doc, DocumentKindOf(open.path()), open.fileState());
    }
    bool loaded = false;
};

void typeAtEnd(QTextDocument *doc, const QString &text) {
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

// The journal's records: where each ends.
QList<qsizetype> recordEnds(const QByteArray &journal) {
    QList<qsizetype> ends;
    qsizetype at = 0;
    while (at + 8 <= journal.size()) {
        at += 8 + qFromLittleEndian<quint32>(journal.constData() + at);
        ends.append(at);
    }
    return ends;
}

} // namespace

// The journal of a crash copy: what a copy found after a crash holds, for each kind of edit,
// over the note or over a whole copy, and when the journal is cut short, damaged, older than
// the whole copy or its note changed meanwhile.
class TestRecoveryJournal : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    FakeClock time;

private slots:
    void init() {
        home.emplace();
        time = FakeClock();
    }
    void cleanup() { home.reset(); }

    void replayGivesTheEditorsDocument_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("wholeCopyFirst");
        QTest::addColumn<QString>("meanwhile");
        for (int i = 0; i < kEdits.size(); ++i) {
            for (const bool whole : {false, true}) {
                const char *base = whole ? "over a whole copy" : "over the note";
                QTest::addRow("rich, %s, %s", kEdits[i].first, base) << "n.rtf" << i << whole << "";
                QTest::addRow("text, %s, %s", kEdits[i].first, base) << "n.txt" << i << whole << "";
            }
        }
        for (const bool whole : {false, true}) {
            const char *base = whole ? "over a whole copy" : "over the note";
            for (const char *damage : {"torn last record", "bad checksum", "note changed"})
                QTest::addRow("%s, %s", damage, base) << "n.rtf" << 0 << whole << damage;
        }
        QTest::addRow("journal older than the whole copy") << "n.rtf" << 0 << true << "older";
    }
    void replayGivesTheEditorsDocument() {
        QFETCH(QString, name);
        QFETCH(int, edit);
        QFETCH(bool, wholeCopyFirst);
        QFETCH(QString, meanwhile);
        const QByteArray original =
            name.endsWith(".rtf") ? richNote()
                                  : QByteArray("первая строка\r\nвторая строка\r\n\r\nчетвёртая");
        writeFile(note(name), original);
        QByteArray expected;
        QByteArray olderJournal;
        {
            OpenNote n(note(name), time.clock());
            QVERIFY(n.loaded);
            typeAtEnd(&n.doc, QStringLiteral(" начало"));
            if (wholeCopyFirst) {
                n.writer.writeNow();
                n.writer.waitForIdle();
                QVERIFY(QFile::exists(RecoveryContentPath(n.writer.copyId(), note(name))));
                olderJournal = readFile(RecoveryJournalPath(n.writer.copyId()));
            }
            time.ms += 500;
            kEdits[edit].second(&n.doc);
            expected = n.bytes();
            // One keystroke more: the record a crash may cut.
            time.ms += 500;
            typeAtEnd(&n.doc, QStringLiteral("z"));
            if (meanwhile.isEmpty() || meanwhile == "note changed")
                expected = n.bytes();
            if (meanwhile == "older") {
                // The whole copy is written again; the journal begun before it is put back.
                n.writer.waitForIdle();
                olderJournal = readFile(RecoveryJournalPath(n.writer.copyId()));
                n.writer.writeNow();
                expected = n.bytes();
            }
            n.writer.waitForIdle();
            QVERIFY(n.writer.isMirroring());
            // The program ends here without a save: the copy stays.
            QCOMPARE(QFile::exists(RecoveryContentPath(n.writer.copyId(), note(name))),
                     wholeCopyFirst);
        }
        const QList<RecoveryCopy> found = ListRecoveryCopies();
        QCOMPARE(found.size(), 1);
        const QString journal = RecoveryJournalPath(found.first().info.id);
        const QByteArray bytes = readFile(journal);
        const QList<qsizetype> ends = recordEnds(bytes);
        QVERIFY(ends.size() >= (meanwhile == "older" ? 1 : 2));
        QCOMPARE(ends.last(), bytes.size());
        if (meanwhile == "torn last record") {
            QVERIFY(::truncate(NativePath(journal).constData(), ends.last() - 3) == 0);
        } else if (meanwhile == "bad checksum") {
            QByteArray damaged = bytes;
            damaged[ends.at(ends.size() - 2) + 12] =
                char(damaged[ends.at(ends.size() - 2) + 12] ^ 1);
            QVERIFY(WriteFileAtomically(journal, damaged));
        } else if (meanwhile == "older") {
            QCOMPARE(recordEnds(bytes).size(), 1); // the new journal holds no edit yet
            QVERIFY(recordEnds(olderJournal).size() > 2);
            QVERIFY(WriteFileAtomically(journal, olderJournal));
        } else if (meanwhile == "note changed") {
            // Another program writes over the note in place.
            writeFile(note(name), "{\\rtf1 правка другой программы}");
        }

        const RecoveryCopy copy = ListRecoveryCopies().first();
        QByteArray content;
        QVERIFY(ReadRecoveryCopyContent(copy, &content));
        QCOMPARE(content, expected);
        QCOMPARE(copy.note, meanwhile == "note changed" ? RecoveryCopy::Note::Changed
                                                        : RecoveryCopy::Note::Unchanged);
        // The time of the copy is that of the last edit it holds.
        if (meanwhile.isEmpty())
            QCOMPARE(copy.info.time, time.wall.addMSecs(time.ms));

        // Restored as the save the crash prevented; over a changed note, the other program's
        // text is kept beside it.
        const RecoveryOutcome outcome = RestoreRecoveryCopy(copy, time.wall);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        QCOMPARE(readFile(note(name)), expected);
        QCOMPARE(outcome.path.isEmpty(), meanwhile != "note changed");
        QVERIFY(ListRecoveryCopies().isEmpty());
        QVERIFY(!QFile::exists(journal));
    }

    // The journal is synced at most every 2 s while edits come, and a pause in typing once a
    // whole copy exists writes no other: only its age, with a journal grown enough, does.
    void journalSyncsAndWholeCopies() {
        writeFile(note("n.txt"), "начало");
        OpenNote n(note("n.txt"), time.clock());
        QVERIFY(n.loaded);
        typeAtEnd(&n.doc, QStringLiteral(" a"));
        n.writer.waitForIdle();
        const QString id = n.writer.copyId();
        QVERIFY(!id.isEmpty());
        // The edit is in the journal at once, before any pause.
        QByteArray content;
        QVERIFY(ReadRecoveryCopyContent(ListRecoveryCopies({}).first(), &content));
        QCOMPARE(content, QByteArray("начало a"));
        QVERIFY(!QFile::exists(RecoveryContentPath(id, note("n.txt"))));

        time.ms = 2000;
        n.writer.tick(); // the pause: the first whole copy
        n.writer.waitForIdle();
        QCOMPARE(readFile(RecoveryContentPath(id, note("n.txt"))), QByteArray("начало a"));
        const QByteArray copied = readFile(RecoveryContentPath(id, note("n.txt")));
        for (int second = 3; second < 40; second += 3) {
            time.ms = second * 1000;
            typeAtEnd(&n.doc, QStringLiteral("b"));
            time.ms += 2500; // a pause after each word
            n.writer.tick();
            n.writer.waitForIdle();
            QVERIFY(ReadRecoveryCopyContent(ListRecoveryCopies().first(), &content));
            QCOMPARE(content, n.bytes());
            // A whole copy again only 30 s after the first edit it lacked.
            QCOMPARE(readFile(RecoveryContentPath(id, note("n.txt"))) == copied, second < 33);
        }
    }

    // A journal that outgrows its whole copy (and 64 KiB) is replaced by a new whole copy at
    // once, without waiting for a pause or for the 30 s.
    void journalOutgrowingItsCopyStartsAnother() {
        writeFile(note("n.txt"), "начало");
        OpenNote n(note("n.txt"), time.clock());
        QVERIFY(n.loaded);
        typeAtEnd(&n.doc, QStringLiteral(" "));
        n.writer.writeNow();
        n.writer.waitForIdle();
        const QString id = n.writer.copyId();
        const QString journal = RecoveryJournalPath(id);
        qint64 largest = 0;
        for (int key = 0; key < 2000; ++key) {
            typeAtEnd(&n.doc, QStringLiteral("ж"));
            if (key % 100 == 99) {
                n.writer.waitForIdle();
                largest = std::max(largest, QFileInfo(journal).size());
            }
        }
        n.writer.waitForIdle();
        QVERIFY2(largest <= 64 * 1024 + 4096, qPrintable(QString::number(largest)));
        QVERIFY(readFile(RecoveryContentPath(id, note("n.txt"))).size() > 2000);
        QByteArray content;
        QVERIFY(ReadRecoveryCopyContent(ListRecoveryCopies().first(), &content));
        QCOMPARE(content, n.bytes());
    }
};

QTEST_MAIN(TestRecoveryJournal)
#include "tst_recoveryjournal.moc"
