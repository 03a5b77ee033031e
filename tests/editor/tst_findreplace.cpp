/*
 * Exercises the find and replace functions from editor/findreplace.h with QtTest. The table-driven
 * slots turn a marked-up string into a QTextDocument with place, call one function, and render the
 * cursor back into the same notation with marked so the result compares as one string. Other slots
 * check the word-boundary and match-end helpers directly. They also check that a replacement
 * inherits character formats, that Replace All is a single undo step, and that Replace All on a
 * formatted note leaves it exactly as repeated Replace Once calls do. Every slot builds its own
 * documents, so no state passes between rows.
 */
#include "editor/findreplace.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

// Find and replace on a document, each case written as the text with its caret or selection:
// "|" is the caret, "[" and "]" the two ends of the selection (the caret at "]"), "\n" a
// paragraph break.
class TestFindReplace : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot declares columns and rows; QtTest runs the slot of the same name once per
    // row, and QFETCH reads that row's values into locals.
    void wordCharacters_data();
    void wordCharacters();
    void matchEndingBy_data();
    void matchEndingBy();
    void find_data();
    void find();
    void replaceOnce_data();
    void replaceOnce();
    void replaceAll_data();
    void replaceAll();
    void replacementKeepsFormat();
    void replaceAllIsOneUndoStep();
    void replaceAllMatchesOneByOne_data();
    void replaceAllMatchesOneByOne();
};

namespace {

// Fills `doc` from the notation and returns its cursor.
QTextCursor place(QTextDocument *doc, QString marked) {
    // Both indices are read from the unedited string. Every row uses either a caret or a
    // selection, never both, so removing '|' cannot shift the '[' index.
    const qsizetype caret = marked.indexOf(u'|');
    const qsizetype open = marked.indexOf(u'[');
    marked.remove(u'|');
    qsizetype close = -1;
    if (open >= 0) {
        marked.remove(open, 1);
        // close is looked up after '[' is gone, so it is already a plain-text offset: "x [cat]
        // cat" gives open 2, close 5 and text "x cat cat".
        close = marked.indexOf(u']');
        marked.remove(close, 1);
    }
    // setPlainText turns each "\n" into a paragraph break that takes one document position, so
    // string indices and cursor positions agree.
    doc->setPlainText(marked);
    QTextCursor cursor(doc);
    if (open >= 0) {
        // The anchor goes at '[' and the position at ']', which matches the notation's
        // caret-at-"]" rule.
        cursor.setPosition(int(open));
        cursor.setPosition(int(close), QTextCursor::KeepAnchor);
    } else {
        // A string with neither mark gives caret -1, which qMax clamps to 0, so "aaaa" starts with
        // the caret at the very beginning.
        cursor.setPosition(int(qMax<qsizetype>(caret, 0)));
    }
    return cursor;
}

// The notation of the document's text and the cursor.
QString marked(const QTextCursor &cursor) {
    // toPlainText writes paragraph breaks back as "\n", so the output uses the same notation as
    // the input.
    QString text = cursor.document()->toPlainText();
    if (!cursor.hasSelection())
        return text.insert(cursor.position(), u'|');
    // ']' goes in first, at the higher index, so that selectionStart still points at the right
    // character when '[' is inserted. The notation does not record which end holds the anchor.
    text.insert(cursor.selectionEnd(), u']');
    return text.insert(cursor.selectionStart(), u'[');
}

} // namespace

// Each pair is the character just before and just after a candidate match. The rows expect false
// as soon as either one is an ASCII letter or digit, and true for spaces, punctuation, underscore,
// accented Latin and Cyrillic letters.
void TestFindReplace::wordCharacters_data() {
    QTest::addColumn<QString>("pair");
    QTest::addColumn<bool>("whole");
    QTest::newRow("spaces") << "  " << true;
    QTest::newRow("Latin letter before") << "a " << false;
    QTest::newRow("capital after") << " Z" << false;
    QTest::newRow("digit") << "7." << false;
    QTest::newRow("Cyrillic letters separate") << "яБ" << true;
    QTest::newRow("underscore separates") << "_," << true;
    QTest::newRow("accented Latin separates") << "é " << true;
}

void TestFindReplace::wordCharacters() {
    QFETCH(QString, pair);
    QFETCH(bool, whole);
    QCOMPARE(IsWholeWord(pair.at(0), pair.at(1)), whole);
}

