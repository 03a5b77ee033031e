/*
 * Drives the main window's editor commands as a user would and checks what the note and the window
 * show afterwards. Before each test function, init() builds a fresh Form1, shows it and focuses
 * its editor, and cleanup() deletes it, so no test sees another's text, selection or toggle state.
 * The helpers command() and button() find actions and toolbar buttons by object name;
 * viewportPointOf() turns a document position into a point to click on. A link opener set in
 * init() records each URL in `opened` instead of opening it. initTestCase() points QUILLO_HOME at
 * a temporary folder, so notes written by the tests go there.
 */
#include "app/form1.h"
#include "editor/links.h"
#include "editor/ui/editorcommands.h"
#include "editor/ui/editortoolbar.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
#include "store/paths.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// The editor commands of the main window, driven as a user would: toolbar clicks, key presses
// in the editor and mouse clicks on links.
class TestForm1Editor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void toolbarAsSeen();
    void buttonCommands_data();
    void buttonCommands();
    void keysTriggerTheirActions_data();
    void keysTriggerTheirActions();
    void saveToggleUndoRedo();
    void releasedSaveToggleShowsIt();
    void formatKeysToggle_data();
    void formatKeysToggle();
    void plainTextNoteTakesOnlyText_data();
    void plainTextNoteTakesOnlyText();
    void menuArrows_data();
    void menuArrows();
    void windowArrows_data();
    void windowArrows();
    void keys_data();
    void keys();
    void enterStartsPlain();
    void enterMidLineStartsPlain_data();
    void enterMidLineStartsPlain();
    void redoKeys_data();
    void redoKeys();
    void panels();
    void timerOnlyInNormalState();
    void transformsReplaceSelection_data();
    void transformsReplaceSelection();
    void transformsKeepTheNote_data();
    void transformsKeepTheNote();
    void translateLimit();
    void formattingButtons();
    void colourButton();
    void timeSeparator();
    void photoShownAtEditorWidth();
    void pictureFromFile();
    void pasteBarePicture();
    void linkOpensOnReleaseOnly();
    void linksLeaveTheNoteAlone();

private:
    // Returns a point inside the character that follows `position`, in editor viewport
    // coordinates, for mouse clicks on that text.
    QPoint viewportPointOf(int position) const;
    // Finds a QAction anywhere under the window by object name. It returns null, with a warning,
    // when there is none.
    QAction *command(const char *key) const;
    // Finds the toolbar button with this object name. It returns null for commands that only
    // appear as menu items.
    QToolButton *button(const char *key) const;
    // A temporary folder used as the application's home for the whole run. It is removed when the
    // test object is destroyed.
    QTemporaryDir m_home;
    // Owned by the test. It is created in init() and deleted in cleanup(), so it is null between
    // test functions.
    Form1 *form = nullptr;
    // The URLs handed to the link opener, in order. It is cleared in init(), so each test counts
    // only its own openings.
    QList<QUrl> opened;
};

void TestForm1Editor::initTestCase() {
    // Without a usable temporary folder the notes would have nowhere to go, so the whole run stops
    // here.
    QVERIFY(m_home.isValid());
    // The trailing slash matters: plainTextNoteTakesOnlyText builds a path by appending a file
    // name straight to UserFilesFolder().
    qputenv("QUILLO_HOME", m_home.path().toUtf8() + '/');
}

void TestForm1Editor::init() {
    form = new Form1;
    form->resize(900, 600);
    form->show();
    // Clicks and key presses sent before the window is exposed can be lost, so every test waits
    // for it here.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    opened.clear();
    // Records each URL instead of opening it. The link tests then count clicks by the size of
    // `opened`.
    form->editorCommands()->setLinkOpener([this](const QUrl &url) { opened << url; });
    // Key events from QTest go to the widget passed in, but focus-dependent handling and the
    // hasFocus() check in keys() need the editor to start focused.
    form->TXT()->setFocus();
}

void TestForm1Editor::cleanup() {
    delete form;
    form = nullptr;
}

QAction *TestForm1Editor::command(const char *key) const {
    // Matches the objectName of the action, not its visible text, so renamed captions do not break
    // the lookups.
    QAction *action = form->findChild<QAction *>(QLatin1String(key));
    if (!action)
        qWarning("no action %s", key);
    return action;
}

QToolButton *TestForm1Editor::button(const char *key) const {
    // Searches only the toolbar's children. Actions that exist only inside a button's menu, such
    // as tool_mnuPaste, give null here.
    return form->Toolbar2()->findChild<QToolButton *>(QLatin1String(key));
}

// The toolbar and its menus as a user reads them: tips left to right, groups apart, an arrow
// where the button has one, and the captions of each button's menu.
void TestForm1Editor::toolbarAsSeen() {
    QString row;
    QStringList menus;
    // Walks the toolbar actions in display order. Each separator closes a group and each other
    // action must have a visible, enabled tool button with an icon.
    for (QAction *shown : form->Toolbar2()->actions()) {
        if (shown->isSeparator()) {
            row += QStringLiteral(" |");
            continue;
        }
        // The toolbar creates its own widget for each plain action, so the widget is looked up
        // through the action rather than by name.
        auto *b = qobject_cast<QToolButton *>(form->Toolbar2()->widgetForAction(shown));
        QVERIFY(b);
        QVERIFY(b->isVisible());
        QVERIFY(b->isEnabled());
        QVERIFY(!b->icon().isNull());
        // The accessible name is the button's text; it says what the tip says.
        QCOMPARE(b->text(), b->toolTip());
        // Joining rule: a comma between buttons of one group, none right after a separator, then a
        // single space. For example, "Копировать" then "Вставть" gives "Копировать, Вставть", but
        // after " |" the next tip is written as " | Отменить".
        if (!row.isEmpty() && !row.endsWith(u'|'))
            row += u',';
        if (!row.isEmpty())
            row += u' ';
        row += b->toolTip();
        // Only buttons in MenuButtonPopup mode get the arrow mark. Buttons that open a window,
        // such as Шрифт, are marked the same way in the expected row.
        if (b->popupMode() == QToolButton::MenuButtonPopup)
            row += QStringLiteral(" ▾");
        // The captions come from the default action's menu. A separator is written as "-" so its
        // place among the items is checked too.
        if (QMenu *menu = b->defaultAction()->menu()) {
            QStringList captions;
            for (QAction *item : menu->actions())
                captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
            menus << b->toolTip() + QStringLiteral(": ") + captions.join(QStringLiteral(", "));
        }
    }
    // The expected row holds the tips exactly as the buttons show them, including their spelling,
    // so this comparison fails on any change of order, grouping or text.
    QCOMPARE(row, QStringLiteral("Вырезать, Копировать, Вставть ▾, Найти ▾ | Отменить, "
                                 "Сохранять/неСохранять изменения, Вернуть | Добавить "
                                 "разделитель ▾, Транислировать текст ▾ | Жирный, Курсив, "
                                 "Подчеркнутый | Шрифт ▾, Цвет ▾ | Сместить текст на лево, "
                                 "Выровнять текст поцентру, Сместить текст на право"));
    QCOMPARE(menus, (QStringList{
                        "Вставть: Вставить, Вставить изображение",
                        "Найти: Найти, Заменить",
                        "Транислировать текст: Транислировать текст, Реверсировать текст, -, "
                        "ВСЕ ПРОПИСНЫЕ, Все строчные, C Большой Буквы",
                    }));
    // The first letter of "C Большой Буквы" must be the Latin C (U+0043), not the Cyrillic С that
    // looks the same, and this compares it against a Latin literal.
    QCOMPARE(command("wordBigw")->text().at(0), QChar(u'C')); // the Latin letter
}

