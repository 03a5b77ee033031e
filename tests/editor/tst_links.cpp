/*
 * Tests link detection in plain text, the mapping of a link's href to a URL to open, a
 * LinkHighlighter that shows detected addresses on a QTextDocument, and LinkAtPosition over a
 * document that mixes detected addresses with anchors the document stores. Two helpers keep what
 * is shown (underlined ranges in the paragraphs' layouts) apart from what is stored (anchor
 * fragments). This lets each test check that detection only draws links and leaves the document's
 * text, formats, undo history, modified flag and saved RTF as they would be without it. Each
 * data-driven test has a _data slot that fills columns and rows, and a matching slot that fetches
 * one row at a time.
 */
#include "editor/links.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

// What the document shows as detected links: the text of each underlined display range of
// the paragraphs' layouts, in order.
QStringList shownLinks(const QTextDocument &doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            // Only layout-level ranges are read here, so an underline the user put into a
            // character's own format never counts as a shown link.
            if (r.format.fontUnderline())
                out << b.text().mid(r.start, r.length);
        }
    }
    return out;
}

// The anchors the document itself holds, as "text=href" items in order.
QStringList anchors(const QTextDocument &doc) {
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // A stored link split into several fragments by formatting yields one item per
            // fragment.
            if (f.charFormat().isAnchor())
                out << f.text() + u'=' + f.charFormat().anchorHref();
        }
    }
    return out;
}

// One insertText call per character, so each character reaches the document as a separate change,
// as keystrokes do.
void typeText(QTextCursor &c, const QString &text) {
    for (QChar ch : text)
        c.insertText(QString(ch));
}

QTextCharFormat colourFormat(const QColor &colour, bool underline) {
    QTextCharFormat f;
    f.setForeground(colour);
    f.setFontUnderline(underline);
    return f;
}

} // namespace

class TestLinks : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void urlToOpen_data();
    void urlToOpen();
    void shownWhileLoadedAndEdited();
    void documentKeepsTheUsersFormats_data();
    void documentKeepsTheUsersFormats();
    void undoHistoryAndModifiedStateUntouched();
    void savedRtfHoldsOnlyTheFilesOwnLinks();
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
    // Here the closing bracket has a matching opening one inside the address, and the link keeps
    // all 18 characters.
    QTest::newRow("balanced bracket stays")
        << "http://w.org/A_(b)" << QStringList{"0:18:http://w.org/A_(b)"};
    QTest::newRow("two links") << "http://a.b www.c.d"
                               << QStringList{"0:10:http://a.b", "11:7:http://www.c.d"};
    QTest::newRow("ends at quote and angle") << "<http://a.b>\"x" << QStringList{"1:10:http://a.b"};
    QTest::newRow("prefix alone") << "http:// www." << QStringList{};
    QTest::newRow("inside a word") << "xhttp://a.b awww.c" << QStringList{};
    // These schemes are never detected, even though the text after them would otherwise match.
    QTest::newRow("other schemes")
        << "file:///etc/passwd javascript:alert(1) news:x" << QStringList{};
    // A link may start straight after "см." and keeps running through a comma followed by more
    // text, so the whole 18 characters from position 3 form one link.
    QTest::newRow("after punctuation in a word")
        << "см.http://a.b,www.c.d" << QStringList{"3:18:http://a.b,www.c.d"};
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

    // The address at each character is the one FindLinks found there, or none.
    const QList<FoundLink> all = FindLinks(text);
    // The loop starts at -1 and ends at text.size(), so positions just outside the text are
    // checked too, and there no link is expected.
    for (qsizetype i = -1; i <= text.size(); ++i) {
        std::optional<FoundLink> expected;
        for (const FoundLink &l : all) {
            // The expected link holds the character when start <= i < start + length, so a link's
            // end is exclusive.
            if (i >= l.start && i < l.start + l.length)
                expected = l;
        }
        QCOMPARE(FindLinkAt(text, i), expected);
    }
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
    // The scheme comes back in lower case.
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
    // A refused href must yield an invalid QUrl, which maps to the empty string of the row.
    QCOMPARE(u.isValid() ? u.toString() : QString(), url);

    // A 5,000-character link is opened with its first 1,023 characters.
    const QString longLink = QStringLiteral("http://a.ru/") + QString(4988, u'x');
    QCOMPARE(longLink.size(), 5000);
    QCOMPARE(LinkUrlToOpen(longLink).toString(), longLink.left(1023));
}

