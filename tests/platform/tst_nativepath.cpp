/*
 * Tests the conversion between native path bytes and QString. PathFromNative followed by
 * NativePath must give back the exact bytes, and HasUndecodedBytes must tell whether any byte
 * failed UTF-8 decoding. ShownPath gives readable display text. Valid UTF-8 must decode exactly as
 * QString::fromUtf8 would. Malformed input (stray bytes, overlong forms, encoded surrogates, cut
 * sequences, or a mix with valid text) must still round-trip unchanged.
 */
#include "platform/nativepath.h"

#include <QtTest>

class TestNativePath : public QObject {
    Q_OBJECT

private slots:
    // Every name comes back as the same bytes; only UTF-8 reads as text.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("undecoded");
        QTest::newRow("ascii") << QByteArray("/home/u/UserFiles/note.rtf") << false;
        QTest::newRow("utf-8 cyrillic") << QByteArray("/s/\xd0\x97\xd0\xb0\xd0\xbc.txt") << false;
        QTest::newRow("emoji") << QByteArray("/s/\xf0\x9f\x98\x80.txt") << false;
        QTest::newRow("cp1251") << QByteArray("/s/\xcf\xf0\xe8\xe2\xe5\xf2.rtf") << true;
        QTest::newRow("cp866") << QByteArray("/s/\x8f\xe0\xa8\xa2\xa5\xe2") << true;
        QTest::newRow("lone ff") << QByteArray("bad\xff.rtf") << true;
        // The bytes a lossy decoding would make of "bad\xff": another, valid name.
        QTest::newRow("replacement char") << QByteArray("bad\xef\xbf\xbd.rtf") << false;
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << true;
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xb3\xbf") << true;
        QTest::newRow("cut sequence") << QByteArray("a\xd0") << true;
        QTest::newRow("mixed") << QByteArray("\xd0\x97\xff\xd0\xb0") << true;
    }
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, undecoded);
        const QString path = PathFromNative(bytes);
        // The bytes must come back identical, even where they could not be read as text.
        QCOMPARE(NativePath(path), bytes);
        QCOMPARE(HasUndecodedBytes(path), undecoded);
        // Only decodable rows are compared with fromUtf8, since undecoded bytes have no standard
        // text to compare with.
        if (!undecoded)
            QCOMPARE(path, QString::fromUtf8(bytes));
    }

    void distinctBytesGiveDistinctPaths() {
        // A lossy decoder would turn \xff into U+FFFD, whose UTF-8 is EF BF BD, and the two
        // different names would collide. The paths must stay apart.
        QVERIFY(PathFromNative("bad\xff.rtf") != PathFromNative("bad\xef\xbf\xbd.rtf"));
    }

    void shownText_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("utf-8") << QByteArray("Заметки/план.txt")
                               << QStringLiteral("Заметки/план.txt");
        // The folder part is UTF-8 but the file name is not; ShownPath must still show the name
        // readably, as the row expects.
        QTest::newRow("cp1251 name in utf-8 folder")
            << QByteArray("Заметки/\xcf\xf0\xe8\xe2\xe5\xf2.rtf")
            << QStringLiteral("Заметки/Привет.rtf");
    }
    void shownText() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(ShownPath(PathFromNative(bytes)), shown);
    }
};

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
