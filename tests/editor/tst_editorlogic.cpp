/*
 * Table-driven tests of the editor's helpers: where a drop-down is placed against the screen
 * edges, how a key press becomes an editor command, whether a key held with Ctrl or Alt still
 * types text, and the texts of the status panels and the time separator. Each _data slot fills a
 * table of rows, and its partner slot fetches the columns and compares one helper's result with
 * the expected value.
 */
#include "editor/editorkeys.h"
#include "editor/editorstatus.h"
#include "editor/placement.h"

#include <QKeyEvent>
#include <QtTest>

// keys_data uses EditorKey as a QTest column type, and addColumn and QFETCH need a registered
// metatype for it.
Q_DECLARE_METATYPE(EditorKey)

class TestEditorLogic : public QObject {
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void keys_data();
    void keys();
    void typingUnderCtrlOrAlt_data();
    void typingUnderCtrlOrAlt();
    void panels_data();
    void panels();
    void timeSeparator();
};

// Coordinates are in twips. Going by the rows, the drop-down keeps its anchor unless its far edge
// reaches the screen edge (left + width >= screenRight). When it does, the drop-down opens back by
// its own width. Top, height and screenBottom follow the same rule.
void TestEditorLogic::placement_data() {
    QTest::addColumn<double>("anchorLeft");
    QTest::addColumn<double>("anchorTop");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("screenRight");
    QTest::addColumn<double>("screenBottom");
    QTest::addColumn<long long>("left");
    QTest::addColumn<long long>("top");
    // A 1280x1024 screen at 15 twips per pixel: 19200 x 15360 twips.
    QTest::newRow("room on both sides")
        << 3000.0 << 2000.0 << 4000.0 << 3000.0 << 19200.0 << 15360.0 << 3000LL << 2000LL;
    // 17000 + 4000 = 21000 passes 19200, so left becomes 17000 - 4000 = 13000; the top fits (2000
    // + 3000 = 5000) and stays.
    QTest::newRow("right edge opens leftwards")
        << 17000.0 << 2000.0 << 4000.0 << 3000.0 << 19200.0 << 15360.0 << 13000LL << 2000LL;
    // 15200 + 4000 equals 19200 exactly, and touching the edge is already enough to flip: 15200 -
    // 4000 = 11200.
    QTest::newRow("exactly at the right edge opens leftwards")
        << 15200.0 << 2000.0 << 4000.0 << 3000.0 << 19200.0 << 15360.0 << 11200LL << 2000LL;
    // 14000 + 3000 = 17000 passes 15360, so top becomes 14000 - 3000 = 11000.
    QTest::newRow("bottom edge opens upwards")
        << 3000.0 << 14000.0 << 4000.0 << 3000.0 << 19200.0 << 15360.0 << 3000LL << 11000LL;
    // Both edges are passed at once, so both flip independently: 18000 - 4000 = 14000 and 15000 -
    // 3000 = 12000.
    QTest::newRow("corner opens leftwards and upwards")
        << 18000.0 << 15000.0 << 4000.0 << 3000.0 << 19200.0 << 15360.0 << 14000LL << 12000LL;
    // The results are whole numbers, and halves round to the even neighbour: 3000.5 goes to 3000
    // and 2001.5 to 2002, not always upwards.
    QTest::newRow("anchor rounded, halves to even")
        << 3000.5 << 2001.5 << 10.0 << 10.0 << 19200.0 << 15360.0 << 3000LL << 2002LL;
    // A second screen to the right: anchors past 32,767 twips stay where they are.
    QTest::newRow("wide desktop") << 40000.0 << 2000.0 << 4000.0 << 3000.0 << 57600.0 << 15360.0
                                  << 40000LL << 2000LL;
    // -5000 + 4000 = -1000 equals this screen's right edge, so the drop-down opens leftwards to
    // -9000. The negative top stays, since -300 + 3000 fits below 15360.
    QTest::newRow("screen left of the origin")
        << -5000.0 << -300.0 << 4000.0 << 3000.0 << -1000.0 << 15360.0 << -9000LL << -300LL;
}

