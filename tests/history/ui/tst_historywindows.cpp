/*
 * Drives VersionsWindow and DeletedWindow directly against a NoteHistory kept in a fresh temporary
 * home, checking their lists, previews and buttons. Versions are made by the save helper, which
 * saves the note through an OpenDocument whose replaced-content keeper is the history, so each
 * save keeps the previous text. A controllable clock, advanced a minute per save, gives each kept
 * version a known time. The windows reach the editor only through Host callbacks, which the tests
 * replace with counters and lists to see what a button asked for.
 */
#include "history/notehistory.h"
#include "history/ui/deletedwindow.h"
#include "history/ui/versionswindow.h"
#include "store/opendocument.h"
#include "store/paths.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

// The history's windows: what they list and what their buttons do.
class TestHistoryWindows : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    // The start time is reset by init. The histories read it through setClock, so the times shown
    // in the lists are predictable.
    QDateTime clock;
    QStringList reports;

    static QString note() { return UserFilesFolder() + QStringLiteral("note.txt"); }

    // Replaces the whole text and saves, so the note's text before this call becomes a kept
    // version stamped with the current clock. The clock then moves on 60 seconds.
    void save(NoteHistory *history, const QString &text) {
        OpenDocument document;
        document.setReplacedContentKeeper(history);
        document.setPath(note());
        QTextDocument doc;
        QVERIFY(document.load(note(), &doc));
        QTextCursor cursor(&doc);
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
        QCOMPARE(document.save(&doc, clock).status, SaveStatus::Saved);
        clock = clock.addSecs(60);
    }

    // Builds a Host whose save always succeeds and is counted, whose reloads record the path, and
    // whose reports go into reports. copyAdded is left unset.
    VersionsWindow::Host versionsHost(int *saves, QStringList *reloads) {
        VersionsWindow::Host host;
        host.saveOpenDocument = [saves] {
            ++*saves;
            return true;
        };
        host.reloadDocument = [reloads](const QString &path) { reloads->append(path); };
        host.report = [this](QWidget *, const QString &text) { reports.append(text); };
        return host;
    }