void TestForm1Editor::buttonCommands_data() {
    QTest::addColumn<QString>("key");
    // The text column is the editor's content after the command runs on "abcd" with positions 1 to
    // 3 ("bc") selected.
    QTest::addColumn<QString>("text");      // after "abcd" with "bc" selected
    QTest::addColumn<QString>("clipboard"); // which held "XY"
    // Cut removes "bc", leaving "ad", and puts "bc" on the clipboard in place of "XY".
    QTest::newRow("cut") << "tool_Cut"
                         << "ad"
                         << "bc";
    QTest::newRow("copy") << "tool_Copy"
                          << "abcd"
                          << "bc";
    QTest::newRow("paste button") << "tool_Paste"
                                  << "aXYd"
                                  << "XY";
    QTest::newRow("paste in the paste menu") << "tool_mnuPaste"
                                             << "aXYd"
                                             << "XY";
    // The translate command replaces the selected "bc" with "ис", so the expected text is "a" +
    // "ис" + "d".
    QTest::newRow("translate button") << "tool_Func" << QStringLiteral("aисd") << "XY";
    QTest::newRow("translate in the menu") << "tool_mnuTranslate" << QStringLiteral("aисd") << "XY";
    // The save toggle changes only its own checked state, so both the text and the clipboard stay
    // as they were.
    QTest::newRow("save toggle leaves the text") << "tool_SaveOrNot"
                                                 << "abcd"
                                                 << "XY";
}

// A click on a button's main part, or on an item of its menu, runs the command once.
void TestForm1Editor::buttonCommands() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    // The clipboard is filled before each row, so paste rows insert "XY" and other rows can show
    // that they left it alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    form->TXT()->setPlainText(QStringLiteral("abcd"));
    QTextCursor c = form->TXT()->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    form->TXT()->setTextCursor(c);
    // The Latin-1 copy is kept in a named QByteArray so that constData() stays valid for both
    // lookups below.
    const QByteArray name = key.toLatin1();
    QAction *action = command(name.constData());
    QVERIFY(action);
    QSignalSpy triggered(action, &QAction::triggered);
    // Clicking at x=4 hits the button's main part, away from any menu arrow on the right edge
    // (menuArrows clicks there instead). Menu-only actions have no button and are triggered
    // directly.
    if (QToolButton *b = button(name.constData()))
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    else
        action->trigger();
    // Exactly one trigger: a count of two would show the click reaching the action twice.
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(form->TXT()->toPlainText(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void TestForm1Editor::keysTriggerTheirActions_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("keyText");
    QTest::addColumn<QString>("action");
    QTest::newRow("Ctrl+V pastes as the Paste button") << int(Qt::Key_V) << "v"
                                                       << "tool_Paste";
    QTest::newRow("Ctrl+Y redoes as the Redo button") << int(Qt::Key_Y) << "y"
                                                      << "tool_Redo";
    QTest::newRow("Ctrl+S saves as the menu's entry") << int(Qt::Key_S) << "s"
                                                      << "mnuSaveActiveDoc";
    QTest::newRow("Ctrl+B as the Bold button") << int(Qt::Key_B) << "b"
                                               << "tool_Bold";
    QTest::newRow("Ctrl+I as the Italic button") << int(Qt::Key_I) << "i"
                                                 << "tool_Italic";
    QTest::newRow("Ctrl+U as the Underline button") << int(Qt::Key_U) << "u"
                                                    << "tool_Underline";
    QTest::newRow("Ctrl+F as Find in the Find menu") << int(Qt::Key_F) << "f"
                                                     << "tool_mnuFind";
    QTest::newRow("Ctrl+H as Replace in the Find menu") << int(Qt::Key_H) << "h"
                                                        << "tool_mnuReplace";
}

// A key that does what a button or a menu entry does triggers that same action.
void TestForm1Editor::keysTriggerTheirActions() {
    QFETCH(int, key);
    QFETCH(QString, keyText);
    QFETCH(QString, action);
    const QByteArray name = action.toLatin1();
    QSignalSpy triggered(command(name.constData()), &QAction::triggered);
    // The event carries both the key code and its text, as a real key press would. It is sent
    // straight to the editor, so the shortcut must be handled there or passed on from it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier, keyText);
    QApplication::sendEvent(form->TXT(), &press);
    QCOMPARE(triggered.size(), 1);
}

void TestForm1Editor::saveToggleUndoRedo() {
    // The save toggle stays the window's own action, pressed at start; a click flips it.
    QCOMPARE(command("tool_SaveOrNot"), form->tool_SaveOrNot());
    QVERIFY(form->tool_SaveOrNot()->isChecked());
    QTest::mouseClick(button("tool_SaveOrNot"), Qt::LeftButton);
    QVERIFY(!form->tool_SaveOrNot()->isChecked());
    // With saving off the editor still types and keeps undo history. Undo removes all three
    // letters as one step.
    QTest::keyClicks(form->TXT(), QStringLiteral("abc"));
    QTest::mouseClick(button("tool_Undo"), Qt::LeftButton);
    QCOMPARE(form->TXT()->toPlainText(), QString());
    // Redo does not release the save toggle, nor press it.
    QTest::mouseClick(button("tool_Redo"), Qt::LeftButton);
    QCOMPARE(form->TXT()->toPlainText(), QStringLiteral("abc"));
    QVERIFY(!form->tool_SaveOrNot()->isChecked());
    QTest::mouseClick(button("tool_SaveOrNot"), Qt::LeftButton);
    QVERIFY(form->tool_SaveOrNot()->isChecked());
    // The same check with the toggle pressed: Redo leaves it pressed.
    QTest::mouseClick(button("tool_Redo"), Qt::LeftButton);
    QVERIFY(form->tool_SaveOrNot()->isChecked());
}

// A released toggle cannot be taken for a save button: its picture is struck through, its tip
// and the status bar say that nothing is saved.
void TestForm1Editor::releasedSaveToggleShowsIt() {
    QToolButton *toggle = button("tool_SaveOrNot");
    // The notice is found by object name among the status bar's children. It stays hidden while
    // saving is on.
    auto *notice = form->statusBar()->findChild<QLabel *>(QStringLiteral("SaveOffNotice"));
    QVERIFY(notice);
    QVERIFY(notice->isHidden());
    // 16-pixel images for the On and Off states must differ, so the two states can be told apart
    // by the icon alone.
    const QImage pressed = toggle->icon().pixmap(16, QIcon::Normal, QIcon::On).toImage();
    const QImage released = toggle->icon().pixmap(16, QIcon::Normal, QIcon::Off).toImage();
    QVERIFY(pressed != released);
    // The red strike crosses the disk's middle.
    QCOMPARE(released.pixelColor(8, 8).red() > 150 && released.pixelColor(8, 8).green() < 80, true);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Сохранять/неСохранять изменения"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!form->tool_SaveOrNot()->isChecked());
    // Releasing the toggle changes the tip to "Изменения не сохраняются" and shows the same text
    // in the status bar.
    QCOMPARE(toggle->toolTip(), QStringLiteral("Изменения не сохраняются"));
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Изменения не сохраняются"));
    // The notice carries an accessible name of its own, so a screen reader announces it as well.
    QVERIFY(!notice->accessibleName().isEmpty());

    // A second click brings back the pressed-state tip and hides the notice again.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Сохранять/неСохранять изменения"));
    QVERIFY(notice->isHidden());
}

void TestForm1Editor::formatKeysToggle_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("property");
    // Each row pairs a shortcut with the character property it flips; `property` picks the check
    // in the lambda below.
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << int(QTextFormat::FontWeight);
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(QTextFormat::FontItalic);
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << int(QTextFormat::TextUnderlineStyle);
}

