/*
 * Tests loading, saving and applying the font and separator templates kept in pref.ini, and the
 * folding layouts of their windows. Each test runs in a fresh temporary home. Settings are written
 * through AppSettings as a template window writes them, then read back through Preferences::Load
 * and the Load functions, or raw through ReadIniValue. A FirstTime key in the Option section, and
 * another in the Vstavki section, decides whether the stored values count at all; after a reset, a
 * save in the same run writes the values but leaves that key alone. The application tests build
 * small text documents, apply a template, and check the format at chosen positions and what each
 * undo step gives back.
 */
#include "editor/fontcls.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/preferences.h"
#include "templates/fonttemplates.h"
#include "templates/separatortemplates.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using TemplateField = std::function<QVariant(const FontTemplate &)>;

// Records the order in which a template sets each character property, one word per setter, without
// touching any text.
class RecordingTarget : public CharacterTarget {
public:
    QStringList calls;
    void setFontName(const QString &) override { calls << "name"; }
    void setFontSize(double) override { calls << "size"; }
    void setBold(bool) override { calls << "bold"; }
    void setItalic(bool) override { calls << "italic"; }
    void setUnderline(bool) override { calls << "underline"; }
    void setStrikeThru(bool) override { calls << "strike"; }
    void setColour(ColorNumber) override { calls << "colour"; }
};

// QTextCursor::charFormat gives the format of the character before the position, so formatAt(doc,
// 2) reads the second character.
QTextCharFormat formatAt(QTextDocument &doc, int position) {
    QTextCursor c(&doc);
    c.setPosition(position);
    return c.charFormat();
}

// Takes the first family only; a format with no family set gives an empty string.
QString familyOf(const QTextCharFormat &f) {
    return f.fontFamilies().toStringList().value(0);
}

// A format that differs from the templates in family, size, weight, italic and colour, so anything
// a template leaves alone shows through.
QTextCharFormat wordFormat() {
    QTextCharFormat f;
    f.setFontFamilies({"Arial"});
    f.setFontPointSize(14);
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setForeground(QColor(0, 128, 0));
    return f;
}

} // namespace

// Lets QTest data columns hold the lambdas that each pick one field of a template.
Q_DECLARE_METATYPE(TemplateField)

class TestTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> home;
    QString pref() const { return PrefIniPath(); }
    // Assigns values and saves them, as a template window does over the file as it stands.
    void writeSettings(const std::function<void(Preferences &)> &assign) const {
        AppSettings settings(pref());
        // Loading first means change starts from the file as it stands, so keys written by earlier
        // calls are not lost.
        settings.load();
        settings.change(assign);
    }