void TestLinks::shownWhileLoadedAndEdited() {
    QTextDocument doc;
    // The text is set before the highlighter exists, so the highlighter must mark text already
    // present when it is attached.
    doc.setPlainText(QStringLiteral("first www.a.ru\nsecond"));
    LinkHighlighter highlighter(&doc);
    QCOMPARE(shownLinks(doc), QStringList{"www.a.ru"});

    // Typed character by character at the end of the second paragraph; the space after the
    // address is not shown as part of it.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    typeText(c, QStringLiteral(" http://b.org/p q"));
    QCOMPARE(shownLinks(doc), (QStringList{"www.a.ru", "http://b.org/p"}));

    // A paste of text with links.
    c.insertText(QStringLiteral("\nmailto:x@y.z and ftp://f.g"));
    QCOMPARE(shownLinks(doc),
             (QStringList{"www.a.ru", "http://b.org/p", "mailto:x@y.z", "ftp://f.g"}));

    // Deleting the "w" that makes it an address; then editing inside an address.
    QTextCursor w(&doc);
    w.setPosition(6);
    w.deleteChar();
    QCOMPARE(shownLinks(doc).first(), QStringLiteral("http://b.org/p"));
    w.insertText(QStringLiteral("w"));
    w.setPosition(11);
    w.insertText(QStringLiteral("bc"));
    QCOMPARE(shownLinks(doc).first(), QStringLiteral("www.abc.ru"));

    // Undo shows what the restored text holds.
    doc.undo();
    QCOMPARE(shownLinks(doc).first(), QStringLiteral("www.a.ru"));

    // Shown blue and underlined, and nothing of it in the document.
    const QTextLayout::FormatRange shown = doc.firstBlock().layout()->formats().constFirst();
    QCOMPARE(shown.format.foreground().color(), QColor(0, 0, 255));
    QVERIFY(anchors(doc).isEmpty());
    QTextCursor at(&doc);
    at.setPosition(8);
    QVERIFY(!at.charFormat().fontUnderline());
    QVERIFY(!at.charFormat().hasProperty(QTextFormat::ForegroundBrush));

    // A document loaded into an empty one that the highlighter already follows.
    QTextDocument later;
    // Here the highlighter follows an empty document, and the text arrives afterwards.
    LinkHighlighter early(&later);
    later.setPlainText(QStringLiteral("см. https://x.ru/путь."));
    QCOMPARE(shownLinks(later), QStringList{"https://x.ru/путь"});
}

// Edits around addresses, made with and without links shown: the documents must come out
// the same, with the user's own colours and underlines where the user put them.
void TestLinks::documentKeepsTheUsersFormats_data() {
    using Edit = std::function<void(QTextDocument &)>;
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("checkFrom");
    QTest::addColumn<int>("checkTo");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("red text typed on past an address") << Edit([](QTextDocument &doc) {
        QTextCursor c(&doc);
        c.setCharFormat(colourFormat(Qt::red, true));
        typeText(c, QStringLiteral("see www.a.ru мой текст"));
    }) << 0 << 22 << QColor(Qt::red) << true << QStringList{"www.a.ru"};
    // The colour and underline buttons change the format the next characters are typed in.
    QTest::newRow("colour chosen right after an address") << Edit([](QTextDocument &doc) {
        QTextCursor c(&doc);
        typeText(c, QStringLiteral("see www.a.ru"));
        // The merged format applies to the characters typed next; checks 12 to 22 cover only " мой
        // текст".
        c.mergeCharFormat(colourFormat(Qt::red, true));
        typeText(c, QStringLiteral(" мой текст"));
    }) << 12 << 22 << QColor(Qt::red) << true << QStringList{"www.a.ru"};
    QTest::newRow("green address stops being one") << Edit([](QTextDocument &doc) {
        QTextCursor c(&doc);
        typeText(c, QStringLiteral("x www.abc.ru y"));
        c.setPosition(2);
        c.setPosition(12, QTextCursor::KeepAnchor);
        c.mergeCharFormat(colourFormat(Qt::darkGreen, false));
        c.setPosition(2);
        c.deleteChar();
    }) << 2 << 11 << QColor(Qt::darkGreen) << false << QStringList{};
    QTest::newRow("coloured inside an address") << Edit([](QTextDocument &doc) {
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("http://site.org/page"));
        c.setPosition(7);
        // Positions 7 to 11 are "site"; the coloured part stays inside a link that is still
        // detected whole.
        c.setPosition(11, QTextCursor::KeepAnchor);
        c.mergeCharFormat(colourFormat(Qt::magenta, true));
    }) << 7 << 11 << QColor(Qt::magenta) << true << QStringList{"http://site.org/page"};
}