// The keys switch the selection's formatting on and, pressed again, off.
void TestForm1Editor::formatKeysToggle() {
    QFETCH(int, key);
    QFETCH(int, property);
    QTextEdit *txt = form->TXT();
    txt->setPlainText(QStringLiteral("abcdef"));
    txt->selectAll();
    // Reads the format at position 3. A cursor's charFormat() is the format of the character
    // before it, here "c", which lies inside the selection.
    const auto formatted = [&] {
        QTextCursor at(txt->document());
        at.setPosition(3);
        const QTextCharFormat f = at.charFormat();
        switch (property) {
        case QTextFormat::FontWeight:
            return f.fontWeight() == QFont::Bold;
        case QTextFormat::FontItalic:
            return f.fontItalic();
        // The default branch covers the underline row. TextUnderlineStyle is read through
        // fontUnderline().
        default:
            return f.fontUnderline();
        }
    };
    QTest::keyClick(txt, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(formatted());
    // The shortcut must not insert its letter or replace the selection.
    QCOMPARE(txt->toPlainText(), QStringLiteral("abcdef"));
    QTest::keyClick(txt, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!formatted());
}

void TestForm1Editor::plainTextNoteTakesOnlyText_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("what");
    // The text column is the editor's content after "ab" was typed and the item came in. The bold
    // column is whether the last character is bold.
    QTest::addColumn<QString>("text"); // after "ab" and what came in
    QTest::addColumn<bool>("bold");
    // QChar::ObjectReplacementCharacter (U+FFFC) is what toPlainText() gives for an inline
    // picture, so a picture shows up in the expected text as this character.
    const QString picture(QChar::ObjectReplacementCharacter);
    // In a .txt note, a pasted or inserted picture adds nothing, and rich text arrives only as its
    // letters "bold", without bold weight.
    QTest::newRow("picture pasted, plain") << "n.txt"
                                           << "clipboard picture"
                                           << "ab" << false;
    QTest::newRow("picture file, plain") << "n.txt"
                                         << "picture file"
                                         << "ab" << false;
    QTest::newRow("rich text pasted, plain") << "n.txt"
                                             << "rich text"
                                             << "abbold" << false;
    QTest::newRow("rich text dropped, plain") << "n.txt"
                                              << "rich drop"
                                              << "abbold" << false;
    // In an .rtf note the picture is added after "ab" and pasted HTML keeps its bold.
    QTest::newRow("picture pasted, rich") << "n.rtf"
                                          << "clipboard picture"
                                          << "ab" + picture << false;
    QTest::newRow("picture file, rich") << "n.rtf"
                                        << "picture file"
                                        << "ab" + picture << false;
    QTest::newRow("rich text pasted, rich") << "n.rtf"
                                            << "rich text"
                                            << "abbold" << true;
}

// A plain-text note takes text only: rich text comes in as its letters, and pictures are
// refused; a rich-text note takes both.
void TestForm1Editor::plainTextNoteTakesOnlyText() {
    QFETCH(QString, note);
    QFETCH(QString, what);
    // The note's kind is taken from its extension, .txt or .rtf. The file is created empty in the
    // user folder under the temporary home.
    const QString path = UserFilesFolder() + note;
    QDir().mkpath(UserFilesFolder());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly)); // empty: a new note of either kind
    }
    form->setCurrentDocumentPath(path);
    // Loading must succeed before typing. The editor then holds an empty note of the kind given by
    // the extension.
    QVERIFY(form->LoadFileNow(path, true));
    QTest::keyClicks(form->TXT(), QStringLiteral("ab"));
    // Moves the caret to the end so that whatever comes in is placed after "ab".
    form->TXT()->moveCursor(QTextCursor::End);

    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Rich rows carry both HTML and a plain-text fallback. This is what lets a plain note take the
    // letters alone.
    auto *data = new QMimeData;
    if (what == "clipboard picture") {
        data->setImageData(image);
    } else {
        data->setHtml(QStringLiteral("<b>bold</b>"));
        data->setText(QStringLiteral("bold"));
    }
    // The picture-file row does not use the mime data at all: it deletes it and inserts a saved
    // PNG through the editor command.
    if (what == "picture file") {
        delete data;
        const QString file = m_home.filePath(QStringLiteral("p.png"));
        QVERIFY(image.save(file));
        form->editorCommands()->InsertPictureFile(file);
    } else if (what == "rich drop") {
        QWidget *vp = form->TXT()->viewport();
        const QPoint at = form->TXT()->cursorRect().center();
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &enter);
        QApplication::sendEvent(vp, &drop);
        delete data;
    } else {
        // After setMimeData the clipboard owns `data`, so it is not deleted here. Ctrl+V then
        // pastes it as a user would.
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(form->TXT(), Qt::Key_V, Qt::ControlModifier);
    }
    QTEST(form->TXT()->toPlainText(), "text");
    QTextCursor last(form->TXT()->document());
    // At the document's end the cursor's format is that of the last character: the pasted "d" of
    // "bold", or "b" when nothing came in.
    last.movePosition(QTextCursor::End);
    QTEST(last.charFormat().fontWeight() == QFont::Bold, "bold");
}

void TestForm1Editor::menuArrows_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("firstItem");
    QTest::newRow("paste") << "tool_Paste"
                           << "Вставить";
    // For each of these buttons, the first item of its menu is expected to carry the caption
    // checked here.
    QTest::newRow("find") << "tool_Find"
                          << "Найти";
    QTest::newRow("text functions") << "tool_Func"
                                    << "Транислировать текст";
}

// The arrow of a button with a menu shows the menu and runs nothing.
void TestForm1Editor::menuArrows() {
    QFETCH(QString, key);
    QFETCH(QString, firstItem);
    // The Latin-1 copy lives in `name` so its pointer stays valid across the three lookups below.
    const QByteArray name = key.toLatin1();
    QToolButton *b = button(name.constData());
    QVERIFY(b);
    QMenu *menu = command(name.constData())->menu();
    QVERIFY(menu);
    form->TXT()->setPlainText(QStringLiteral("abcd"));
    form->TXT()->selectAll();
    QSignalSpy triggered(command(name.constData()), &QAction::triggered);
    QString shownFirst;
    // Opening the menu runs its own event loop, so mouseClick does not return until the menu
    // closes. This zero-delay timer runs inside that loop: it waits for the menu, records its
    // first caption and closes it.
    QTimer::singleShot(0, [&] {
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        shownFirst = menu->actions().value(0)->text();
        menu->close();
    });
    // Three pixels from the right edge is on the arrow of a MenuButtonPopup button. That shows the
    // menu instead of triggering the default action.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
    QCOMPARE(shownFirst, firstItem);
    // The arrow only opens the menu: the action is never triggered, so the selected text is
    // unchanged.
    QVERIFY(triggered.isEmpty());
    QCOMPARE(form->TXT()->toPlainText(), QStringLiteral("abcd"));
}