// The expected value is one past the index where the last match ending at or before end begins,
// and 0 means no match. In "abcabc" with end 6, the last "abc" starts at 3, giving 4. With end 5
// only the one at 0 fits, giving 1.
void TestFindReplace::matchEndingBy_data() {
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("start");
    QTest::newRow("last that fits") << 6 << "abcabc"
                                    << "abc" << true << 4;
    QTest::newRow("one short of it") << 5 << "abcabc"
                                     << "abc" << true << 1;
    QTest::newRow("overlapping") << 4 << "aaaa"
                                 << "aa" << true << 3;
    QTest::newRow("end before the text is long enough") << 2 << "abc"
                                                        << "abc" << true << 0;
    // An end beyond the text acts as the text's end: "abc" starts at 1 in "xabc", giving 2.
    QTest::newRow("end past the text") << 99 << "xabc"
                                       << "abc" << true << 2;
    QTest::newRow("case counts") << 3 << "ABC"
                                 << "abc" << true << 0;
    // Ignoring case also folds "Ä" to "ä", so the match at 0 gives 1. The empty search in the next
    // row gives 0.
    QTest::newRow("case ignored") << 3 << "ÄBC"
                                  << "äbc" << false << 1;
    QTest::newRow("empty search") << 3 << "abc"
                                  << "" << true << 0;
}

void TestFindReplace::matchEndingBy() {
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(int, start);
    QCOMPARE(MatchEndingBy(end, text, search, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
             start);
}

// Rows carrying FR_DOWN go to FindForward and the rest to FindBackward. A start of 0 lets the
// search begin at the cursor.
void TestFindReplace::find_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("after");
    const int down = FR_DOWN;
    const int word = FR_WHOLEWORD;
    const int cased = FR_MATCHCASE;
    // Forwards.
    QTest::newRow("down: caret right before a match")
        << "x |cat cat"
        << "cat" << down << 0 << true << "x [cat] cat";
    // Searching forward from a selection begins one past its start rather than at its end. So
    // "[cat] cat" moves on to 4, while in "[aa]aa" the overlapping match at 1 is found.
    QTest::newRow("down: a selected match is passed over")
        << "[cat] cat"
        << "cat" << down << 0 << true << "cat [cat]";
    QTest::newRow("down: overlapping match found") << "[aa]aa"
                                                   << "aa" << down << 0 << true << "a[aa]a";
    QTest::newRow("down: selection reversed, same start") << "[ab]ab"
                                                          << "ab" << down << 0 << true << "ab[ab]";
    QTest::newRow("down: case ignored") << "|x CAT"
                                        << "cat" << down << 0 << true << "x [CAT]";
    QTest::newRow("down: case counts") << "|x CAT"
                                       << "cat" << (down | cased) << 0 << false << "|x CAT";
    QTest::newRow("down: nothing found keeps the cursor") << "ab[c]d"
                                                          << "zz" << down << 0 << false << "ab[c]d";
    QTest::newRow("down: whole word skips cats")
        << "|cats cat"
        << "cat" << (down | word) << 0 << true << "cats [cat]";
    QTest::newRow("down: whole word, Cyrillic letters are letters")
        << "|котик кот"
        << "кот" << (down | word) << 0 << true << "котик [кот]";
    // A non-zero start overrides the caret: from 2, "cat cat|" finds the match at 4 even though
    // the caret sits at 7.
    QTest::newRow("down: from a given start") << "cat cat|"
                                              << "cat" << down << 2 << true << "cat [cat]";
    // U+2029 is the character QTextDocument stores for a paragraph break, so this search text
    // matches across the "\n". The plain "bc" in the next row does not.
    QTest::newRow("down: across paragraphs")
        << "|ab\ncd" << QStringLiteral("b\u2029c") << down << 0 << true << "a[b\nc]d";
    QTest::newRow("down: a match spans no paragraph break")
        << "|ab\ncd"
        << "bc" << down << 0 << false << "|ab\ncd";
    // Backwards.
    QTest::newRow("up: match ending at the caret is not found")
        << "cat x cat| y"
        << "cat" << 0 << 0 << true << "[cat] x cat y";
    QTest::newRow("up: match ending one before the caret")
        << "cat x cat |y"
        << "cat" << 0 << 0 << true << "cat x [cat] y";
    QTest::newRow("up: from a selection's start") << "cat [cat]"
                                                  << "cat" << 0 << 0 << true << "[cat] cat";
    QTest::newRow("up: nothing before") << "|cat"
                                        << "cat" << 0 << 0 << false << "|cat";
    QTest::newRow("up: case counts") << "CAT cat |"
                                     << "CAT" << cased << 0 << true << "[CAT] cat ";
    // The whole-word check treats Cyrillic letters as boundaries, so "кот" inside "котик" counts
    // as a word, while Latin "cat" inside "cats" does not.
    QTest::newRow("up: whole word, Cyrillic letters separate")
        << "котик |"
        << "кот" << word << 0 << true << "[кот]ик ";
    QTest::newRow("up: whole word, Latin letters do not")
        << "cats |"
        << "cat" << word << 0 << false << "cats |";
    QTest::newRow("up: whole word, passes over to an earlier match")
        << "cat cats |"
        << "cat" << word << 0 << true << "[cat] cats ";
    // With start 5, the match ending exactly at 5 is found, and the end of the document serves as
    // the boundary after it.
    QTest::newRow("up: whole word, the text's end counts as a space")
        << "|x cat"
        << "cat" << word << 5 << true << "x [cat]";
    QTest::newRow("up: whole word, the text's start counts as a space")
        << "cat x|"
        << "cat" << word << 0 << true << "[cat] x";
}

