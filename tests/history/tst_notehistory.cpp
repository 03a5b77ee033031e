#include "history/changedline.h"
#include "history/notehistory.h"
#include "history/retention.h"
#include "history/versionpack.h"
#include "platform/nativepath.h"
#include "store/opendocument.h"
#include "store/paths.h"

#include "fulldisk.h"
#include "rawnames.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <optional>

// Every version of a note Quillo replaces and every item it deletes can be brought back.
class TestNoteHistory : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    QDateTime clock;

    static QString note() { return UserFilesFolder() + QStringLiteral("note.txt"); }

    std::unique_ptr<NoteHistory> makeHistory(const QString &program = ProgramFolder()) {
        auto history = std::make_unique<NoteHistory>(program);
        history->setClock([this] { return clock; });
        return history;
    }

    // The note opened, its text replaced by `text` as typed, and saved as the editor saves.
    static SaveStatus saveAs(NoteHistory *history, const QString &path, const QString &text) {
        OpenDocument document;
        document.setReplacedContentKeeper(history);
        document.setPath(path);
        QTextDocument doc;
        if (!document.load(path, &doc))
            return SaveStatus::Failed;
        QTextCursor cursor(&doc);
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        return document.save(&doc, QDateTime::currentDateTime()).status;
    }

    static QStringList versionTexts(NoteHistory *history, const QString &path) {
        QStringList texts;
        for (const NoteVersion &v : history->versions(path)) {
            QByteArray content;
            QString error;
            if (!history->readVersion(path, v.number, &content, &error))
                content = "<unreadable: " + error.toUtf8() + '>';
            texts.append(QString::fromUtf8(content));
        }
        return texts;
    }