void TestForm1Editor::windowArrows_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("separator") << "tool_Separarator";
    QTest::newRow("font") << "tool_Font";
    QTest::newRow("colour") << "tool_Color";
}

// The arrow of a button that opens a window asks for the window and does not run the button.
void TestForm1Editor::windowArrows() {
    QFETCH(QString, key);
    const QByteArray name = key.toLatin1();
    // These buttons are DropDownToolButton, which reports a click on its arrow area as its own
    // signal instead of opening a menu.
    auto *b = qobject_cast<DropDownToolButton *>(button(name.constData()));
    QVERIFY(b);
    QVERIFY(b->arrowRect().isValid());
    form->TXT()->setPlainText(QStringLiteral("abcd"));
    form->TXT()->selectAll();
    QSignalSpy arrow(b, &DropDownToolButton::arrowClicked);
    QSignalSpy triggered(command(name.constData()), &QAction::triggered);
    // The arrow click emits arrowClicked once. The action is not triggered and the selection stays
    // as it is.
    QTest::mouseClick(b, Qt::LeftButton, {}, b->arrowRect().center());
    QCOMPARE(arrow.size(), 1);
    QVERIFY(triggered.isEmpty());
    QCOMPARE(form->TXT()->toPlainText(), QStringLiteral("abcd"));

    // The window is placed under the button.
    QWidget window;
    window.resize(100, 80);
    // Places the window by the button's object name and shows it. The check below is against the
    // button's global top-left corner.
    form->editorToolbar()->placeDropDownWindow(&window, key);
    QVERIFY(window.isVisible());
    const QPoint buttonPos = b->mapToGlobal(QPoint(0, 0));
    // The window's left edge must be within one pixel of the button's, and its top below the
    // button's top.
    QVERIFY(qAbs(window.pos().x() - buttonPos.x()) <= 1);
    QVERIFY(window.pos().y() > buttonPos.y());
}

void TestForm1Editor::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyText");
    // All rows start from "abcd" with positions 1 to 3 ("bc") selected. The expected text shows
    // whether the key replaced the selection, inserted something or did nothing.
    QTest::addColumn<QString>("expected"); // editor text after "ab|cd" with "bc" selected
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
              alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    // Tab, Ctrl+Tab and Shift+Tab all type a tab character over the selection instead of moving
    // focus.
    QTest::newRow("Tab replaces the selection") << int(Qt::Key_Tab) << none << "\t"
                                                << "a\td";
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << ""
                              << "a\td";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << ""
                               << "a\td";
    // Alt+1 replaces the selection with a line of 60 asterisks, and Alt+4 with 40 underscores.
    // Alt+5 and the other Alt combinations add nothing.
    QTest::newRow("Alt+1 inserts separator 1, typing nothing") << int(Qt::Key_1) << alt << "1"
                                                               << "a" + QString(60, '*') + "d";
    QTest::newRow("Alt+4 inserts separator 4, typing nothing") << int(Qt::Key_4) << alt << "4"
                                                               << "a" + QString(40, '_') + "d";
    QTest::newRow("Alt+5 types nothing") << int(Qt::Key_5) << alt << "5"
                                         << "abcd";
    QTest::newRow("Alt+Shift+1 types nothing") << int(Qt::Key_Exclam) << (alt | shift) << "!"
                                               << "abcd";
    QTest::newRow("Ctrl+Alt+1 types nothing") << int(Qt::Key_1) << (ctrl | alt) << "1"
                                              << "abcd";
    // 0x0424 is the Unicode value of the Cyrillic letter "ф", used as the key code. With Ctrl+Alt
    // it must not type.
    QTest::newRow("Ctrl+Alt+Cyrillic letter types nothing")
        << 0x0424 << (ctrl | alt) << QStringLiteral("ф") << "abcd";
    QTest::newRow("Shift+1 types") << int(Qt::Key_Exclam) << shift << "!"
                                   << "a!d";
    QTest::newRow("Ctrl+X still cuts") << int(Qt::Key_X) << ctrl << "x"
                                       << "ad";
    QTest::newRow("Ctrl+Backspace still deletes") << int(Qt::Key_Backspace) << ctrl << "\b"
                                                  << "ad";
    QTest::newRow("Enter replaces the selection") << int(Qt::Key_Return) << none << "\r"
                                                  << "a\nd";
    QTest::newRow("Ctrl+Enter breaks the line too") << int(Qt::Key_Return) << ctrl << "\r"
                                                    << "a\nd";
    // Ctrl with a digit neither types the digit nor runs a separator command.
    QTest::newRow("Ctrl+1 does nothing") << int(Qt::Key_1) << ctrl << "1"
                                         << "abcd";
    QTest::newRow("Ctrl+6 does nothing") << int(Qt::Key_6) << ctrl << "6"
                                         << "abcd";
    // The keypad modifier alone still types the digit, but with Alt it types nothing, as with the
    // main-row digits.
    QTest::newRow("keypad 1 types") << int(Qt::Key_1) << keypad << "1"
                                    << "a1d";
    QTest::newRow("Alt+keypad 1 types nothing") << int(Qt::Key_1) << (alt | keypad) << "1"
                                                << "abcd";
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << "s"
                            << "abcd";
    // F5 with no document loaded leaves the text as it was.
    QTest::newRow("F5 reloads nothing without a document") << int(Qt::Key_F5) << none << ""
                                                           << "abcd";
    QTest::newRow("letter") << int(Qt::Key_X) << none << "x"
                            << "axd";
}

void TestForm1Editor::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyText);
    QFETCH(QString, expected);
    form->TXT()->setPlainText(QStringLiteral("abcd"));
    QTextCursor c = form->TXT()->textCursor();
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    form->TXT()->setTextCursor(c);
    // The release is sent too, so a key handled on release, or typing twice, would show up in the
    // result.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keyText);
    QApplication::sendEvent(form->TXT(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), keyText);
    QApplication::sendEvent(form->TXT(), &release);
    QCOMPARE(form->TXT()->toPlainText(), expected);
    // Focus must still be on the editor, which is how the Tab rows show that Tab was not used to
    // move between widgets.
    QVERIFY(form->TXT()->hasFocus()); // Tab did not move the focus
}