void TestLinks::documentKeepsTheUsersFormats() {
    using Edit = std::function<void(QTextDocument &)>;
    QFETCH(Edit, edit);
    QFETCH(int, checkFrom);
    QFETCH(int, checkTo);
    QFETCH(QColor, colour);
    QFETCH(bool, underline);
    QFETCH(QStringList, shown);

    QTextDocument plain;
    // Laying out the plain document too means both documents have a layout, so any difference in
    // HTML or RTF can only come from the highlighter.
    plain.documentLayout();
    edit(plain);
    QTextDocument withLinks;
    LinkHighlighter highlighter(&withLinks);
    edit(withLinks);
    QCOMPARE(shownLinks(withLinks), shown);

    // The highlighted document must serialise exactly as the plain one, both as HTML and as RTF.
    QCOMPARE(withLinks.toHtml(), plain.toHtml());
    QCOMPARE(WriteRtf(&withLinks), WriteRtf(&plain));
    for (int pos = checkFrom; pos < checkTo; ++pos) {
        QTextCursor c(&withLinks);
        c.setPosition(pos + 1); // the format of the character at pos
        QCOMPARE(c.charFormat().foreground().color(), colour);
        QCOMPARE(c.charFormat().fontUnderline(), underline);
        QVERIFY(!c.charFormat().isAnchor());
    }
}

void TestLinks::undoHistoryAndModifiedStateUntouched() {
    // Loading a text with addresses: not modified, nothing to undo.
    QTextDocument doc;
    LinkHighlighter highlighter(&doc);
    doc.setPlainText(QStringLiteral("a www.a.ru b"));
    // The clean state is set after loading; rehighlighting afterwards must neither mark the
    // document modified nor add an undo step.
    doc.setModified(false);
    doc.clearUndoRedoStacks();
    highlighter.rehighlight();
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.isUndoAvailable());

    // An address typed character by character gives the undo steps the same typing gives
    // without links shown, and undoing them one by one takes back one character each.
    QTextDocument plain;
    plain.documentLayout();
    QTextCursor p(&plain);
    const QString typed = QStringLiteral(" http://b.c");
    // The reference undo count comes from the same keystrokes on a document with no highlighter.
    for (QChar ch : typed) {
        p.beginEditBlock();
        p.insertText(QString(ch));
        p.endEditBlock();
    }
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    for (QChar ch : typed) {
        c.beginEditBlock(); // a keystroke in the editor is one edit block
        c.insertText(QString(ch));
        c.endEditBlock();
    }
    QCOMPARE(shownLinks(doc), (QStringList{"www.a.ru", "http://b.c"}));
    QCOMPARE(doc.availableUndoSteps(), plain.availableUndoSteps());
    QCOMPARE(doc.availableUndoSteps(), int(typed.size()));
    for (qsizetype i = typed.size(); i > 0; --i) {
        doc.undo();
        // After undoing at step i, the first i - 1 typed characters remain.
        QCOMPARE(doc.toPlainText(), QStringLiteral("a www.a.ru b") + typed.left(i - 1));
    }
    QVERIFY(!doc.isUndoAvailable());
    // Undoing back to the state marked clean clears the modified flag again.
    QVERIFY(!doc.isModified());
    QCOMPARE(shownLinks(doc), QStringList{"www.a.ru"});
    // Redo comes back the whole way.
    while (doc.isRedoAvailable())
        doc.redo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("a www.a.ru b") + typed);
    QCOMPARE(shownLinks(doc), (QStringList{"www.a.ru", "http://b.c"}));
}