// Only the left and top of the result are compared; width, height and the screen edges are inputs
// only.
void TestEditorLogic::placement() {
    QFETCH(double, anchorLeft);
    QFETCH(double, anchorTop);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, screenRight);
    QFETCH(double, screenBottom);
    QFETCH(long long, left);
    QFETCH(long long, top);
    const DropDownPlace place =
        PlaceDropDown(anchorLeft, anchorTop, width, height, screenRight, screenBottom);
    QCOMPARE(place.left, left);
    QCOMPARE(place.top, top);
}

// Each row gives a key, its modifiers and whether the selection is empty. It expects the command,
// the command's number and the swallow flag that ClassifyEditorKey returns.
void TestEditorLogic::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("selectionEmpty");
    QTest::addColumn<EditorKey>("command");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("swallow");
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
              alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    // F5 gives Reload with or without Ctrl+Shift, and is not swallowed.
    QTest::newRow("F5") << int(Qt::Key_F5) << none << true << EditorKey::Reload << 0 << false;
    QTest::newRow("Ctrl+Shift+F5")
        << int(Qt::Key_F5) << (ctrl | shift) << true << EditorKey::Reload << 0 << false;
    // Alt with digit n gives separator template n - 1 (Alt+1 gives 0, Alt+4 gives 3), whatever the
    // selection. Alt+5, or Alt with an extra Shift, Ctrl or keypad modifier, gives None.
    QTest::newRow("Alt+1") << int(Qt::Key_1) << alt << true << EditorKey::SeparatorTemplate << 0
                           << true;
    QTest::newRow("Alt+4") << int(Qt::Key_4) << alt << false << EditorKey::SeparatorTemplate << 3
                           << true;
    QTest::newRow("Alt+5") << int(Qt::Key_5) << alt << true << EditorKey::None << 0 << false;
    QTest::newRow("Alt+Shift+1") << int(Qt::Key_1) << (alt | shift) << true << EditorKey::None << 0
                                 << false;
    QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << (alt | ctrl) << false << EditorKey::None << 0
                                << false;
    QTest::newRow("Alt+keypad 1") << int(Qt::Key_1) << (alt | keypad) << true << EditorKey::None
                                  << 0 << false;
    // Ctrl+1 to Ctrl+5 pick font templates 0 to 4, but only over a selection. Without a selection,
    // with Ctrl+6 or with a keypad digit, the result is None.
    QTest::newRow("Ctrl+1 over a selection")
        << int(Qt::Key_1) << ctrl << false << EditorKey::FontTemplate << 0 << false;
    QTest::newRow("Ctrl+5 over a selection")
        << int(Qt::Key_5) << ctrl << false << EditorKey::FontTemplate << 4 << false;
    QTest::newRow("Ctrl+1 without selection")
        << int(Qt::Key_1) << ctrl << true << EditorKey::None << 0 << false;
    QTest::newRow("Ctrl+6") << int(Qt::Key_6) << ctrl << false << EditorKey::None << 0 << false;
    QTest::newRow("Ctrl+keypad 1")
        << int(Qt::Key_1) << (ctrl | keypad) << false << EditorKey::None << 0 << false;
    QTest::newRow("plain 1") << int(Qt::Key_1) << none << false << EditorKey::None << 0 << false;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << true << EditorKey::Save << 0 << false;
    // The row's Cyrillic key code stands for the same key under the Russian layout, so Ctrl+S
    // still saves. The rows for Y, B, I, U, F and H below do the same.
    QTest::newRow("Ctrl+S, Russian layout")
        << 0x042B << ctrl << true << EditorKey::Save << 0 << false;
    // Adding Shift, or holding Alt instead of Ctrl, turns the Save shortcut off.
    QTest::newRow("Ctrl+Shift+S") << int(Qt::Key_S) << (ctrl | shift) << true << EditorKey::None
                                  << 0 << false;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << alt << true << EditorKey::None << 0 << false;
    // Tab, Ctrl+Tab and Shift+Tab all give Tab and are swallowed; Shift+Tab arrives as
    // Key_Backtab.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << true << EditorKey::Tab << 0 << true;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << true << EditorKey::Tab << 0 << true;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << shift << true << EditorKey::Tab << 0
                               << true;
    // Enter makes the line break itself, so that the new line starts plain.
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << true << EditorKey::PlainNewLine << 0
                           << true;
    // Shift+Enter, and keypad Enter (Key_Enter with the keypad modifier), are classified the same
    // as Enter.
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << shift << true << EditorKey::PlainNewLine
                                 << 0 << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << true << EditorKey::PlainNewLine
                                  << 0 << true;
    // Redo is swallowed, unlike Save.
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << true << EditorKey::Redo << 0 << true;
    QTest::newRow("Ctrl+Y, Russian layout")
        << 0x041D << ctrl << true << EditorKey::Redo << 0 << true;
    QTest::newRow("Ctrl+Shift+Y") << int(Qt::Key_Y) << (ctrl | shift) << true << EditorKey::None
                                  << 0 << false;
    QTest::newRow("Alt+Y") << int(Qt::Key_Y) << alt << true << EditorKey::None << 0 << false;
    QTest::newRow("letter") << int(Qt::Key_A) << none << true << EditorKey::None << 0 << false;
    // Formatting and searching keys of every editor, under either layout.
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << false << EditorKey::Format << 1 << true;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << true << EditorKey::Format << 2 << true;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << false << EditorKey::Format << 3 << true;
    QTest::newRow("Ctrl+B, Russian layout")
        << 0x0418 << ctrl << false << EditorKey::Format << 1 << true;
    QTest::newRow("Ctrl+I, Russian layout")
        << 0x0428 << ctrl << false << EditorKey::Format << 2 << true;
    QTest::newRow("Ctrl+U, Russian layout")
        << 0x0413 << ctrl << false << EditorKey::Format << 3 << true;
    // With an extra Shift, or with Alt instead of Ctrl, B gives None.
    QTest::newRow("Ctrl+Shift+B") << int(Qt::Key_B) << (ctrl | shift) << false << EditorKey::None
                                  << 0 << false;
    QTest::newRow("Alt+B") << int(Qt::Key_B) << alt << false << EditorKey::None << 0 << false;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << true << EditorKey::Find << 0 << true;
    QTest::newRow("Ctrl+F, Russian layout")
        << 0x0410 << ctrl << true << EditorKey::Find << 0 << true;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << true << EditorKey::Replace << 0 << true;
    QTest::newRow("Ctrl+H, Russian layout")
        << 0x0420 << ctrl << true << EditorKey::Replace << 0 << true;
    // F3 gives FindAgain with number 0, and Shift+F3 gives number 1; Ctrl+F3 gives None.
    QTest::newRow("F3") << int(Qt::Key_F3) << none << true << EditorKey::FindAgain << 0 << true;
    QTest::newRow("Shift+F3") << int(Qt::Key_F3) << shift << true << EditorKey::FindAgain << 1
                              << true;
    QTest::newRow("Ctrl+F3") << int(Qt::Key_F3) << ctrl << true << EditorKey::None << 0 << false;
}

