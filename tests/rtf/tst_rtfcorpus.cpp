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
    QDir dir(QStringLiteral(QUILLO_SHARED_DIR "/rtf-corpus"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        QSKIP("The shared RTF corpus is not beside the repository");
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

void TestRtfCorpus::corpus() {
    QFETCH(QString, path);
    QFile rtf(path);
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    QString expectedPath = path;
    expectedPath.replace(QLatin1String(".rtf"), QLatin1String(".expected.txt"));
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
    QVERIFY2(agreement >= 0.99,
             qPrintable(QStringLiteral("%1% of words agree").arg(agreement * 100)));
}

QTEST_MAIN(TestRtfCorpus)
#include "tst_rtfcorpus.moc"
