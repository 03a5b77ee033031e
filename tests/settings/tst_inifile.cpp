/*
 * Qt Test cases for the INI helpers: reading single values, writing one or many, replacing a whole
 * file, numbered lists, the text-to-number conversions, the size limit and the parse cache. Each
 * test writes raw bytes into pref.ini inside a temporary folder with writeFile, calls the helpers,
 * and checks either the exact bytes with readFile or the value read back with ReadIniValue.
 * Data-driven tests pair a _data slot that adds named rows with a slot of the same name that
 * fetches them by column name. Batch and whole-file writes are checked by comparing their bytes
 * with the same entries written one at a time.
 */
#include "platform/nativepath.h"
#include "settings/inifile.h"

#include "fulldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file past the size limit: a settings file with an endless run of junk keys.
QByteArray oversizedIni() {
    // Each filler line is 7 + 90 + 2 = 99 bytes, so the loop stops at the first size of at least
    // 20 * 1024 * 1024 = 20971520 bytes; a real key still follows after all the junk.
    QByteArray big = "[Form]\r\nX=1\r\n";
    const QByteArray filler = "Filler=" + QByteArray(90, 'z') + "\r\n";
    while (big.size() < 20 * 1024 * 1024)
        big += filler;
    return big + "[Expanded]\r\nCount=0\r\n";
}

} // namespace

using IniEntries = QList<IniEntry>;
// IniEntry must be a registered metatype for QTest::addColumn<IniEntries> to accept a list of it
// as a column type.
Q_DECLARE_METATYPE(IniEntry)

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The temporary folder lives as long as the test object, so pref.ini would carry over between
    // tests if init did not remove it.
    QString file() const { return dir.filePath("pref.ini"); }

