#include "app/form1.h"
#include "editor/ui/editorcommands.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/fontdialog.h"
#include "settings/inifile.h"
#include "templates/ui/details.h"
#include "templates/ui/form3.h"
#include "templates/ui/templatecommands.h"
#include "templates/ui/templatewindows.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QTextCharFormat formatAt(QTextEdit *editor, int position) {
    QTextCursor c(editor->document());
    c.setPosition(position);
    return c.charFormat();
}

QString familyAt(QTextEdit *editor, int position) {
    return formatAt(editor, position).fontFamilies().toStringList().value(0);
}

// The faces of `families` missing in any of the four styles (regular, bold, italic, bold
// italic), named "family bold italic".
QStringList missingFaces(const QStringList &families) {
    QStringList missing;
    for (const QString &family : families) {
        const QStringList styles = QFontDatabase::styles(family);
        for (int style = 0; style < 4; ++style) {
            const bool bold = style & 1;
            const bool italic = style & 2;
            // An oblique face is the italic one, as the dialog takes it.
            const bool found = std::any_of(styles.begin(), styles.end(), [&](const QString &s) {
                const QFont face = QFontDatabase::font(family, s, 10);
                return (face.weight() >= QFont::Bold) == bold && face.italic() == italic;
            });
            if (!found)
                missing << family + (bold ? " bold" : "") + (italic ? " italic" : "");
        }
    }
    return missing;
}

// The font cases choose faces by name: without one the dialog shows another style and the
// comparisons fail for want of a font, not of Quillo. scripts/deps.sh installs them.
QString notInstalled(const QStringList &missing) {
    return "not installed: " + missing.join(", ") +
           " (fonts-dejavu-core, fonts-dejavu-extra and fonts-liberation2, as scripts/deps.sh "
           "installs them)";
}

} // namespace

// The font dialog and the template windows as the main window's toolbar and keys reach them.
class TestForm1Templates : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> home;
    Form1 *form = nullptr;

    QTextEdit *txt() const { return form->TXT(); }
    void select(int from, int to) {
        QTextCursor c = txt()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        txt()->setTextCursor(c);
    }
    void press(int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(txt(), Qt::Key(key), modifiers);
    }
    // The command of quick format `index` (1 bold, 2 italic, 3 underline) and of paragraph
    // alignment `index` (1 left, 2 centre, 3 right).
    void quickFormat(int index) {
        EditorCommands *commands = form->editorCommands();
        void (EditorCommands::*const formats[])() = {&EditorCommands::FormatBold,
                                                     &EditorCommands::FormatItalic,
                                                     &EditorCommands::FormatUnderline};
        (commands->*formats[index - 1])();
    }
    void quickParaformat(int index) {
        EditorCommands *commands = form->editorCommands();
        void (EditorCommands::*const alignments[])() = {
            &EditorCommands::AlignLeft, &EditorCommands::AlignCenter, &EditorCommands::AlignRight};
        (commands->*alignments[index - 1])();
    }

