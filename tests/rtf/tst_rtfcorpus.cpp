#include "rtf/rtfreader.h"
#include "wordcompare.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>
#include <QtTest>

// Every document of the shared reference corpus must read with the reference's words.
class TestRtfCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpus_data();
    void corpus();
};

void TestRtfCorpus::corpus_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<double>("needed");
    // Our own documents in the styles of the Windows rich-text control, WordPad, Word and
    // LibreOffice, with the text they hold: every word must be there.
    QDir own(QStringLiteral(QUILLO_TEST_DATA "/rtf/data"));
    for (const QString &f : own.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
        QString expected = own.filePath(f);
        expected.replace(QLatin1String(".rtf"), QLatin1String(".txt"));
        QTest::newRow(qPrintable(f)) << own.filePath(f) << expected << 1.0;
    }
    // The shared reference corpus with LibreOffice's text of each document.
    QDir dir(QStringLiteral(QUILLO_SHARED_DIR "/rtf-corpus"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        qWarning("The shared RTF corpus is not beside the repository");
    for (const QString &f : files) {
        QString expected = dir.filePath(f);
        expected.replace(QLatin1String(".rtf"), QLatin1String(".expected.txt"));
        QTest::newRow(qPrintable(f)) << dir.filePath(f) << expected << 0.99;
    }
}

void TestRtfCorpus::corpus() {
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    QFETCH(double, needed);
    QFile rtf(path);
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    QFile expected(expectedPath);
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QString error;
    QVERIFY2(ReadRtf(rtf.readAll(), &doc, &error), qPrintable(error));
    QString reference = QString::fromUtf8(expected.readAll());
    // Where the reference is wrong. issue_63: a list label kept in \listtext for readers that do
    // not number lists; LibreOffice drops it because the list it names is not defined.
    if (path.endsWith(QLatin1String("/issue_63.rtf")))
        reference.prepend(QLatin1String("10.\t"));
    const double agreement = WordAgreement(reference, doc.toPlainText());
    qInfo("%s: %.2f%% of words agree", qPrintable(QFileInfo(path).fileName()), agreement * 100);
    QVERIFY2(agreement >= needed,
             qPrintable(QStringLiteral("%1% of words agree").arg(agreement * 100)));
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"
