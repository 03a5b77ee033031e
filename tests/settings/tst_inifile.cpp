#include "settings/inifile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath("pref.ini"); }

private slots:
    void init() { QFile::remove(file()); }

    void readRules_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray base = "[Form]\r\nX=8000\r\nVisible = True \r\nEmpty=\r\n"
                                "Quoted=\"  a b \"\r\nSingle='x'\r\n[Other]\nX=1\n";
        QTest::newRow("plain") << base << "Form"
                               << "X"
                               << "8000";
        QTest::newRow("blanks dropped") << base << "Form"
                                        << "Visible"
                                        << "True";
        QTest::newRow("case-insensitive") << base << "form"
                                          << "visible"
                                          << "True";
        QTest::newRow("empty is not default") << base << "Form"
                                              << "Empty"
                                              << "";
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
        QTest::newRow("cut to 254") << QByteArray("[F]\nK=" + QByteArray(300, 'a')) << "F"
                                    << "K" << QString(254, 'a');
        QTest::newRow("utf-8 survives") << QByteArray("[F]\nK=Новая папка\n") << "F"
                                        << "K"
                                        << "Новая папка";
        QTest::newRow("key before any section") << QByteArray("K=1\n[F]\n") << "F"
                                                << "K"
                                                << "DEF";
        QTest::newRow("binary garbage")
            << QByteArray("\x00\xff\xfe[F\x00]\n=\n\x01=\x02", 14) << "F"
            << "K"
            << "DEF";
        QTest::newRow("broken lines") << QByteArray("[F\nK\n=x\n]\n[F]\nK=ok") << "F"
                                      << "K"
                                      << "ok";
    }
    void readRules() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeFile(file(), content);
        QCOMPARE(ReadIniValue(file(), section, key, "DEF"), expected);
    }

    void missingFileGivesDefault() {
        QCOMPARE(ReadIniValue(dir.filePath("none.ini"), "Form", "X", "8000"), QString("8000"));
    }

    void writeReplacesInPlaceAndAppends() {
        writeFile(file(), "[Form]\r\nX=1\r\nY=2\r\n\r\n[Other]\r\nA=b\r\n");
        WriteIniValue(file(), "form", "x", "5"); // in place, keeps its line
        WriteIniValue(file(), "Form", "Z", "3"); // end of its own section
        WriteIniValue(file(), "New", "K", "v");  // new section at the end
        QCOMPARE(readFile(file()),
                 QByteArray("[Form]\r\nx=5\r\nY=2\r\nZ=3\r\n\r\n[Other]\r\nA=b\r\n"
                            "[New]\r\nK=v\r\n"));
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("5"));
    }

    void writeCreatesFileAndEmptyValueReadsEmpty() {
        WriteIniValue(file(), "Form", "NowDocPath", "");
        QCOMPARE(readFile(file()), QByteArray("[Form]\r\nNowDocPath=\r\n"));
        QCOMPARE(ReadIniValue(file(), "Form", "NowDocPath", "x"), QString(""));
    }

    void writeToUnwritableFolderIsSilent() {
        QVERIFY(!WriteIniValue("/proc/quillo-no-such/pref.ini", "F", "K", "v"));
    }

    void conversions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("boolOk");
        QTest::addColumn<bool>("boolValue");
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
        if (ok)
            QCOMPARE(v, boolValue);
    }

    void realNumbersRoundTrip() {
        bool ok = false;
        QCOMPARE(IniToReal(RealToIni(8123.5), &ok), 8123.5);
        QVERIFY(ok);
        QCOMPARE(RealToIni(8000), QString("8000"));
        IniToReal("12abc", &ok);
        QVERIFY(!ok);
        QCOMPARE(IniToInt("8000", &ok), 8000);
        IniToInt("x", &ok);
        QVERIFY(!ok);
    }

    // A huge file is parsed once, not once per key, and again only after it changed.
    void hugeFileIsParsedOnce() {
        QByteArray big = "[Form]\r\nX=1\r\n";
        const QByteArray filler = "Filler=" + QByteArray(90, 'z') + "\r\n";
        while (big.size() < 20 * 1024 * 1024)
            big += filler;
        big += "[Expanded]\r\nCount=0\r\n";
        writeFile(file(), big);
        const int before = IniFileParseCount();
        QCOMPARE(ReadIniValue(file(), "Expanded", "Count", "1"), QString("0"));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("1"));
        QCOMPARE(IniFileParseCount(), before + 1);
        WriteIniValue(file(), "Form", "X", "2");
        QCOMPARE(ReadIniValue(file(), "Form", "X", ""), QString("2"));
    }
};

QTEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
