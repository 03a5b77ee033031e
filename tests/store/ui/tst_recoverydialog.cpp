/*
 * Tests the recovery dialog against real recovery copies written into a temporary home. Each test
 * starts with three notes in three states: one still matching the text its copy's edits began
 * from, one changed after that, and one with no file at all. dialog() builds a fresh dialog from
 * the copies on disk and replaces its question and report callbacks with recorders. It also fixes
 * the dialog's clock. A test selects a row, then restores, keeps or discards it by button or by
 * method, and checks the note files, the copies still listed, the rows left and the signals
 * emitted.
 */
#include "store/paths.h"
#include "store/recoverycopies.h"
#include "store/ui/recoverydialog.h"
#include "widgets/glintbutton.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

// The window that offers the unsaved text found after a crash: what each row says, and that
// each choice does what it says on disk and nothing else.
class TestRecoveryDialog : public QObject {
    Q_OBJECT

    std::optional<TemporaryHome> home;
    // Every confirmation text the dialog asked for, in order; a test counts them to tell whether
    // an action needed consent at all.
    QStringList questions;
    QStringList reports;
    // What each question returns; init sets it back to true, so only a test that sets it false
    // sees a refusal.
    bool answer = true;

    // Plain concatenation, so the folder string from UserFilesFolder() is expected to end with a
    // separator.
    static QString note(const QString &name) { return UserFilesFolder() + name; }

    // A copy of `name`, whose edits started from `base` (the note's content then).
    static void makeCopy(const QString &id, const QString &name, const QByteArray &base,
                         const QByteArray &copy, int minute) {
        RecoveryCopyInfo info;
        info.id = id;
        info.notePath = note(name);
        // The base hash is how the dialog tells whether the note still holds the text the edits
        // began from: kept.txt gets its exact file contents, changed.txt gets other text, and
        // gone.txt has no file to compare.
        info.baseHash = QCryptographicHash::hash(base, QCryptographicHash::Sha256);
        // Only the minute varies, so the three copies are a minute apart and the second column
        // shows them apart.
        info.time = QDateTime(QDate(2026, 2, 3), QTime(4, minute, 6));
        // A failed QVERIFY returns only from this helper, not from the test that called it; that
        // test goes on and fails at its later checks.
        QVERIFY(WriteRecoveryCopyFiles(info, copy));
    }

    // The dialog over what is on disk, its questions and reports recorded.
    std::unique_ptr<RecoveryDialog> dialog() {
        // The list is read from disk at each call, so a second dialog() sees only the copies that
        // remain at that moment.
        auto d = std::make_unique<RecoveryDialog>(ListRecoveryCopies());
        // Recording callbacks keep the dialog from opening message boxes; the lambdas capture
        // this, so the dialog must not outlive the test object.
        d->setQuestion([this](QWidget *, const QString &text) {
            questions << text;
            return answer;
        });
        d->setReport([this](QWidget *, const QString &text) { reports << text; });
        // A fixed clock makes the name of the file saved beside an overwritten note predictable.
        d->setClock([] { return QDateTime(QDate(2026, 2, 3), QTime(5, 0, 0)); });
        return d;
    }

    // The three column texts of row i: the note with any remark on its state, the copy's time, and
    // the first line where the copy differs.
    static QStringList row(const RecoveryDialog &d, int i) {
        const QTreeWidgetItem *item = d.list()->topLevelItem(i);
        return {item->text(0), item->text(1), item->text(2)};
    }

private slots:
    void init() {
        // emplace destroys the previous home before making a new one, so each test starts from an
        // empty store.
        home.emplace();
        questions.clear();
        reports.clear();
        answer = true;
        // kept.txt holds exactly its copy's base, so it counts as unchanged; changed.txt holds
        // text unlike its base.
        writeFile(note("kept.txt"), "один\nдва\n");
        writeFile(note("changed.txt"), "другая программа\n");
        makeCopy("a", "kept.txt", "один\nдва\n", "один\nдва и три\n", 1);
        makeCopy("b", "changed.txt", "старое\n", "старое и новое\n", 2);
        makeCopy("c", "gone.txt", "было\n", "было и стало\n", 3);
    }
    void cleanup() { home.reset(); }

    void rowsShowWhatWasFound() {
        const auto d = dialog();
        QCOMPARE(d->list()->topLevelItemCount(), 3);
        QCOMPARE(row(*d, 0),
                 QStringList({"UserFiles/kept.txt", "03.02.2026 04:01:06", "строка 2: два и три"}));
        QCOMPARE(row(*d, 1), QStringList({"UserFiles/changed.txt (изменён после копии)",
                                          "03.02.2026 04:02:06", "строка 1: старое и новое"}));
        QCOMPARE(row(*d, 2), QStringList({"UserFiles/gone.txt (файла больше нет)",
                                          "03.02.2026 04:03:06", "строка 1: было и стало"}));
        for (QWidget *control :
             {static_cast<QWidget *>(d->list()), static_cast<QWidget *>(d->restoreButton()),
              static_cast<QWidget *>(d->keepButton()), static_cast<QWidget *>(d->discardButton()),
              static_cast<QWidget *>(d->closeButton())})
            QVERIFY(!control->accessibleName().isEmpty());
        // With only a line number and the third field set, the line is reported as removed and
        // that field is quoted; a default value reports that the copy matches.
        QCOMPARE(RecoveryDialog::differenceText({3, "", "удалённая"}),
                 QStringLiteral("строка 3 удалена: удалённая"));
        QCOMPARE(RecoveryDialog::differenceText({}),
                 QStringLiteral("текст совпадает с документом"));
    }