void TestFindReplace::find() {
    QFETCH(QString, before);
    QFETCH(QString, search);
    QFETCH(int, flags);
    QFETCH(int, start);
    QFETCH(bool, found);
    QFETCH(QString, after);
    QTextDocument doc;
    QTextCursor cursor = place(&doc, before);
    const bool result = (flags & FR_DOWN) ? FindForward(cursor, search, flags, start)
                                          : FindBackward(cursor, search, flags, start);
    QCOMPARE(result, found);
    // A failed search must leave the cursor and selection exactly as they were.
    QCOMPARE(marked(cursor), after);
}

// ReplaceOnce replaces the selection only when it equals the search text character for character.
// The rows at 215 and 219 expect a case difference to block the replacement even where case is
// otherwise ignored. It then selects the next match and returns whether one was found. After the
// last match the caret sits just past the replacement.
void TestFindReplace::replaceOnce_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("foundNext");
    QTest::addColumn<QString>("after");
    QTest::newRow("selected match replaced, next selected") << "[cat] cat"
                                                            << "cat"
                                                            << "dog" << 1 << true << "dog [cat]";
    QTest::newRow("selection differs in case: only the next is selected")
        << "[Cat] cat"
        << "cat"
        << "dog" << 1 << true << "Cat [cat]";
    QTest::newRow("selection differs in case though case is ignored")
        << "[cat] Cat"
        << "Cat"
        << "dog" << 1 << true << "cat [Cat]";
    QTest::newRow("nothing selected: only the next is selected") << "|x cat"
                                                                 << "cat"
                                                                 << "dog" << 1 << true << "x [cat]";
    QTest::newRow("the last one: replaced, caret after it") << "a [cat]"
                                                            << "cat"
                                                            << "dog" << 1 << false << "a dog|";
    // The next search starts after the inserted text, so "aa" replacing "a" is not matched again
    // and the result is false.
    QTest::newRow("replacement holds the search text") << "[a]b"
                                                       << "a"
                                                       << "aa" << 1 << false << "aa|b";
    QTest::newRow("empty search does nothing") << "[a]b"
                                               << ""
                                               << "x" << 1 << false << "[a]b";
}

void TestFindReplace::replaceOnce() {
    QFETCH(QString, before);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, flags);
    QFETCH(bool, foundNext);
    QFETCH(QString, after);
    QTextDocument doc;
    QTextCursor cursor = place(&doc, before);
    QCOMPARE(ReplaceOnce(cursor, search, replacement, flags), foundNext);
    QCOMPARE(marked(cursor), after);
}

