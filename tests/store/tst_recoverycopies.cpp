/*
 * Tests crash copies of open notes, run against a fresh temporary home that init makes and cleanup
 * removes. The first tests keep a second document in step with an edited one by turning each
 * contentsChange into a patch, then check that both write the same file bytes. OpenNote wires a
 * document, its OpenDocument and a RecoveryWriter the way the editor holds them. A FakeClock
 * drives the writer's timing, and copyOf waits for the writer's thread before it reads a copy. The
 * later tests list the copies left on disk and check what restoring, keeping beside or discarding
 * each one leaves behind.
 */
#include "platform/nativepath.h"
#include "rtf/rtfwriter.h"
#include "store/documentio.h"
#include "store/documentmirror.h"
#include "store/opendocument.h"
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/recoverywriter.h"

#include "rawnames.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QtTest>

#include <optional>

namespace {

// A rich note with what its file keeps: fonts, colours, bold runs, alignment, a picture.
QByteArray richNote() {
    QTextDocument doc;
    // Registered under "pic", the same name the image format uses further down, so the inserted
    // picture has pixels behind it.
    doc.addResource(QTextDocument::ImageResource, QUrl("pic"), [] {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }());
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontFamilies({QStringLiteral("Courier")});
    // Every block holds non-ASCII text, so the byte comparisons cover more than ASCII.
    c.insertText(QStringLiteral("Заголовок"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("Первая строка "), QTextCharFormat());
    c.insertText(QStringLiteral("красным"), red);
    c.insertText(QStringLiteral(" и дальше."), QTextCharFormat());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("По центру "));
    QTextImageFormat picture;
    picture.setName(QStringLiteral("pic"));
    c.insertImage(picture);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("Последняя строка"));
    return WriteRtf(&doc);
}

// Returns a cursor at position, or a selection from position to anchorTo when anchorTo is not
// negative. Both ends are clamped to 0..characterCount()-1, so fixed offsets stay valid on
// documents shorter than expected. Example: on a 10-character text (characterCount 11), at(d, 3,
// 30) selects positions 3 to 10.
QTextCursor at(QTextDocument *doc, int position, int anchorTo = -1) {
    QTextCursor c(doc);
    c.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
    if (anchorTo >= 0)
        c.setPosition(std::clamp(anchorTo, 0, doc->characterCount() - 1), QTextCursor::KeepAnchor);
    return c;
}