void TestForm1Editor::enterStartsPlain() {
    QTextCharFormat fancy;
    fancy.setFontWeight(QFont::Bold);
    fancy.setFontItalic(true);
    fancy.setFontPointSize(20);
    fancy.setForeground(Qt::red);
    fancy.setFontStrikeOut(true);
    // Sets the typing format, so "big" is typed bold, italic, 20-point, red and struck out.
    form->TXT()->setCurrentCharFormat(fancy);
    QTest::keyClicks(form->TXT(), QStringLiteral("big"));
    QTest::keyClick(form->TXT(), Qt::Key_Return);
    QTest::keyClicks(form->TXT(), QStringLiteral("next"));
    // Enter split the text into two blocks. "next" went into the second one, which by the checks
    // below starts in the plain format.
    QCOMPARE(form->TXT()->document()->blockCount(), 2);
    // Shift+Enter (a line break inside the paragraph) starts plain too.
    form->TXT()->setCurrentCharFormat(fancy);
    QTest::keyClicks(form->TXT(), QStringLiteral("more"));
    // Shift+Enter inserts U+2028, a line separator inside the same block, not a new paragraph.
    QTest::keyClick(form->TXT(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form->TXT(), QStringLiteral("last"));
    QTextCursor c(form->TXT()->document()->lastBlock());
    c.movePosition(QTextCursor::EndOfBlock);
    QVERIFY(c.block().text().endsWith(QStringLiteral("more\u2028last")));
    const QTextCharFormat f = c.charFormat();
    // The plain format has a single family "Ms Sans Serif" at 8 points, normal weight, no italic,
    // underline or strike-out, and black text.
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Ms Sans Serif"));
    QCOMPARE(f.fontPointSize(), 8.0);
    QCOMPARE(f.fontWeight(), int(QFont::Normal));
    QVERIFY(!f.fontItalic());
    QVERIFY(!f.fontUnderline());
    QVERIFY(!f.fontStrikeOut());
    QCOMPARE(f.foreground().color(), QColor(Qt::black));
    // The first line keeps its formatting.
    QTextCursor first(form->TXT()->document()->firstBlock());
    first.setPosition(2);
    // Position 2 reads the format of "i" in "big", which must keep its 20 points.
    QCOMPARE(first.charFormat().fontPointSize(), 20.0);
}

void TestForm1Editor::enterMidLineStartsPlain_data() {
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<bool>("paste");
    // The expected text is the document's blocks joined with "|". Shift+Enter rows show the break
    // as U+2028 inside a single block.
    QTest::addColumn<QString>("expected"); // paragraphs joined with "|"
    // "abcdef" typed in a large bold red italic font; Enter, then "xy" typed or pasted.
    QTest::newRow("mid-line, typed") << 3 << 3 << false << false << "abc|xydef";
    QTest::newRow("mid-line, pasted") << 3 << 3 << false << true << "abc|xydef";
    QTest::newRow("line start, pasted") << 0 << 0 << false << true << "|xyabcdef";
    QTest::newRow("line end, pasted") << 6 << 6 << false << true << "abcdef|xy";
    // Over a selection from 2 to 4, Enter removes "cd" first, so the result is "ab|xyef".
    QTest::newRow("over a selection, typed") << 2 << 4 << false << false << "ab|xyef";
    QTest::newRow("Shift+Enter mid-line, typed")
        << 3 << 3 << true << false << QStringLiteral("abc\u2028xydef");
    QTest::newRow("Shift+Enter mid-line, pasted")
        << 3 << 3 << true << true << QStringLiteral("abc\u2028xydef");
}

void TestForm1Editor::enterMidLineStartsPlain() {
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(bool, shift);
    QFETCH(bool, paste);
    QFETCH(QString, expected);
    QTextEdit *txt = form->TXT();
    QTextCharFormat fancy;
    fancy.setFontWeight(QFont::Bold);
    fancy.setFontItalic(true);
    fancy.setFontPointSize(20);
    fancy.setForeground(Qt::red);
    txt->setCurrentCharFormat(fancy);
    QTest::keyClicks(txt, QStringLiteral("abcdef"));
    QTextCursor c = txt->textCursor();
    c.setPosition(anchor);
    c.setPosition(caret, QTextCursor::KeepAnchor);
    txt->setTextCursor(c);
    // Enter, or Shift+Enter, is pressed with the selection still in place, so it replaces the
    // selection.
    QTest::keyClick(txt, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
    if (paste) {
        QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
        QTest::keyClick(txt, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(txt, QStringLiteral("xy"));
    }
    QStringList paragraphs;
    for (QTextBlock b = txt->document()->begin(); b.isValid(); b = b.next())
        paragraphs << b.text();
    QCOMPARE(paragraphs.join(u'|'), expected);
    // Finds the first occurrence of the text. A cursor at its end reports the format of that
    // occurrence's last character, here of the whole one-letter match.
    const auto formatOf = [&](const QString &text) {
        const QTextCursor found = txt->document()->find(text);
        QTextCursor at(txt->document());
        at.setPosition(found.selectionEnd());
        return at.charFormat();
    };
    // What comes after the break is plain, as at the end of a line.
    for (const QString &typed : {QStringLiteral("x"), QStringLiteral("y")}) {
        // Whether typed or pasted, "x" and "y" after the break use the plain format, not the fancy
        // one of the text beside them.
        const QTextCharFormat f = formatOf(typed);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Ms Sans Serif"));
        QCOMPARE(f.fontPointSize(), 8.0);
        QCOMPARE(f.fontWeight(), int(QFont::Normal));
        QVERIFY(!f.fontItalic());
        QCOMPARE(f.foreground().color(), QColor(Qt::black));
    }
    // The user's text on both sides of the break keeps its format.
    for (const QString &kept : {QStringLiteral("a"), QStringLiteral("f")}) {
        QCOMPARE(formatOf(kept).fontPointSize(), 20.0);
        QVERIFY(formatOf(kept).fontItalic());
    }
}

void TestForm1Editor::redoKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyText");
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // The same redo is reached by Ctrl+Y, by its key on the Russian layout (key code 0x041D, the
    // letter "Н"), and by Ctrl+Shift+Z.
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << "y";
    QTest::newRow("Ctrl+Y, Russian layout") << 0x041D << ctrl << QStringLiteral("н");
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << "Z";
}

void TestForm1Editor::redoKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyText);
    QTextEdit *txt = form->TXT();
    QTest::keyClicks(txt, QStringLiteral("abc"));
    QTest::keyClick(txt, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(txt->toPlainText(), QString());
    // Only the press is sent, so redo must happen on the press itself.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keyText);
    QApplication::sendEvent(txt, &press);
    QCOMPARE(txt->toPlainText(), QStringLiteral("abc"));
}

void TestForm1Editor::panels() {
    QTextEdit *txt = form->TXT();
    // A fixed 10-column wrap makes the 34-character second paragraph take at least three visual
    // lines.
    txt->setLineWrapMode(QTextEdit::FixedColumnWidth);
    txt->setLineWrapColumnOrWidth(10);
    txt->setPlainText(QStringLiteral("first\nsecond line that wraps over lines\nthird"));
    // Lets the layout run so that lineCount() below reflects the wrapping.
    QCoreApplication::processEvents();
    // Without an anchor, the caret is placed with no selection. With one, the anchor is set first
    // and the caret moved to `pos`, selecting between them.
    const auto placeCaret = [&](int pos, int anchor = -1) {
        QTextCursor c = txt->textCursor();
        c.setPosition(anchor < 0 ? pos : anchor);
        c.setPosition(pos, QTextCursor::KeepAnchor);
        txt->setTextCursor(c);
    };
    placeCaret(0);
    // Panel 1 shows the column from 0 and the visual line from 1. Panel 2 shows the selected
    // character count followed by " Selected " with a trailing space.
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("X:0  Y:1"));
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("0 Selected "));
    placeCaret(6); // start of the second paragraph
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("X:0  Y:2"));
    // Anchor 1 and caret 3: the column comes from the caret (3), and 2 characters are selected.
    placeCaret(3, 1);
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("X:3  Y:1"));
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("2 Selected "));
    // The second paragraph wraps; its wrapped lines count.
    const QTextBlock second = txt->document()->findBlockByNumber(1);
    QVERIFY(second.layout()->lineCount() >= 3);
    const int secondLines = second.layout()->lineCount();
    placeCaret(second.position() + second.length() - 2);
    QCOMPARE(form->statusPanel(1)->text(),
             QStringLiteral("X:%1  Y:%2").arg(second.length() - 2).arg(1 + secondLines));
    const QTextBlock third = second.next();
    placeCaret(third.position());
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("X:0  Y:%1").arg(2 + secondLines));
}

