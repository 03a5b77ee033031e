/*
 * Qt Test cases for loading and saving the preferences, for the application's settings object, and
 * for the list of expanded folders. Preferences fields are wrappers read with * and marked by
 * isChanged once assigned; Save writes only assigned fields into the file as it currently stands
 * and clears the marks on success, while Load reads without writing. IniFileWriteCount and
 * IniFileParseCount are running totals that tests compare against a baseline to prove one write or
 * one parse. Each test uses pref.ini and ExpandedList in a temporary folder, both removed by init,
 * which also resets the default locale to C because reals are written in the locale's format.
 */
#include "platform/nativepath.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/preferences.h"

#include "testfiles.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// One field of the preferences, as a variant (an empty one for a length left as designed).
using Field = std::function<QVariant(const Preferences &)>;

// valueOr(-1) yields -1 when the key is missing and no value when the stored text does not
// convert, as the rows below show; the empty case becomes an invalid QVariant so rows can expect
// QVariant().
QVariant length(const TwipsSetting &setting) {
    const std::optional<double> value = setting.valueOr(-1);
    return value ? QVariant(*value) : QVariant();
}

// Every field set to a value other than its default.
void setEveryField(Preferences &p) {
    // Fractions such as .5 and .25 check that twips survive as reals, not whole numbers.
    p.windowWidthTwips = 9000.5;
    p.windowHeightTwips = 6000;
    p.windowLeftTwips = -1500;
    p.windowTopTwips = 1200.25;
    p.windowState = WindowState::Maximized;
    p.visible = false;
    p.horizontalLayout = true;
    p.topMost = true;
    // The document path holds non-UTF-8 bytes, a blank at a name's start, a line break and a
    // trailing blank, so saving it needs quoting and %0A escaping.
    p.lastDocument = PathFromNative("/u/UserFiles/\xcf\xe0\xef\xea\xe0/ note\n.rtf ");
    // 0x80000005 lies above the signed 32-bit range, checking that the colour is kept unsigned.
    p.lastChosenColour = 0x80000005;
    p.sepTopTwips = 2000;
    p.sepLeftTwips = 3000;
    p.paletteHidesItself = 0;
    p.nameDialogPlainText = true;
    p.fontTemplatesSaved = 1;
    p.lastFontTemplate = 4;
    p.fontTemplatesFrameOpen = 0;
    p.fontTemplatesExtraFrameOpen = 0;
    p.separatorTemplatesSaved = 1;
    p.separatorTemplatesFrameOpen = 0;
    // Cyrillic letters and a semicolon in a folder name must pass through unchanged.
    p.exportFolder = QStringLiteral("/u/Экспорт; заметок");
    p.exportPageSize = QStringLiteral("Letter");
    p.exportLandscape = true;
    p.exportMarginLeft = 12.5;
    p.exportMarginTop = 7;
    p.exportMarginRight = 30.25;
    p.exportMarginBottom = 0;
    // Every attribute depends on n, so a template read into the wrong slot would break equality;
    // bold and italic alternate with n's parity.
    const auto setFont = [](TemplateFont &font, int n) {
        font.name = QStringLiteral("Шрифт %1").arg(n);
        font.sizePoints = 10.5 + n;
        font.bold = n % 2 == 0;
        font.charset = 204 + n;
        font.italic = n % 2 == 1;
        font.strikethrough = true;
        font.colour = 0x00ff00 + n;
    };
    for (int i = 0; i < 5; ++i)
        setFont(p.fontTemplates[i], i);
    // Separator fonts use n from 10 to 13 so they differ from the font templates, and their text
    // carries quotes and a percent sign.
    for (int i = 0; i < 4; ++i) {
        setFont(p.separatorTemplates[i].font, 10 + i);
        p.separatorTemplates[i].text = QStringLiteral("=%1= \"x\" 100%").arg(i);
    }
}

} // namespace