// Edits as the editor makes them.
struct Edit {
    // Labels the data row this edit produces.
    const char *name;
    // Applies the edit to the given document through cursors, so contentsChange fires just as it
    // would for the user's edits.
    void (*run)(QTextDocument *doc);
};
// The data function refers to each edit by its index here, and makes one row for each document
// kind.
const Edit kEdits[] = {
    {"type in the middle", [](QTextDocument *d) { at(d, 5).insertText(QStringLiteral("абв")); }},
    {"type at the start", [](QTextDocument *d) { at(d, 0).insertText(QStringLiteral("x")); }},
    {"type at the end",
     [](QTextDocument *d) { at(d, d->characterCount() - 1).insertText(QStringLiteral("y")); }},
    {"new paragraphs",
     [](QTextDocument *d) {
         // Opens an empty paragraph, fills it, then breaks again, so two block separators are
         // inserted around the text.
         QTextCursor c = at(d, 7);
         c.insertBlock();
         c.insertText(QStringLiteral("вставка"));
         c.insertBlock();
     }},
    {"delete across paragraphs", [](QTextDocument *d) { at(d, 3, 30).removeSelectedText(); }},
    {"join the last paragraphs",
     [](QTextDocument *d) {
         // Deleting the character before the start of the last block removes its separator, which
         // merges it into the previous block.
         QTextCursor c(d->lastBlock());
         c.deletePreviousChar();
     }},
    {"delete everything",
     [](QTextDocument *d) {
         QTextCursor c(d);
         // The selection covers the whole document, so every block and format goes at once.
         c.select(QTextCursor::Document);
         c.removeSelectedText();
     }},
    {"replace everything",
     [](QTextDocument *d) {
         QTextCursor c(d);
         c.select(QTextCursor::Document);
         // insertText turns the \n into a block separator, so the replacement also changes the
         // number of blocks.
         c.insertText(QStringLiteral("новое\nсодержание"));
     }},
    {"bold over paragraphs",
     [](QTextDocument *d) {
         QTextCharFormat f;
         f.setFontWeight(QFont::Bold);
         f.setFontUnderline(true);
         // Positions 2 to 25 cross paragraph breaks in both test notes, so the format change spans
         // several blocks.
         at(d, 2, 25).mergeCharFormat(f);
     }},
    {"align a paragraph",
     [](QTextDocument *d) {
         QTextBlockFormat f;
         f.setAlignment(Qt::AlignRight);
         // A merge changes only the alignment of the block that holds position 12 and keeps its
         // other properties.
         at(d, 12).mergeBlockFormat(f);
     }},
    {"paste several paragraphs",
     [](QTextDocument *d) {
         // A single fragment brings bold text, a centred block and a list item at once.
         at(d, 9).insertFragment(QTextDocumentFragment::fromHtml(QStringLiteral(
             "<p><b>раз</b></p><p align=center><i>два</i></p><ul><li>три</li></ul>")));
     }},
    {"paste a picture",
     [](QTextDocument *d) {
         QImage image(2, 2, QImage::Format_RGB32);
         image.fill(Qt::blue);
         // The resource is added before an image format names it.
         d->addResource(QTextDocument::ImageResource, QUrl("pasted"), image);
         QTextImageFormat f;
         f.setName(QStringLiteral("pasted"));
         at(d, 4).insertImage(f);
     }},
    {"undo and redo",
     [](QTextDocument *d) {
         // Both edits are undone, then the deletion is redone. The mirror has to follow the
         // changes that undo and redo report, and it ends with the deletion but no "q".
         at(d, 6, 20).removeSelectedText();
         at(d, 2).insertText(QStringLiteral("q"));
         d->undo();
         d->undo();
         d->redo();
     }},
};

// Appends text at the end of the document, as typing there would.
void type(QTextDocument *doc, const QString &text) {
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

// A clock that moves only when the test says so.
struct FakeClock {
    // Milliseconds the writer reads as elapsed time. The tests set it directly.
    qint64 ms = 0;
    // Base wall time. The writer is given wall plus ms, so a copy's time can be predicted exactly.
    QDateTime wall{QDate(2026, 3, 4), QTime(10, 20, 30)};
    RecoveryWriter::Clock clock() {
        // The lambdas capture this, so the FakeClock must outlive the writer. It is a member of
        // the test object, while each OpenNote is local to one test. The third callback ignores
        // its argument.
        return {[this] { return ms; }, [this] { return wall.addMSecs(ms); }, [](qint64) {}};
    }
};

// A path in the temporary home's user files folder, by default note.txt.
QString note(const QString &name = QStringLiteral("note.txt")) {
    return UserFilesFolder() + name;
}

// A note open in the editor, as the main window holds it: the document, its owner and the
// copy writer.
struct OpenNote {
    // Declared before the writer, so the document is built first and destroyed last.
    QTextDocument doc;
    OpenDocument open;
    RecoveryWriter writer;
    // The writer is attached and the path is set before loading, so the loaded note is the one the
    // writer watches.
    OpenNote(const QString &path, const RecoveryWriter::Clock &clock) : writer(&doc, clock) {
        open.setRecoveryWriter(&writer);
        open.setPath(path);
        loaded = open.load(path, &doc);
    }
    // Declared last, so its default runs before the constructor body, and the result of load
    // replaces it.
    bool loaded = false;
};

} // namespace

