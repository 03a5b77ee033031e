#include "store/documentsave.h"
#include "store/opendocument.h"
#include "store/paths.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

// When the editor's text goes back to its note, and where it goes when the note cannot take
// it.
class TestDocumentSave : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    const QDateTime now{QDate(2026, 1, 2), QTime(3, 4, 5)};

    static QString note() { return UserFilesFolder() + QStringLiteral("note.txt"); }

    static struct stat statOf(const QString &path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info;
    }

    // The note loaded into `doc`, as the editor holds it after a click.
    static void open(QTextDocument *doc, DocumentFileState *state) {
        QVERIFY(LoadDocumentFile(note(), doc, state));
    }

    static void type(QTextDocument *doc, const QString &text) {
        QTextCursor cursor(doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }

private slots:
    void init() {
        home.emplace();
        writeFile(note(), "read");
    }
    void cleanup() { home.reset(); }

    // Leaving, refreshing or closing without an edit never touches the file.
    void uneditedNoteIsNeverWritten() {
        QTextDocument doc;
        DocumentFileState state;
        open(&doc, &state);
        const struct stat before = statOf(note());
        QCOMPARE(SaveEditedDocument(note(), &doc, &state, now).status, SaveStatus::NothingToSave);
        const struct stat after = statOf(note());
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        // A change of kind rewrites it anyway.
        QCOMPARE(SaveEditedDocument(note(), &doc, &state, now, SaveMode::Always).status,
                 SaveStatus::Saved);
    }

    void editedNoteIsSaved() {
        QTextDocument doc;
        DocumentFileState state;
        open(&doc, &state);
        type(&doc, " and typed");
        QCOMPARE(SaveEditedDocument(note(), &doc, &state, now).status, SaveStatus::Saved);
        QCOMPARE(readFile(note()), QByteArray("read and typed"));
        QVERIFY(!doc.isModified());
    }

    // After a conflict the copy is the document: later saves go there, not into more copies.
    void conflictCopyIsFollowed() {
        QTextDocument doc;
        DocumentFileState state;
        open(&doc, &state);
        writeFile(note(), "theirs");
        type(&doc, " mine");
        const SaveOutcome first = SaveEditedDocument(note(), &doc, &state, now);
        QCOMPARE(first.status, SaveStatus::ConflictCopy);
        QCOMPARE(first.copyPath, UserFilesFolder() + "note (конфликт 2026-01-02 03-04-05).txt");
        QCOMPARE(state.path, first.copyPath);
        QCOMPARE(readFile(note()), QByteArray("theirs"));
        QCOMPARE(readFile(first.copyPath), QByteArray("read mine"));

        type(&doc, " again");
        QCOMPARE(SaveEditedDocument(first.copyPath, &doc, &state, now).status, SaveStatus::Saved);
        QCOMPARE(readFile(first.copyPath), QByteArray("read mine again"));
        QCOMPARE(QDir(UserFilesFolder()).entryList(QDir::Files).size(), 2);
    }

    // The open document has one record of its path: a conflict copy, a rename of the note or
    // of a folder above it, and a change of kind all move it, and its file state with it.
    void openDocumentFollowsItsFile() {
        QTextDocument doc;
        OpenDocument open;
        open.setPath(note());
        QVERIFY(open.load(note(), &doc));
        const QString folder = UserFilesFolder() + "Sub/";
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::rename(note(), folder + "note.txt"));
        QVERIFY(!open.followMove(UserFilesFolder() + "other.txt", UserFilesFolder() + "x.txt"));
        QVERIFY(open.followMove(note(), folder + "note.txt"));
        QCOMPARE(open.path(), folder + "note.txt");
        QCOMPARE(open.fileState().path, folder + "note.txt");
        QVERIFY(QDir(UserFilesFolder()).rename("Sub", "Renamed"));
        QVERIFY(open.followMove(UserFilesFolder() + "Sub", UserFilesFolder() + "Renamed"));
        QCOMPARE(open.path(), UserFilesFolder() + "Renamed/note.txt");

        // A rename is no change of content: the edit is saved in place, not into a copy.
        type(&doc, " moved");
        QCOMPARE(open.save(&doc, now).status, SaveStatus::Saved);
        QCOMPARE(readFile(open.path()), QByteArray("read moved"));

        writeFile(open.path(), "theirs");
        type(&doc, " again");
        const SaveOutcome outcome = open.save(&doc, now);
        QCOMPARE(outcome.status, SaveStatus::ConflictCopy);
        QCOMPARE(open.path(), outcome.copyPath);
    }

    // A note deleted or replaced by a folder is not made again, but the text is kept.
    void goneNoteGetsARecoveryCopy_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by a folder") << true;
    }
    void goneNoteGetsARecoveryCopy() {
        QFETCH(bool, folder);
        QTextDocument doc;
        DocumentFileState state;
        open(&doc, &state);
        type(&doc, " kept");
        QVERIFY(QFile::remove(note()));
        if (folder)
            QVERIFY(QDir().mkpath(note()));
        const SaveOutcome outcome = SaveEditedDocument(note(), &doc, &state, now);
        QCOMPARE(outcome.status, SaveStatus::RescueCopy);
        QCOMPARE(outcome.copyPath, ProgramFolder() + "Recovered/note (2026-01-02 03-04-05).txt");
        QCOMPARE(readFile(outcome.copyPath), QByteArray("read kept"));
        QCOMPARE(QFileInfo(note()).isDir(), folder);
        QVERIFY(!QFileInfo(note()).isFile());
    }

    void failedSaveSaysSo() {
        QTextDocument doc;
        DocumentFileState state;
        open(&doc, &state);
        type(&doc, " typed");
        QVERIFY(QFile::setPermissions(note(), QFileDevice::ReadOwner));
        const SaveOutcome outcome = SaveEditedDocument(note(), &doc, &state, now);
        QCOMPARE(outcome.status, SaveStatus::Failed);
        QVERIFY(!outcome.editsAreSafe());
        QVERIFY(!outcome.reason.isEmpty());
        QVERIFY(doc.isModified());
        QCOMPARE(readFile(note()), QByteArray("read"));
    }

    // The editor does not hold a note it could not read: nothing is written over it.
    void unreadNoteIsNeverWritten() {
        writeFile(note(), QByteArray("bin\0ary", 7));
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(!LoadDocumentFile(note(), &doc, &state));
        type(&doc, "typed over nothing");
        QCOMPARE(SaveEditedDocument(note(), &doc, &state, now).status, SaveStatus::NothingToSave);
        QCOMPARE(readFile(note()), QByteArray("bin\0ary", 7));
        QCOMPARE(QDir(UserFilesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"note.txt"});
        QVERIFY(!QFileInfo::exists(RescueFolder()));
    }
};

QTEST_MAIN(TestDocumentSave)
#include "tst_documentsave.moc"
