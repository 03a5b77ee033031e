#include "editor/links.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The anchors of a document as "text=href" items, in order.
QStringList anchors(const QTextDocument &doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isAnchor())
                out << f.text() + u'=' + f.charFormat().anchorHref();
        }
    }
    return out;
}

} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void urlToOpen_data();
    void urlToOpen();
    void detectedWhenLoadedAndTyped();
    void brokenLinkBecomesText();
    void undoAndRedoKeepWorking();
    void linksBroughtByTheDocumentStay();
    void onlyEditedParagraphsRechecked();
    void linkAtPosition();
};

void TestLinks::find_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links"); // "start:length:href"
    QTest::newRow("http") << "see http://a.ru/x?y=1 now" << QStringList{"4:17:http://a.ru/x?y=1"};
    QTest::newRow("https, upper case")
        << "HTTPS://Example.com" << QStringList{"0:19:HTTPS://Example.com"};
    QTest::newRow("ftp") << "ftp://files.org/a" << QStringList{"0:17:ftp://files.org/a"};
    QTest::newRow("www gets http") << "(www.ya.ru)" << QStringList{"1:9:http://www.ya.ru"};
    QTest::newRow("mailto") << "mailto:me@x.org, ok" << QStringList{"0:15:mailto:me@x.org"};
    QTest::newRow("trailing full stop")
        << "Go to www.a.com." << QStringList{"6:9:http://www.a.com"};
    QTest::newRow("balanced bracket stays")
        << "http://w.org/A_(b)" << QStringList{"0:18:http://w.org/A_(b)"};
    QTest::newRow("two links") << "http://a.b www.c.d"
                               << QStringList{"0:10:http://a.b", "11:7:http://www.c.d"};
    QTest::newRow("ends at quote and angle") << "<http://a.b>\"x" << QStringList{"1:10:http://a.b"};
    QTest::newRow("prefix alone") << "http:// www." << QStringList{};
    QTest::newRow("inside a word") << "xhttp://a.b awww.c" << QStringList{};
    QTest::newRow("other schemes")
        << "file:///etc/passwd javascript:alert(1) news:x" << QStringList{};
    QTest::newRow("cyrillic around")
        << "сайт:www.пример.рф." << QStringList{"5:13:http://www.пример.рф"};
}

void TestLinks::find() {
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QStringList got;
    for (const FoundLink &l : FindLinks(text))
        got << QStringLiteral("%1:%2:%3").arg(l.start).arg(l.length).arg(l.href);
    QCOMPARE(got, links);
}

void TestLinks::urlToOpen_data() {
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("url"); // empty: never opened
    QTest::newRow("http") << "http://a.ru/x"
                          << "http://a.ru/x";
    QTest::newRow("www") << "www.a.ru"
                         << "http://www.a.ru";
    QTest::newRow("mailto") << "mailto:me@x.org"
                            << "mailto:me@x.org";
    QTest::newRow("ftp") << "FTP://a.ru"
                         << "ftp://a.ru";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("relative program") << "/usr/bin/xterm"
                                      << "";
    QTest::newRow("smb") << "smb://host/share"
                         << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLinks::urlToOpen() {
    QFETCH(QString, href);
    QFETCH(QString, url);
    const QUrl u = LinkUrlToOpen(href);
    QCOMPARE(u.isValid() ? u.toString() : QString(), url);

    // A 5,000-character link is opened with its first 1,023 characters.
    const QString longLink = QStringLiteral("http://a.ru/") + QString(4988, u'x');
    QCOMPARE(longLink.size(), 5000);
    QCOMPARE(LinkUrlToOpen(longLink).toString(), longLink.left(1023));
}

void TestLinks::detectedWhenLoadedAndTyped() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("first www.a.ru\nsecond"));
    LinkDetector detector;
    detector.attach(&doc);
    QCOMPARE(anchors(doc), QStringList{"www.a.ru=http://www.a.ru"});

    // Typed character by character at the end of the second paragraph.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    for (QChar ch : QStringLiteral(" http://b.org/p q"))
        c.insertText(QString(ch));
    QCOMPARE(anchors(doc),
             (QStringList{"www.a.ru=http://www.a.ru", "http://b.org/p=http://b.org/p"}));
    // The space typed after the link is not part of it, though it took the link's format.
    const QTextBlock second = doc.lastBlock();
    QVERIFY(second.text().endsWith(QStringLiteral("/p q")));

    // A whole paste of text with links.
    c.insertText(QStringLiteral("\nmailto:x@y.z and ftp://f.g"));
    QCOMPARE(anchors(doc).size(), 4);

    // The link is shown as one: blue and underlined.
    QTextCursor at(&doc);
    at.setPosition(8);
    QVERIFY(at.charFormat().fontUnderline());
    QCOMPARE(at.charFormat().foreground().color(), QColor(0, 0, 255));
}