// Crash copies: the mirror that lets them be written off the interface thread, when the
// writer makes and removes them, and what the user can do with those found at start-up.
class TestRecoveryCopies : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    // Reset in init, so each test starts at 0 ms.
    FakeClock time;

    // The copy this writer keeps, once its thread has written it; "<missing>" when none.
    static QByteArray copyOf(RecoveryWriter &writer, const QString &notePath) {
        // The writer does its work on its own thread. Waiting, and then running queued events,
        // lets the result reach this thread before copyId is read.
        writer.waitForIdle();
        QCoreApplication::processEvents();
        if (writer.copyId().isEmpty())
            return "<missing>";
        return readFile(RecoveryContentPath(writer.copyId(), notePath));
    }
    static int filesInCopiesFolder() {
        // Hidden files count too. Each complete copy takes two files, its content and its
        // description.
        return int(QDir(RecoveryCopiesFolder()).entryList(QDir::Files | QDir::Hidden).size());
    }

private slots:
    void init() {
        // emplace replaces the previous home, so no test sees another test's files.
        home.emplace();
        time = FakeClock();
    }
    void cleanup() { home.reset(); }

    // The mirror, fed each change, comes out as the document: the same file bytes in both
    // kinds.
    void mirrorRepeatsEveryEdit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("edit");
        for (int i = 0; i < int(std::size(kEdits)); ++i) {
            // Each edit is checked twice: once on the RTF note, and once on a plain text note with
            // CR LF endings and an empty line.
            QTest::addRow("rich, %s", kEdits[i].name) << "n.rtf" << richNote() << i;
            QTest::addRow("text, %s", kEdits[i].name)
                << "n.txt" << QByteArray("первая строка\r\nвторая\r\n\r\nчетвёртая") << i;
        }
    }
    void mirrorRepeatsEveryEdit() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, edit);
        QTextDocument doc;
        QTextDocument mirror;
        DocumentFileState state;
        QVERIFY(ReadDocumentContent(name, content, &doc, &state));
        DocumentFileState mirrorState;
        // Both documents start from the same bytes, but the mirror keeps its own file state.
        QVERIFY(ReadDocumentContent(name, content, &mirror, &mirrorState));
        doc.documentLayout(); // a document reports its changes once it is laid out
        bool inStep = true;
        // Each change is turned into a patch from doc and applied to mirror straight away. Because
        // of &&, after the first failure no more patches are taken and inStep stays false.
        connect(&doc, &QTextDocument::contentsChange, this, [&](int from, int removed, int added) {
            inStep = inStep && ApplyPatch(&mirror, TakePatch(&doc, from, removed, added));
        });
        kEdits[edit].run(&doc);
        QVERIFY(inStep);
        const DocumentKind kind = DocumentKindOf(name);
        // Both sides are written with doc's state, so only a difference in content can make them
        // differ.
        QCOMPARE(DocumentFileBytes(&mirror, kind, state), DocumentFileBytes(&doc, kind, state));
    }

    // A long run of mixed edits at random places, as a day of typing makes them.
    void mirrorFollowsALongEditingSession() {
        QTextDocument doc;
        QTextDocument mirror;
        DocumentFileState state;
        QVERIFY(ReadDocumentContent("n.rtf", richNote(), &doc, &state));
        QVERIFY(ReadDocumentContent("n.rtf", richNote(), &mirror, &state));
        doc.documentLayout(); // a document reports its changes once it is laid out
        bool inStep = true;
        connect(&doc, &QTextDocument::contentsChange, this, [&](int from, int removed, int added) {
            inStep = inStep && ApplyPatch(&mirror, TakePatch(&doc, from, removed, added));
        });
        // A fixed seed makes every run repeat the same 400 edits.
        QRandomGenerator random(18);
        // The loop stops at the first patch the mirror could not apply.
        for (int step = 0; step < 400 && inStep; ++step) {
            // characterCount includes the final block separator, so size is the number of usable
            // positions.
            const int size = doc.characterCount() - 1;
            const int a = random.bounded(size + 1);
            // Spans up to 11 characters past a, capped at size. For example, size 50, a 45 and a
            // draw of 9 give b = 50.
            const int b = std::min(size, a + random.bounded(12));
            // Six branches: five edits, and undo for the remaining value.
            switch (random.bounded(6)) {
            case 0:
                at(&doc, a).insertText(QStringLiteral("слово "));
                break;
            case 1:
                at(&doc, a).insertBlock();
                break;
            case 2:
                at(&doc, a, b).removeSelectedText();
                break;
            case 3: {
                QTextCharFormat f;
                f.setFontItalic(random.bounded(2));
                // The mask keeps a random 24-bit RGB value.
                f.setForeground(QColor::fromRgb(random.generate() & 0xFFFFFF));
                at(&doc, a, b).mergeCharFormat(f);
                break;
            }
            case 4: {
                QTextBlockFormat f;
                f.setAlignment(random.bounded(2) ? Qt::AlignLeft : Qt::AlignRight);
                // setBlockFormat replaces the whole block format, not just the alignment.
                at(&doc, a).setBlockFormat(f);
                break;
            }
            default:
                // May undo one of the earlier random edits. With nothing to undo, it does nothing.
                doc.undo();
            }
        }
        QVERIFY(inStep);
        QCOMPARE(WriteRtf(&mirror), WriteRtf(&doc));
    }

    void tablesAreNotMirrored() {
        QTextDocument doc;
        QVERIFY(CanMirror(&doc));
        QTextCursor(&doc).insertTable(2, 2);
        // A single table is enough to stop a document from being mirrored.
        QVERIFY(!CanMirror(&doc));
    }

    // The copy is written after a pause of 2 s, and during continuous typing every 30 s; it
    // holds what a save would write.
    void copyIsWrittenAfterAPauseAndDuringLongTyping() {
        writeFile(note(), "начало");
        OpenNote n(note(), time.clock());
        QVERIFY(n.loaded);
        [[maybe_unused]] auto &[doc, open, writer, loaded] = n;

        type(&doc, QStringLiteral(" и ещё"));
        // Just before the 2 s pause has passed, so the writer must not write yet.
        time.ms = 1999;
        writer.tick();
        QCOMPARE(copyOf(writer, note()), QByteArray("<missing>"));
        // Exactly 2000 ms after the edit, which is enough for the copy to be written.
        time.ms = 2000;
        writer.tick();
        QCOMPARE(copyOf(writer, note()), QByteArray("начало и ещё"));

        // A keystroke every second: never a pause, yet a copy 30 s after the first unsaved one.
        for (int second = 3; second <= 32; ++second) {
            time.ms = second * 1000;
            type(&doc, QString::number(second % 10));
            writer.tick();
            const bool due = second >= 3 + 30;
            QCOMPARE(copyOf(writer, note()).endsWith(QByteArray::number(second % 10)), due);
        }
        // At 33 s, with no new keystroke and only 1 s since the last one, the 30 s rule writes the
        // copy, which ends with the digit typed at 32 s.
        time.ms = 33000;
        writer.tick();
        QVERIFY(copyOf(writer, note()).endsWith("2"));
        // The description names the note, its content and the time of the copy.
        const QList<RecoveryCopy> offered = ListRecoveryCopies();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().info.notePath, note());
        QCOMPARE(offered.first().info.time, time.wall.addMSecs(33000));
        QCOMPARE(offered.first().note, RecoveryCopy::Note::Unchanged);
        // The note has a single line, and the copy differs from it there, so the first differing
        // line is 1.
        QCOMPARE(offered.first().difference.line, 1);
        // A list given the writer's own id leaves that copy out.
        QVERIFY(ListRecoveryCopies({writer.copyId()}).isEmpty());
    }

    // In the note's own kind and form: RTF, or plain text in its encoding and line ending;
    // also for a document the mirror cannot carry.
    void copyHoldsWhatASaveWouldWrite_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("table");
        QTest::newRow("rich") << "n.rtf" << richNote() << false;
        // The table stops mirroring, so this row takes the writer's other path.
        QTest::newRow("rich with a table") << "n.rtf" << richNote() << true;
        QTest::newRow("Windows-1251, CR LF")
            << "n.txt" << QByteArray("\xcf\xf0\xe8\r\n\xe2\xe5\xf2") << false;
        // The explicit length 8 is needed because the literal holds NUL bytes. Without it,
        // QByteArray would stop at the first one.
        QTest::newRow("UTF-16 with its mark") << "n.txt"
                                              << QByteArray("\xff\xfe"
                                                            "a\0\n\0b\0",
                                                            8)
                                              << false;
        // A file name with no extension.
        QTest::newRow("no extension") << "n" << QByteArray("plain") << false;
    }
    void copyHoldsWhatASaveWouldWrite() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, table);
        writeFile(note(name), content);
        OpenNote n(note(name), time.clock());
        QVERIFY(n.loaded);
        [[maybe_unused]] auto &[doc, open, writer, loaded] = n;
        if (table)
            QTextCursor(doc.lastBlock()).insertTable(1, 2);
        at(&doc, 2).insertText(QStringLiteral("Ж"));
        type(&doc, QStringLiteral("z"));
        QCOMPARE(writer.isMirroring(), !table);
        // Forces a write without waiting for a tick.
        writer.writeNow();
        // Compared with DocumentFileBytes under the note's own file state, which is what a save
        // would write.
        QCOMPARE(copyOf(writer, note(name)),
                 DocumentFileBytes(&doc, DocumentKindOf(name), open.fileState()));
        // The content file is named after the copy id, followed by the note's own extension.
        QCOMPARE(RecoveryContentPath(writer.copyId(), note(name))
                     .endsWith("/" + writer.copyId() + FileExtension(name)),
                 true);
    }

    // The copy goes when the edits are saved or dropped, and none is made while they are to
    // be dropped or were never the note's.
    void copyIsRemovedWhenTheEditsAreSavedOrDropped_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("saved") << "saved";
        QTest::newRow("save toggle released") << "released";
        QTest::newRow("every edit undone") << "undone";
        QTest::newRow("another note opened") << "other";
        QTest::newRow("the note reloaded") << "reloaded";
    }
    void copyIsRemovedWhenTheEditsAreSavedOrDropped() {
        QFETCH(QString, way);
        writeFile(note(), "текст");
        writeFile(note("other.txt"), "другой");
        OpenNote n(note(), time.clock());
        QVERIFY(n.loaded);
        [[maybe_unused]] auto &[doc, open, writer, loaded] = n;
        type(&doc, QStringLiteral("!"));
        writer.writeNow();
        QCOMPARE(copyOf(writer, note()), QByteArray("текст!"));
        // One copy means two files.
        QCOMPARE(filesInCopiesFolder(), 2);

        if (way == "saved") {
            QCOMPARE(open.save(&doc, time.wall).status, SaveStatus::Saved);
        } else if (way == "released") {
            // With the writer disabled, neither a tick 60 s later nor writeNow may produce a copy.
            writer.setEnabled(false);
            type(&doc, QStringLiteral("?"));
            time.ms = 60000;
            writer.tick();
            writer.writeNow();
        } else if (way == "undone") {
            // Undoing the single "!" brings the document back to the note as it was loaded.
            doc.undo();
        } else if (way == "other") {
            // A different note is loaded into the same document.
            open.setPath(note("other.txt"));
            QVERIFY(open.load(note("other.txt"), &doc));
        } else {
            // Reloading the same note drops the unsaved edits.
            QVERIFY(open.load(note(), &doc));
        }
        // Removal happens on the writer's thread.
        writer.waitForIdle();
        QCOMPARE(filesInCopiesFolder(), 0);
        QVERIFY(ListRecoveryCopies().isEmpty());
        // The note itself is written only by the save.
        QCOMPARE(readFile(note()), way == "saved" ? QByteArray("текст!") : QByteArray("текст"));
    }

    void noCopyForAnUneditedOrUnreadNote() {
        writeFile(note(), "текст");
        // Content that load refuses, as the assertion below shows.
        writeFile(note("picture.txt"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10));
        OpenNote n(note(), time.clock());
        QVERIFY(n.loaded);
        [[maybe_unused]] auto &[doc, open, writer, loaded] = n;
        // No edits have been made yet, so no copy may appear.
        writer.writeNow();
        // A file that could not be read leaves an editor that is never written over it.
        open.setPath(note("picture.txt"));
        // After the failed load, typing and writeNow must still leave the folder empty.
        QVERIFY(!open.load(note("picture.txt"), &doc));
        type(&doc, QStringLiteral("typed"));
        writer.writeNow();
        writer.waitForIdle();
        QCOMPARE(filesInCopiesFolder(), 0);
    }

    // The note renamed (or its kind changed) while a copy exists: the copy names it at once.
    void copyFollowsTheNote() {
        writeFile(note(), "текст");
        OpenNote n(note(), time.clock());
        QVERIFY(n.loaded);
        [[maybe_unused]] auto &[doc, open, writer, loaded] = n;
        type(&doc, QStringLiteral("!"));
        writer.writeNow();
        writer.waitForIdle();
        // The file is renamed first and the owner is told afterwards. The kind changes from text
        // to RTF, so the content file takes the new extension and holds RTF.
        QVERIFY(QFile::rename(note(), note("renamed.rtf")));
        open.followMove(note(), note("renamed.rtf"));
        writer.waitForIdle();
        const QList<RecoveryCopy> offered = ListRecoveryCopies();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().info.notePath, note("renamed.rtf"));
        QVERIFY(offered.first().contentPath.endsWith(".rtf"));
        QVERIFY(readFile(offered.first().contentPath).startsWith("{\\rtf"));
        // Still two files: the copy's files were replaced, not added to.
        QCOMPARE(filesInCopiesFolder(), 2);
    }

    void firstDifferingLine_data() {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("copyLine");
        QTest::addColumn<QString>("noteLine");
        QTest::newRow("equal") << "a\nb"
                               << "a\nb" << 0 << ""
                               << "";
        QTest::newRow("changed line") << "a\nB\nc"
                                      << "a\nb\nc" << 2 << "B"
                                      << "b";
        QTest::newRow("added at the end") << "a\nb\nnew"
                                          << "a\nb" << 3 << "new"
                                          << "";
        QTest::newRow("removed at the end") << "a"
                                            << "a\nold" << 2 << ""
                                            << "old";
        QTest::newRow("no note") << "text"
                                 << "" << 1 << "text"
                                 << "";
    }
    void firstDifferingLine() {
        QFETCH(QString, copy);
        QFETCH(QString, note);
        QFETCH(int, line);
        const FirstDifference d = FirstDifferingLine(copy, note);
        QCOMPARE(d.line, line);
        // QTEST compares against the data column directly.
        QTEST(d.copyLine, "copyLine");
        QTEST(d.noteLine, "noteLine");
    }

    // What became of the note decides the offer; every choice ends with nothing lost.
    void choicesOnAFoundCopy_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("status");
        QTest::newRow("note unchanged") << "" << int(RecoveryCopy::Note::Unchanged);
        QTest::newRow("note changed") << "changed" << int(RecoveryCopy::Note::Changed);
        QTest::newRow("note deleted") << "deleted" << int(RecoveryCopy::Note::Missing);
        QTest::newRow("folder deleted") << "folder" << int(RecoveryCopy::Note::Missing);
        // The save was cut short after the note was written, before the copy was removed.
        QTest::newRow("note holds the copy") << "saved" << int(RecoveryCopy::Note::Changed);
    }
    void choicesOnAFoundCopy() {
        QFETCH(QString, meanwhile);
        // Both the folder and the file have non-ASCII names, and the file sits one folder below
        // the user files folder.
        const QString path = note(QStringLiteral("Папка/заметка.txt"));
        // Formatted into the name of the file that keeps the note's own text after a restore.
        const QDateTime restoredAt(QDate(2026, 5, 6), QTime(7, 8, 9));
        // Each choice starts from scratch: the folder is wiped and the note is written again.
        for (const char *choice : {"restore", "keep", "discard"}) {
            QDir(UserFilesFolder()).removeRecursively();
            writeFile(path, "строка 1\nстрока 2\n");
            {
                OpenNote n(path, time.clock());
                QVERIFY(n.loaded);
                // "строка 1" is 8 characters with its separator at 8, so position 9 is the start
                // of the second line. That gives "новая строка 2".
                at(&n.doc, 9).insertText(QStringLiteral("новая "));
                n.writer.writeNow();
                n.writer.waitForIdle();
                // The program ends here without a save: the copy stays.
            }
            const QByteArray recovered = "строка 1\nновая строка 2\n";
            // What the note holds on disk at the time of the choice. The branches below update it.
            QByteArray current = "строка 1\nстрока 2\n";
            if (meanwhile == "changed")
                writeFile(path, current = "правка другой программы\n");
            else if (meanwhile == "deleted")
                QFile::remove(path);
            else if (meanwhile == "folder")
                QDir(ParentPath(path)).removeRecursively();
            else if (meanwhile == "saved")
                writeFile(path, current = recovered);
            // The note is absent only in the "deleted" and "folder" rows.
            const bool noteIsThere =
                meanwhile.isEmpty() || meanwhile == "changed" || meanwhile == "saved";

            const QList<RecoveryCopy> offered = ListRecoveryCopies();
            QCOMPARE(offered.size(), 1);
            const RecoveryCopy copy = offered.first();
            QTEST(int(copy.note), "status");
            QCOMPARE(copy.info.notePath, path);
            QCOMPARE(copy.difference.line, meanwhile.isEmpty() ? 2 : meanwhile == "saved" ? 0 : 1);
            QCOMPARE(copy.difference.copyLine, meanwhile.isEmpty()
                                                   ? QStringLiteral("новая строка 2")
                                               : meanwhile == "saved" ? QString()
                                                                      : QStringLiteral("строка 1"));

            // Shared start of the names of files kept beside the note.
            const QString stem = ParentPath(path) + QStringLiteral("заметка");
            if (qstrcmp(choice, "restore") == 0) {
                const RecoveryOutcome outcome = RestoreRecoveryCopy(copy, restoredAt);
                QVERIFY2(outcome.ok, qPrintable(outcome.error));
                QCOMPARE(readFile(path), recovered);
                // The note's own text is kept beside it only when the copy lacks it: the note
                // was changed after the edits began.
                if (meanwhile != "changed") {
                    // An empty path means nothing was kept beside, and the folder holds only the
                    // note.
                    QVERIFY(outcome.path.isEmpty());
                    QCOMPARE(QDir(ParentPath(path)).entryList(QDir::Files),
                             QStringList{QStringLiteral("заметка.txt")});
                } else {
                    QCOMPARE(outcome.path,
                             stem + QStringLiteral(" (до восстановления 2026-05-06 07-08-09).txt"));
                    QCOMPARE(readFile(outcome.path), current);
                }
            } else if (qstrcmp(choice, "keep") == 0) {
                const RecoveryOutcome outcome = KeepRecoveryCopyBeside(copy);
                QVERIFY2(outcome.ok, qPrintable(outcome.error));
                // time.ms is never moved in this test, so the copy's time is the FakeClock's base
                // wall time, which names the kept file.
                QCOMPARE(outcome.path,
                         stem + QStringLiteral(" (восстановлено 2026-03-04 10-20-30).txt"));
                QCOMPARE(readFile(outcome.path), recovered);
                // Keeping the copy beside never touches the note. readFile gives "<missing>" when
                // the note is absent.
                QCOMPARE(readFile(path), noteIsThere ? current : QByteArray("<missing>"));
            } else {
                // Discarding removes only the copy's files.
                RemoveRecoveryCopyFiles(copy.info.id);
                QCOMPARE(readFile(path), noteIsThere ? current : QByteArray("<missing>"));
            }
            // Every choice ends with no copy listed and no file left.
            QVERIFY(ListRecoveryCopies().isEmpty());
            QCOMPARE(filesInCopiesFolder(), 0);
        }
    }

    // A restore that cannot write keeps the copy for another try.
    void failedRestoreKeepsTheCopy() {
        writeFile(note(), "текст");
        RecoveryCopyInfo info;
        // Written directly, with no time set.
        info.id = QStringLiteral("c1");
        info.notePath = note();
        QVERIFY(WriteRecoveryCopyFiles(info, "копия"));
        QFile::remove(note());
        // A folder under the note's path makes writing the note fail.
        QVERIFY(QDir().mkpath(note())); // a folder took the note's name
        // restoredAt is an empty QDateTime. The failure must come with an error text and must
        // leave the copy in place.
        const RecoveryOutcome outcome = RestoreRecoveryCopy(ListRecoveryCopies().first(), {});
        QVERIFY(!outcome.ok);
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(ListRecoveryCopies().size(), 1);
    }

    // Half-written copies (a crash between the two files) are passed over; a note's name that
    // is not UTF-8 comes back byte for byte.
    void copiesOnDisk() {
        RecoveryCopyInfo info;
        info.id = QStringLiteral("incomplete");
        info.notePath = note();
        QVERIFY(WriteRecoveryCopyFiles(info, "x"));
        // Only the description is left, and the listing skips such a half-written copy, so one
        // copy is offered below.
        QFile::remove(RecoveryContentPath(info.id, info.notePath));

        // The name is built from native bytes, so it does not pass through UTF-8.
        const QString raw = PathFromNative(NativePath(UserFilesFolder()) + rawnames::kDocument);
        info.id = QStringLiteral("raw");
        info.notePath = raw;
        // 5 ms, so the check also covers milliseconds surviving the round trip.
        info.time = QDateTime(QDate(2026, 1, 1), QTime(1, 1, 1, 5));
        QVERIFY(WriteRecoveryCopyFiles(info, "{\\rtf1 x}"));
        const QList<RecoveryCopy> offered = ListRecoveryCopies();
        QCOMPARE(offered.size(), 1);
        // Compared in native form, byte for byte.
        QCOMPARE(NativePath(offered.first().info.notePath), NativePath(raw));
        QCOMPARE(offered.first().info.time, info.time);
        // Nothing exists at the raw path, so the note counts as missing.
        QCOMPARE(offered.first().note, RecoveryCopy::Note::Missing);
        QVERIFY(RestoreRecoveryCopy(offered.first(), {}).ok);
        // The restore created the file under its raw name, holding the copy's bytes.
        QCOMPARE(rawnames::content(NativePath(UserFilesFolder()) + rawnames::kDocument),
                 QByteArray("{\\rtf1 x}"));
        ::unlink((NativePath(UserFilesFolder()) + rawnames::kDocument).constData());
    }

    // A note whose name is as long as the file system allows is restored and kept beside
    // under shortened names.
    void copiesOfALongNamedNote() {
        // 125 two-byte characters plus "a.txt" make 255 native bytes, as the next line checks.
        const QString longNote = note(QString(125, QChar(0x0436)) + QStringLiteral("a.txt"));
        QCOMPARE(NativePath(LastPathPart(longNote)).size(), 255);
        // Each round writes the note and the copy again under the same id, so the two outcomes
        // start alike.
        for (const bool restore : {true, false}) {
            writeFile(longNote, "заметка");
            RecoveryCopyInfo info;
            info.id = QStringLiteral("long");
            info.notePath = longNote;
            info.time = QDateTime(QDate(2026, 1, 1), QTime(1, 1, 1));
            QVERIFY(WriteRecoveryCopyFiles(info, "копия"));
            const RecoveryCopy copy = ListRecoveryCopies().first();
            const RecoveryOutcome outcome =
                restore ? RestoreRecoveryCopy(copy, info.time) : KeepRecoveryCopyBeside(copy);
            QVERIFY2(outcome.ok, qPrintable(outcome.error));
            // The name of the extra file is shortened enough to fit into 255 bytes.
            QVERIFY(NativePath(LastPathPart(outcome.path)).size() <= 255);
            QCOMPARE(readFile(outcome.path), restore ? QByteArray("заметка") : QByteArray("копия"));
            // No copy is left, so the next round can reuse the id "long".
            QVERIFY(ListRecoveryCopies().isEmpty());
        }
    }
};

// Creates the application object and runs each private slot, with init and cleanup around every
// one.
QTEST_MAIN(TestRecoveryCopies)
#include "tst_recoverycopies.moc"