void TestForm1Editor::timerOnlyInNormalState() {
    // The refresh timer runs every 50 ms from the start.
    QCOMPARE(form->editorCommands()->Timer1()->interval(), 50);
    QVERIFY(form->editorCommands()->Timer1()->isActive());
    // The panel is set to text the timer would replace, so an update can be seen.
    form->statusPanel(2)->setText(QStringLiteral("stale"));
    form->showMaximized();
    // The tick is called directly. While maximized it leaves the panels as they are.
    form->editorCommands()->Timer1_Timer();
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("stale"));
    form->showNormal();
    // Back in the normal state, the same tick rewrites panel 2 from the current selection, which
    // is empty.
    form->editorCommands()->Timer1_Timer();
    QCOMPARE(form->statusPanel(2)->text(), QStringLiteral("0 Selected "));
}

void TestForm1Editor::transformsReplaceSelection_data() {
    QTest::addColumn<QString>("key");
    // Each command runs on "Ghbdtn", the selected positions 3 to 9 of "xx Ghbdtn yy".
    QTest::addColumn<QString>("expected"); // "xx " + selection result + " yy"
    // Translation gives "Привет". Reverse, upper and lower act on the original letters, and
    // capitalise gives "Ghbdtn" again, since its first letter is already capital.
    QTest::newRow("translate") << "tool_mnuTranslate"
                               << "xx Привет yy";
    QTest::newRow("reverse") << "tool_mnuRev"
                             << "xx ntdbhG yy";
    QTest::newRow("upper") << "mnuAllBig"
                           << "xx GHBDTN yy";
    QTest::newRow("lower") << "mnuAllSmall"
                           << "xx ghbdtn yy";
    QTest::newRow("capitalise") << "wordBigw"
                                << "xx Ghbdtn yy";
}

void TestForm1Editor::transformsReplaceSelection() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTextEdit *txt = form->TXT();
    txt->setPlainText(QStringLiteral("xx Ghbdtn yy"));
    QTextCursor c = txt->textCursor();
    c.setPosition(3);
    QTextCharFormat red;
    red.setForeground(Qt::red);
    // The selection covers "Ghbdtn", which is coloured red before the command runs.
    c.setPosition(9, QTextCursor::KeepAnchor);
    c.mergeCharFormat(red);
    txt->setTextCursor(c);
    command(qPrintable(key))->trigger();
    QCOMPARE(txt->toPlainText(), expected);
    // The result takes the formatting of the selection's start.
    QTextCursor at(txt->document());
    // Position 5 reads the format of the result's second character, which must be the red of the
    // selection's start.
    at.setPosition(5);
    QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::red));

    // An empty selection stays as it is.
    c.clearSelection();
    txt->setTextCursor(c);
    command(qPrintable(key))->trigger();
    QCOMPARE(txt->toPlainText(), expected);
}

void TestForm1Editor::transformsKeepTheNote_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // paragraphs joined with "|"
    // U+FFFC stands for the picture in the block text. The expected value is the blocks joined
    // with "|".
    const QString pic(QChar::ObjectReplacementCharacter);
    // Each transform works on the letters around the picture and across the break. Reverse turns
    // each run around on its own ("Ab" becomes "bA", "Cd" becomes "dC") and keeps the picture and
    // paragraph in place.
    QTest::newRow("translate") << "tool_mnuTranslate"
                               << "Фи" + pic + "Св|Уа";
    QTest::newRow("reverse") << "tool_mnuRev"
                             << "bA" + pic + "dC|fE";
    QTest::newRow("upper") << "mnuAllBig"
                           << "AB" + pic + "CD|EF";
    QTest::newRow("lower") << "mnuAllSmall"
                           << "ab" + pic + "cd|ef";
    // Capitalise gives "Ab", "cd" and "Ef": the letters after the picture are lowered and do not
    // start a new word.
    QTest::newRow("capitalise") << "wordBigw"
                                << "Ab" + pic + "cd|Ef";
}

void TestForm1Editor::transformsKeepTheNote() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Bold "Ab", a picture, italic "Cd"; a right-aligned paragraph with underlined "Ef".
    QTextEdit *txt = form->TXT();
    QTextCursor c(txt->document());
    QTextCharFormat bold, italic, underline;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    underline.setFontUnderline(true);
    c.insertText(QStringLiteral("Ab"), bold);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    c.insertImage(image);
    c.insertText(QStringLiteral("Cd"), italic);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("Ef"), underline);
    // The HTML before the command is kept so a single undo can be compared against it at the end.
    const QString before = txt->toHtml();
    txt->selectAll();
    command(qPrintable(key))->trigger();
    QStringList paragraphs;
    for (QTextBlock b = txt->document()->begin(); b.isValid(); b = b.next())
        paragraphs << b.text();
    QCOMPARE(paragraphs.join(u'|'), expected);
    // Takes a character index. The cursor is placed one past it because charFormat() reports the
    // character before the cursor. Index 5 is the paragraph separator, so "Ef" is at 6 and 7.
    const auto formatAt = [&](int position) {
        QTextCursor at(txt->document());
        at.setPosition(position + 1);
        return at.charFormat();
    };
    QCOMPARE(formatAt(0).fontWeight(), int(QFont::Bold));
    QCOMPARE(formatAt(1).fontWeight(), int(QFont::Bold));
    // Index 2 is still the picture, so the transform kept the image in its place.
    QVERIFY(formatAt(2).isImageFormat());
    QVERIFY(formatAt(3).fontItalic() && formatAt(4).fontItalic());
    QCOMPARE(formatAt(3).fontWeight(), int(QFont::Normal));
    QVERIFY(formatAt(6).fontUnderline() && formatAt(7).fontUnderline());
    QCOMPARE(txt->document()->lastBlock().blockFormat().alignment(), Qt::AlignRight);
    // The written RTF still contains the picture (\pict) and the right alignment (\qr) of the last
    // paragraph.
    const QByteArray rtf = WriteRtf(txt->document());
    QVERIFY(rtf.contains("\\pict"));
    QVERIFY(rtf.contains("\\qr"));
    // One undo step gives back the note as it was.
    txt->undo();
    QCOMPARE(txt->toHtml(), before);
}