// All three fields of the result are checked, so a right command with a wrong number or swallow
// flag fails.
void TestEditorLogic::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, selectionEmpty);
    QFETCH(EditorKey, command);
    QFETCH(int, number);
    QFETCH(bool, swallow);
    const EditorKeyCommand c =
        ClassifyEditorKey(key, Qt::KeyboardModifiers(modifiers), selectionEmpty);
    QCOMPARE(c.command, command);
    QCOMPARE(c.number, number);
    QCOMPARE(c.swallow, swallow);
}

// True rows hold a digit, a punctuation mark, a Cyrillic letter or a space under Ctrl, Alt or
// both. False rows are plain typing, keys without text, and editing shortcuts, even when the
// keyboard gives them a letter or a control character.
void TestEditorLogic::typingUnderCtrlOrAlt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("types"); // the key would type its text although Ctrl or Alt is held
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
              alt = Qt::AltModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("Alt+5") << int(Qt::Key_5) << alt << "5" << true;
    QTest::newRow("Alt+Shift+1") << int(Qt::Key_Exclam) << (alt | shift) << "!" << true;
    QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << (ctrl | alt) << "1" << true;
    QTest::newRow("Alt+keypad 1") << int(Qt::Key_1) << (alt | keypad) << "1" << true;
    // Ctrl+6 counts as typing; Ctrl+1 to Ctrl+5 are font templates in keys_data.
    QTest::newRow("Ctrl+6") << int(Qt::Key_6) << ctrl << "6" << true;
    QTest::newRow("Alt+Cyrillic letter") << 0x0424 << alt << QStringLiteral("ф") << true;
    QTest::newRow("Alt+Space") << int(Qt::Key_Space) << alt << " " << true;
    // Typing without Ctrl and Alt, and keys without text.
    QTest::newRow("plain 5") << int(Qt::Key_5) << none << "5" << false;
    QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << shift << "!" << false;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << ctrl << "" << false;
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << alt << "" << false;
    // The editor's own shortcuts, whatever text the keyboard gives them.
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "c" << false;
    // Ctrl+V arrives with the control character 0x16 as its text, and is still expected false, as
    // are the shortcuts that arrive with a letter.
    QTest::newRow("Ctrl+V, control character") << int(Qt::Key_V) << ctrl << "\x16" << false;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "x" << false;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "z" << false;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << (ctrl | shift) << "Z" << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "a" << false;
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << "\b" << false;
}