private slots:
    void init() {
        home.emplace();
        clock = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        writeFile(note(), "first");
    }
    void cleanup() { home.reset(); }

    // A save that changes the note keeps what it replaced; one without changes keeps nothing.
    void versionsAppearOnChangingSaves_data() {
        QTest::addColumn<QStringList>("saves");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("one change") << QStringList{"second"} << QStringList{"first"};
        QTest::newRow("same text") << QStringList{"first"} << QStringList{};
        QTest::newRow("two changes")
            << QStringList{"second", "third"} << QStringList{"first", "second"};
        QTest::newRow("back and forth")
            << QStringList{"second", "first", "second"} << QStringList{"first", "second", "first"};
        QTest::newRow("saved twice alike")
            << QStringList{"second", "second"} << QStringList{"first"};
    }
    void versionsAppearOnChangingSaves() {
        QFETCH(QStringList, saves);
        QFETCH(QStringList, versions);
        auto history = makeHistory();
        for (const QString &text : saves)
            QCOMPARE(saveAs(history.get(), note(), text), SaveStatus::Saved);
        QCOMPARE(versionTexts(history.get(), note()), versions);
        QCOMPARE(readFile(note()), saves.constLast().toUtf8());
    }

    // Versions are differences against each other in packs of limited length: every one of
    // many reads back exactly, across the packs' ends.
    void manyVersionsReadBackExactly() {
        auto history = makeHistory();
        QStringList expected{QStringLiteral("first")};
        QString text;
        for (int i = 0; i < 2 * kMaxPackRecords + 5; ++i)
            text += QStringLiteral("Строка номер %1 с разными словами.\n").arg(i);
        for (int i = 0; i < 2 * kMaxPackRecords + 5; ++i) {
            const QString changed = text + QString::number(i);
            QCOMPARE(saveAs(history.get(), note(), changed), SaveStatus::Saved);
            expected.append(changed);
        }
        expected.removeLast(); // the note holds the last
        QCOMPARE(versionTexts(history.get(), note()), expected);
    }

    void firstChangedLine_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<bool>("rich");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain middle")
            << QByteArray("one\ntwo\nthree") << QByteArray("one\n2\nthree") << false << "two";
        QTest::newRow("plain appended")
            << QByteArray("one") << QByteArray("one\ntwo") << false << "one";
        QTest::newRow("plain cp1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QByteArray("x")
                                      << false << QStringLiteral("Привет");
        QTest::newRow("rtf words")
            << QByteArray("{\\rtf1\n\\pard\\b Hello \\'cf\\'f0\\b0\\par\n}")
            << QByteArray("{\\rtf1\n\\pard Bye\\par\n}") << true << QStringLiteral("Hello Пр");
        QTest::newRow("rtf unicode")
            << QByteArray("{\\rtf1\n\\u1044?\\u1072?\\par\n}") << QByteArray("{\\rtf1\n\\par\n}")
            << true << QStringLiteral("Да");
        QTest::newRow("same") << QByteArray("a") << QByteArray("a") << false << QString();
    }
    void firstChangedLine() {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, next);
        QFETCH(bool, rich);
        QFETCH(QString, line);
        QCOMPARE(FirstChangedLine(version, next, rich), line);
    }

    // Edits dropped on purpose become a version marked as never saved; the note stays.
    void droppedEditsAreKeptUnsaved() {
        auto history = makeHistory();
        OpenDocument document;
        document.setReplacedContentKeeper(history.get());
        document.setPath(note());
        QTextDocument doc;
        QVERIFY(document.load(note(), &doc));
        QTextCursor(&doc).insertText(QStringLiteral("typed "));
        document.keepDroppedEdits(&doc);
        const QList<NoteVersion> versions = history->versions(note());
        QCOMPARE(versions.size(), 1);
        QVERIFY(versions.constFirst().unsaved);
        QCOMPARE(versionTexts(history.get(), note()), QStringList{"typed first"});
        QCOMPARE(readFile(note()), QByteArray("first"));
    }

    // A restore writes the version and keeps the content it replaces, so it can be undone;
    // a copy goes beside the note with the version's time in its name.
    void restoreAndCopy() {
        auto history = makeHistory();
        QCOMPARE(saveAs(history.get(), note(), "second"), SaveStatus::Saved);
        clock = clock.addSecs(65);
        QVERIFY(history->restoreVersion(note(), 1));
        QCOMPARE(readFile(note()), QByteArray("first"));
        QCOMPARE(versionTexts(history.get(), note()), (QStringList{"first", "second"}));
        const QString copy = history->saveVersionCopy(note(), 2);
        QCOMPARE(copy, UserFilesFolder() + QStringLiteral("note (версия 2026-03-10 12-01-05).txt"));
        QCOMPARE(readFile(copy), QByteArray("second"));
        // A second copy of the same version does not replace the first.
        const QString again = history->saveVersionCopy(note(), 2);
        QVERIFY(again != copy);
        QCOMPARE(readFile(again), QByteArray("second"));
    }

    // A deleted folder comes back with its notes, their exact names and their histories.
    void deletedFolderComesBack() {
        auto history = makeHistory();
        const QByteArray folder = NativePath(UserFilesFolder()) + rawnames::kFolder;
        const QByteArray plain = "\xE7\xE0\xEC\xE5\xF2\xEA\xE0.txt"; // "заметка.txt"
        QVERIFY(rawnames::makeFolder(folder + "/inner"));
        QVERIFY(rawnames::makeFile(folder + "/" + rawnames::kDocument, "doc"));
        QVERIFY(rawnames::makeFile(folder + "/inner/" + plain, "bad"));
        QCOMPARE(saveAs(history.get(), PathFromNative(folder + "/inner/" + plain), "changed"),
                 SaveStatus::Saved);
        QVERIFY(history->keepDeletedItem(PathFromNative(folder)));
        QVERIFY(!rawnames::exists(folder));
        const QList<DeletedItem> deleted = history->deletedItems();
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.constFirst().formerPath, PathFromNative(folder));
        QCOMPARE(deleted.constFirst().time, clock);
        QVERIFY(deleted.constFirst().folder);

        QString restored;
        QVERIFY(history->restoreDeletedItem(deleted.constFirst().id, &restored));
        QCOMPARE(NativePath(restored), folder);
        QCOMPARE(rawnames::content(folder + "/" + rawnames::kDocument), QByteArray("doc"));
        QCOMPARE(rawnames::content(folder + "/inner/" + plain), QByteArray("changed"));
        QCOMPARE(versionTexts(history.get(), PathFromNative(folder + "/inner/" + plain)),
                 QStringList{"bad"});
        QVERIFY(history->deletedItems().isEmpty());
    }

    // An item now holding the deleted one's name is never replaced: the restored item goes
    // beside it.
    void restoreNeverOverwrites_data() {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::newRow("a note took the name") << false;
        QTest::newRow("a folder took the name") << true;
    }
    void restoreNeverOverwrites() {
        QFETCH(bool, folderInTheWay);
        auto history = makeHistory();
        QVERIFY(history->keepDeletedItem(note()));
        if (folderInTheWay)
            QVERIFY(QDir().mkpath(note()));
        else
            writeFile(note(), "new note");
        clock = clock.addSecs(3600);
        QString restored;
        QVERIFY(history->restoreDeletedItem(history->deletedItems().constFirst().id, &restored));
        QCOMPARE(restored, UserFilesFolder() +
                               QStringLiteral("note (восстановлено 2026-03-10 13-00-00).txt"));
        QCOMPARE(readFile(restored), QByteArray("first"));
        if (!folderInTheWay)
            QCOMPARE(readFile(note()), QByteArray("new note"));
        else
            QVERIFY(QFileInfo(note()).isDir());
    }

    // A deleted note whose folder is gone too comes back with its folder made again.
    void restoreMakesMissingFolders() {
        auto history = makeHistory();
        const QString deep = UserFilesFolder() + QStringLiteral("a/b/deep.txt");
        writeFile(deep, "deep");
        QVERIFY(history->keepDeletedItem(deep));
        QVERIFY(QDir(UserFilesFolder() + QStringLiteral("a")).removeRecursively());
        QVERIFY(history->restoreDeletedItem(history->deletedItems().constFirst().id));
        QCOMPARE(readFile(deep), QByteArray("deep"));
    }

    // Renaming and moving a note or its folder in Quillo keeps the note's history with it.
    void renameAndMoveKeepHistory_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("noteAfter");
        QTest::newRow("note renamed") << "f/note.txt"
                                      << "f/renamed.txt"
                                      << "f/renamed.txt";
        QTest::newRow("folder renamed") << "f"
                                        << "g"
                                        << "g/note.txt";
        QTest::newRow("folder moved") << "f"
                                      << "h/f"
                                      << "h/f/note.txt";
    }
    void renameAndMoveKeepHistory() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, noteAfter);
        auto history = makeHistory();
        const QString before = UserFilesFolder() + QStringLiteral("f/note.txt");
        writeFile(before, "old");
        QCOMPARE(saveAs(history.get(), before, "new"), SaveStatus::Saved);
        QVERIFY(QDir().mkpath(UserFilesFolder() + QStringLiteral("h")));
        QVERIFY(QDir().rename(UserFilesFolder() + from, UserFilesFolder() + to));
        history->itemMoved(UserFilesFolder() + from, UserFilesFolder() + to);
        const QString after = UserFilesFolder() + noteAfter;
        QCOMPARE(versionTexts(history.get(), after), QStringList{"old"});
        QVERIFY(history->versions(before).isEmpty());
        // A new note at the old place starts a history of its own.
        writeFile(before, "other");
        QCOMPARE(saveAs(history.get(), before, "other 2"), SaveStatus::Saved);
        QCOMPARE(versionTexts(history.get(), before), QStringList{"other"});
        QCOMPARE(versionTexts(history.get(), after), QStringList{"old"});
    }

    void retentionRules_data() {
        QTest::addColumn<QList<int>>("ageHours"); // of each version, oldest first
        QTest::addColumn<QList<int>>("dropped");
        QTest::newRow("within a week all stay") << QList<int>{150, 100, 50, 1} << QList<int>{};
        QTest::newRow("older: the last of each day")
            << QList<int>{24 * 10 + 5, 24 * 10 + 3, 24 * 9 + 5, 1} << QList<int>{0};
        QTest::newRow("older than 90 days: the last of each month")
            << QList<int>{24 * 200, 24 * 199, 24 * 150, 24 * 100, 1} << QList<int>{0};
        QTest::newRow("the newest always stays") << QList<int>{24 * 400, 24 * 399} << QList<int>{0};
        QTest::newRow("only the newest") << QList<int>{24 * 400} << QList<int>{};
    }
    void retentionRules() {
        QFETCH(QList<int>, ageHours);
        QFETCH(QList<int>, dropped);
        // Noon on a day in the middle of a month: the ages above fall on known days.
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
        QList<QDateTime> times;
        for (int hours : ageHours)
            times.append(now.addSecs(-3600LL * hours));
        QList<int> got;
        for (qsizetype i : VersionsPastRetention(times, now))
            got.append(int(i));
        QCOMPARE(got, dropped);
    }

    // With the clock moved on, pruning applies the rules to the kept history: older versions
    // thin out and deleted items go after 90 days.
    void pruneFollowsTheClock() {
        auto history = makeHistory();
        for (const char *text : {"a", "b", "c"}) {
            QCOMPARE(saveAs(history.get(), note(), QString::fromLatin1(text)), SaveStatus::Saved);
            clock = clock.addSecs(60);
        }
        const QString gone = UserFilesFolder() + QStringLiteral("gone.txt");
        writeFile(gone, "gone");
        QVERIFY(history->keepDeletedItem(gone));
        clock = clock.addDays(30);
        history->prune();
        QCOMPARE(versionTexts(history.get(), note()), QStringList{"b"});
        QCOMPARE(history->deletedItems().size(), 1);
        clock = clock.addDays(61);
        history->prune();
        QVERIFY(history->deletedItems().isEmpty());
        QCOMPARE(versionTexts(history.get(), note()), QStringList{"b"});
    }

    // Over the size limit the oldest versions go first, never a note's newest one.
    void sizeLimitDropsOldestFirst() {
        auto history = makeHistory();
        QByteArray noise;
        for (int i = 0; i < 40000; ++i)
            noise.append(char('a' + QRandomGenerator::global()->bounded(26)));
        const QString other = UserFilesFolder() + QStringLiteral("other.txt");
        writeFile(other, noise + "other");
        QCOMPARE(saveAs(history.get(), other, "other 2"), SaveStatus::Saved);
        for (int i = 0; i < 4; ++i) {
            clock = clock.addSecs(60);
            // Each version different throughout, so each takes its whole size.
            QByteArray next;
            for (int j = 0; j < 40000; ++j)
                next.append(char('a' + QRandomGenerator::global()->bounded(26)));
            QCOMPARE(saveAs(history.get(), note(), QString::fromLatin1(next)), SaveStatus::Saved);
        }
        const QList<NoteVersion> before = history->versions(note());
        QCOMPARE(before.size(), 4);
        history->setSizeLimit(history->diskSize() - 40000);
        history->prune();
        const QList<NoteVersion> after = history->versions(note());
        QVERIFY(after.size() < 4);
        QCOMPARE(after.constLast().hash, before.constLast().hash);
        QCOMPARE(history->versions(other).size(), 1); // the other note's only version stays
        // A limit nothing fits under still keeps every note's newest version.
        history->setSizeLimit(1);
        history->prune();
        QCOMPARE(history->versions(note()).size(), 1);
        QCOMPARE(history->versions(note()).constLast().hash, before.constLast().hash);
        QCOMPARE(history->versions(other).size(), 1);
    }

    // A damaged history never stops a save: the save goes on and says the version was not
    // kept.
    void damagedHistoryNeverStopsASave_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("history is a file") << "file";
        QTest::newRow("list of notes is garbage") << "garbage";
        QTest::newRow("read-only history") << "readonly";
    }
    void damagedHistoryNeverStopsASave() {
        QFETCH(QString, damage);
        auto history = makeHistory();
        const QString folder = history->folder();
        if (damage == QLatin1String("file")) {
            writeFile(folder.chopped(1), "not a folder");
        } else if (damage == QLatin1String("garbage")) {
            writeFile(folder + QStringLiteral("paths"), "\x01\x02 garbage");
        } else {
            QVERIFY(QDir().mkpath(folder));
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            if (::geteuid() == 0)
                QSKIP("root writes into a read-only folder");
        }
        QSignalSpy notKept(history.get(), &NoteHistory::versionNotKept);
        QCOMPARE(saveAs(history.get(), note(), "second"), SaveStatus::Saved);
        QCOMPARE(readFile(note()), QByteArray("second"));
        history->waitForIdle();
        QTRY_COMPARE(notKept.size(), 1);
        QCOMPARE(notKept.constFirst().at(0).toString(), note());
        QVERIFY(!notKept.constFirst().at(1).toString().isEmpty());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A full disk: the note takes its new content even when no room is left for the version.
    void fullDiskNeverCostsTheNote() {
        SmallFileSystem disk(QStringLiteral("1m"));
        if (!disk.isMounted())
            QSKIP("mounting a tmpfs needs root");
        const QString program = disk.path();
        const QString path = program + QStringLiteral("UserFiles/big.txt");
        QByteArray old, changed;
        for (int i = 1; i <= 300000; ++i) {
            const bool lineEnd = i % 64 == 0;
            old.append(lineEnd ? '\n' : char('a' + QRandomGenerator::global()->bounded(26)));
            changed.append(lineEnd ? '\n' : char('a' + QRandomGenerator::global()->bounded(26)));
        }
        writeFile(path, old);
        auto history = makeHistory(program);
        QVERIFY(QDir().mkpath(history->folder()));
        // Room for the new content and no more: the old one stays held by the history.
        writeFile(program + QStringLiteral("reserve"), QByteArray(changed.size() + 8192, 'r'));
        disk.fill();
        QVERIFY(QFile::remove(program + QStringLiteral("reserve")));
        QSignalSpy notKept(history.get(), &NoteHistory::versionNotKept);
        QCOMPARE(saveAs(history.get(), path, QString::fromLatin1(changed)), SaveStatus::Saved);
        history->waitForIdle();
        QCOMPARE(readFile(path), changed);
        QTRY_COMPARE(notKept.size(), 1);
        // Nothing half-written is left in the history.
        disk.removeFiller();
        QVERIFY(history->versions(path).isEmpty());
        QCOMPARE(saveAs(history.get(), path, "after"), SaveStatus::Saved);
        QCOMPARE(versionTexts(history.get(), path), QStringList{QString::fromLatin1(changed)});
    }

    // A pack that was cut short or altered reads as damaged, never as another content.
    void damagedPackIsRefused() {
        PackRecord first, second;
        QVERIFY(CompressRecord("hello world", {}, false, "h1", &first));
        QVERIFY(CompressRecord("hello there", "hello world", true, "h2", &second));
        const QByteArray bytes = PackBytes({first, second});
        QList<PackRecord> records;
        QVERIFY(ParsePack(bytes, &records));
        QByteArray content;
        QVERIFY(ReadPackRecord(records, 1, &content));
        QCOMPARE(content, QByteArray("hello there"));
        QVERIFY(!ParsePack(bytes.chopped(3), &records));
        QByteArray altered = bytes;
        altered[altered.size() - 6] = char(altered.at(altered.size() - 6) ^ 0x55);
        QVERIFY(!ParsePack(altered, &records) || !ReadPackRecord(records, 1, &content));
    }
};

QTEST_GUILESS_MAIN(TestNoteHistory)
#include "tst_notehistory.moc"