// ReplaceAll covers the whole document whatever the caret's position, returns the number of
// replacements, and leaves the caret after the last one. With no match it drops the selection and
// puts the caret at the start.
void TestFindReplace::replaceAll_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");
    const int word = FR_WHOLEWORD;
    QTest::newRow("a by b") << "aa|aa"
                            << "a"
                            << "b" << 1 << 4 << "bbbb|";
    // The four original "a"s are each replaced once, and the inserted text is never searched, so
    // the count stays 4.
    QTest::newRow("a by aa: replacements are not searched again") << "aaaa"
                                                                  << "a"
                                                                  << "aa" << 1 << 4 << "aaaaaaaa|";
    QTest::newRow("no match: caret at the start") << "ab[c]"
                                                  << "x"
                                                  << "y" << 1 << 0 << "|abc";
    QTest::newRow("whole words only") << "cat cats cat."
                                      << "cat"
                                      << "dog" << (1 | word) << 2 << "dog cats dog|.";
    QTest::newRow("case counts") << "Cat cat"
                                 << "cat"
                                 << "dog" << (1 | FR_MATCHCASE) << 1 << "Cat dog|";
    QTest::newRow("case ignored") << "Cat cAT"
                                  << "cat"
                                  << "dog" << 1 << 2 << "dog dog|";
    QTest::newRow("by nothing") << "a-b-c"
                                << "-"
                                << "" << 1 << 2 << "ab|c";
    // Matches are taken left to right without overlap: "aa" in "aaaaa" matches at 0 and 2, and the
    // fifth "a" is left over.
    QTest::newRow("overlapping: left to right, no overlap") << "aaaaa"
                                                            << "aa"
                                                            << "b" << 1 << 2 << "bb|a";
    // After the first replacement the second match follows "-", no longer "x".
    QTest::newRow("whole word sees the replacement before it") << ".x.x"
                                                               << ".x"
                                                               << "-" << (1 | word) << 2 << "--|";
    // The first "-" becomes "y". The second "-" now has the letter "y" before it, so it is no
    // longer a whole word and the count is 1.
    QTest::newRow("whole word sees a letter replacement before it")
        << "--"
        << "-"
        << "y" << (1 | word) << 1 << "y|-";
    QTest::newRow("across paragraphs")
        << "ab\nab\nab" << QStringLiteral("b\u2029a") << "-" << 1 << 2 << "a--|b";
}

void TestFindReplace::replaceAll() {
    QFETCH(QString, before);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, flags);
    QFETCH(int, count);
    QFETCH(QString, after);
    QTextDocument doc;
    QTextCursor cursor = place(&doc, before);
    QCOMPARE(ReplaceAll(cursor, search, replacement, flags), count);
    QCOMPARE(marked(cursor), after);
}