private slots:
    void init() {
        home = std::make_unique<TemporaryHome>();
        QLocale::setDefault(QLocale::c());
        form = new Form1;
        form->resize(900, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        txt()->setPlainText("alpha beta gamma");
        txt()->setFocus();
    }
    void cleanup() {
        delete form;
        form = nullptr;
        home.reset();
    }

    // Bold, italic and underline: on throughout when any of the selection lacks it, then off.
    void quickFormat_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("marked"); // characters 0..marked-1 of "alpha" carry it at first
        QTest::newRow("bold, partly") << 1 << 2;
        QTest::newRow("bold, none") << 1 << 0;
        QTest::newRow("italic, all") << 2 << 5;
        QTest::newRow("underline, partly") << 3 << 4;
    }
    void quickFormat() {
        QFETCH(int, index);
        QFETCH(int, marked);
        const auto has = [&](int at) {
            const QTextCharFormat f = formatAt(txt(), at);
            return index == 1   ? f.fontWeight() >= QFont::Bold
                   : index == 2 ? f.fontItalic()
                                : f.fontUnderline();
        };
        QTextCharFormat on;
        on.setFontWeight(QFont::Bold);
        on.setFontItalic(true);
        on.setFontUnderline(true);
        if (marked > 0) {
            select(0, marked);
            txt()->mergeCurrentCharFormat(on);
        }
        select(0, 5);
        quickFormat(index);
        const bool first = marked != 5; // all of it had it: the click takes it off
        for (int at = 1; at <= 5; ++at)
            QCOMPARE(has(at), first);
        quickFormat(index);
        for (int at = 1; at <= 5; ++at)
            QCOMPARE(has(at), !first);
        QCOMPARE(has(8), false);
    }

    // The alignment goes to every paragraph the selection touches, and only to those.
    void quickParaformat_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << 1 << int(Qt::AlignLeft);
        QTest::newRow("centre") << 2 << int(Qt::AlignHCenter);
        QTest::newRow("right") << 3 << int(Qt::AlignRight);
    }
    void quickParaformat() {
        QFETCH(int, index);
        QFETCH(int, alignment);
        txt()->setPlainText("one\ntwo\nthree");
        QTextBlockFormat justified;
        justified.setAlignment(Qt::AlignJustify);
        QTextCursor all(txt()->document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(justified);
        select(1, 5);
        quickParaformat(index);
        const QTextDocument *doc = txt()->document();
        QCOMPARE(
            int(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask),
            alignment);
        QCOMPARE(
            int(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask),
            alignment);
        QCOMPARE(doc->findBlockByNumber(2).blockFormat().alignment(), Qt::AlignJustify);
    }

    // Ctrl+1..5 apply their template to a selection, with templates read from pref.ini
    // although the window was never opened; with nothing selected they do nothing.
    void fontTemplateKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << "Arial" << QColor(0, 128, 0);
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << "Arial" << QColor(255, 0, 0);
        QTest::newRow("Ctrl+5: the button-text colour")
            << int(Qt::Key_5) << "Courier"
            << QApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    }
    void fontTemplateKeys() {
        QFETCH(int, key);
        writeFile(PrefIniPath(), "[Option]\r\nFirstTime=1\r\n[Option4]\r\nFontName=Courier\r\n"
                                 "FontColor=-2147483630\r\n"
                                 "[Option0]\r\nFontName=Arial\r\nFontColor=32768\r\n"
                                 "[Option2]\r\nFontName=Arial\r\nFontColor=255\r\n");
        press(key, Qt::ControlModifier);
        QCOMPARE(familyAt(txt(), 8), QString()); // nothing selected: nothing applied
        QCOMPARE(txt()->toPlainText(), QString("alpha beta gamma"));
        select(6, 10);
        press(key, Qt::ControlModifier);
        QTEST(familyAt(txt(), 8), "family");
        QTEST(formatAt(txt(), 8).foreground().color(), "colour");
        QCOMPARE(familyAt(txt(), 3), QString());
        QCOMPARE(ReadIniValue(PrefIniPath(), "SelectedText", "Button", ""),
                 QString::number(key - Qt::Key_1));
        QVERIFY(txt()->hasFocus());
        QVERIFY(QTest::qWaitFor(
            [this] { return !form->templateCommands()->templateWindows()->details(); }));
    }

    // Alt+2 over a word: 60 blue hyphens in its place; typing goes on in the word's format;
    // Ctrl+Z gives the word back. With nothing selected the line goes in at the caret.
    void separatorKeys() {
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontFamilies({"Arial"});
        select(6, 10);
        txt()->mergeCurrentCharFormat(bold);
        txt()->document()->clearUndoRedoStacks();
        select(6, 10);
        press(Qt::Key_2, Qt::AltModifier);
        QCOMPARE(txt()->toPlainText(), "alpha " + QString(60, '-') + " gamma");
        QCOMPARE(formatAt(txt(), 20).foreground().color(), QColor(0, 0, 255));
        QTest::keyClicks(txt(), "x");
        QCOMPARE(familyAt(txt(), 67), QString("Arial"));
        QCOMPARE(formatAt(txt(), 67).fontWeight(), int(QFont::Bold));
        press(Qt::Key_Z, Qt::ControlModifier);
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(txt()->toPlainText(), QString("alpha beta gamma"));

        QTextCursor c = txt()->textCursor();
        c.setPosition(5);
        txt()->setTextCursor(c);
        press(Qt::Key_4, Qt::AltModifier);
        QCOMPARE(txt()->toPlainText(), "alpha" + QString(40, '_') + " beta gamma");
    }

    // The arrows open the windows under their buttons; another active window closes them.
    void arrowsOpenTheWindows() {
        auto *fontButton = form->editorToolbar()->windowButton("tool_Font");
        QTest::mouseClick(fontButton, Qt::LeftButton, {}, fontButton->arrowRect().center());
        QPointer<Details> details = form->templateCommands()->templateWindows()->details();
        QVERIFY(details);
        QVERIFY(details->isVisible());
        const QPoint buttonPos = fontButton->mapToGlobal(QPoint(0, 0));
        QVERIFY(qAbs(details->pos().x() - buttonPos.x()) <= 1);
        QVERIFY(details->pos().y() > buttonPos.y());
        QVERIFY(QTest::qWaitForWindowActive(details));
        form->activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return details.isNull(); }));

        auto *separatorButton = form->editorToolbar()->windowButton("tool_Separarator");
        QTest::mouseClick(separatorButton, Qt::LeftButton, {},
                          separatorButton->arrowRect().center());
        QPointer<Form3> form3 = form->templateCommands()->templateWindows()->form3();
        QVERIFY(form3 && form3->isVisible());
        select(0, 5);
        form3->Image1(0)->click();
        QCOMPARE(txt()->toPlainText(), QString(60, '*') + " beta gamma");
        QVERIFY(QTest::qWaitFor([&] { return form3.isNull(); }));
    }

    // "Шрифт" shows the font dialog over the selection: Qt's dialog with a colour beside it;
    // a confirmed choice goes over the whole selection, a cancel changes nothing.
    void fontButton() {
        const QStringList missing = missingFaces({"DejaVu Serif"});
        QVERIFY2(missing.isEmpty(), qPrintable(notInstalled(missing)));
        select(0, 10);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<FontDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Шрифт"));
            QFont font("DejaVu Serif");
            font.setPointSize(15);
            font.setItalic(true);
            dialog->fontPart()->setCurrentFont(font);
            dialog->colourBox()->setCurrentIndex(dialog->colourBox()->findText("Красный"));
            answered = true;
            dialog->accept();
        });
        form->editorToolbar()->action("tool_Font")->trigger();
        QVERIFY(answered);
        for (int at : {1, 9}) {
            QCOMPARE(familyAt(txt(), at), QString("DejaVu Serif"));
            QCOMPARE(formatAt(txt(), at).fontPointSize(), 15.0);
            QVERIFY(formatAt(txt(), at).fontItalic());
            QCOMPARE(formatAt(txt(), at).foreground().color(), QColor(255, 0, 0));
        }
        QCOMPARE(form->templateCommands()->fontCls().FontSize(), 15);

        select(11, 16);
        QTimer::singleShot(0, [] {
            if (auto *dialog = qobject_cast<FontDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        form->editorToolbar()->action("tool_Font")->trigger();
        QCOMPARE(familyAt(txt(), 13), QString());
    }

    // A stored name that no installed face has is shown as it is stored and given back as
    // it is; a system colour that was kept comes back as the same number.
    void dialogKeepsStoredNames() {
        const QStringList missing =
            missingFaces({"DejaVu Sans", QFontInfo(QFont("Arial")).family()});
        QVERIFY2(missing.isEmpty(), qPrintable(notInstalled(missing)));
        FontDialog dialog;
        dialog.setChoice(
            FontChoice{"MS Sans Serif", 80, true, false, false, false, SystemColor(SysButtonText)});
        const QList<QLineEdit *> edits = dialog.fontPart()->findChildren<QLineEdit *>();
        QVERIFY(!edits.isEmpty());
        QCOMPARE(edits.first()->text(), QString("MS Sans Serif"));
        const FontChoice chosen = dialog.choice();
        QCOMPARE(chosen.name, QString("MS Sans Serif"));
        QCOMPARE(chosen.pointTenths, 80);
        QVERIFY(chosen.bold);
        QCOMPARE(chosen.colour, SystemColor(SysButtonText));
        dialog.colourBox()->setCurrentIndex(dialog.colourBox()->findText("Красный"));
        QCOMPARE(dialog.choice().colour, 255u);

        // Every style comes back as it went in, with Qt's texts in Russian.
        for (const QString &name : {QString("DejaVu Sans"), QString("Arial")}) {
            for (int style = 0; style < 4; ++style) {
                const FontChoice start{
                    name, 110, bool(style & 1), bool(style & 2), style == 3, style == 1, 255};
                dialog.setChoice(start);
                QCOMPARE(dialog.choice(), start);
            }
        }
    }
};

QTEST_MAIN(TestForm1Templates)
#include "tst_form1templates.moc"