    void restoreWritesTheNote() {
        const auto d = dialog();
        QSignalSpy restored(d.get(), &RecoveryDialog::noteRestored);
        d->list()->setCurrentItem(d->list()->topLevelItem(0));
        QTest::mouseClick(d->restoreButton(), Qt::LeftButton);
        QVERIFY(questions.isEmpty()); // the note is as the copy left it: nothing to ask
        QCOMPARE(readFile(note("kept.txt")), QByteArray("один\nдва и три\n"));
        // The note was what the edits began from: nothing of it is lost, nothing kept beside.
        QVERIFY(!QFile::exists(note("kept (до восстановления 2026-02-03 05-00-00).txt")));
        // The second argument of noteRestored is empty because nothing was saved beside the note.
        QCOMPARE(restored.size(), 1);
        QCOMPARE(restored.first(), QVariantList({note("kept.txt"), QString()}));
        // A restored copy leaves both the list and the disk.
        QCOMPARE(d->list()->topLevelItemCount(), 2);
        QCOMPARE(ListRecoveryCopies().size(), 2);

        // A note gone meanwhile is made again, with nothing to keep beside it.
        d->list()->setCurrentItem(d->list()->topLevelItem(1));
        // The rows moved up after the first restore, so index 1 is now gone.txt.
        d->restoreSelected();
        QCOMPARE(readFile(note("gone.txt")), QByteArray("было и стало\n"));
        QCOMPARE(restored.last(), QVariantList({note("gone.txt"), QString()}));
    }

    // A note changed after the copy is written only when the user says so.
    void restoreOverAChangedNoteAsksFirst() {
        const auto d = dialog();
        d->list()->setCurrentItem(d->list()->topLevelItem(1));
        // A refusal must leave the note, the copy and the row as they were.
        answer = false;
        d->restoreSelected();
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.first().contains("UserFiles/changed.txt"));
        QCOMPARE(readFile(note("changed.txt")), QByteArray("другая программа\n"));
        QCOMPARE(ListRecoveryCopies().size(), 3);
        QCOMPARE(d->list()->topLevelItemCount(), 3);

        // With consent, the current text is first saved beside the note under a name stamped with
        // the clock's time; then the note is overwritten and the copy dropped.
        answer = true;
        d->restoreSelected();
        QCOMPARE(readFile(note("changed.txt")), QByteArray("старое и новое\n"));
        QCOMPARE(readFile(note("changed (до восстановления 2026-02-03 05-00-00).txt")),
                 QByteArray("другая программа\n"));
        QCOMPARE(ListRecoveryCopies().size(), 2);
    }

    void keepMakesANoteBeside() {
        const auto d = dialog();
        QSignalSpy added(d.get(), &RecoveryDialog::noteAdded);
        d->list()->setCurrentItem(d->list()->topLevelItem(1));
        QTest::mouseClick(d->keepButton(), Qt::LeftButton);
        // Keep names the new note with the copy's own time, not the clock's, and leaves the
        // original note alone.
        const QString beside = note("changed (восстановлено 2026-02-03 04-02-06).txt");
        QCOMPARE(readFile(beside), QByteArray("старое и новое\n"));
        QCOMPARE(readFile(note("changed.txt")), QByteArray("другая программа\n"));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), beside);
        QCOMPARE(ListRecoveryCopies().size(), 2);
    }

    void discardAsksAndTouchesNoNote() {
        const auto d = dialog();
        d->list()->setCurrentItem(d->list()->topLevelItem(0));
        answer = false;
        // Discard asks even for an unchanged note: two attempts give two questions.
        QTest::mouseClick(d->discardButton(), Qt::LeftButton);
        QCOMPARE(ListRecoveryCopies().size(), 3);
        answer = true;
        d->discardSelected();
        QCOMPARE(questions.size(), 2);
        QCOMPARE(ListRecoveryCopies().size(), 2);
        // Discarding removes only the copy; the note keeps its current text.
        QCOMPARE(readFile(note("kept.txt")), QByteArray("один\nдва\n"));
        QCOMPARE(d->list()->topLevelItemCount(), 2);
    }

    // Closing decides nothing; deciding the last copy closes the window.
    void closingKeepsTheCopies() {
        auto d = dialog();
        d->show();
        QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        // The Close button rejects the dialog, and all three copies remain.
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(ListRecoveryCopies().size(), 3);

        d = dialog();
        d->show();
        // The test selects no row, yet three calls remove all three copies, so a row stays current
        // after each removal.
        for (int i = 0; i < 3; ++i)
            d->discardSelected();
        // Deciding the last copy accepts the dialog and hides it.
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->isVisible());
        QVERIFY(!HasRecoveryCopies());
    }

    // A choice that fails says why and keeps the copy.
    void failureKeepsTheCopy() {
        // A folder at the note's path makes writing the restored file fail.
        QVERIFY(QDir().mkpath(note("gone.txt"))); // a folder took the note's name
        const auto d = dialog();
        d->list()->setCurrentItem(d->list()->topLevelItem(2));
        d->restoreSelected();
        // The failure goes to the report callback once and names the note; the row and the copy
        // stay.
        QCOMPARE(reports.size(), 1);
        QVERIFY(
            reports.first().startsWith("Не удалось восстановить документ \"UserFiles/gone.txt\""));
        QCOMPARE(d->list()->topLevelItemCount(), 3);
        QCOMPARE(ListRecoveryCopies().size(), 3);
    }
};

// QTEST_MAIN creates a full application object, which the dialog's widgets need.
QTEST_MAIN(TestRecoveryDialog)
#include "tst_recoverydialog.moc"