void TestEditorLogic::typingUnderCtrlOrAlt() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, types);
    // The event is built with explicit text, because rows with the same key differ only by the
    // text and modifiers they carry.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(TypesUnderCtrlOrAlt(event), types);
}

// Lengths are grouped by the locale's separator: 1234567 becomes 1,234,567 in en_US, 1.234.567 in
// de_DE, and uses U+00A0 in ru_RU. The English label after the number stays the same and ends in a
// space.
void TestEditorLogic::panels_data() {
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << qint64(0) << "en_US"
                           << "0 Selected ";
    QTest::newRow("below a thousand") << qint64(999) << "en_US"
                                      << "999 Selected ";
    QTest::newRow("three groups") << qint64(1234567) << "en_US"
                                  << "1,234,567 Selected ";
    QTest::newRow("russian separator")
        << qint64(1234567) << "ru_RU" << QStringLiteral("1\u00A0234\u00A0567 Selected ");
    QTest::newRow("german separator") << qint64(1234567) << "de_DE"
                                      << "1.234.567 Selected ";
}

void TestEditorLogic::panels() {
    QFETCH(qint64, length);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QLocale l(locale);
    l.setNumberOptions(QLocale::OmitGroupSeparator); // a user setting must not hide the groups
    QCOMPARE(SelectionPanelText(length, l), expected);
    // The caret panel takes no locale: X and Y are plain digits separated by two spaces, so 12345
    // has no group separator.
    QCOMPARE(CaretPanelText(0, 1), QStringLiteral("X:0  Y:1"));
    QCOMPARE(CaretPanelText(12345, 1000), QStringLiteral("X:12345  Y:1000"));
}

// The separator is the time in parentheses, then thirty '>' characters. The time's format follows
// the given locale.
void TestEditorLogic::timeSeparator() {
    const QString arrows(30, u'>');
    // Russian gives 24-hour time with two-digit minutes and seconds: 14:05:09.
    QCOMPARE(TimeSeparatorText(QTime(14, 5, 9), QLocale(QStringLiteral("ru_RU"))),
             QStringLiteral(" (14:05:09) ") + arrows);
    const QString us = TimeSeparatorText(QTime(14, 5, 9), QLocale(QStringLiteral("en_US")));
    // For en_US only the ends are checked: 14 becomes 2 with PM, and the characters between the
    // seconds and PM are not checked.
    QVERIFY2(us.startsWith(QStringLiteral(" (2:05:09")), qPrintable(us));
    QVERIFY2(us.endsWith(QStringLiteral("PM) ") + arrows), qPrintable(us));
}

// A GUI application: key events are compared with the platform's standard shortcuts.
QTEST_MAIN(TestEditorLogic)
#include "tst_editorlogic.moc"