void TestLinks::brokenLinkBecomesText() {
    QTextDocument doc;
    LinkDetector detector;
    detector.attach(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("x www.abc.ru y"));
    QCOMPARE(anchors(doc).size(), 1);
    // Deleting the "w" that makes it an address.
    c.setPosition(2);
    c.deleteChar();
    QCOMPARE(doc.toPlainText(), QStringLiteral("x ww.abc.ru y"));
    QVERIFY(anchors(doc).isEmpty());
    QTextCursor at(&doc);
    at.setPosition(5);
    QVERIFY(!at.charFormat().fontUnderline());
    QVERIFY(!at.charFormat().hasProperty(QTextFormat::ForegroundBrush));
    // Editing inside a link keeps it a link with the new target.
    c.insertText(QStringLiteral("w"));
    c.setPosition(9);
    c.insertText(QStringLiteral("d"));
    QCOMPARE(anchors(doc), QStringList{"www.abcd.ru=http://www.abcd.ru"});
}

void TestLinks::undoAndRedoKeepWorking() {
    QTextDocument doc;
    LinkDetector detector;
    detector.attach(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("plain "));
    // A paste: one edit, so the link joins it and one undo takes back both.
    c.beginEditBlock();
    c.insertText(QStringLiteral("www.a.ru"));
    c.endEditBlock();
    QCOMPARE(anchors(doc).size(), 1);
    doc.undo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("plain "));
    QVERIFY(anchors(doc).isEmpty());
    // The link check after the undo did not clear the redo step.
    QVERIFY(doc.isRedoAvailable());
    doc.redo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("plain www.a.ru"));
    QCOMPARE(anchors(doc).size(), 1);

    // Typed text: undo steps back through the link and the typing, and redo comes back.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" "));
    for (QChar ch : QStringLiteral("http://b.c"))
        c.insertText(QString(ch));
    QCOMPARE(anchors(doc).size(), 2);
    int undos = 0;
    while (doc.isUndoAvailable() && doc.toPlainText() != QStringLiteral("plain www.a.ru ")) {
        doc.undo();
        QVERIFY(++undos < 50);
    }
    QCOMPARE(anchors(doc).size(), 1);
    for (int i = 0; i < undos; ++i)
        doc.redo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("plain www.a.ru http://b.c"));
    QCOMPARE(anchors(doc).size(), 2);
}

void TestLinks::linksBroughtByTheDocumentStay() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("http://target.org"));
    c.insertText(QStringLiteral("click here"), link);
    c.insertText(QStringLiteral(" and text"), QTextCharFormat());
    LinkDetector detector;
    detector.attach(&doc);
    c.insertText(QStringLiteral("!"));
    QCOMPARE(anchors(doc), QStringList{"click here=http://target.org"});
}

void TestLinks::onlyEditedParagraphsRechecked() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("www.a.ru\nmiddle\nend"));
    LinkDetector detector;
    detector.attach(&doc);
    // A link put in by hand without the detector's mark in the first paragraph: an edit in
    // the last paragraph must not look at it.
    detector.setEnabled(false);
    QTextCursor first(&doc);
    first.setPosition(0);
    first.setPosition(8, QTextCursor::KeepAnchor);
    first.setCharFormat(QTextCharFormat());
    detector.setEnabled(true);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("x"));
    QVERIFY(anchors(doc).isEmpty());
    // An edit in the first paragraph finds it again.
    c.setPosition(8);
    c.insertText(QStringLiteral(" "));
    QCOMPARE(anchors(doc).size(), 1);
}

void TestLinks::linkAtPosition() {
    QTextDocument doc;
    LinkDetector detector;
    detector.attach(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab www.a.ru cd http://b.c"));
    QTextCursor bold(&doc);
    bold.setPosition(5);
    bold.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(b); // the link is now three fragments
    const LinkSpan expected{3, 11, QStringLiteral("http://www.a.ru")};
    QCOMPARE(LinkAtPosition(&doc, 3), expected);
    QCOMPARE(LinkAtPosition(&doc, 6), expected);
    QCOMPARE(LinkAtPosition(&doc, 10), expected);
    QVERIFY(!LinkAtPosition(&doc, 11).isValid());
    QVERIFY(!LinkAtPosition(&doc, 0).isValid());
    QCOMPARE(LinkAtPosition(&doc, 16).start, 15);
    QVERIFY(!LinkAtPosition(&doc, -1).isValid());
}

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
