/*
 * Qt Test suite that drives two template windows against a live QTextEdit: Details, which applies
 * font templates to the editor's selection, and Form3, which inserts separator strings into it.
 * init gives each test a fresh temporary home, C locale, session and settings object, and cleanup
 * tears them down. Windows that close themselves are built on the heap and watched through
 * QPointer. The others live on the stack. Font dialogs are swapped for lambdas set on the session,
 * so each test chooses the answer and can see what the window passed in.
 */
#include "editor/ui/fontdialog.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "templates/templatesession.h"
#include "templates/ui/details.h"
#include "templates/ui/form3.h"
#include "widgets/glintbutton.h"
#include "widgets/glintlogic.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A cursor with no selection reports the format of the character just before its position, so
// formatAt(editor, 8) reads index 7, the "e" of "second".
QTextCharFormat formatAt(QTextEdit *editor, int position) {
    QTextCursor c(editor->document());
    c.setPosition(position);
    return c.charFormat();
}

// The anchor stays at from and the position moves to to. The new cursor is installed on the editor
// so the window sees the selection. For example, select(editor, 6, 12) covers "second".
void select(QTextEdit *editor, int from, int to) {
    QTextCursor c = editor->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

// The pointer moving over a widget without a button held.
void hover(QWidget *widget, QPoint at = QPoint(3, 3)) {
    // sendEvent delivers the move synchronously, so the window has reacted by the time hover
    // returns.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A window closes by deleting itself once events run.
bool unloaded(const QPointer<QWidget> &window) {
    // qWaitFor keeps processing events for up to 2000 ms. It returns false on timeout, which makes
    // the enclosing QVERIFY fail.
    return QTest::qWaitFor([&] { return window.isNull(); }, 2000);
}

} // namespace

// Per-test fixture. Every member is rebuilt in init and released in cleanup.
class TestTemplateWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> home;
    // Owned through a raw pointer and deleted in cleanup. Windows given it as parent go with it.
    QTextEdit *editor = nullptr;
    // Assigned a fresh value in init, so state such as fontTemplatesReset does not leak between
    // tests.
    TemplateSession session;
    std::unique_ptr<AppSettings> settings;

    // The program's settings, loaded when a window first needs them (after a test wrote the
    // file).
    AppSettings *prefs() {
        // load() runs on every call, so a window built after writeFile still sees that file's
        // contents.
        settings->load();
        return settings.get();
    }

private slots:
    // The temporary home is set up before the settings object is constructed from PrefIniPath().
    // The editor must be exposed, since several tests need real activation and geometry.
    void init() {
        home = std::make_unique<TemporaryHome>();
        QLocale::setDefault(QLocale::c());
        session = TemplateSession();
        settings = std::make_unique<AppSettings>(PrefIniPath());
        editor = new QTextEdit;
        editor->setPlainText("first second third");
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
    }
    // The editor goes first, together with any window parented to it, while the settings and home
    // it may still touch are alive.
    void cleanup() {
        delete editor;
        settings.reset();
        home.reset();
    }

    // Defaults with no settings file. Tooltips number the shortcuts from 1, not 0.
    void detailsAsLoaded() {
        Details window(editor, &session, prefs());
        for (int i = 0; i < kFontTemplateCount; ++i) {
            QCOMPARE(window.Option1(i)->text(), QString("ТестTest"));
            QCOMPARE(window.Option1(i)->toolTip(), QString("<Ctl>+<%1>").arg(i + 1));
            QCOMPARE(window.Image1(i)->toolTip(), QString("<Ctl>+<%1>").arg(i + 1));
            QVERIFY(!window.Image1(i)->icon().isNull());
            QVERIFY(!window.Image2(i)->icon().isNull());
        }
        // Each button is drawn in its template's font and colour; the last one applied (1 when
        // none was) is pressed.
        QCOMPARE(window.Option1(0)->font().family(), QString("Arial"));
        QVERIFY(window.Option1(0)->font().bold());
        QCOMPARE(window.Option1(0)->font().pointSizeF(), 11.25);
        QCOMPARE(window.Option1(0)->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
        QVERIFY(window.Option1(2)->font().underline());
        QVERIFY(window.Option1(1)->isChecked());
        QCOMPARE(window.Command3()->Caption(), QString("Сбросить"));
        QCOMPARE(window.GlintButton1()->Caption(), QString("Сохранить изменения"));
        QCOMPARE(window.GlintButton2()->Caption(), QString("Убрать все украшательства изтекста"));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    // A frame stored folded folds at load and writes its value back; its check box folds and
    // opens it again.
    void detailsFolding() {
        // MinMax=0 stores Frame1 as folded, and Button=4 marks the fifth template as the last
        // applied.
        writeFile(PrefIniPath(), "[Frame1]\r\nMinMax=0\r\n[SelectedText]\r\nButton=4\r\n");
        Details window(editor, &session, prefs());
        QVERIFY(!window.Check1()->isChecked());
        QCOMPARE(window.layoutTwips().frame1Height, 275);
        QVERIFY(window.Option1(4)->isChecked());
        const int folded = window.height();
        window.Check1()->click();
        // Unfolding restores the full height in twips and writes MinMax=1 back.
        QCOMPARE(window.layoutTwips().windowHeight, 3855);
        QVERIFY(window.height() > folded * 2);
        QCOMPARE(ReadIniValue(PrefIniPath(), "Frame1", "MinMax", ""), QString("1"));
        // Frame2 starts open, so this click folds it to 275 twips and stores MinMax=0.
        window.Check2()->click();
        QCOMPARE(window.layoutTwips().frame2Height, 275);
        QCOMPARE(ReadIniValue(PrefIniPath(), "Frame2", "MinMax", ""), QString("0"));
    }

    // A left press on a template's button applies it and closes the window; another button
    // applies nothing.
    void applyByPress() {
        // On the heap because applying a template deletes the window.
        QPointer<QWidget> window = new Details(editor, &session, prefs());
        auto *details = static_cast<Details *>(window.data());
        select(editor, 6, 12);
        // A right press is ignored and leaves the selection without font families.
        QTest::mousePress(details->Option1(2), Qt::RightButton);
        QCOMPARE(formatAt(editor, 8).fontFamilies().toStringList(), QStringList());
        QTest::mousePress(details->Option1(2), Qt::LeftButton);
        const QTextCharFormat f = formatAt(editor, 8);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QString("Arial"));
        QVERIFY(f.fontUnderline());
        QCOMPARE(f.foreground().color(), QColor(255, 0, 0));
        // Index 2 lies outside the 6..12 selection, so it keeps the plain format.
        QCOMPARE(formatAt(editor, 3).fontFamilies().toStringList(), QStringList());
        QCOMPARE(ReadIniValue(PrefIniPath(), "SelectedText", "Button", ""), QString("2"));
        QVERIFY(unloaded(window));
    }

    // The edit picture shows the font dialog while the window is held open; the template
    // takes the answer; a cancel only rounds the size. Unsaved edits die with the window.
    void editTemplate() {
        // Sizes travel in tenths of a point. An answer of 145 becomes a template of 14 points. The
        // seventh value, 255, reappears as the template's last field.
        std::optional<FontChoice> answer =
            FontChoice{"Courier", 145, false, true, false, true, 255};
        FontChoice seen;
        bool heldOpen = false;
        Details window(editor, &session, prefs());
        session.fontTemplatesDialog.setDialog([&](QObject *owner, const FontChoice &start) {
            seen = start;
            heldOpen = owner == &window && window.isHeldOpen();
            return answer;
        });
        window.Image2(0)->click();
        QVERIFY(heldOpen);
        QVERIFY(!window.isHeldOpen());
        QCOMPARE(seen, (FontChoice{"Arial", 110, true, false, false, false, 32768}));
        QCOMPARE(window.templates()[0],
                 (FontTemplate{"Courier", 14, false, true, false, true, 204, 255}));
        QCOMPARE(window.Option1(0)->font().family(), QString("Courier"));

        // An empty optional is a cancel. Template 2 keeps its name, and only its size changes, to
        // 9.0.
        answer.reset();
        window.Image2(2)->click();
        QCOMPARE(window.templates()[2].points, 9.0);
        QCOMPARE(window.templates()[2].name, QString("Arial"));

        // A new window reloads from settings. Nothing was saved, so template 0 is still Arial.
        Details again(editor, &session, prefs());
        QCOMPARE(again.templates()[0].name, QString("Arial"));
    }

    // The real font dialog over a shown window: the window is still there when the dialog has
    // gone, with the focus back, so the edit can be saved.
    void editedTemplateCanBeSaved() {
        session.fontTemplatesDialog.setDialog(ShowFontDialog);
        // Parented to the editor, so cleanup removes it even if it stays open.
        QPointer<QWidget> window = new Details(editor, &session, prefs(), editor);
        auto *details = static_cast<Details *>(window.data());
        details->showActive();
        QVERIFY(QTest::qWaitForWindowActive(details));
        bool answered = false;
        // The timer fires inside the modal loop started by the click below. It picks the active
        // modal dialog, sets a 16 pt DejaVu Serif font and accepts. A failing QVERIFY here only
        // leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<FontDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QFont font("DejaVu Serif");
            font.setPointSize(16);
            dialog->fontPart()->setCurrentFont(font);
            answered = true;
            dialog->accept();
        });
        details->Image2(0)->click();
        QVERIFY(answered);
        QVERIFY(QTest::qWaitForWindowActive(details));
        // Gives deferred activation and close events time to run before checking that the window
        // survived.
        QTest::qWait(50);
        QVERIFY(!window.isNull());
        QVERIFY(!details->isUnloading());
        details->GlintButton1()->click();
        QCOMPARE(ReadIniValue(PrefIniPath(), "Option0", "FontName", ""), QString("DejaVu Serif"));
        // Activating another window is what closes the unheld drop-down.
        editor->activateWindow();
        QVERIFY(unloaded(window));
    }

    // The command captions stand on one line inside their buttons, whatever the desktop's
    // font for the windows' small font.
    void commandsAreNotClipped() {
        // Neither window is shown; only the layout geometry is checked.
        Details details(editor, &session, prefs());
        Form3 form3(editor, &session, prefs());
        for (GlintButton *button :
             {details.Command3(), details.GlintButton1(), details.GlintButton2(), form3.Command3(),
              form3.GlintButton1()}) {
            const QFontMetrics metrics(button->font());
            const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
            QVERIFY2(text.width() <= CaptionWrapWidth(button->size()), qPrintable(button->text()));
            // Requires at least 4 pixels of vertical room beyond the caption's text height.
            QVERIFY2(text.height() + 4 <= button->height(), qPrintable(button->text()));
            QWidget *frame = button->parentWidget();
            // The button must fit inside its frame, and the frame inside the window's rect.
            QVERIFY2(frame->rect().contains(button->geometry()), qPrintable(button->text()));
            QVERIFY2(frame->window()->rect().contains(
                         QRect(frame->mapTo(frame->window(), QPoint(0, 0)), frame->size())),
                     qPrintable(button->text()));
        }
    }

    // Saving keeps the window; a reset closes it, and a save in the same run does not make
    // the saved templates count.
    void saveAndReset() {
        // Every edit keeps the starting choice and only renames the font to Courier.
        session.fontTemplatesDialog.setDialog([](QObject *, const FontChoice &start) {
            FontChoice c = start;
            c.name = "Courier";
            return std::optional<FontChoice>(c);
        });
        {
            Details window(editor, &session, prefs());
            window.Image2(1)->click();
            window.GlintButton1()->click();
            QVERIFY(!window.isUnloading());
        }
        // A temporary window reads back what the save stored.
        QCOMPARE(Details(editor, &session, prefs()).templates()[1].name, QString("Courier"));
        {
            QPointer<QWidget> window = new Details(editor, &session, prefs());
            // The reset button closes the window and sets the session flag checked below.
            static_cast<Details *>(window.data())->Command3()->click();
            QVERIFY(unloaded(window));
        }
        QVERIFY(session.fontTemplatesReset);
        Details window(editor, &session, prefs());
        // After the reset, templates load as defaults even though Courier had been saved.
        QCOMPARE(window.templates()[1].name, QString("Arial"));
        window.Image2(1)->click();
        window.GlintButton1()->click();
        QCOMPARE(ReadIniValue(PrefIniPath(), "Option", "FirstTime", ""), QString("0"));
        QCOMPARE(Details(editor, &session, prefs()).templates()[1].name, QString("Arial"));
    }

    void removeFormatting() {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // The whole document is made bold, then the undo stack is cleared so the single undo below
        // reverts only the window's change.
        QTextCursor c(editor->document());
        c.select(QTextCursor::Document);
        c.mergeCharFormat(bold);
        editor->document()->clearUndoRedoStacks();
        select(editor, 2, 4);
        QPointer<QWidget> window = new Details(editor, &session, prefs());
        static_cast<Details *>(window.data())->GlintButton2()->click();
        // Index 9 lies outside the 2..4 selection yet loses its bold, so the removal reaches
        // beyond the selection.
        QCOMPARE(formatAt(editor, 10).fontWeight(), int(QFont::Normal));
        QCOMPARE(editor->textCursor().position(), 0);
        QVERIFY(!editor->textCursor().hasSelection());
        QVERIFY(unloaded(window));
        // One undo restores bold, so the removal forms a single undo step.
        editor->undo();
        QCOMPARE(formatAt(editor, 10).fontWeight(), int(QFont::Bold));
    }

    // A drop-down window closes as soon as another window becomes active, but not while it
    // is held open for its dialog.
    void closesWhenAnotherWindowIsActive() {
        QPointer<QWidget> window = new Details(editor, &session, prefs());
        auto *details = static_cast<Details *>(window.data());
        details->showActive();
        QVERIFY(QTest::qWaitForWindowActive(details));
        // While held, losing activation must not close the window.
        details->holdOpen(true);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        // Lets the deactivation be processed before checking the window is still there.
        QTest::qWait(20);
        QVERIFY(!window.isNull());
        details->holdOpen(false);
        details->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(details));
        editor->activateWindow();
        QVERIFY(unloaded(window));
    }

    void form3AsLoaded() {
        Form3 window(editor, &session, prefs());
        for (int i = 0; i < kSeparatorTemplateCount; ++i) {
            // Each display box mirrors its source box's text at load.
            QCOMPARE(window.Text2(i)->text(), window.Text1(i)->text());
            QCOMPARE(window.Text2(i)->toolTip(), QString("<Alt>+<%1>").arg(i + 1));
            QCOMPARE(window.Image1(i)->toolTip(), QString("<Alt>+<%1>").arg(i + 1));
        }
        QCOMPARE(window.Text1(1)->text(), QString(60, '-'));
        QCOMPARE(window.Text2(1)->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(window.Command3()->Caption(), QString("Сбросить"));
        // Folding the frame.
        const int open = window.height();
        // Folds the frame to 275 twips. The state is stored as Vstavki/Frame1=0, and a new Form3
        // starts folded.
        window.Check1()->click();
        QCOMPARE(window.frameHeightTwips(), 275);
        QVERIFY(window.height() < open / 3);
        QCOMPARE(ReadIniValue(PrefIniPath(), "Vstavki", "Frame1", ""), QString("0"));
        Form3 folded(editor, &session, prefs());
        QCOMPARE(folded.frameHeightTwips(), 275);
    }

    // The source box widens under the pointer and narrows over its display box, which then
    // shows the source text again; text typed into the display box is inserted but not saved.
    void sourceAndDisplayBoxes() {
        // Shown, because hover handling and widths depend on a laid-out window.
        Form3 window(editor, &session, prefs());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        hover(window.Text1(2));
        QVERIFY(window.isSourceWide(2));
        // A widened source box is half as wide as its display box. Moving to another row narrows
        // row 2 below a quarter.
        QCOMPARE(window.Text1(2)->width(), window.Text2(2)->width() / 2);
        hover(window.Text1(0));
        QVERIFY(window.isSourceWide(0));
        QVERIFY(!window.isSourceWide(2));
        QVERIFY(window.Text1(2)->width() < window.Text2(2)->width() / 4);

        window.Text1(0)->setText("<>");
        QCOMPARE(window.Text2(0)->text(), QString("<>"));
        window.Text2(0)->setText("typed");
        // Saves the source text "<>", not the typed display text, and writes FirstTime=1.
        window.SaveTemplates();
        QCOMPARE(ReadIniValue(PrefIniPath(), "Vstavki0", "StringToSave", ""), QString("<>"));
        QCOMPARE(ReadIniValue(PrefIniPath(), "Vstavki", "FirstTime", ""), QString("1"));
        // Hovering near the display box's right edge narrows the source box and puts the source
        // text back in the display.
        hover(window.Text2(0), QPoint(window.Text2(0)->width() - 5, 5));
        QVERIFY(!window.isSourceWide(0));
        QCOMPARE(window.Text2(0)->text(), QString("<>"));

        window.Text2(3)->setText("typed");
        select(editor, 0, 5);
        // Inserts the display text "typed" in place of the 0..5 selection "first".
        window.Image1(3)->click();
        QCOMPARE(editor->toPlainText(), QString("typed second third"));
    }

    void insertAndEditSeparator() {
        QPointer<QWidget> window = new Form3(editor, &session, prefs());
        auto *form3 = static_cast<Form3 *>(window.data());
        // The answer of 125 tenths gives a display font of 12.0 points.
        session.separatorsDialog.setDialog([](QObject *, const FontChoice &start) {
            FontChoice c = start;
            c.bold = true;
            c.pointTenths = 125;
            return std::optional<FontChoice>(c);
        });
        form3->Image2(1)->click();
        QVERIFY(form3->displayFont(1).bold);
        QCOMPARE(form3->displayFont(1).points, 12.0);
        QVERIFY(form3->Text2(1)->font().bold());
        select(editor, 6, 12);
        form3->Image1(1)->click();
        // The 60 dashes replace "second", starting at index 6.
        QCOMPARE(editor->toPlainText(), "first " + QString(60, '-') + " third");
        // Reads index 9, inside the dashes: bold, 12 pt and the separator's blue.
        const QTextCharFormat f = formatAt(editor, 10);
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QCOMPARE(f.fontPointSize(), 12.0);
        QCOMPARE(f.foreground().color(), QColor(0, 0, 255));
        QVERIFY(unloaded(window));
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot between init and cleanup. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTemplateWindows)
#include "tst_templatewindows.moc"