private slots:
    void init() {
        home = std::make_unique<TemporaryHome>();
        // The C locale writes sizes with a dot; saveFontTemplates switches to German to show that
        // the saved text follows the default locale.
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() { home.reset(); }

    // Font templates as a load finds them in pref.ini: a damaged value keeps the built-in
    // one, a missing one takes the key's default.
    void loadFontTemplates_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("index");
        QTest::addColumn<TemplateField>("field");
        QTest::addColumn<QVariant>("expected");
        const TemplateField name = [](const FontTemplate &t) { return QVariant(t.name); };
        const TemplateField size = [](const FontTemplate &t) { return QVariant(t.points); };
        const TemplateField bold = [](const FontTemplate &t) { return QVariant(t.bold); };
        const TemplateField underline = [](const FontTemplate &t) { return QVariant(t.underline); };
        const TemplateField colour = [](const FontTemplate &t) { return QVariant(t.colour); };
        const TemplateField charset = [](const FontTemplate &t) { return QVariant(t.charset); };
        // Marks the templates as saved; every row whose stored values should count starts from
        // this text.
        const QByteArray saved = "[Option]\r\nFirstTime=1\r\n";

        // A null array means no file is written, so the loader finds nothing and gives the
        // built-in template.
        QTest::newRow("no file: built-in")
            << QByteArray() << 0 << name << QVariant(QString("Arial"));
        // FirstTime values other than 1 make the stored sections count for nothing, even when they
        // hold keys.
        QTest::newRow("not saved: built-in although stored")
            << QByteArray("[Option]\r\nFirstTime=0\r\n[Option0]\r\nFontName=Courier\r\n") << 0
            << name << QVariant(QString("Arial"));
        QTest::newRow("FirstTime other than 1: built-in")
            << QByteArray("[Option]\r\nFirstTime=2\r\n[Option0]\r\nFontName=Courier\r\n") << 0
            << name << QVariant(QString("Arial"));
        QTest::newRow("saved name") << saved + "[Option1]\r\nFontName=Courier\r\n"
                                    << 1 << name << QVariant(QString("Courier"));
        // When the templates count as saved but a key is absent, that key's own default applies,
        // not the built-in template: a different family string here, and size 8 in the next row.
        QTest::newRow("saved, missing name: the key's default")
            << saved << 1 << name << QVariant(QString("Ms Sans Serif"));
        QTest::newRow("saved, missing size: 8") << saved << 0 << size << QVariant(8.0);
        QTest::newRow("saved size") << saved + "[Option0]\r\nFontSize=14.5\r\n"
                                    << 0 << size << QVariant(14.5);
        // A value that is present but unusable keeps the built-in value instead; 11.25 and 9 are
        // the built-in sizes of templates 0 and 2.
        QTest::newRow("size not a number: built-in") << saved + "[Option0]\r\nFontSize=big\r\n"
                                                     << 0 << size << QVariant(11.25);
        QTest::newRow("size 0: built-in") << saved + "[Option2]\r\nFontSize=0\r\n"
                                          << 2 << size << QVariant(9.0);
        QTest::newRow("negative size: built-in") << saved + "[Option2]\r\nFontSize=-12\r\n"
                                                 << 2 << size << QVariant(9.0);
        // 99999, 0 and negative sizes are rejected, while 1638 is accepted as it stands.
        QTest::newRow("absurd size: built-in") << saved + "[Option2]\r\nFontSize=99999\r\n"
                                               << 2 << size << QVariant(9.0);
        QTest::newRow("largest size") << saved + "[Option2]\r\nFontSize=1638\r\n"
                                      << 2 << size << QVariant(1638.0);
        QTest::newRow("bold not a Boolean: built-in") << saved + "[Option0]\r\nFontBold=maybe\r\n"
                                                      << 0 << bold << QVariant(true);
        // Bold accepts a number, so 0 reads as false; a word that is not a Boolean keeps the
        // built-in true.
        QTest::newRow("bold as a number") << saved + "[Option0]\r\nFontBold=0\r\n"
                                          << 0 << bold << QVariant(false);
        // Underline ignores the file both ways: template 2 is underlined in its built-in form and
        // template 0 is not.
        QTest::newRow("underline is never stored: 2 comes back underlined")
            << saved + "[Option2]\r\nFontUnderline=False\r\n"
            << 2 << underline << QVariant(true);
        QTest::newRow("underline is never stored: 0 comes back plain")
            << saved + "[Option0]\r\nFontUnderline=True\r\n"
            << 0 << underline << QVariant(false);
        // A negative stored colour reads as a system colour; this one loads as
        // SystemColor(SysButtonText), the colour template 3 has built in.
        QTest::newRow("system colour") << saved + "[Option4]\r\nFontColor=-2147483630\r\n"
                                       << 4 << colour << QVariant(SystemColor(SysButtonText));
        // 32768u is template 0's built-in colour.
        QTest::newRow("colour not a number: built-in") << saved + "[Option0]\r\nFontColor=green\r\n"
                                                       << 0 << colour << QVariant(32768u);
        QTest::newRow("charset") << saved + "[Option3]\r\nFontCharset=0\r\n"
                                 << 3 << charset << QVariant(0);
    }
    void loadFontTemplates() {
        QFETCH(QByteArray, ini);
        QFETCH(int, index);
        QFETCH(TemplateField, field);
        QFETCH(QVariant, expected);
        // isNull rather than isEmpty: only the row built from QByteArray() skips writing the file.
        if (!ini.isNull())
            writeFile(pref(), ini);
        const FontTemplates templates = LoadFontTemplates(Preferences::Load(pref()));
        QCOMPARE(field(templates[index]), expected);
    }

    void builtInTemplates() {
        const FontTemplates t = BuiltInFontTemplates();
        // The aggregates list name, size, bold, italic, underline, strike-through, charset and
        // colour, as the loader rows and the checks in applyFontTemplate bear out.
        QCOMPARE(t[0], (FontTemplate{"Arial", 11.25, true, false, false, false, 204, 32768}));
        QCOMPARE(t[1], (FontTemplate{"Arial", 11.25, true, false, false, false, 204, 0}));
        QCOMPARE(t[2], (FontTemplate{"Arial", 9, true, false, true, false, 204, 255}));
        QCOMPARE(t[3], (FontTemplate{"MS Sans Serif", 8.25, true, false, true, false, 204,
                                     SystemColor(SysButtonText)}));
        QCOMPARE(t[4], (FontTemplate{"MS Sans Serif", 8.25, false, false, false, false, 204,
                                     SystemColor(SysButtonText)}));
        const SeparatorTemplates s = BuiltInSeparatorTemplates();
        // Each separator text is a run of one character: 60 stars, 60 dashes, then 40 pluses.
        QCOMPARE(s[0].text, QString(60, '*'));
        QCOMPARE(s[1].text, QString(60, '-'));
        QCOMPARE(s[1].font.colour, 16711680u);
        QCOMPARE(s[2].text, QString(40, '+'));
        QCOMPARE(s[3].font.colour, SystemColor(SysWindowText));
    }

    // A save writes every stored key in its text form, a system colour as the signed number,
    // and never the underline; after a reset in the same run it does not make them count.
    void saveFontTemplates() {
        // Under the German locale the size 11.25 is written as "11,25".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // false marks an ordinary save, so FirstTime becomes 1.
        writeSettings([](Preferences &p) { StoreFontTemplates(p, BuiltInFontTemplates(), false); });
        QCOMPARE(ReadIniValue(pref(), "Option", "FirstTime", ""), QString("1"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontName", ""), QString("Arial"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontSize", ""), QString("11,25"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontBold", ""), QString("True"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontCharset", ""), QString("204"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontItalic", ""), QString("False"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontStrikethrough", ""), QString("False"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontColor", ""), QString("32768"));
        // Template 3's system colour is written as the signed number the loader reads back.
        QCOMPARE(ReadIniValue(pref(), "Option3", "FontColor", ""), QString("-2147483630"));
        // No key containing Underline is written anywhere in the file.
        QVERIFY(!readFile(pref()).contains("Underline"));
        // A round trip gives the built-in templates back unchanged.
        QCOMPARE(LoadFontTemplates(Preferences::Load(pref())), BuiltInFontTemplates());
    }

    void resetThenSaveInTheSameRun() {
        FontTemplates changed = BuiltInFontTemplates();
        changed[0].name = "Courier";
        writeSettings([&](Preferences &p) { StoreFontTemplates(p, changed, false); });
        QCOMPARE(LoadFontTemplates(Preferences::Load(pref()))[0].name, QString("Courier"));
        // The reset: FirstTime 0; a save in the same run writes the values but not FirstTime.
        writeSettings([](Preferences &p) { p.fontTemplatesSaved = 0; });
        // true means a reset has happened in this run: the values are written, but FirstTime stays
        // 0, so a load still gives the built-in templates.
        writeSettings([&](Preferences &p) { StoreFontTemplates(p, changed, true); });
        QCOMPARE(ReadIniValue(pref(), "Option", "FirstTime", ""), QString("0"));
        QCOMPARE(ReadIniValue(pref(), "Option0", "FontName", ""), QString("Courier"));
        QCOMPARE(LoadFontTemplates(Preferences::Load(pref()))[0].name, QString("Arial"));
        // A later run's save makes them count again.
        writeSettings([&](Preferences &p) { StoreFontTemplates(p, changed, false); });
        QCOMPARE(LoadFontTemplates(Preferences::Load(pref()))[0].name, QString("Courier"));
    }

    void separatorsLoadAndSave() {
        // Saved: a missing line is an empty separator; colours and texts come back.
        writeFile(pref(), "[Vstavki]\r\nFirstTime=1\r\n[Vstavki1]\r\nStringToSave=\"  ==  \"\r\n"
                          "FontColor=-2147483640\r\nFontSize=0\r\n");
        SeparatorTemplates s = LoadSeparatorTemplates(Preferences::Load(pref()));
        // A separator with no section gets an empty text and the key's default family.
        QCOMPARE(s[0].text, QString());
        QCOMPARE(s[1].text, QString("  ==  "));
        QCOMPARE(s[1].font.colour, SystemColor(SysWindowText));
        QCOMPARE(s[1].font.points, 8.25); // size 0 keeps the built-in size
        QCOMPARE(s[0].font.name, QString("Ms Sans Serif"));

        // Underline is set on the third separator to show that a save drops it.
        s[2].font.underline = true;
        s[2].text = "~~~";
        writeSettings([&](Preferences &p) { StoreSeparatorTemplates(p, s, false); });
        QCOMPARE(ReadIniValue(pref(), "Vstavki2", "StringToSave", ""), QString("~~~"));
        // The system colour is written back as the same signed number it was read from.
        QCOMPARE(ReadIniValue(pref(), "Vstavki1", "FontColor", ""), QString("-2147483640"));
        const SeparatorTemplates back = LoadSeparatorTemplates(Preferences::Load(pref()));
        QCOMPARE(back[2].text, QString("~~~"));
        QVERIFY(!back[2].font.underline); // an underlined separator comes back plain

        // The same reset as for the font templates: after it, a save in the same run leaves every
        // separator at its built-in value on load.
        writeSettings([](Preferences &p) { p.separatorTemplatesSaved = 0; });
        writeSettings([&](Preferences &p) { StoreSeparatorTemplates(p, s, true); });
        QCOMPARE(LoadSeparatorTemplates(Preferences::Load(pref())), BuiltInSeparatorTemplates());
    }

    void applicationOrders() {
        RecordingTarget fontTemplate;
        // The two functions set properties in different orders: the font template sets bold and
        // colour before size, while the separator font sets colour, then size, then bold.
        ApplyFontTemplate(fontTemplate, BuiltInFontTemplates()[0]);
        QCOMPARE(fontTemplate.calls,
                 QStringList({"name", "bold", "colour", "italic", "size", "underline", "strike"}));
        RecordingTarget separator;
        ApplySeparatorFont(separator, BuiltInSeparatorTemplates()[0].font);
        QCOMPARE(separator.calls,
                 QStringList({"name", "colour", "size", "bold", "italic", "underline", "strike"}));
    }

    // A template over a selection in several fonts gives all of it the template's font; a
    // system colour comes from the palette; with nothing selected the caret takes it.
    void applyFontTemplate() {
        QTextDocument doc;
        QTextCursor c(&doc);
        // "aaa" takes positions 0 to 2 in the word format and "bbb" positions 3 to 5 in a struck
        // family; the selection from 1 to 5 covers parts of both.
        c.insertText("aaa", wordFormat());
        QTextCharFormat courier;
        courier.setFontFamilies({"Courier"});
        courier.setFontStrikeOut(true);
        c.insertText("bbb", courier);
        c.setPosition(1);
        c.setPosition(5, QTextCursor::KeepAnchor);
        QPalette palette;
        // Template 3 has a system colour, so it is taken from this palette's active ButtonText.
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(10, 20, 30));
        ApplyFontTemplate(c, BuiltInFontTemplates()[3], palette);
        // Positions 2 and 5 read the characters at 1 and 4, one from each run and both inside the
        // selection.
        for (int at : {2, 5}) {
            const QTextCharFormat f = formatAt(doc, at);
            QCOMPARE(familyOf(f), QString("MS Sans Serif"));
            QCOMPARE(f.fontPointSize(), 8.25);
            QVERIFY(f.fontUnderline());
            QVERIFY(!f.fontItalic());
            QVERIFY(!f.fontStrikeOut());
            QCOMPARE(f.foreground().color(), QColor(10, 20, 30));
        }
        // Position 1 reads character 0, outside the selection, so it keeps the word's family.
        QCOMPARE(familyOf(formatAt(doc, 1)), QString("Arial"));

        QTextCursor caret(&doc);
        caret.setPosition(6);
        // With no selection, the template goes to the caret's format, so the "x" typed next
        // carries template 2's colour.
        ApplyFontTemplate(caret, BuiltInFontTemplates()[2], palette);
        caret.insertText("x");
        QCOMPARE(familyOf(formatAt(doc, 7)), QString("Arial"));
        QCOMPARE(formatAt(doc, 7).foreground().color(), QColor(255, 0, 0));
    }

    // A colour stored as a system colour this desktop has no counterpart for draws text in the
    // text colour, never in the window's (white on white); known system colours stay theirs.
    void unknownSystemColourDrawsAsText_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QPalette::ColorRole>("role");
        // Only the two recognised values map to their own palette roles; -1 and the unrecognised
        // values fall back to Text.
        QTest::newRow("-1") << QByteArray("-1") << QPalette::Text;
        QTest::newRow("index 1") << QByteArray("-2147483647") << QPalette::Text;
        QTest::newRow("index 99") << QByteArray("-2147483549") << QPalette::Text;
        QTest::newRow("window, as asked") << QByteArray("-2147483643") << QPalette::Base;
        QTest::newRow("button text") << QByteArray("-2147483630") << QPalette::ButtonText;
    }
    void unknownSystemColourDrawsAsText() {
        QFETCH(QByteArray, stored);
        QFETCH(QPalette::ColorRole, role);
        writeFile(pref(), "[Option]\r\nFirstTime=1\r\n[Option0]\r\nFontColor=" + stored + "\r\n");
        const FontTemplate font = LoadFontTemplates(Preferences::Load(pref()))[0];
        QPalette palette;
        // Window and Base are given colours unlike Text, so a fall-back to either would fail the
        // comparison.
        palette.setColor(QPalette::Active, QPalette::Window, QColor(250, 250, 250));
        palette.setColor(QPalette::Active, QPalette::Base, QColor(255, 255, 255));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(4, 5, 6));
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("word");
        c.select(QTextCursor::Document);
        ApplyFontTemplate(c, font, palette);
        QCOMPARE(formatAt(doc, 2).foreground().color(), palette.color(QPalette::Active, role));
    }

    // Every character loses its decoration in one undo step; strike-through and the
    // paragraphs stay.
    void removeAllFormatting() {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat struck = wordFormat();
        struck.setFontStrikeOut(true);
        struck.setFontUnderline(true);
        c.insertText("one", struck);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centred);
        c.insertText("two", wordFormat());
        // An empty undo history lets the single undo below take back exactly this step, and
        // isUndoAvailable afterwards shows that it was one step.
        doc.clearUndoRedoStacks();
        // Only 2 to 5 is selected, yet positions 1, 3 and 7 (characters 0, 2 and 6, across both
        // paragraphs) all change: the removal covers every character.
        c.setPosition(2);
        c.setPosition(5, QTextCursor::KeepAnchor);
        RemoveAllFormatting(c);
        // The removal ends with no selection and the caret at the start.
        QVERIFY(!c.hasSelection());
        QCOMPARE(c.position(), 0);
        for (int at : {1, 3, 7}) {
            const QTextCharFormat f = formatAt(doc, at);
            QCOMPARE(familyOf(f), QString("Ms Sans Serif"));
            // The plain format has size 8, normal weight and black text, with the key's default
            // family string.
            QCOMPARE(f.fontPointSize(), 8.0);
            QCOMPARE(f.fontWeight(), int(QFont::Normal));
            QVERIFY(!f.fontItalic());
            QVERIFY(!f.fontUnderline());
            QCOMPARE(f.foreground().color(), QColor(Qt::black));
        }
        // Position 2 reads the struck "n": strike-through survives the removal.
        QVERIFY(formatAt(doc, 2).fontStrikeOut());
        QCOMPARE(doc.lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
        doc.undo();
        QCOMPARE(familyOf(formatAt(doc, 1)), QString("Arial"));
        QCOMPARE(familyOf(formatAt(doc, 7)), QString("Arial"));
        QVERIFY(!doc.isUndoAvailable());
    }

    // The separator replaces the selected word in its own font; typing goes on in the word's
    // format; one undo gives the word back.
    void insertSeparatorOverAWord() {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("ab ");
        c.insertText("WORD", wordFormat());
        c.insertText(" cd");
        doc.clearUndoRedoStacks();
        // 3 to 7 selects exactly "WORD".
        c.setPosition(3);
        c.setPosition(7, QTextCursor::KeepAnchor);
        const SeparatorTemplate blue = BuiltInSeparatorTemplates()[1];
        InsertSeparator(c, blue.font, blue.text, QPalette());
        // The 60 dashes replace the four letters, so the text grows by 56.
        QCOMPARE(doc.toPlainText(), "ab " + QString(60, '-') + " cd");
        // Position 10 reads a dash inside the separator.
        const QTextCharFormat line = formatAt(doc, 10);
        QCOMPARE(familyOf(line), QString("MS Sans Serif"));
        QCOMPARE(line.fontPointSize(), 8.25);
        QCOMPARE(line.fontWeight(), int(QFont::Normal));
        QVERIFY(!line.fontItalic());
        QCOMPARE(line.foreground().color(), QColor(0, 0, 255));
        // The caret ends right after the separator: 3 + 60 = 63.
        QCOMPARE(c.position(), 63);
        c.insertText("typed");
        // Position 66 reads the third typed letter, which carries the replaced word's format
        // rather than the separator's.
        const QTextCharFormat typed = formatAt(doc, 66);
        QCOMPARE(familyOf(typed), QString("Arial"));
        QCOMPARE(typed.fontPointSize(), 14.0);
        QCOMPARE(typed.fontWeight(), int(QFont::Bold));
        QVERIFY(typed.fontItalic());
        QCOMPARE(typed.foreground().color(), QColor(0, 128, 0));
        // Typing and the separator are separate undo steps; the second undo restores the word with
        // its format.
        doc.undo(); // the typing
        doc.undo(); // the separator
        QCOMPARE(doc.toPlainText(), QString("ab WORD cd"));
        QCOMPARE(familyOf(formatAt(doc, 5)), QString("Arial"));
    }

    // Over several colours the caret goes on black; over several fonts it keeps the
    // separator's font; an empty separator only deletes, leaving the caret's format.
    void insertSeparatorOverMixedText() {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat red = wordFormat();
        red.setForeground(Qt::red);
        QTextCharFormat courier = wordFormat();
        courier.setFontFamilies({"Courier"});
        c.insertText("aa", wordFormat());
        c.insertText("bb", red);
        c.insertText("cc", courier);
        const SeparatorTemplate stars = BuiltInSeparatorTemplates()[0];

        c.setPosition(0);
        // 0 to 4 covers "aa" and "bb": one family but two colours.
        c.setPosition(4, QTextCursor::KeepAnchor);
        InsertSeparator(c, stars.font, stars.text, QPalette());
        // Mixed colours under the selection leave the caret black, while the single family under
        // it stays.
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::black));
        QCOMPARE(familyOf(c.charFormat()), QString("Arial"));

        // The stars now fill 0 to 59 and "cc" sits at 60 and 61, so 59 to 62 spans two families.
        c.setPosition(59);
        c.setPosition(62, QTextCursor::KeepAnchor); // the last star and "cc"
        InsertSeparator(c, stars.font, stars.text, QPalette());
        // With two families under the selection, the caret keeps the separator's family.
        QCOMPARE(familyOf(c.charFormat()), QString("MS Sans Serif"));

        QTextDocument plain;
        QTextCursor p(&plain);
        p.insertText("keep", wordFormat());
        p.setPosition(1);
        p.setPosition(3, QTextCursor::KeepAnchor);
        // An empty separator only deletes the "ee" between 1 and 3; the caret keeps the format of
        // the "k" before it.
        InsertSeparator(p, stars.font, QString(), QPalette());
        QCOMPARE(plain.toPlainText(), QString("kp"));
        QCOMPARE(familyOf(p.charFormat()), QString("Arial"));
        QCOMPARE(p.charFormat().foreground().color(), QColor(0, 128, 0));
    }

    void folding_data() {
        QTest::addColumn<QList<int>>("clicks");   // 1 or 2: that frame's box, negative: unticked
        QTest::addColumn<QList<int>>("expected"); // frame 1 height, frame 2 top, height, window
        // As loaded, folding frame 1 takes 2665 from its height, yet the window and frame 2's top
        // drop by 2675, 10 more.
        QTest::newRow("as loaded") << QList<int>{} << QList<int>{2940, 3020, 795, 3865};
        QTest::newRow("templates folded") << QList<int>{-1} << QList<int>{275, 345, 795, 1190};
        // Folding frame 2 alone also moves its top up by 10, from 3020 to 3010.
        QTest::newRow("more folded") << QList<int>{-2} << QList<int>{2940, 3010, 275, 3335};
        QTest::newRow("both folded") << QList<int>{-1, -2} << QList<int>{275, 345, 275, 670};
        // Reopened, frame 2's top and the window are each 10 lower than as loaded: 3010 instead of
        // 3020, and 3855 instead of 3865.
        QTest::newRow("folded and opened again")
            << QList<int>{-1, 1} << QList<int>{2940, 3010, 795, 3855};
    }
    void folding() {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, expected);
        FontTemplateLayout layout;
        for (int click : clicks) {
            // The sign of each click opens or closes its frame, and its absolute value picks frame
            // 1 or frame 2.
            if (qAbs(click) == 1)
                layout.setFrame1Open(click > 0);
            else
                layout.setFrame2Open(click > 0);
        }
        QCOMPARE((QList<int>{layout.frame1Height, layout.frame2Top, layout.frame2Height,
                             layout.windowHeight}),
                 expected);
    }

    void separatorFolding() {
        SeparatorLayout layout;
        // Reopened after a fold, the window is 2990 rather than the 2985 it had as loaded; the
        // layouts compare whole.
        QCOMPARE(layout.windowHeight, 2985);
        layout.setFrameOpen(false);
        QCOMPARE(layout, (SeparatorLayout{275, 370}));
        layout.setFrameOpen(true);
        QCOMPARE(layout, (SeparatorLayout{2895, 2990}));
    }
};

// QTEST_MAIN creates a full application object for the palette and text-document tests.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