// Field, a std::function, needs a registered metatype to serve as a test data column.
Q_DECLARE_METATYPE(Field)

class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath("pref.ini"); }
    // ExpandedList is a separate INI file holding the expanded folders.
    QString list() const { return dir.filePath("ExpandedList"); }

private slots:
    void init() {
        QFile::remove(file());
        QFile::remove(list());
        // Reset here because realsFollowTheUsersNumberFormat switches to a German locale, which
        // writes reals with a comma.
        QLocale::setDefault(QLocale::c());
    }

    // A stored text that does not convert leaves that one value as designed, which is not
    // always its default when missing; the other values of the file still load.
    void damagedValuesKeepTheirDefaults_data() {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<Field>("field");
        QTest::addColumn<QVariant>("expected");
        // Each Field picks one member out of loaded Preferences, letting one test body check a
        // different value per row.
        const Field width = [](const Preferences &p) { return QVariant(*p.windowWidthTwips); };
        const Field height = [](const Preferences &p) { return QVariant(*p.windowHeightTwips); };
        const Field left = [](const Preferences &p) { return length(p.windowLeftTwips); };
        const Field sepLeft = [](const Preferences &p) { return length(p.sepLeftTwips); };
        const Field state = [](const Preferences &p) { return QVariant(int(*p.windowState)); };
        const Field visible = [](const Preferences &p) { return QVariant(*p.visible); };
        const Field layout = [](const Preferences &p) { return QVariant(*p.horizontalLayout); };
        const Field topMost = [](const Preferences &p) { return QVariant(*p.topMost); };
        const Field colour = [](const Preferences &p) { return QVariant(*p.lastChosenColour); };
        const Field document = [](const Preferences &p) { return QVariant(*p.lastDocument); };
        const Field palette = [](const Preferences &p) { return QVariant(*p.paletteHidesItself); };
        const Field fontSize = [](const Preferences &p) {
            return QVariant(*p.fontTemplates[3].sizePoints);
        };
        const Field fontColour = [](const Preferences &p) {
            return QVariant(*p.separatorTemplates[1].font.colour);
        };
        const Field fontName = [](const Preferences &p) {
            return QVariant(*p.fontTemplates[0].name);
        };

        // An empty lines column leaves the file with only [SepTop], so these rows show the values
        // used when a key is absent.
        QTest::newRow("width missing") << QByteArray() << width << QVariant(8000.0);
        // An unconvertible width gives 10575 while a missing one gives 8000, so the designed value
        // and the missing default differ.
        QTest::newRow("width not a number")
            << QByteArray("[Form]\r\nX=wide\r\n") << width << QVariant(10575.0);
        QTest::newRow("height empty")
            << QByteArray("[Form]\r\nY=\r\n") << height << QVariant(5805.0);
        QTest::newRow("height with junk after")
            << QByteArray("[Form]\r\nY=7000px\r\n") << height << QVariant(5805.0);
        // A missing left gives -1, while an unconvertible one gives no value at all.
        QTest::newRow("left missing: the window centres it")
            << QByteArray() << left << QVariant(-1.0);
        QTest::newRow("left not a number: not placed")
            << QByteArray("[FormPos]\r\nX=left\r\n") << left << QVariant();
        QTest::newRow("left stored")
            << QByteArray("[formpos]\r\nx=-900000\r\n") << left << QVariant(-900000.0);
        QTest::newRow("splitter not a number")
            << QByteArray("[SepLeft]\r\nLeft=1.5.0\r\n") << sepLeft << QVariant();
        QTest::newRow("state not a number")
            << QByteArray("[Form]\r\nMinOrNorm=zz\r\n") << state << QVariant(0);
        // A state outside the known values falls back to 0, like unconvertible text.
        QTest::newRow("state out of range")
            << QByteArray("[Form]\r\nMinOrNorm=7\r\n") << state << QVariant(0);
        QTest::newRow("state maximized")
            << QByteArray("[Form]\r\nMinOrNorm=2\r\n") << state << QVariant(2);
        QTest::newRow("visible not a Boolean")
            << QByteArray("[Form]\r\nVisible=maybe\r\n") << visible << QVariant(true);
        // Visible=0 is read as false, since Boolean values accept numbers.
        QTest::newRow("visible as a number")
            << QByteArray("[Form]\r\nVisible=0\r\n") << visible << QVariant(false);
        QTest::newRow("layout not a Boolean")
            << QByteArray("[Form]\r\nInterface=maybe\r\n") << layout << QVariant(false);
        QTest::newRow("layout in another letter case")
            << QByteArray("[form]\r\ninterface=tRUE\r\n") << layout << QVariant(true);
        QTest::newRow("top-most a control character")
            << QByteArray("[Form]\r\nTopMost=\x01\r\n") << topMost << QVariant(false);
        QTest::newRow("colour not a number")
            << QByteArray("[Form]\r\nLasSelColor=red\r\n") << colour << QVariant(0u);
        // A number past 32 bits does not fit the unsigned colour and leaves it 0.
        QTest::newRow("colour past 32 bits")
            << QByteArray("[Form]\r\nLasSelColor=99999999999\r\n") << colour << QVariant(0u);
        // A signed number is taken as its 32-bit pattern: 2^32 - 2147483643 = 2147483653, which is
        // 0x80000005.
        QTest::newRow("colour as a signed number")
            << QByteArray("[Form]\r\nLasSelColor=-2147483643\r\n") << colour
            << QVariant(0x80000005u);
        // An empty stored path stays empty and does not fall back.
        QTest::newRow("document empty is not the default")
            << QByteArray("[Form]\r\nNowDocPath=\r\n") << document << QVariant(QString(""));
        QTest::newRow("document cut to 254 characters")
            << QByteArray("[Form]\r\nNowDocPath=" + QByteArray(300, 'd') + "\r\n") << document
            << QVariant(QString(254, 'd'));
        QTest::newRow("palette check box not a number")
            << QByteArray("[Form]\r\nPalete=ticked\r\n") << palette << QVariant(1);
        // [Option3] feeds fontTemplates[3]; these rows and the old-file test pair OptionN with
        // fontTemplates[N] and VstavkiN with separatorTemplates[N].
        QTest::newRow("template font size not a number")
            << QByteArray("[Option3]\r\nFontSize=big\r\n") << fontSize << QVariant(8.0);
        QTest::newRow("template font size read")
            << QByteArray("[Option3]\r\nFontSize=12.5\r\n") << fontSize << QVariant(12.5);
        QTest::newRow("separator colour not a number")
            << QByteArray("[Vstavki1]\r\nFontColor=blue\r\n") << fontColour << QVariant(0);
        // The separator font colour is a signed int, so the same kind of number stays negative
        // here instead of taking its unsigned pattern as the window colour does.
        QTest::newRow("separator system colour, signed")
            << QByteArray("[Vstavki1]\r\nFontColor=-2147483640\r\n") << fontColour
            << QVariant(-2147483640);
        QTest::newRow("template font name missing")
            << QByteArray() << fontName << QVariant(QString("Ms Sans Serif"));
    }
    void damagedValuesKeepTheirDefaults() {
        QFETCH(QByteArray, lines);
        QFETCH(Field, field);
        QFETCH(QVariant, expected);
        // A sound value beside the damaged one.
        writeFile(file(), lines + "[SepTop]\r\nTop=1234\r\n");
        const Preferences prefs = Preferences::Load(file());
        QCOMPARE(field(prefs), expected);
        // The sound [SepTop] value still loads, so one bad value does not stop the rest of the
        // file from loading.
        QCOMPARE(prefs.sepTopTwips.valueOr(0), std::optional<double>(1234));
    }

    // Every value comes back as it was saved, and a save is one write of the file.
    void roundTrip() {
        Preferences saved;
        setEveryField(saved);
        // Guards against setEveryField leaving every field at its default, which would make the
        // round trip prove nothing.
        QVERIFY(saved != Preferences());
        const int writes = IniFileWriteCount();
        QVERIFY(saved.Save(file()));
        // Save must gather all assigned fields into a single file write.
        QCOMPARE(IniFileWriteCount(), writes + 1);
        const Preferences loaded = Preferences::Load(file());
        QVERIFY(loaded == saved);
        // Loaded values are not marked as assigned, so saving them right away would write nothing.
        QVERIFY(!loaded.topMost.isChanged());

        // Nothing assigned since: nothing to write.
        const QByteArray bytes = readFile(file());
        // Save cleared the marks, so a second save writes nothing and leaves the bytes alone.
        QVERIFY(saved.Save(file()));
        QCOMPARE(IniFileWriteCount(), writes + 1);
        QCOMPARE(readFile(file()), bytes);
    }

    // A file as earlier versions wrote it reads as it always did, and loading it writes
    // nothing.
    void oldFileReadsAsBefore() {
        // The text uses the section and key names the loader maps, such as Palete, DialogMode,
        // [Option2] and [Vstavki3], with a quoted separator text whose blanks must survive.
        const QByteArray old = "[Form]\r\nInterface=True\r\nMinOrNorm=1\r\nVisible=False\r\n"
                               "LasSelColor=16711680\r\nNowDocPath=/u/UserFiles/Новая/note.rtf\r\n"
                               "X=9000\r\nY=6000\r\nTopMost=True\r\nPalete=0\r\nDialogMode=True\r\n"
                               "[FormPos]\r\nX=1500\r\nY=1200\r\n[SepLeft]\r\nLeft=2500\r\n"
                               "[Option]\r\nFirstTime=1\r\n[Option2]\r\nFontName=Arial\r\n"
                               "FontSize=10.5\r\nFontBold=True\r\nFontCharset=204\r\n"
                               "FontColor=255\r\n[SelectedText]\r\nButton=2\r\n"
                               "[Vstavki3]\r\nStringToSave=\"  -- * --  \"\r\n";
        writeFile(file(), old);
        const int writes = IniFileWriteCount();
        const Preferences p = Preferences::Load(file());
        QCOMPARE(*p.windowWidthTwips, 9000.0);
        QCOMPARE(*p.windowHeightTwips, 6000.0);
        // [FormPos] X and Y become the window's left and top.
        QCOMPARE(p.windowLeftTwips.valueOr(0), std::optional<double>(1500));
        QCOMPARE(p.windowTopTwips.valueOr(0), std::optional<double>(1200));
        // MinOrNorm=1 maps to Minimized.
        QCOMPARE(*p.windowState, WindowState::Minimized);
        QCOMPARE(*p.visible, false);
        QCOMPARE(*p.horizontalLayout, true);
        QCOMPARE(*p.topMost, true);
        QCOMPARE(*p.lastDocument, QString("/u/UserFiles/Новая/note.rtf"));
        QCOMPARE(*p.lastChosenColour, 16711680u);
        // The file has no [SepTop], so the length falls back to -1.
        QCOMPARE(p.sepTopTwips.valueOr(-1), std::optional<double>(-1));
        QCOMPARE(p.sepLeftTwips.valueOr(-1), std::optional<double>(2500));
        QCOMPARE(*p.paletteHidesItself, 0);
        // DialogMode=True sets nameDialogPlainText.
        QCOMPARE(*p.nameDialogPlainText, true);
        QCOMPARE(*p.fontTemplatesSaved, 1);
        QCOMPARE(*p.fontTemplates[2].name, QString("Arial"));
        QCOMPARE(*p.fontTemplates[2].sizePoints, 10.5);
        QCOMPARE(*p.fontTemplates[2].bold, true);
        QCOMPARE(*p.fontTemplates[2].charset, 204);
        QCOMPARE(*p.fontTemplates[2].italic, false);
        QCOMPARE(*p.fontTemplates[2].colour, 255);
        // Templates without a section keep the designed font name.
        QCOMPARE(*p.fontTemplates[1].name, QString("Ms Sans Serif"));
        // lastFontTemplate takes 2, the value of Button in [SelectedText].
        QCOMPARE(*p.lastFontTemplate, 2);
        QCOMPARE(*p.separatorTemplatesSaved, 0);
        QCOMPARE(*p.separatorTemplates[3].text, QString("  -- * --  "));
        // Loading an old file neither writes nor changes its bytes.
        QCOMPARE(IniFileWriteCount(), writes);
        QCOMPARE(readFile(file()), old);
    }

    // Only the values assigned go into the file: replaced in place, or added in the order
    // the close always wrote them. Keys written by other windows meanwhile stay.
    void saveWritesWhatWasAssigned() {
        writeFile(file(), "[Form]\r\nInterface=False\r\nx=1\r\n\r\n[Other]\r\nA=b\r\n");
        Preferences p = Preferences::Load(file());
        // Another window adds DialogMode between Load and Save; the expected bytes keep it, so
        // Save writes into the file as it now stands, not into the loaded copy.
        QVERIFY(WriteIniValue(file(), "Form", "DialogMode", "True")); // the name-entry window
        // Assigned in an order different from the output: Y is set first yet lands last among the
        // [Form] keys.
        p.windowHeightTwips = 7000;
        p.windowWidthTwips = 8000;
        p.windowTopTwips = 1200;
        p.windowLeftTwips = 1500;
        p.lastDocument = QString();
        p.lastChosenColour = 0;
        p.visible = true;
        p.windowState = WindowState::Normal;
        QVERIFY(p.Save(file()));
        // x is replaced in place as X, new keys follow after DialogMode, the blank line before
        // [Other] stays, and [FormPos] is appended at the end; Interface, never assigned, is
        // untouched.
        QCOMPARE(readFile(file()),
                 QByteArray("[Form]\r\nInterface=False\r\nX=8000\r\nDialogMode=True\r\n"
                            "MinOrNorm=0\r\nVisible=True\r\nLasSelColor=0\r\nNowDocPath=\r\n"
                            "Y=7000\r\n\r\n[Other]\r\nA=b\r\n[FormPos]\r\nX=1500\r\nY=1200\r\n"));

        // A value assigned its own value is still written (the layout, at every start).
        p.horizontalLayout = false;
        QVERIFY(p.Save(file()));
        // The rewritten Interface line keeps its place and text.
        QVERIFY(readFile(file()).startsWith("[Form]\r\nInterface=False\r\n"));
        // TopMost was never assigned, so it never reaches the file.
        QCOMPARE(ReadIniValue(file(), "Form", "TopMost", "<missing>"), QString("<missing>"));
    }

    // The program's one settings object reads its file once. Values written back as they
    // stand leave the file alone; a file another program changed meanwhile keeps its other
    // keys; each save of assigned values is told to the windows that follow them.
    void settingsObjectWritesOnlyWhatChanges() {
        writeFile(file(), "[Form]\r\nInterface=False\r\nTopMost=True\r\n");
        // The settings object is tied to its file path at construction.
        AppSettings settings(file());
        const int parses = IniFileParseCount();
        settings.load();
        settings.load();
        // The second load reads nothing more, so only one parse is counted.
        QCOMPARE(IniFileParseCount(), parses + 1);
        QCOMPARE(*settings.values().topMost, true);
        QSignalSpy changed(&settings, &AppSettings::changed);

        const int writes = IniFileWriteCount();
        // Both assignments match the file, so the save below writes nothing yet still emits
        // changed once.
        settings.values().horizontalLayout = false;
        settings.values().topMost = true;
        QVERIFY(settings.save());
        QCOMPARE(IniFileWriteCount(), writes);
        QCOMPARE(changed.count(), 1);
        // With nothing assigned the save emits nothing.
        QVERIFY(settings.save()); // nothing assigned
        QCOMPARE(changed.count(), 1);

        // change applies the lambda to the values and saves, costing one file write.
        QVERIFY(settings.change([](Preferences &p) { p.topMost = false; }));
        QCOMPARE(IniFileWriteCount(), writes + 1);
        QCOMPARE(readFile(file()), QByteArray("[Form]\r\nInterface=False\r\nTopMost=False\r\n"));

        // The file is replaced behind the settings object; the next change must keep [Other] and
        // not restore the Interface line the file no longer has.
        writeFile(file(), "[Form]\r\nTopMost=False\r\n[Other]\r\nA=b\r\n");
        QVERIFY(settings.change([](Preferences &p) { p.topMost = true; }));
        QCOMPARE(readFile(file()), QByteArray("[Form]\r\nTopMost=True\r\n[Other]\r\nA=b\r\n"));
        // Each save with assigned values emitted changed once, three in all.
        QCOMPARE(changed.count(), 3);
    }

    // A save that fails leaves the file as it was and keeps the values for the next save.
    void failedSaveKeepsTheValues() {
        Preferences p;
        p.topMost = true;
        // /proc refuses the write, so Save fails and must keep the change mark.
        QVERIFY(!p.Save("/proc/quillo-no-such/pref.ini"));
        QVERIFY(p.topMost.isChanged());
        QVERIFY(p.Save(file()));
        // The mark clears only after a successful save.
        QVERIFY(!p.topMost.isChanged());
        // Only the assigned TopMost goes into the new file.
        QCOMPARE(readFile(file()), QByteArray("[Form]\r\nTopMost=True\r\n"));
    }

    // Reals go in the user's number format; after the decimal separator changed, such a value
    // no longer reads and the designed one stays.
    void realsFollowTheUsersNumberFormat() {
        // The German locale writes reals with a comma as decimal separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Preferences p;
        p.windowWidthTwips = 8123.5;
        p.sepLeftTwips = 12345.25;
        QVERIFY(p.Save(file()));
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("8123,5"));
        QCOMPARE(ReadIniValue(file(), "SepLeft", "Left", ""), QString("12345,25"));
        // Under the same locale the comma text reads back as 8123.5.
        QCOMPARE(*Preferences::Load(file()).windowWidthTwips, 8123.5);
        QLocale::setDefault(QLocale::c());
        const Preferences after = Preferences::Load(file());
        // Under C "8123,5" no longer converts, so the width takes its designed 10575 and the
        // splitter length has no value.
        QCOMPARE(*after.windowWidthTwips, 10575.0);
        QVERIFY(!after.sepLeftTwips.valueOr(0));
    }

    // The expanded folders go in one write and come back exactly as written, in order.
    void expandedListRoundTrip_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("none") << QStringList();
        // Parents come before children, and the order must be kept exactly.
        QTest::newRow("parents first")
            << QStringList{"UserFiles/A/", "UserFiles/A/A1/", "UserFiles/Новая папка/"};
        // Non-UTF-8 bytes, blanks, a line break, quotes and a percent sequence all need to survive
        // the save.
        QTest::newRow("names that are not utf-8, blanks, line breaks")
            << QStringList{PathFromNative("UserFiles/\xcf\xe0\xef\xea\xe0/"), "UserFiles/ x /",
                           "UserFiles/line\nbreak/", "UserFiles/\"q\"/", "UserFiles/100%0A/"};
    }
    void expandedListRoundTrip() {
        QFETCH(QStringList, folders);
        // The stale list has Count=9 and an [Other] section; after the save [Other] is gone, so
        // saving replaces the whole file.
        writeFile(list(), "[Expanded]\r\nCount=9\r\n9=UserFiles/stale/\r\n[Other]\r\nK=v\r\n");
        const int writes = IniFileWriteCount();
        QVERIFY(SaveExpandedList(list(), folders));
        QCOMPARE(IniFileWriteCount(), writes + 1);
        QCOMPARE(LoadExpandedList(list()), folders);
        QCOMPARE(ReadIniValue(list(), "Other", "K", "<gone>"), QString("<gone>"));

        // The same through the write that goes on beside the caller (the shut-down's), over
        // a list that was just read: the same bytes, and nothing stale read back.
        const QByteArray written = readFile(list());
        writeFile(list(), "[Expanded]\r\nCount=9\r\n9=UserFiles/stale/\r\n[Other]\r\nK=v\r\n");
        // Reading the stale list first checks that the background save is followed by a fresh
        // read, not the earlier result.
        QCOMPARE(LoadExpandedList(list()), QStringList{"UserFiles/stale/"});
        // The future's get waits for the background save and returns whether it succeeded.
        std::future<bool> started = StartSavingExpandedList(list(), folders);
        QVERIFY(started.get());
        // The background save must produce the same bytes as the direct one.
        QCOMPARE(readFile(list()), written);
        QCOMPARE(LoadExpandedList(list()), folders);
        QCOMPARE(ReadIniValue(list(), "Other", "K", "<gone>"), QString("<gone>"));
    }

    void expandedListWrittenAsBefore() {
        QVERIFY(SaveExpandedList(list(), {}));
        // An empty list writes only Count=0.
        QCOMPARE(readFile(list()), QByteArray("[Expanded]\r\nCount=0\r\n"));
        QVERIFY(SaveExpandedList(list(), {"UserFiles/A/", "UserFiles/A/B/"}));
        // Entries are numbered from 1 in list order, and Count follows them.
        QCOMPARE(readFile(list()),
                 QByteArray("[Expanded]\r\n1=UserFiles/A/\r\n2=UserFiles/A/B/\r\nCount=2\r\n"));
    }

    void expandedListReadsOldAndDamagedLists_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("missing file") << QByteArray() << QStringList();
        // Count=0 disregards any numbered entries present.
        QTest::newRow("count zero")
            << QByteArray("[Expanded]\r\nCount=0\r\n1=UserFiles/A/\r\n") << QStringList();
        // A Count that is not a number, or a negative one, yields an empty list.
        QTest::newRow("count not a number")
            << QByteArray("[Expanded]\r\nCount=many\r\n1=UserFiles/A/\r\n") << QStringList();
        QTest::newRow("count negative")
            << QByteArray("[Expanded]\r\nCount=-4\r\n1=UserFiles/A/\r\n") << QStringList();
        // Without Count only entry 1 is read.
        QTest::newRow("count missing: the first entry only")
            << QByteArray("[Expanded]\r\n1=UserFiles/A/\r\n2=UserFiles/B/\r\n")
            << QStringList{"UserFiles/A/"};
        // Missing numbers up to Count are skipped, and section and key match in any letter case.
        QTest::newRow("an entry missing, count past the entries")
            << QByteArray("[expanded]\r\ncount=5\r\n1=UserFiles/A/\r\n3=UserFiles/C/\r\n")
            << QStringList{"UserFiles/A/", "UserFiles/C/"};
        // Backslash paths come back as written; only the enclosing quotes are removed.
        QTest::newRow("old separators, quoted, written as they are")
            << QByteArray("[Expanded]\r\n1=UserFiles\\A\\\r\n2=\"UserFiles\\B\\\"\r\nCount=2\r\n")
            << QStringList{"UserFiles\\A\\", "UserFiles\\B\\"};
    }
    void expandedListReadsOldAndDamagedLists() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, folders);
        if (!content.isNull())
            writeFile(list(), content);
        QCOMPARE(LoadExpandedList(list()), folders);
    }
};

// QTEST_MAIN supplies main, and the moc include compiles the Q_OBJECT class declared in this file.
QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