void TestForm1Editor::translateLimit() {
    QTextEdit *txt = form->TXT();
    // 32,000 characters are translated; one more and nothing happens.
    txt->setPlainText(QString(32000, u'q'));
    txt->selectAll();
    command("tool_Func")->trigger();
    QCOMPARE(txt->toPlainText(), QString(32000, u'й'));
    const QString line = QString(99, u'q') + u'\n';
    // 10,000 lines of 99 letters plus a newline come to 1,000,000 characters, well over that
    // limit.
    txt->setPlainText(line.repeated(10000));
    txt->selectAll();
    command("tool_mnuTranslate")->trigger();
    // The character count is the text length plus one, so 1,000,001 means nothing was added or
    // removed. Block 5000 still holding letters "q" shows nothing was translated.
    QCOMPARE(txt->document()->characterCount(), 1000001);
    QCOMPARE(txt->document()->findBlockByNumber(5000).text(), QString(99, u'q'));
}

void TestForm1Editor::formattingButtons() {
    QTextEdit *txt = form->TXT();
    txt->setPlainText(QStringLiteral("abcdef"));
    QTextCursor c = txt->textCursor();
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Only "ab" is made bold. The whole "abcdef" is then selected, giving a partly bold selection.
    c.mergeCharFormat(bold);
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    txt->setTextCursor(c);
    // Partly bold becomes bold throughout; the next click makes it plain.
    const auto weightAt = [&](int pos) {
        QTextCursor at(txt->document());
        at.setPosition(pos);
        return at.charFormat().fontWeight();
    };
    // On a partly bold selection, the first click makes it all bold and the second makes it all
    // normal.
    command("tool_Bold")->trigger();
    QCOMPARE(weightAt(5), int(QFont::Bold));
    QCOMPARE(weightAt(1), int(QFont::Bold));
    command("tool_Bold")->trigger();
    QCOMPARE(weightAt(5), int(QFont::Normal));
    QCOMPARE(weightAt(1), int(QFont::Normal));
    // Italic and underline are each switched on by one click over the same selection, checked at
    // "c".
    command("tool_Italic")->trigger();
    command("tool_Underline")->trigger();
    QTextCursor at(txt->document());
    at.setPosition(3);
    QVERIFY(at.charFormat().fontItalic());
    QVERIFY(at.charFormat().fontUnderline());

    // Only the horizontal bits of the alignment are compared, so vertical flags in alignment() do
    // not affect the check.
    command("tool_CenterAlign")->trigger();
    QCOMPARE(txt->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    command("tool_RightAlign")->trigger();
    QCOMPARE(txt->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    command("tool_LeftAlign")->trigger();
    QCOMPARE(txt->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

void TestForm1Editor::colourButton() {
    // The last palette colour, read at start-up, is a colour number: red + 256 * green +
    // 65536 * blue.
    form->TXT()->setPlainText(QStringLiteral("abc"));
    form->TXT()->selectAll();
    // With no colour chosen in this session, the button applies the stored colour number. Here it
    // gives black, 0 + 256 * 0 + 65536 * 0.
    command("tool_Color")->trigger();
    QTextCursor at(form->TXT()->document());
    at.setPosition(2);
    QCOMPARE(at.charFormat().foreground().color(), QColor(0, 0, 0));
}

void TestForm1Editor::timeSeparator() {
    QTextEdit *txt = form->TXT();
    txt->setPlainText(QStringLiteral("beforeXafter"));
    QTextCursor c = txt->textCursor();
    // Selects the "X" between "before" and "after", which the separator replaces.
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    txt->setTextCursor(c);
    command("tool_Separarator")->trigger();
    // The separator goes on a line of its own. The split gives three lines with "before" and
    // "after" unchanged.
    const QStringList lines = txt->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("before"));
    QCOMPARE(lines[2], QStringLiteral("after"));
    // The separator line starts with " (" and ends with ") " followed by 30 ">" characters.
    QVERIFY(lines[1].startsWith(QStringLiteral(" (")));
    QVERIFY(lines[1].endsWith(QStringLiteral(") ") + QString(30, u'>')));
}

void TestForm1Editor::pictureFromFile() {
    QTemporaryDir dir;
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QVERIFY(image.save(png));
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file begins with the PNG signature but holds no image, so it looks like a PNG yet
        // cannot be read as one.
        f.write("\x89PNG\r\n\x1a\n not really a picture");
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("user's clipboard"));
    // "X" at position 2 is selected, so a successful insert replaces it with the picture.
    form->TXT()->setPlainText(QStringLiteral("abXcd"));
    QTextCursor c = form->TXT()->textCursor();
    c.setPosition(2);
    c.setPosition(3, QTextCursor::KeepAnchor);
    form->TXT()->setTextCursor(c);

    // A broken file, a missing file and an empty path each return false and leave the text as
    // "abXcd".
    QVERIFY(!form->editorCommands()->InsertPictureFile(broken));
    QVERIFY(
        !form->editorCommands()->InsertPictureFile(dir.filePath(QStringLiteral("missing.png"))));
    QVERIFY(!form->editorCommands()->InsertPictureFile(QString()));
    QCOMPARE(form->TXT()->toPlainText(), QStringLiteral("abXcd"));

    QVERIFY(form->editorCommands()->InsertPictureFile(png));
    const QString text = form->TXT()->toPlainText();
    // The picture took the place of the selected "X".
    QCOMPARE(text, QStringLiteral("ab") + QChar::ObjectReplacementCharacter + "cd");
    QTextCursor at(form->TXT()->document());
    at.setPosition(3);
    QVERIFY(at.charFormat().isImageFormat());
    // The image format's width and height are the picture's 12 by 7 pixels.
    const QTextImageFormat f = at.charFormat().toImageFormat();
    QCOMPARE(f.width(), 12.0);
    QCOMPARE(f.height(), 7.0);
    // The image is stored as a document resource under the format's name. Its pixel shows the
    // picture's green.
    const QVariant res =
        form->TXT()->document()->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QCOMPARE(qvariant_cast<QImage>(res).pixelColor(3, 3), QColor(Qt::green));
    // The clipboard still holds what the user put there.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("user's clipboard"));
    // The picture is saved with the document.
    QVERIFY(WriteRtf(form->TXT()->document()).contains("\\pngblip"));
}

void TestForm1Editor::pasteBarePicture() {
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Only image data is offered, with no HTML or text alongside it.
    auto *data = new QMimeData;
    data->setImageData(image);
    // The clipboard owns the mime data from here on, so the test never deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
    form->TXT()->setPlainText(QStringLiteral("ab"));
    form->TXT()->moveCursor(QTextCursor::End);
    QTest::keyClick(form->TXT(), Qt::Key_V, Qt::ControlModifier);
    // In this default editor the pasted image appears as one U+FFFC after "ab".
    QCOMPARE(form->TXT()->toPlainText(), QStringLiteral("ab") + QChar::ObjectReplacementCharacter);
    // Rich text is pasted as rich text, scripts and all as plain content.
    auto *html = new QMimeData;
    html->setHtml(QStringLiteral("<b>bold</b><script>alert(1)</script>"));
    html->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(html);
    command("tool_Paste")->trigger();
    // Only the presence of the text "bold" is checked. The script tag is expected to come in as
    // content, not to run.
    QVERIFY(form->TXT()->toPlainText().contains(QStringLiteral("bold")));
}

QPoint TestForm1Editor::viewportPointOf(int position) const {
    QTextCursor c(form->TXT()->document());
    c.setPosition(position);
    const QRect r = form->TXT()->cursorRect(c);
    // cursorRect is a thin rectangle at the left edge of the next character. Moving 3 pixels right
    // at its vertical centre lands inside that character.
    return QPoint(r.x() + 3, r.center().y()); // inside the character after the position
}

void TestForm1Editor::linkOpensOnReleaseOnly() {
    QTextEdit *txt = form->TXT();
    txt->setPlainText(QStringLiteral("go www.example.org now\nsecond http://a.b/c line"));
    QWidget *vp = txt->viewport();
    // Positions 6 and 12 both lie inside the first address, and position 0 is on "g", outside any
    // link.
    const QPoint onLink = viewportPointOf(6);
    const QPoint alsoOnLink = viewportPointOf(12);
    const QPoint offLink = viewportPointOf(0);
    const int second = txt->document()->findBlockByNumber(1).position();
    const QPoint otherLink = viewportPointOf(second + 10);

    // Press and release on the same link: opened once.
    QTest::mousePress(vp, Qt::LeftButton, {}, onLink);
    // Pressing does not open anything; opening waits for the release.
    QVERIFY(opened.isEmpty());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, alsoOnLink);
    QCOMPARE(opened, QList<QUrl>{QUrl("http://www.example.org")});
    // Released elsewhere, or on another link: nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, onLink);
    // These release-elsewhere cases add nothing to `opened`.
    QTest::mouseRelease(vp, Qt::LeftButton, {}, offLink);
    QTest::mousePress(vp, Qt::LeftButton, {}, onLink);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, otherLink);
    // Pressed elsewhere and released on a link: nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, offLink);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, onLink);
    // The right button: nothing.
    QTest::mouseClick(vp, Qt::RightButton, {}, onLink);
    // Still one opening after all the non-matching presses and the right click.
    QCOMPARE(opened.size(), 1);
    QTest::mouseClick(vp, Qt::LeftButton, {}, otherLink);
    // A full left click on the second link opens its own URL as given.
    QCOMPARE(opened.last(), QUrl("http://a.b/c"));

    // A link the document brought with it to another scheme is never opened.
    QTextCursor c(txt->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat evil;
    evil.setAnchor(true);
    // A file: anchor carried in the document's own formatting is clicked but not opened, so the
    // count stays 2.
    evil.setAnchorHref(QStringLiteral("file:///etc/passwd"));
    c.insertText(QStringLiteral(" click me"), evil);
    // The text's length is characterCount() - 1, so characterCount() - 4 is the space between
    // "click" and "me", inside the anchored text.
    QTest::mouseClick(vp, Qt::LeftButton, {},
                      viewportPointOf(txt->document()->characterCount() - 4));
    QCOMPARE(opened.size(), 2);

    // A second switch-on keeps one handler: one click still opens once.
    form->editorCommands()->EnableLinkDetection();
    QTest::mouseClick(vp, Qt::LeftButton, {}, onLink);
    QCOMPARE(opened.size(), 3);
}

// A note with a plain address and a link of its own, opened, typed in and saved: the address
// is shown and opens, but the file gets back the user's text and formats, and only its own link.
void TestForm1Editor::linksLeaveTheNoteAlone() {
    QVERIFY(QDir().mkpath(UserFilesFolder()));
    const QString path = UserFilesFolder() + QStringLiteral("ссылки.rtf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The note has a red line with a plain address, and a second paragraph with a HYPERLINK field
    // showing "click here".
    file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
               "\\f0\\fs20\\cf1 see www.a.ru\\par\\cf0 {\\field{\\*\\fldinst{HYPERLINK "
               "\"http://target.org/\"}}{\\fldrslt{click here}}} end\\par}");
    file.close();
    form->setCurrentDocumentPath(path);
    QVERIFY(form->LoadFileNow(path, true));
    QTextDocument *doc = form->TXT()->document();
    // Loading and link detection must leave the document unmodified and with no undo history.
    QVERIFY(!doc->isModified());
    QVERIFY(!doc->isUndoAvailable());

    // Both links open on a click.
    const int second = doc->findBlockByNumber(1).position();
    QTest::mouseClick(form->TXT()->viewport(), Qt::LeftButton, {}, viewportPointOf(6));
    QTest::mouseClick(form->TXT()->viewport(), Qt::LeftButton, {}, viewportPointOf(second + 2));
    QCOMPARE(opened, (QList<QUrl>{QUrl("http://www.a.ru"), QUrl("http://target.org/")}));

    // Typed right after the red address: red, as the line around it.
    QTextCursor end(doc->firstBlock());
    end.movePosition(QTextCursor::EndOfBlock);
    form->TXT()->setTextCursor(end);
    // " ok" is typed right after the detected address on the first line.
    QTest::keyClicks(form->TXT(), QStringLiteral(" ok"));
    QCOMPARE(doc->firstBlock().text(), QStringLiteral("see www.a.ru ok"));

    // Saving is switched on before saving, so the file on disk is actually written.
    form->tool_SaveOrNot()->setChecked(true);
    form->SaveCurrentDocument();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // Only the note's own field is written as a hyperlink. The detected address is saved as plain
    // text.
    QCOMPARE(saved.count("HYPERLINK"), 1);
    QTextDocument back;
    QVERIFY(ReadRtf(saved, &back));
    QCOMPARE(back.toPlainText(), QStringLiteral("see www.a.ru ok\nclick here end"));
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Anchor formatting must appear only on the "click here" fragment.
            const bool fileLink = it.fragment().text() == QStringLiteral("click here");
            QCOMPARE(f.isAnchor(), fileLink);
            // In the first block every fragment, including the address and " ok", is red and
            // carries no underline added for the link.
            if (b == back.begin()) {
                QCOMPARE(f.foreground().color(), QColor(Qt::red));
                QVERIFY(!f.fontUnderline());
            }
        }
    }
}

// A photo read from a note is shown at the editor's width, and written back at its own size.
void TestForm1Editor::photoShownAtEditorWidth() {
    // 3000 by 2000 pixels is far wider than the 900-pixel window, so it must be scaled down to
    // fit.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    QTextDocument *doc = form->TXT()->document();
    // The PNG is embedded in RTF as hex under \pict\pngblip.
    QVERIFY(ReadRtf("{\\rtf1 {\\pict\\pngblip " + png.toHex() + "}}", doc));
    QApplication::processEvents();
    // The laid-out document width, picture included, must fit within the viewport.
    const qreal shown = doc->documentLayout()->documentSize().width();
    QVERIFY2(shown <= form->TXT()->viewport()->width(), qPrintable(QString::number(shown)));
    // The picture is written back at its own size in twips. At 15 twips per pixel, 3000 by 2000
    // pixels gives 45000 by 30000.
    QVERIFY(WriteRtf(doc).contains("\\picwgoal45000\\pichgoal30000"));
}

QTEST_MAIN(TestForm1Editor)
#include "tst_form1editor.moc"