// Each replacement takes the format of the first character it replaces, and the text around
// it keeps its own.
void TestFindReplace::replacementKeepsFormat() {
    // The same checks run once through ReplaceOnce and once through ReplaceAll.
    for (const bool all : {false, true}) {
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        QTextCharFormat red;
        red.setForeground(QColor(Qt::red));
        c.insertText(QStringLiteral("x "));
        c.insertText(QStringLiteral("c"), bold);
        c.insertText(QStringLiteral("at"), red);
        c.insertText(QStringLiteral(" y"));
        // Selecting "cat" at 2..5 makes ReplaceOnce replace it straight away, with no search
        // first.
        c.setPosition(2);
        c.setPosition(5, QTextCursor::KeepAnchor);
        if (all)
            QCOMPARE(ReplaceAll(c, QStringLiteral("cat"), QStringLiteral("dog"), FR_DOWN), 1);
        else
            ReplaceOnce(c, QStringLiteral("cat"), QStringLiteral("dog"), FR_DOWN);
        QCOMPARE(doc.toPlainText(), QStringLiteral("x dog y"));
        // A cursor's charFormat is the format of the character before it, so positions 3 to 5
        // probe "d", "o" and "g". Each must be bold like "c" and lack the red foreground of "at".
        for (int position = 3; position <= 5; ++position) {
            QTextCursor probe(&doc);
            probe.setPosition(position);
            QVERIFY2(probe.charFormat().fontWeight() == QFont::Bold,
                     qPrintable(QString::number(position)));
            QVERIFY(!probe.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        }
        QTextCursor around(&doc);
        // Position 7 probes "y", which must keep its plain weight.
        around.setPosition(7);
        QCOMPARE(around.charFormat().fontWeight(), QFont::Normal);
    }
}

// The text has 200 paragraphs plus an empty last one. One undo must bring it all back and leave
// nothing further to undo, which proves the 200 replacements formed a single undo step.
void TestFindReplace::replaceAllIsOneUndoStep() {
    QTextDocument doc;
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("one two\n");
    doc.setPlainText(text);
    QTextCursor cursor(&doc);
    QCOMPARE(ReplaceAll(cursor, QStringLiteral("two"), QStringLiteral("three"), FR_DOWN), 200);
    QVERIFY(doc.toPlainText().startsWith(QStringLiteral("one three\none three")));
    doc.undo();
    QCOMPARE(doc.toPlainText(), text);
    QVERIFY(!doc.isUndoAvailable());
}

namespace {

// A note built from lines of "text|kind", where kind holds: b for a bold paragraph (its text
// and the break in front of it), B for a bold break in front of plain text, c for a centred one, l
// for a list item, i for a picture in front of the text, t for a table after it. "*" marks text in
// the other weight.
std::unique_ptr<QTextDocument> formattedNote(const QStringList &lines) {
    // The first line reuses the document's existing first block. Only later lines insert a block,
    // and the char format passed to insertBlock becomes that paragraph's break format.
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextList *list = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        // text is everything before the first '|' and kind everything after it. An empty line
        // gives empty text and kind, which makes a plain empty paragraph.
        const QString text = lines.at(i).section(u'|', 0, 0);
        const QString kind = lines.at(i).section(u'|', 1);
        const QTextCharFormat format = kind.contains(u'b') ? bold : QTextCharFormat();
        QTextBlockFormat paragraph = kind.contains(u'c') ? centred : QTextBlockFormat();
        if (i > 0)
            c.insertBlock(paragraph, kind.contains(u'B') ? bold : format);
        else
            c.setBlockFormat(paragraph);
        // The whole note shares one list: the first 'l' line creates it and every later 'l' line
        // joins it.
        if (kind.contains(u'l') && list)
            list->add(c.block());
        else if (kind.contains(u'l'))
            list = c.createList(QTextListFormat::ListDisc);
        if (kind.contains(u'i'))
            c.insertImage(QStringLiteral("picture.png"));
        // Odd-numbered parts lie between stars: "kiwi *kiwi* b" splits into "kiwi ", "kiwi" and "
        // b", and only the middle part takes the other weight.
        const QStringList parts = text.split(u'*');
        for (int p = 0; p < parts.size(); ++p)
            c.insertText(parts.at(p),
                         p % 2 ? (kind.contains(u'b') ? QTextCharFormat() : bold) : format);
        if (kind.contains(u't')) {
            // The table goes after the line's text, and its second cell holds a further "kiwi" to
            // be matched. Moving to End leaves the table, so the next line's break follows it.
            c.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(
                QStringLiteral("kiwi"));
            c.movePosition(QTextCursor::End);
        }
    }
    return doc;
}

// Every paragraph's text, paragraph format, list place and break format, and every
// character's format, are the same in both documents.
void compareDocuments(const QTextDocument &actual, const QTextDocument &expected) {
    // toRawText keeps U+2029 breaks, the object replacement characters of pictures, and
    // non-breaking spaces, which toPlainText would turn into ordinary spaces.
    QCOMPARE(actual.toRawText(), expected.toRawText());
    QCOMPARE(actual.blockCount(), expected.blockCount());
    for (QTextBlock a = actual.begin(), e = expected.begin(); a.isValid();
         a = a.next(), e = e.next()) {
        const QByteArray where = QByteArray::number(a.blockNumber());
        QVERIFY2(a.blockFormat() == e.blockFormat(), where);
        // A block's charFormat is the format of the break in front of it.
        QVERIFY2(a.charFormat() == e.charFormat(), where);
        // -1 stands for a block outside any list, so list membership and item position are
        // compared together.
        QCOMPARE(a.textList() ? a.textList()->itemNumber(a) : -1,
                 e.textList() ? e.textList()->itemNumber(e) : -1);
        // length counts the block's own break, so length - 1 leaves it out. Selecting one
        // character and reading charFormat yields that character's format.
        for (int i = 0; i < a.length() - 1; ++i) {
            QTextCursor ca(a), ce(e);
            ca.setPosition(a.position() + i);
            ca.setPosition(a.position() + i + 1, QTextCursor::KeepAnchor);
            ce.setPosition(e.position() + i);
            ce.setPosition(e.position() + i + 1, QTextCursor::KeepAnchor);
            QVERIFY2(ca.charFormat() == ce.charFormat(), where + ':' + QByteArray::number(i));
        }
    }
}

} // namespace