private slots:
    void init() {
        home.emplace();
        reports.clear();
        clock = QDateTime(QDate(2026, 4, 1), QTime(9, 30));
        writeFile(note(), "one\ntwo\n");
    }
    void cleanup() { home.reset(); }

    // Newest first, with time, size and the changed line; the chosen one shown read-only.
    void listsVersionsNewestFirst() {
        NoteHistory history(ProgramFolder());
        history.setClock([this] { return clock; });
        // The first save keeps "one\ntwo\n" at the start time, and the second keeps "one\nTWO\n" a
        // minute later.
        save(&history, QStringLiteral("one\nTWO\n"));
        save(&history, QStringLiteral("one\nTWO\nthree\n"));
        int saves = 0;
        QStringList reloads;
        VersionsWindow window(&history, note(), versionsHost(&saves, &reloads));
        QTreeWidget *list = window.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        // Row 0 is the newer version. Its size column counts the 8 bytes of "one\nTWO\n".
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026-04-01 09:31:00"));
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("8 байт"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("2026-04-01 09:30:00"));
        // The third column shows the changed line, here the lowercase two.
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("two"));
        QVERIFY(window.preview()->isReadOnly());
        // With nothing chosen, the preview shows the first row.
        QCOMPARE(window.preview()->toPlainText(), QStringLiteral("one\nTWO\n"));
        list->setCurrentItem(list->topLevelItem(1));
        QCOMPARE(window.preview()->toPlainText(), QStringLiteral("one\ntwo\n"));
        for (QWidget *control : std::initializer_list<QWidget *>{
                 list, window.preview(), window.restoreButton(), window.copyButton()})
            QVERIFY(!control->accessibleName().isEmpty());
    }

    // "Восстановить эту версию" saves the editor first, writes the version, keeps what it
    // replaced and has the editor load the note again.
    void restoreFromTheWindow() {
        NoteHistory history(ProgramFolder());
        history.setClock([this] { return clock; });
        save(&history, QStringLiteral("changed\n"));
        int saves = 0;
        QStringList reloads;
        VersionsWindow window(&history, note(), versionsHost(&saves, &reloads));
        // Only one version exists, the original "one\ntwo\n".
        window.list()->setCurrentItem(window.list()->topLevelItem(0));
        window.restoreButton()->click();
        QCOMPARE(readFile(note()), QByteArray("one\ntwo\n"));
        QCOMPARE(saves, 1);
        QCOMPARE(reloads, QStringList{note()});
        // The restore kept the replaced "changed\n" as a new, newest version.
        QCOMPARE(window.list()->topLevelItemCount(), 2);
        window.list()->setCurrentItem(window.list()->topLevelItem(0));
        QCOMPARE(window.preview()->toPlainText(), QStringLiteral("changed\n"));
    }

    // A failed save of the editor stops the restore: the note keeps its content.
    void failedSaveStopsTheRestore() {
        // No row is chosen explicitly. The refused save is what must stop the restore.
        NoteHistory history(ProgramFolder());
        save(&history, QStringLiteral("changed\n"));
        QStringList reloads;
        VersionsWindow::Host host;
        host.saveOpenDocument = [] { return false; };
        host.reloadDocument = [&reloads](const QString &path) { reloads.append(path); };
        host.report = [this](QWidget *, const QString &text) { reports.append(text); };
        VersionsWindow window(&history, note(), host);
        window.restoreButton()->click();
        QCOMPARE(readFile(note()), QByteArray("changed\n"));
        QVERIFY(reloads.isEmpty());
    }

    // "Сохранить как копию" writes the version beside the note.
    void copyFromTheWindow() {
        NoteHistory history(ProgramFolder());
        history.setClock([this] { return clock; });
        save(&history, QStringLiteral("changed\n"));
        int saves = 0;
        QStringList reloads;
        QStringList copies;
        VersionsWindow::Host host = versionsHost(&saves, &reloads);
        host.copyAdded = [&copies](const QString &path) { copies.append(path); };
        VersionsWindow window(&history, note(), host);
        window.copyButton()->click();
        // The copy's name adds the kept version's time to the note's base name, here the start
        // time written with dashes.
        const QString copy =
            UserFilesFolder() + QStringLiteral("note (версия 2026-04-01 09-30-00).txt");
        QCOMPARE(copies, QStringList{copy});
        QCOMPARE(readFile(copy), QByteArray("one\ntwo\n"));
        QCOMPARE(readFile(note()), QByteArray("changed\n"));
        QCOMPARE(reports.size(), 1);
        QVERIFY(
            reports.constFirst().contains(QStringLiteral("note (версия 2026-04-01 09-30-00).txt")));
    }

    // The deleted items with their former paths and times; "Восстановить" brings one back.
    void deletedWindowRestores() {
        NoteHistory history(ProgramFolder());
        history.setClock([this] { return clock; });
        const QString folder = UserFilesFolder() + QStringLiteral("Папка");
        writeFile(folder + QStringLiteral("/inside.txt"), "inside");
        // The folder is kept two minutes before the note, so the note lists first.
        QVERIFY(history.keepDeletedItem(folder));
        clock = clock.addSecs(120);
        QVERIFY(history.keepDeletedItem(note()));
        QStringList restored;
        DeletedWindow::Host host;
        host.itemRestored = [&restored](const QString &path) { restored.append(path); };
        host.report = [this](QWidget *, const QString &text) { reports.append(text); };
        DeletedWindow window(&history, host);
        QCOMPARE(window.list()->topLevelItemCount(), 2);
        QCOMPARE(window.list()->topLevelItem(0)->text(0), QStringLiteral("note.txt"));
        // The second column shows the former path starting at UserFiles, and the third shows the
        // deletion time two minutes after the start.
        QCOMPARE(window.list()->topLevelItem(0)->text(1), QStringLiteral("UserFiles/note.txt"));
        QCOMPARE(window.list()->topLevelItem(0)->text(2), QStringLiteral("2026-04-01 09:32:00"));
        // A folder is shown by name with a trailing slash.
        QCOMPARE(window.list()->topLevelItem(1)->text(0), QStringLiteral("Папка/"));
        QVERIFY(!window.restoreButton()->accessibleName().isEmpty());
        window.list()->setCurrentItem(window.list()->topLevelItem(1));
        window.restoreButton()->click();
        QCOMPARE(restored, QStringList{folder});
        QCOMPARE(readFile(folder + QStringLiteral("/inside.txt")), QByteArray("inside"));
        // A restored item leaves the list, and a successful restore produces no report.
        QCOMPARE(window.list()->topLevelItemCount(), 1);
        QVERIFY(reports.isEmpty());
    }
};

QTEST_MAIN(TestHistoryWindows)
#include "tst_historywindows.moc"
