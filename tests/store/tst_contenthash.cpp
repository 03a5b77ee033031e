#include "store/contenthash.h"

#include <QCryptographicHash>
#include <QtTest>

// A note's hash is SHA-256 whichever way it is made: recovery copies written by earlier runs
// record it, so it must stay the digest Qt gives.
class TestContentHash : public QObject {
    Q_OBJECT

private slots:
    void sameAsQt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("abc") << QByteArray("abc");
        // Around the 64-byte blocks and the padding that needs a block of its own.
        for (const int size : {55, 56, 63, 64, 65, 119, 120, 128})
            QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(size)))
                << QByteArray(size, 'q');
        QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 131) ^ (i >> 9));
        QTest::newRow("3 MB of varied bytes") << large;
    }
    void sameAsQt() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ContentHash(bytes), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
};

QTEST_MAIN(TestContentHash)
#include "tst_contenthash.moc"