// Replace All leaves the note exactly as replacing the matches one by one would: the text
// between matches with its own characters and formats, every paragraph with its format, list
// and break; and undoing it brings the note back as it was.
void TestFindReplace::replaceAllMatchesOneByOne_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    const QString kiwi = QStringLiteral("kiwi");
    // Non-breaking spaces lie between matches, and they must come through unchanged rather than as
    // plain spaces.
    QTest::newRow("no-break spaces between matches")
        << QStringList{QStringLiteral("kiwi\u00A0a kiwi\u00A0kiwi|"), QStringLiteral("b kiwi|")}
        << kiwi << QStringLiteral("pear");
    QTest::newRow("one format over paragraphs, empty ones too")
        << QStringList{QStringLiteral("a kiwi b|"), QString(), QStringLiteral("kiwi kiwi|"),
                       QStringLiteral("c kiwi|")}
        << kiwi << QStringLiteral("mango");
    QTest::newRow("paragraph formats differ")
        << QStringList{QStringLiteral("kiwi a|"), QStringLiteral("kiwi b|c"),
                       QStringLiteral("kiwi c|c"), QStringLiteral("kiwi d|")}
        << kiwi << QStringLiteral("fig");
    QTest::newRow("a bold paragraph and bold words")
        << QStringList{QStringLiteral("kiwi a|"), QStringLiteral("kiwi *kiwi* b|b"),
                       QStringLiteral("kiwi *x* kiwi|"), QStringLiteral("kiwi|B"),
                       QStringLiteral("kiwi|")}
        << kiwi << QStringLiteral("pear");
    QTest::newRow("list items") << QStringList{QStringLiteral("kiwi a|"),
                                               QStringLiteral("kiwi b|l"),
                                               QStringLiteral("kiwi c|l"),
                                               QStringLiteral("kiwi d|")}
                                << kiwi << QStringLiteral("pear");
    QTest::newRow("pictures") << QStringList{QStringLiteral("kiwi a|i"), QStringLiteral("kiwi b|i")}
                              << kiwi << QStringLiteral("pear");
    QTest::newRow("a table") << QStringList{QStringLiteral("kiwi a|t"), QStringLiteral("kiwi b|")}
                             << kiwi << QStringLiteral("pear");
    // Each match swallows a break, so paragraphs merge, and the surviving blocks' formats must
    // still agree on both sides.
    QTest::newRow("a match over a paragraph break")
        << QStringList{QStringLiteral("a kiwi|"), QStringLiteral("kiwi b|"),
                       QStringLiteral("kiwi|")}
        << QStringLiteral("kiwi\u2029kiwi") << QStringLiteral("-");
}

void TestFindReplace::replaceAllMatchesOneByOne() {
    QFETCH(QStringList, lines);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    const auto note = formattedNote(lines);
    // Each side works on its own clone, and note stays untouched as the reference for the undo
    // check.
    const std::unique_ptr<QTextDocument> all(note->clone());
    const std::unique_ptr<QTextDocument> oneByOne(note->clone());

    QTextCursor cursor(all.get());
    const int count = ReplaceAll(cursor, search, replacement, FR_DOWN);
    int replaced = 0;
    QTextCursor one(oneByOne.get());
    // FindForward selects the first match. Each ReplaceOnce replaces the selection and reports
    // whether another match follows. The counter rises before each call, so the last replacement,
    // whose call returns false, is still counted. With three matches: find gives 1, then true
    // gives 2, true gives 3, and false stops at 3.
    if (FindForward(one, search, FR_DOWN)) {
        do
            ++replaced;
        while (ReplaceOnce(one, search, replacement, FR_DOWN));
    }
    // Requiring at least one match keeps a row that never matches from passing just because both
    // sides stay unchanged.
    QVERIFY(count > 0);
    QCOMPARE(count, replaced);
    compareDocuments(*all, *oneByOne);

    // A single undo on the Replace All side must restore the original note in text, formats, lists
    // and breaks.
    all->undo();
    compareDocuments(*all, *note);
}

// QTEST_MAIN builds a main that runs every private slot. The moc file included after it supplies
// the meta-object code for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