void TestLinks::savedRtfHoldsOnlyTheFilesOwnLinks() {
    // A note with a plain address and a link the file brought as a HYPERLINK field.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
        "plain www.a.ru and {\\field{\\*\\fldinst{HYPERLINK \"http://target.org/\"}}"
        "{\\fldrslt{click here}}} end\\par}";
    QTextDocument doc;
    LinkHighlighter highlighter(&doc);
    QVERIFY(ReadRtf(rtf, &doc));
    // Only the plain address is shown as detected; the field becomes a stored anchor instead.
    QCOMPARE(shownLinks(doc), QStringList{"www.a.ru"});
    QCOMPARE(anchors(doc), QStringList{"click here=http://target.org/"});
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" и http://b.c"));

    const QByteArray saved = WriteRtf(&doc);
    QCOMPARE(saved.count("HYPERLINK"), 1);
    QVERIFY(saved.contains("HYPERLINK \"http://target.org/\""));
    QTextDocument back;
    QVERIFY(ReadRtf(saved, &back));
    QCOMPARE(anchors(back), QStringList{"click here=http://target.org/"});
    QVERIFY(back.toPlainText().contains(
        QStringLiteral("plain www.a.ru and click here end и http://b.c")));
}

void TestLinks::linkAtPosition() {
    QTextDocument doc;
    LinkHighlighter highlighter(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("ab www.a.ru cd "));
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("http://target.org"));
    // The anchor text is 22 characters, 15 to 37; its href differs from the address written inside
    // it.
    c.insertText(QStringLiteral("click http://other.org"), anchor);
    // An empty format stops the second paragraph from taking on the anchor format.
    c.insertText(QStringLiteral("\nsecond mailto:m@x.ru"), QTextCharFormat());
    // A detected address, made of three fragments by the user's bold.
    QTextCursor bold(&doc);
    // Bold over 5 to 7 splits the detected address into fragments 3–5, 5–7 and 7–11, which must
    // still give one span.
    bold.setPosition(5);
    bold.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat b;
    b.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(b);
    // The anchor too.
    bold.setPosition(17);
    bold.setPosition(19, QTextCursor::KeepAnchor);
    bold.mergeCharFormat(b);

    const LinkSpan detected{3, 11, QStringLiteral("http://www.a.ru")};
    const LinkSpan brought{15, 37, QStringLiteral("http://target.org")};
    // The first block is 37 characters, and its separator puts the second block at 38.
    const int second = doc.findBlockByNumber(1).position();
    const LinkSpan inSecond{second + 7, second + 20, QStringLiteral("mailto:m@x.ru")};
    // A default LinkSpan stands for no link: before the document, on spaces, just past each span's
    // end, at a paragraph's start and at characterCount().
    const QList<std::pair<int, LinkSpan>> cases = {{-1, {}},
                                                   {0, {}},
                                                   {2, {}},
                                                   {3, detected},
                                                   {6, detected},
                                                   {10, detected},
                                                   {11, {}},
                                                   {14, {}},
                                                   {15, brought},
                                                   {18, brought},
                                                   {30, brought},
                                                   {36, brought},
                                                   {37, {}},
                                                   {second, {}},
                                                   {second + 7, inSecond},
                                                   {second + 19, inSecond},
                                                   {second + 20, {}},
                                                   {doc.characterCount(), {}}};
    for (const auto &[position, expected] : cases) {
        // The position names the character at that position; 10 is the last 'u' of the address, so
        // it still counts while 11 does not.
        const LinkSpan got = LinkAtPosition(&doc, position);
        QVERIFY2(got == expected, qPrintable(QStringLiteral("at %1: %2-%3 %4")
                                                 .arg(position)
                                                 .arg(got.start)
                                                 .arg(got.end)
                                                 .arg(got.href)));
    }
}

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
