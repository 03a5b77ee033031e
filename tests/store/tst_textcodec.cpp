/*
 * Checks DecodePlainText and EncodePlainText against each other on raw byte strings. Decoding
 * reports three things: the text, the encoding name, and whether a UTF-8 byte order mark led the
 * bytes. Encoding from those same three values must give back the original bytes. Input that is
 * not valid UTF-8 throughout is read as windows-1251. Text that 1251 cannot hold is written as
 * UTF-8 instead.
 */
#include "store/textcodec.h"

#include <QtTest>

class TestTextCodec : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void roundTrip_data();
    void roundTrip();
    void unmappableFallsBackToUtf8();
};

void TestTextCodec::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("bom");
    // Empty input is reported as UTF-8 without a mark, and encodes back to empty bytes.
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray("UTF-8") << false;
    QTest::newRow("ascii") << QByteArray("plain\r\ntext") << QStringLiteral("plain\r\ntext")
                           << QByteArray("UTF-8") << false;
    QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")
                           << QStringLiteral("Привет") << QByteArray("UTF-8") << false;
    QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbf\xd0\x94\xd0\xb0")
                                    << QStringLiteral("Да") << QByteArray("UTF-8") << true;
    // A mark with nothing after it gives empty text but keeps bom set, so the round trip writes
    // the mark back.
    QTest::newRow("bom only") << QByteArray("\xef\xbb\xbf") << QString() << QByteArray("UTF-8")
                              << true;
    QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \xb8\xeb\xea\xe0")
                                  << QStringLiteral("Привет ёлка") << QByteArray("windows-1251")
                                  << false;
    // One byte that breaks UTF-8 makes the whole file 1251.
    QTest::newRow("mostly utf-8, one stray byte")
        << QByteArray("\xd0\x94\xd0\xb0 \xe4") << QStringLiteral("Р”Р° д")
        << QByteArray("windows-1251") << false;
    // A sequence cut off at the end also fails UTF-8, so its lone lead byte is read as one 1251
    // character.
    QTest::newRow("truncated utf-8 sequence")
        << QByteArray("ok \xd0") << QStringLiteral("ok Р") << QByteArray("windows-1251") << false;
}

void TestTextCodec::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(bool, bom);
    const PlainText p = DecodePlainText(bytes);
    QCOMPARE(p.text, text);
    QCOMPARE(p.encoding, encoding);
    QCOMPARE(p.bom, bom);
}

void TestTextCodec::roundTrip_data() {
    // Reuses every decode row, so each input listed there must also come back unchanged from
    // EncodePlainText.
    decode_data();
}

// What was read is written back byte for byte.
void TestTextCodec::roundTrip() {
    QFETCH(QByteArray, bytes);
    const PlainText p = DecodePlainText(bytes);
    QCOMPARE(EncodePlainText(p.text, p.encoding, p.bom), bytes);
}

// Starts from text detected as 1251 and appends characters 1251 lacks. The encoder then writes the
// whole text as UTF-8 without a mark instead of losing them, and decoding those bytes reports
// UTF-8.
void TestTextCodec::unmappableFallsBackToUtf8() {
    const PlainText p = DecodePlainText("\xcf\xf0\xe8\xe2\xe5\xf2");
    QCOMPARE(p.encoding, QByteArray("windows-1251"));
    const QString edited = p.text + QStringLiteral(" — 中文 😀");
    const QByteArray bytes = EncodePlainText(edited, p.encoding, p.bom);
    QCOMPARE(bytes, edited.toUtf8());
    const PlainText back = DecodePlainText(bytes);
    QCOMPARE(back.text, edited);
    QCOMPARE(back.encoding, QByteArray("UTF-8"));
    // Characters 1251 has are still written in 1251.
    QCOMPARE(EncodePlainText(QStringLiteral("Ёж — №1"), "windows-1251", false),
             QByteArray("\xa8\xe6 \x97 \xb9"
                        "1"));
}

QTEST_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
