#include "rtf/rtfreader.h"
#include "store/documentio.h"
#include "store/longparagraphs.h"
#include "temporaryhome.h"
#include "testfiles.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <optional>

class TestLongParagraphs : public QObject {
    Q_OBJECT

private slots:
    // Paragraphs over the limit are broken into lines of at most the line length, after a
    // space near the end where there is one; the text itself stays as it was.
    void breaking_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("short paragraphs stay") << "abc def\nghij" << QStringList{"abc def", "ghij"};
        QTest::newRow("after a space")
            << "aaaaaaa bbbbbbb ccc" << QStringList{"aaaaaaa ", "bbbbbbb ", "ccc"};
        QTest::newRow("no space near the end")
            << "abcdefghijklmnopq" << QStringList{"abcdefgh", "ijklmnop", "q"};
        QTest::newRow("a surrogate pair stays whole")
            << QString("abcdefg") + QString::fromUcs4(U"\U0001F600") + "xyz"
            << QStringList{"abcdefg", QString::fromUcs4(U"\U0001F600") + "xyz"};
        QTest::newRow("only the long paragraph")
            << "short\naaaaaaa bbbbbbb" << QStringList{"short", "aaaaaaa ", "bbbbbbb"};
    }
    void breaking() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QTextDocument doc;
        doc.setPlainText(text);
        const bool broken = BreakLongParagraphs(&doc, 10, 8);
        QStringList shown;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            shown << b.text();
        QCOMPARE(shown, lines);
        QCOMPARE(broken, lines.size() != text.count(u'\n') + 1);
    }

    // A reading stopped by its progress fails with an empty document; one left to run
    // reports its progress up to the whole.
    void stoppedReading_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Long enough for several reports: the RTF's tokens, the text's characters.
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < 40000; ++i)
            rtf += "line\\par ";
        rtf += '}';
        QTest::newRow("rtf") << "note.rtf" << rtf;
        QTest::newRow("text") << "note.txt" << (QByteArray(999, 'x') + '\n').repeated(2500);
    }
    void stoppedReading() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        TemporaryHome home;
        const QString path = home.filePath(name);
        writeFile(path, content);

        QTextDocument doc;
        DocumentFileState state;
        QString error;
        int reports = 0;
        QVERIFY(!LoadDocumentFile(path, &doc, &state, &error, nullptr,
                                  [&](qint64, qint64) { return ++reports < 2; }));
        QCOMPARE(reports, 2);
        QVERIFY(doc.isEmpty());
        QVERIFY(!state.loaded);
        QVERIFY(!error.isEmpty());

        // Left to run, it reports up to the whole and reads what a reading without reports
        // reads.
        qint64 last = -1;
        qint64 whole = 0;
        QVERIFY(
            LoadDocumentFile(path, &doc, &state, &error, nullptr, [&](qint64 done, qint64 total) {
                last = done;
                whole = total;
                return true;
            }));
        QVERIFY(last > 0 && last <= whole);
        QVERIFY(state.loaded);
        QTextDocument plain;
        DocumentFileState plainState;
        QVERIFY(LoadDocumentFile(path, &plain, &plainState));
        QCOMPARE(doc.toRawText(), plain.toRawText());
    }
};

QTEST_MAIN(TestLongParagraphs)
#include "tst_longparagraphs.moc"