private slots:
    // Qt Test calls init before each test function run, data rows included, so every case starts
    // with no pref.ini.
    void init() { QFile::remove(file()); }

    void readRules_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The base mixes CRLF lines in [Form] with LF-only lines in [Other], and pads Visible's
        // key and value with blanks, so several rows can check different rules against one text.
        const QByteArray base = "[Form]\r\nX=8000\r\nVisible = True \r\nEmpty=\r\n"
                                "Quoted=\"  a b \"\r\nSingle='x'\r\n[Other]\nX=1\n";
        QTest::newRow("plain") << base << "Form"
                               << "X"
                               << "8000";
        // "Visible = True " reads as "True": blanks around the key and the value are trimmed.
        QTest::newRow("blanks dropped") << base << "Form"
                                        << "Visible"
                                        << "True";
        QTest::newRow("case-insensitive") << base << "form"
                                          << "visible"
                                          << "True";
        // A present but empty value reads as "", not as the "DEF" fallback; only a missing key or
        // section gives the fallback.
        QTest::newRow("empty is not default") << base << "Form"
                                              << "Empty"
                                              << "";
        // One pair of double quotes is removed and the blanks inside it are kept.
        QTest::newRow("quotes dropped") << base << "Form"
                                        << "Quoted"
                                        << "  a b ";
        QTest::newRow("single quotes") << base << "Form"
                                       << "Single"
                                       << "x";
        QTest::newRow("other section, LF ends") << base << "Other"
                                                << "X"
                                                << "1";
        QTest::newRow("missing key") << base << "Form"
                                     << "Nope"
                                     << "DEF";
        QTest::newRow("missing section") << base << "Nope"
                                         << "X"
                                         << "DEF";
        // A 300-character value comes back as its first 254 characters.
        QTest::newRow("cut to 254") << QByteArray("[F]\nK=" + QByteArray(300, 'a')) << "F"
                                    << "K" << QString(254, 'a');
        QTest::newRow("utf-8 survives") << QByteArray("[F]\nK=Новая папка\n") << "F"
                                        << "K"
                                        << "Новая папка";
        // K=1 stands before any section header, so it belongs to no section, and [F], which has no
        // keys, gives the fallback.
        QTest::newRow("key before any section") << QByteArray("K=1\n[F]\n") << "F"
                                                << "K"
                                                << "DEF";
        // The explicit length of 14 keeps the embedded NUL bytes, which would otherwise end the
        // string at its first byte.
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe[F\x00]\n=\n\x01=\x02", 14) << "F"
            << "K"
            << "DEF";
        // Lines without a closing bracket or without a key are skipped, and the final K=ok is read
        // even though it has no line end.
        QTest::newRow("broken lines") << QByteArray("[F\nK\n=x\n]\n[F]\nK=ok") << "F"
                                      << "K"
                                      << "ok";
        // Older files keep reading as they did: a quoted value is only unescaped at "%25",
        // "%0A" and "%0D", which nothing wrote before.
        QTest::newRow("old quoted path with backslashes")
            << QByteArray("[Expanded]\r\n1=\"UserFiles\\new\\0A\\\"\r\n") << "Expanded"
            << "1"
            << "UserFiles\\new\\0A\\";
        // Outside double quotes percent sequences stay as written; only a double-quoted value is
        // unescaped.
        QTest::newRow("percent outside quotes stays")
            << QByteArray("[F]\r\nK=100%25 %0A\r\n") << "F"
            << "K"
            << "100%25 %0A";
        QTest::newRow("percent in single quotes stays") << QByteArray("[F]\r\nK='%0A'\r\n") << "F"
                                                        << "K"
                                                        << "%0A";
        // Bytes that are not valid UTF-8 read back as the same string PathFromNative makes from
        // those bytes.
        QTest::newRow("bytes that are not utf-8 keep their form")
            << QByteArray("[Form]\r\nNowDocPath=/u/UserFiles/\xcf\xe0\xef\xea\xe0/\xff.rtf\r\n")
            << "Form"
            << "NowDocPath" << PathFromNative("/u/UserFiles/\xcf\xe0\xef\xea\xe0/\xff.rtf");
    }
    void readRules() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(file(), content);
        // "DEF" as the fallback tells a missing key apart from an empty value.
        QCOMPARE(ReadIniValue(file(), section, key, "DEF"), expected);
    }

    void missingFileGivesDefault() {
        // With no file at that path the fallback comes back unchanged.
        QCOMPARE(ReadIniValue(dir.filePath("none.ini"), "Form", "X", "8000"), QString("8000"));
    }

    void writeReplacesInPlaceAndAppends() {
        writeFile(file(), "[Form]\r\nX=1\r\nY=2\r\n\r\n[Other]\r\nA=b\r\n");
        // The key is found case-insensitively and keeps its line, but takes the spelling of the
        // new write, hence x=5 in the expected bytes.
        WriteIniValue(file(), "form", "x", "5"); // in place, keeps its line
        // Z lands after Y, before the blank line that ends [Form], not at the end of the file.
        WriteIniValue(file(), "Form", "Z", "3"); // end of its own section
        // A section that does not exist is appended at the end with CRLF line ends.
        WriteIniValue(file(), "New", "K", "v");  // new section at the end
        QCOMPARE(readFile(file()),
                 QByteArray("[Form]\r\nx=5\r\nY=2\r\nZ=3\r\n\r\n[Other]\r\nA=b\r\n"
                            "[New]\r\nK=v\r\n"));
        // Reading with "X" still finds the lower-case x.
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("5"));
    }

    void writeCreatesFileAndEmptyValueReadsEmpty() {
        WriteIniValue(file(), "Form", "NowDocPath", "");
        // Writing into a missing file creates it with the section header and a CRLF-ended line,
        // even for an empty value.
        QCOMPARE(readFile(file()), QByteArray("[Form]\r\nNowDocPath=\r\n"));
        QCOMPARE(ReadIniValue(file(), "Form", "NowDocPath", "x"), QString(""));
    }

    // Every value comes back as written and takes one line; values that read back unchanged
    // anyway are written exactly as before.
    void valuesRoundTripOnOneLine_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written"); // the key's line; empty: not checked
        QTest::newRow("plain path") << "UserFiles/Notes/" << QByteArray("K=UserFiles/Notes/");
        QTest::newRow("old separators")
            << "UserFiles\\Notes\\" << QByteArray("K=UserFiles\\Notes\\");
        // A percent sign without a line break needs no quotes, so "%0A" here is written raw and
        // read back raw.
        QTest::newRow("percent in plain text") << "100% %0A" << QByteArray("K=100% %0A");
        // Quotes inside the value, not enclosing it, are written as they are.
        QTest::newRow("inner quotes") << "say \"hi\" now" << QByteArray("K=say \"hi\" now");
        // A line break forces double quotes and is written as %0A, so the value stays on one line.
        QTest::newRow("LF in a folder name")
            << "UserFiles/line\nbreak/" << QByteArray("K=\"UserFiles/line%0Abreak/\"");
        QTest::newRow("CR LF and CR") << "a\r\nb\rc" << QByteArray("K=\"a%0D%0Ab%0Dc\"");
        QTest::newRow("line breaks only") << "\n\n" << QByteArray("K=\"%0A%0A\"");
        // Once quoted, each literal % becomes %25 so it cannot be read as an escape: 50 % 0A % LF
        // becomes 50 %25 0A %25 %0A.
        QTest::newRow("percent beside a line break") << "50%0A%\n"
                                                     << QByteArray("K=\"50%250A%25%0A\"");
        // Quotes keep leading and trailing blanks, which a bare value would lose to trimming.
        QTest::newRow("blanks at the ends") << "  note.txt " << QByteArray("K=\"  note.txt \"");
        QTest::newRow("tab at the end") << "name\t" << QByteArray("K=\"name\t\"");
        // A value already enclosed in quotes gets one more pair, since reading removes one pair;
        // the same holds for single quotes in the next row.
        QTest::newRow("enclosed in quotes") << "\"quoted\"" << QByteArray("K=\"\"quoted\"\"");
        QTest::newRow("enclosed in single quotes") << "'x'" << QByteArray("K=\"'x'\"");
        // Bytes that are not UTF-8 are written back as the same raw bytes.
        QTest::newRow("not utf-8") << PathFromNative("/u/UserFiles/\xcf\xe0\xef\xea\xe0/\xff")
                                   << QByteArray("K=/u/UserFiles/\xcf\xe0\xef\xea\xe0/\xff");
        QTest::newRow("not utf-8 with a line break")
            << PathFromNative("/u/\xe0\n\xff") << QByteArray("K=\"/u/\xe0%0A\xff\"");
        QTest::newRow("Cyrillic") << "Новая папка" << QByteArray("K=Новая папка");
    }
    void valuesRoundTripOnOneLine() {
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        // Next=1 after K shows the new value does not run into the following line.
        writeFile(file(), "[F]\r\nK=old\r\nNext=1\r\n");
        QVERIFY(WriteIniValue(file(), "F", "K", value));
        QCOMPARE(ReadIniValue(file(), "F", "K", "DEF"), value);
        QCOMPARE(ReadIniValue(file(), "F", "Next", "DEF"), QString("1"));
        // The whole file is compared, so the key's line must match the written column byte for
        // byte.
        QCOMPARE(readFile(file()), "[F]\r\n" + written + "\r\nNext=1\r\n");
        // Through a batch and a whole new file alike.
        QVERIFY(ReplaceIniFile(file(), {{"F", "A", value}, {"F", "B", value}}));
        // ReplaceIniFile keeps only the given entries, so K and Next are gone; mid(1) drops the K
        // so the same encoded text is expected after A= and after B=.
        QCOMPARE(readFile(file()), "[F]\r\nA" + written.mid(1) + "\r\nB" + written.mid(1) + "\r\n");
        QCOMPARE(ReadIniValue(file(), "F", "B", "DEF"), value);
        // A numbered list written at once is the same text as its entries written one by one.
        QVERIFY(ReplaceIniFile(file(), {{"F", "1", value}, {"F", "2", "x"}, {"F", "Count", "2"}}));
        const QByteArray entryByEntry = readFile(file());
        QVERIFY(ReplaceIniFileWithList(file(), "F", {value, "x"}));
        QCOMPARE(readFile(file()), entryByEntry);
        QCOMPARE(ReadIniValue(file(), "F", "1", "DEF"), value);
    }

    // Several values in one write give the same file as writing them one by one.
    void batchWritesLikeSingleWrites_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<IniEntries>("entries");
        // The list switches between Form and FormPos, so later Form keys must go back into a
        // section that is no longer the last one.
        const IniEntries shutDown = {{"Form", "MinOrNorm", "0"},   {"Form", "Visible", "True"},
                                     {"Form", "LasSelColor", "0"}, {"Form", "NowDocPath", ""},
                                     {"FormPos", "X", "1500"},     {"FormPos", "Y", "1200"},
                                     {"Form", "X", "9000"},        {"Form", "Y", "6000"}};
        // A null array means no file is written first.
        QTest::newRow("missing file") << QByteArray() << shutDown;
        QTest::newRow("keys in place, other case")
            << QByteArray("[form]\r\nx=1\r\nVISIBLE=False\r\n[formpos]\r\ny=5\r\n") << shutDown;
        QTest::newRow("LF ends, blank lines, lines before any section")
            << QByteArray("junk\n=x\n[Form]\nInterface=True\n\n\n[Other]\nA=1\n\n") << shutDown;
        // The second [FORM] repeats [Form] in another case; the batch must update the same section
        // as single writes do.
        QTest::newRow("section twice: only the first is written")
            << QByteArray("[Form]\r\nA=1\r\n[Other]\r\n[FORM]\r\nX=7\r\n") << shutDown;
        // Keys and sections that differ only in case or blanks, and a line-break value, check that
        // a batch resolves repeats exactly as successive single writes do.
        QTest::newRow("same key twice, new sections twice")
            << QByteArray("[Keep]\r\nK=v\r\n")
            << IniEntries{{"New", "A", "1"},     {"new", "a", "2"},  {" New ", "B", "3"},
                          {"Second", "C", "\n"}, {"Keep", "k", "w"}, {"New", "c", "4"}};
        // The last line has no line end and one key has an empty name, both to be handled as
        // single writes handle them.
        QTest::newRow("no final line end, key without name")
            << QByteArray("[F]\r\n=x\r\nK=1") << IniEntries{{"F", "", "e"}, {"F", "Z", "z"}};
    }
    void batchWritesLikeSingleWrites() {
        QFETCH(QByteArray, content);
        QFETCH(IniEntries, entries);
        const QString single = dir.filePath("single.ini");
        QFile::remove(single);
        // Only a null array skips the file; an empty but non-null one would still create it.
        if (!content.isNull())
            writeFile(single, content);
        // single.ini, written one entry at a time, is the reference the batch result must match
        // byte for byte.
        for (const IniEntry &e : entries)
            QVERIFY(WriteIniValue(single, e.section, e.key, e.value));
        if (!content.isNull())
            writeFile(file(), content);
        QVERIFY(WriteIniValues(file(), entries));
        QCOMPARE(readFile(file()), readFile(single));

        // A whole new file is the same as these values written into a missing one.
        QFile::remove(single);
        for (const IniEntry &e : entries)
            QVERIFY(WriteIniValue(single, e.section, e.key, e.value));
        // ReplaceIniFile disregards what pref.ini held and must match single writes into a file
        // that did not exist.
        QVERIFY(ReplaceIniFile(file(), entries));
        QCOMPARE(readFile(file()), readFile(single));
    }

    // A write that cannot complete (a full disk) leaves the file as it was.
    void fullDiskKeepsTheFile() {
        SmallFileSystem fs;
        // Without a mounted small file system the disk cannot be filled, so the test is skipped.
        if (!fs.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        const QString pref = fs.path() + "pref.ini";
        const QByteArray before = "[Form]\r\nX=8000\r\nNowDocPath=/u/UserFiles/note.rtf\r\n";
        writeFile(pref, before);
        // After fill no write has room, so each of the three writes below must fail and leave the
        // old bytes.
        fs.fill();
        QVERIFY(!WriteIniValue(pref, "Form", "Interface", "False"));
        QCOMPARE(readFile(pref), before);
        QVERIFY(!WriteIniValues(pref, {{"Form", "X", "1"}, {"Form", "Y", QString(5000, 'y')}}));
        QCOMPARE(readFile(pref), before);
        QVERIFY(!ReplaceIniFile(pref, {{"Expanded", "Count", "0"}}));
        QCOMPARE(readFile(pref), before);
        QCOMPARE(ReadIniValue(pref, "Form", "X", ""), QString("8000"));
        // Hidden is included so a dot-named leftover would be listed; only the filler and pref.ini
        // may remain.
        QCOMPARE(QDir(fs.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{".filler"} << "pref.ini"); // no temporary file left behind
        fs.removeFiller();
        QVERIFY(WriteIniValue(pref, "Form", "Interface", "False"));
        // Once space is freed the same write succeeds and the key is appended to [Form], the
        // file's only section.
        QCOMPARE(readFile(pref), before + "Interface=False\r\n");
    }

    // A file far larger than any settings file is damaged: it is kept aside, never read or
    // rewritten, and the defaults are used.
    void oversizedFileIsSetAside_data() {
        QTest::addColumn<bool>("byWrite");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void oversizedFileIsSetAside() {
        QFETCH(bool, byWrite);
        const QByteArray big = oversizedIni();
        writeFile(file(), big);
        // An older .damaged file already exists, so the set-aside copy has to take the name
        // .2.damaged instead of replacing it.
        writeFile(file() + ".damaged", "an earlier one");
        if (byWrite) {
            QVERIFY(WriteIniValue(file(), "Form", "Interface", "True"));
            // Writing over the oversized file starts a new one holding just the written key.
            QCOMPARE(readFile(file()), QByteArray("[Form]\r\nInterface=True\r\n"));
        } else {
            QCOMPARE(ReadIniValue(file(), "Form", "X", "8000"), QString("8000"));
            // Reading gives the fallback and moves the oversized file away.
            QVERIFY(!QFile::exists(file()));
        }
        QCOMPARE(readFile(file() + ".damaged"), QByteArray("an earlier one"));
        QCOMPARE(readFile(file() + ".2.damaged"), big);
        QFile::remove(file() + ".damaged");
        QFile::remove(file() + ".2.damaged");

        // A file at the limit is still a settings file.
        const QByteArray head = "[Form]\r\nX=2\r\n";
        const QByteArray tail = "[Expanded]\r\nCount=0\r\n";
        // 9 is the 7 bytes of "Filler=" plus the 2-byte line end, so head, filler and tail total
        // exactly kIniFileSizeLimit.
        const QByteArray filler =
            "Filler=" + QByteArray(kIniFileSizeLimit - head.size() - tail.size() - 9, 'z') + "\r\n";
        writeFile(file(), head + filler + tail);
        QCOMPARE(QFileInfo(file()).size(), kIniFileSizeLimit);
        QCOMPARE(ReadIniValue(file(), "Expanded", "Count", "1"), QString("0"));
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("2"));
        // At exactly the limit nothing is set aside.
        QVERIFY(!QFile::exists(file() + ".damaged"));
    }

    void writeToUnwritableFolderIsSilent() {
        // The folder cannot be created under /proc, so the write reports failure by returning
        // false.
        QVERIFY(!WriteIniValue("/proc/quillo-no-such/pref.ini", "F", "K", "v"));
    }

    void conversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boolOk");
        QTest::addColumn<bool>("boolValue");
        // Boolean text matches in any letter case, a number is true unless it is 0, and other text
        // fails.
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("fAlSe") << "fAlSe" << true << false;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("number") << "-1" << true << true;
        QTest::newRow("junk") << "yes" << false << false;
    }
    void conversions() {
        QFETCH(QString, text);
        QFETCH(bool, boolOk);
        QFETCH(bool, boolValue);
        bool ok = false;
        const bool v = IniToBool(text, &ok);
        QCOMPARE(ok, boolOk);
        // The value is only meaningful when the conversion succeeded.
        if (ok)
            QCOMPARE(v, boolValue);
    }

    void realNumbersRoundTrip() {
        bool ok = false;
        // 8123.5 survives conversion to text and back exactly.
        QCOMPARE(IniToReal(RealToIni(8123.5), &ok), 8123.5);
        QVERIFY(ok);
        // A whole number is written without a decimal part.
        QCOMPARE(RealToIni(8000), QString("8000"));
        // Trailing junk makes the whole conversion fail rather than reading the leading digits.
        IniToReal("12abc", &ok);
        QVERIFY(!ok);
        QCOMPARE(IniToInt("8000", &ok), 8000);
        IniToInt("x", &ok);
        QVERIFY(!ok);
    }

    // A large file (as large as a settings file may be) is parsed once, not once per key,
    // and again only after it changed.
    void hugeFileIsParsedOnce() {
        QByteArray big = "[Form]\r\nX=1\r\n";
        const QByteArray filler = "Filler=" + QByteArray(90, 'z') + "\r\n";
        // The file stays 1024 bytes under the limit so it is parsed normally instead of being set
        // aside.
        while (big.size() < kIniFileSizeLimit - 1024)
            big += filler;
        big += "[Expanded]\r\nCount=0\r\n";
        writeFile(file(), big);
        // IniFileParseCount is a running total, so only the difference from this baseline matters.
        const int before = IniFileParseCount();
        QCOMPARE(ReadIniValue(file(), "Expanded", "Count", "1"), QString("0"));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("1"));
        // 101 reads of the unchanged file cost exactly one parse.
        QCOMPARE(IniFileParseCount(), before + 1);
        WriteIniValue(file(), "Form", "X", "2");
        // After the write the next read sees 2, so the cached parse is dropped once the file
        // changed.
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("2"));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
