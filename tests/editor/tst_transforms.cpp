#include "editor/transforms.h"

#include <QSet>
#include <QtTest>

class TestTransforms : public QObject {
    Q_OBJECT
private slots:
    void tables();
    void translate_data();
    void translate();
    void translateTwiceGivesBack();
    void transforms_data();
    void transforms();
};

void TestTransforms::tables() {
    const QString &first = LayoutTableFirst();
    const QString &second = LayoutTableSecond();
    QCOMPARE(first.size(), 150);
    QCOMPARE(second.size(), 150);
    // Each half is the other table's other half.
    QCOMPARE(first.left(75), second.mid(75));
    QCOMPARE(first.mid(75), second.left(75));
    QVERIFY(first.startsWith(QStringLiteral("~!@#%&*()_+`qwertyuiop[]asdfghjkl;'zxcvbnm,/")));
    QVERIFY(first.endsWith(QStringLiteral("ЯЧСМИТЬБЮ")));
    for (QChar missing : QStringLiteral("0123456789 \t$^-=\\|ю"))
        QVERIFY2(!first.contains(missing), qPrintable(QString(missing)));
}

void TestTransforms::translate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin to cyrillic") << "Ghbdtn"
                                       << "Привет";
    QTest::newRow("cyrillic to latin, comma is б") << "Руддщ, цщкдв!"
                                                   << "Helloб world!";
    QTest::newRow("full stop") << "."
                               << "/";
    QTest::newRow("slash") << "/"
                           << ".";
    QTest::newRow("capital Ю") << "Ю"
                               << ">";
    QTest::newRow("small ю stays") << "ю"
                                   << "ю";
    QTest::newRow("at") << "@"
                        << "\"";
    QTest::newRow("quote") << "\""
                           << "@";
    QTest::newRow("hash") << "#"
                          << "№";
    QTest::newRow("number sign") << "№"
                                 << "#";
    QTest::newRow("question mark") << "?"
                                   << "&";
    QTest::newRow("ampersand") << "&"
                               << "?";
    QTest::newRow("digits and dollar stay") << "0123456789$^-=\\| \t"
                                            << "0123456789$^-=\\| \t";
    QTest::newRow("shared characters stay") << "!%*()_+"
                                            << "!%*()_+";
    QTest::newRow("tilde and Ё") << "~Ё"
                                 << "Ё~";
    QTest::newRow("mixed both ways") << "Ghbdtn Руддщ"
                                     << "Привет Hello";
    QTest::newRow("line breaks stay") << "z\r\nя\u2029"
                                      << "я\r\nz\u2029";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTransforms::translate() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TranslateLayout(text), expected);
}

void TestTransforms::translateTwiceGivesBack() {
    // Every character of the tables maps to a partner that maps back to it.
    const QString &first = LayoutTableFirst();
    for (QChar c : first)
        QCOMPARE(TranslateLayout(TranslateLayout(QString(c))), QString(c));
    QCOMPARE(QSet<QChar>(first.begin(), first.end()).size(), 150 - 7);
}

void TestTransforms::transforms_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("reverse two lines") << "rev"
                                       << "ab\r\ncd"
                                       << "dc\n\rba";
    QTest::newRow("reverse keeps surrogate pairs") << "rev"
                                                   << "a\U0001F600b"
                                                   << "b\U0001F600a";
    QTest::newRow("reverse empty") << "rev"
                                   << ""
                                   << "";
    QTest::newRow("upper latin and cyrillic") << "up"
                                              << "abc абв ё 1!"
                                              << "ABC АБВ Ё 1!";
    QTest::newRow("lower latin and cyrillic") << "low"
                                              << "ABC АБВ Ё 1!"
                                              << "abc абв ё 1!";
    QTest::newRow("capitalise") << "cap"
                                << "hello WORLD"
                                << "Hello World";
    QTest::newRow("hyphen does not start a word") << "cap"
                                                  << "one-two"
                                                  << "One-two";
    QTest::newRow("cyrillic words") << "cap"
                                    << "пРИВЕТ мир"
                                    << "Привет Мир";
    QTest::newRow("separators start words")
        << "cap" << QStringLiteral("a\tb\nc\rd\ve\ff g") + QChar(0) + "h\u2029i"
        << QStringLiteral("A\tB\nC\rD\vE\fF G") + QChar(0) + "H\u2029I";
    QTest::newRow("punctuation does not") << "cap"
                                          << "(abc) \"def\""
                                          << "(abc) \"def\"";
    QTest::newRow("leading spaces") << "cap"
                                    << "  aB"
                                    << "  Ab";
}

void TestTransforms::transforms() {
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString result;
    if (which == QLatin1String("rev"))
        result = ReverseText(text);
    else if (which == QLatin1String("up"))
        result = UpperText(text);
    else if (which == QLatin1String("low"))
        result = LowerText(text);
    else
        result = CapitalizeWords(text);
    QCOMPARE(result, expected);
}

QTEST_APPLESS_MAIN(TestTransforms)
#include "tst_transforms.moc"
