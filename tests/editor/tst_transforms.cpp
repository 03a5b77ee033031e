/*
 * Checks the text transforms on plain strings and on selections in a QTextDocument: translation
 * between Latin and Cyrillic through two 150-character tables, reversal that keeps surrogate pairs
 * whole, and upper, lower and word-capitalising case changes. Case changes on long runs are
 * compared with a slow character-by-character reference built on QChar, over fixed and
 * pseudo-randomly drawn texts placed at several offsets inside a longer run. Selection tests build
 * styled notes from a line of markup, apply a transform through TransformSelectionLetters or
 * ReverseSelection, compare every character's format and the RTF output with a note built from the
 * expected markup, and then check that one undo restores the original.
 */
#include "editor/editing.h"
#include "editor/transforms.h"
#include "rtf/rtfwriter.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <functional>
#include <memory>

// QtTest runs these slots in declaration order; each _data slot supplies the rows for the slot of
// the same name without the suffix.
class TestTransforms : public QObject {
    Q_OBJECT
private slots:
    void tables();
    void translate_data();
    void translate();
    void translateTwiceGivesBack();
    void transforms_data();
    void transforms();
    void longRuns_data();
    void longRuns();
    void selectionKeepsFormats_data();
    void selectionKeepsFormats();
    void selectionInTable();
};

namespace {

// A small note described in a line of markup: "{n}" switches to character style n, "{p}" is
// a picture, "|" starts the next paragraph. The first paragraph is centred, the second
// right-aligned.
std::unique_ptr<QTextDocument> noteFrom(const QString &markup) {
    // Style 0 is an empty format, so "{0}" returns to plain text; the digit after '{' indexes this
    // array directly, so markup may use only 0 to 4.
    QTextCharFormat styles[5];
    styles[1].setFontWeight(QFont::Bold);
    styles[2].setFontItalic(true);
    styles[2].setForeground(QColor(Qt::red));
    styles[3].setForeground(QColor(Qt::blue));
    styles[3].setFontPointSize(14);
    styles[4].setFontUnderline(true);
    styles[4].setFontWeight(QFont::Bold);
    // Markup may hold at most one '|', since each one advances to the next of these two
    // alignments.
    const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignRight};
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextBlockFormat block;
    block.setAlignment(alignments[0]);
    // The first block gets its alignment here, before any text, because no '|' ever precedes it.
    c.setBlockFormat(block);
    // One green 6 x 5 picture serves every "{p}", so notes built from different markup still hold
    // identical picture data.
    QImage picture(6, 5, QImage::Format_RGB32);
    picture.fill(Qt::green);
    int style = 0;
    int paragraph = 0;
    for (qsizetype i = 0; i < markup.size(); ++i) {
        const QChar ch = markup.at(i);
        if (ch == u'|') {
            // The new block starts with the default character format, but the current style
            // carries on for the text that follows.
            block.setAlignment(alignments[++paragraph]);
            c.insertBlock(block, styles[0]);
        } else if (ch == u'{' && markup.at(i + 1) == u'p') {
            InsertPicture(c, picture);
            i += 2;
        } else if (ch == u'{') {
            style = markup.at(i + 1).digitValue();
            i += 2;
        } else {
            // Any other character becomes a one-character run in the current style.
            c.insertText(QString(ch), styles[style]);
        }
    }
    // Clearing the stacks makes the built note the starting point, so the test's single undo
    // returns exactly to it and then leaves no further undo.
    doc->clearUndoRedoStacks();
    return doc;
}

// The format of every character, paragraph by paragraph.
QList<QTextFormat> formatsOf(const QTextDocument &doc) {
    QList<QTextFormat> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // Block format and block character format come first, so a changed alignment is caught
        // too.
        out << b.blockFormat() << b.charFormat();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // One entry per character rather than per fragment, so two notes split into fragments
            // differently but with equal formats still compare equal.
            for (int k = 0; k < it.fragment().length(); ++k)
                out << it.fragment().charFormat();
        }
    }
    return out;
}

void compareNotes(const QTextDocument &actual, const QTextDocument &expected) {
    QCOMPARE(actual.toRawText(), expected.toRawText());
    const QList<QTextFormat> a = formatsOf(actual);
    const QList<QTextFormat> e = formatsOf(expected);
    QCOMPARE(a.size(), e.size());
    // Formats are compared one by one so a failure names the first index that differs.
    for (qsizetype i = 0; i < a.size(); ++i)
        QVERIFY2(a[i] == e[i], qPrintable(QStringLiteral("format %1 differs").arg(i)));
    // What reaches the file: the picture, the alignments and every run's format.
    QCOMPARE(WriteRtf(&actual), WriteRtf(&expected));
}

} // namespace

void TestTransforms::tables() {
    const QString &first = LayoutTableFirst();
    const QString &second = LayoutTableSecond();
    // Both tables hold 150 characters, so each half is 75.
    QCOMPARE(first.size(), 150);
    QCOMPARE(second.size(), 150);
    // Each half is the other table's other half.
    QCOMPARE(first.left(75), second.mid(75));
    QCOMPARE(first.mid(75), second.left(75));
    QVERIFY(first.startsWith(QStringLiteral("~!@#%&*()_+`qwertyuiop[]asdfghjkl;'zxcvbnm,/")));
    QVERIFY(first.endsWith(QStringLiteral("ЯЧСМИТЬБЮ")));
    // The characters checked as absent are those translate_data expects to pass through unchanged,
    // such as digits, space, tab and small ю.
    for (QChar missing : QStringLiteral("0123456789 \t$^-=\\|ю"))
        QVERIFY2(!first.contains(missing), qPrintable(QString(missing)));
}

void TestTransforms::translate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("latin to cyrillic") << "Ghbdtn"
                                       << "Привет";
    // The tables also change characters between Cyrillic words: the comma becomes б.
    QTest::newRow("cyrillic to latin, comma is б") << "Руддщ, цщкдв!"
                                                   << "Helloб world!";
    QTest::newRow("full stop") << "."
                               << "/";
    QTest::newRow("slash") << "/"
                           << ".";
    // Capital Ю is in the tables and becomes '>', while small ю is absent and stays.
    QTest::newRow("capital Ю") << "Ю"
                               << ">";
    QTest::newRow("small ю stays") << "ю"
                                   << "ю";
    // These pairs swap in both directions: @ and ", # and №, ? and &.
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
    // These seven characters are in the tables yet come back unchanged, so each is translated to
    // itself.
    QTest::newRow("shared characters stay") << "!%*()_+"
                                            << "!%*()_+";
    QTest::newRow("tilde and Ё") << "~Ё"
                                 << "Ё~";
    QTest::newRow("mixed both ways") << "Ghbdtn Руддщ"
                                     << "Привет Hello";
    // CR LF and the paragraph separator U+2029, which the document uses between blocks, stay in
    // place while the letters around them change.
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
    // Translating each one-character string twice must give it back for all 150 entries, repeats
    // included.
    for (QChar c : first)
        QCOMPARE(TranslateLayout(TranslateLayout(QString(c))), QString(c));
    // Seven of the 150 characters are repeats, so 143 are distinct.
    QCOMPARE(QSet<QChar>(first.begin(), first.end()).size(), 150 - 7);
}

void TestTransforms::transforms_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Reversal works on UTF-16 units apart from surrogate pairs, so "\r\n" comes out as "\n\r".
    QTest::newRow("reverse two lines") << "rev"
                                       << "ab\r\ncd"
                                       << "dc\n\rba";
    // The emoji is one surrogate pair; reversing its two units separately would break it.
    QTest::newRow("reverse keeps surrogate pairs") << "rev"
                                                   << "a\U0001F600b"
                                                   << "b\U0001F600a";
    // Eight characters at a time: a pair inside such a group, across two groups, and the
    // characters after the last whole group.
    QTest::newRow("reverse long, pair inside") << "rev"
                                               << "0123456789abcdef\U0001F600ghijklmnopq"
                                               << "qponmlkjihg\U0001F600fedcba9876543210";
    // The pair sits at units 7 and 8, across the boundary between the first and second group of
    // eight.
    QTest::newRow("reverse long, pair across groups") << "rev"
                                                      << "0123456\U0001F600789"
                                                      << "987\U0001F6006543210";
    // Eighteen units: two whole groups of eight and two trailing units, Cyrillic and no pair.
    QTest::newRow("reverse long, no pair") << "rev"
                                           << "Привет, мир! Hello"
                                           << "olleH !рим ,тевирП";
    QTest::newRow("reverse empty") << "rev"
                                   << ""
                                   << "";
    // ё and Ё lie outside U+0410 to U+044F, the range of the other Cyrillic letters here, and must
    // still change case.
    QTest::newRow("upper latin and cyrillic") << "up"
                                              << "abc абв ё 1!"
                                              << "ABC АБВ Ё 1!";
    QTest::newRow("lower latin and cyrillic") << "low"
                                              << "ABC АБВ Ё 1!"
                                              << "abc абв ё 1!";
    // Each word's first letter is raised and the rest lowered, so WORLD becomes World.
    QTest::newRow("capitalise") << "cap"
                                << "hello WORLD"
                                << "Hello World";
    // A hyphen is not among the characters that start a word, so the t after it stays lower case.
    QTest::newRow("hyphen does not start a word") << "cap"
                                                  << "one-two"
                                                  << "One-two";
    QTest::newRow("cyrillic words") << "cap"
                                    << "пРИВЕТ мир"
                                    << "Привет Мир";
    // NUL, tab through CR, space and U+2029 each start a new word, the same set that
    // capitalisedOneByOne accepts.
    QTest::newRow("separators start words")
        << "cap" << QStringLiteral("a\tb\nc\rd\ve\ff g") + QChar(0) + "h\u2029i"
        << QStringLiteral("A\tB\nC\rD\vE\fF G") + QChar(0) + "H\u2029I";
    // After '(' or '"' the letter stays lower case, so bracketed and quoted words are not
    // capitalised.
    QTest::newRow("punctuation does not") << "cap"
                                          << "(abc) \"def\""
                                          << "(abc) \"def\"";
    // Leading spaces are skipped: the a after them is raised and the B lowered.
    QTest::newRow("leading spaces") << "cap"
                                    << "  aB"
                                    << "  Ab";
}

void TestTransforms::transforms() {
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString result;
    // Any name other than rev, up or low runs CapitalizeWords.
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

// Long runs change case many characters at a time, in chunks of 64 (after the first character
// when capitalised); a chunk holding anything but ASCII and basic Cyrillic goes through the
// tables. Each must agree with the character-by-character rule, a pair of surrogates being
// one character.
// Each character in upper case where `upperAt` says so for its position, else in lower case.
QString casedOneByOne(const QString &text, const std::function<bool(qsizetype)> &upperAt) {
    QString out = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool upper = upperAt(i);
        // A valid pair is cased as one code point and written back as two units, which requires
        // the mapped code point to lie outside the basic plane as well.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            const char32_t mapped = upper ? QChar::toUpper(c) : QChar::toLower(c);
            out[i] = QChar::highSurrogate(mapped);
            out[++i] = QChar::lowSurrogate(mapped);
            continue;
        }
        // A lone surrogate, like any other unit, is cased on its own.
        out[i] = upper ? text[i].toUpper() : text[i].toLower();
    }
    return out;
}

QString casedOneByOne(const QString &text, bool upper) {
    // Upper or lower case everywhere, whatever the position.
    return casedOneByOne(text, [upper](qsizetype) { return upper; });
}

QString capitalisedOneByOne(const QString &text) {
    return casedOneByOne(text, [&text](qsizetype i) {
        // A character is raised at position 0 or after NUL, tab to CR (9 to 13), space, U+2028 or
        // U+2029, and lowered otherwise: in "one-two" the t follows '-' (45) and so is lowered.
        // The second unit of a pair is skipped by the loop, so it is never asked about.
        const char16_t before = i ? text[i - 1].unicode() : 0;
        return i == 0 || before == 0 || (before >= 9 && before <= 13) || before == 32 ||
               before == 0x2028 || before == 0x2029;
    });
}

void TestTransforms::longRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("ё and Ё inside sixteen") << QStringLiteral("ёЁёЁ ЁЁЁЁ ёёёё ЁёЁё ѐЀџЏ");
    // Every letter from U+0400 to U+040F and from U+0450 to U+045F, the parts of the Cyrillic
    // block on either side of the А to я range.
    QTest::newRow("words of the U+0400 row") << QStringLiteral("ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ ѐёђѓєѕіїјљњћќѝўџ");
    QTest::newRow("latin and cyrillic mixed") << QStringLiteral("hELLO мИР ёлка ЁЛКА wORLD аЯ");
    // The space is at unit 7 and the tab at unit 16, on the edges of groups of eight and sixteen.
    QTest::newRow("separator at lane edges")
        << QStringLiteral("abcdefg hijklmno\tpqrstuvwxyzабвгд");
    QTest::newRow("greek forces the tables") << QStringLiteral("αβγ ΔΕΖ ёЁ abc ЖЖЖ ηθι Ёж");
    QTest::newRow("line separators") << QStringLiteral("ёж\u2028ЁЖ\u2029жёЖЁ ёёёёёёёё");
    // Characters one step outside each simple range: '@' and '[' around A to Z, '`' and '{' around
    // a to z, DEL and U+0080, and U+03FF and U+0460 around the Cyrillic block.
    QTest::newRow("next to the simple ranges")
        << QStringLiteral("@[`{\x7F\u0080 \u00C0\u00E0 \u03FF\u0460\u0461 ѠѡЯаА Џѐ");
    // U+10400 and U+10428 are an upper and lower case pair outside the basic plane, so casing them
    // goes through the surrogate pair path.
    QTest::newRow("cased letters outside the basic plane")
        << QStringLiteral("\U00010428\U00010428 \U00010400\U00010400 x\U00010428");
    // Texts drawn at random from an alphabet, the same ones on every run.
    quint32 seed = 12345;
    // A linear congruential generator; the seed is captured by reference, so each text continues
    // the same sequence and the rows are identical on every run, with bits 16 and up choosing the
    // character.
    const auto drawn = [&seed](const QString &alphabet, int length) {
        QString text;
        for (int k = 0; k < length; ++k) {
            seed = seed * 1103515245u + 12345u;
            text += alphabet[(seed >> 16) % alphabet.size()];
        }
        return text;
    };
    // Every combination of interesting characters, over runs from 1 to 70 characters.
    const QString alphabet = QStringLiteral("aZёЁѐЏџЀжЖ \t\n.-αΩ\u2029я");
    // Lengths 1, 4, 7 and so on up to 70: 24 rows.
    for (int length = 1; length <= 70; length += 3)
        QTest::addRow("mixed %d", length) << drawn(alphabet, length);
    // Only ASCII and basic Cyrillic, with the characters at the ends of their ranges and the
    // control characters next to the separators.
    const QString simple =
        QStringLiteral("aZ@[`{\x7F\x01\x08\x0E\x1F ЁѐЏџЀЯаАяж\t\n\r\v\f.-") + QChar(0);
    // Lengths 60 to 330 in steps of 15, 19 rows, each spanning at least one full 64-unit chunk.
    for (int length = 60; length <= 330; length += 15)
        QTest::addRow("simple %d", length) << drawn(simple, length);
}

void TestTransforms::longRuns() {
    QFETCH(QString, text);
    QCOMPARE(CapitalizeWords(text), capitalisedOneByOne(text));
    QCOMPARE(UpperText(text), casedOneByOne(text, true));
    QCOMPARE(LowerText(text), casedOneByOne(text, false));
    // The same text at the edges of vectors and chunks, inside a long run.
    const QString run = QStringLiteral("hELLO wORLD мИР ").repeated(10);
    // Offsets 15 to 17 and 63 to 66 put the text's first unit just before, on and just after a 16-
    // or 64-unit boundary; a prefix such as "h" also makes the text continue a word, which matters
    // for capitalising.
    for (int at : {0, 1, 15, 16, 17, 63, 64, 65, 66, 100}) {
        const QString inside = run.left(at) + text + run;
        QCOMPARE(CapitalizeWords(inside), capitalisedOneByOne(inside));
        QCOMPARE(UpperText(inside), casedOneByOne(inside, true));
        QCOMPARE(LowerText(inside), casedOneByOne(inside, false));
    }
}

void TestTransforms::selectionKeepsFormats_data() {
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("expected");
    // The selection runs from "he" to the end of "ghbdtn": a word over two formats, a
    // picture, a word in two more and a second paragraph with its own alignment.
    QTest::newRow("translate") << "translate"
                               << "{0}x {1}руД{2}дщ{p}{3} цЩк{0}дв|{2}при{4}вет{0} y";
    QTest::newRow("upper") << "upper"
                           << "{0}x {1}HEL{2}LO{p}{3} WOR{0}LD|{2}GHB{4}DTN{0} y";
    QTest::newRow("lower") << "lower"
                           << "{0}x {1}hel{2}lo{p}{3} wor{0}ld|{2}ghb{4}dtn{0} y";
    // Words run on over a change of format; a picture does not start a word.
    QTest::newRow("capitalise") << "capitalise"
                                << "{0}x {1}Hel{2}lo{p}{3} Wor{0}ld|{2}Ghb{4}dtn{0} y";
    // Reversed between the picture and the paragraph ends, each character with its format.
    QTest::newRow("reverse") << "reverse"
                             << "{0}x {2}ol{1}Leh{p}{0}dl{3}rOw |{4}ntd{2}bhg{0} y";
}

void TestTransforms::selectionKeepsFormats() {
    QFETCH(QString, which);
    QFETCH(QString, expected);
    const QString original = QStringLiteral("{0}x {1}heL{2}lo{p}{3} wOr{0}ld|{2}ghb{4}dtn{0} y");
    const std::unique_ptr<QTextDocument> doc = noteFrom(original);
    QTextCursor c(doc.get());
    // Position 2 is just after "x "; the end lies six characters into the last block, after
    // "ghbdtn", leaving " y" unselected.
    c.setPosition(2);
    const int end = doc->lastBlock().position() + 6;
    c.setPosition(end, QTextCursor::KeepAnchor);
    // In selectedText the picture appears as U+FFFC and the paragraph break as U+2029.
    QCOMPARE(c.selectedText(), QStringLiteral("heLlo\uFFFC wOrld\u2029ghbdtn"));
    if (which == QLatin1String("reverse"))
        ReverseSelection(c);
    else if (which == QLatin1String("translate"))
        TransformSelectionLetters(c, TranslateLayout);
    else if (which == QLatin1String("upper"))
        TransformSelectionLetters(c, UpperText);
    else if (which == QLatin1String("lower"))
        TransformSelectionLetters(c, LowerText);
    else
        TransformSelectionLetters(c, CapitalizeWords);
    compareNotes(*doc, *noteFrom(expected));
    // Afterwards the cursor has no selection and stands at the old selection's end.
    QVERIFY(!c.hasSelection());
    QCOMPARE(c.position(), end);
    // One undo step brings back the note as it was.
    doc->undo();
    compareNotes(*doc, *noteFrom(original));
    // With no undo left on the cleared stack, the whole transform must have formed exactly one
    // undo step.
    QVERIFY(!doc->isUndoAvailable());
}

void TestTransforms::selectionInTable() {
    // Table cells keep their places; reversal stays within each cell.
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("before"));
    QTextTable *table = c.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("ab"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("cde"));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after"));
    const auto cells = [&] {
        return table->cellAt(0, 0).firstCursorPosition().block().text() + u'/' +
               table->cellAt(0, 1).firstCursorPosition().block().text();
    };
    // Starting at position 3 leaves "bef" untouched, as the first block's text shows.
    c.setPosition(3);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    TransformSelectionLetters(c, UpperText);
    // Still one child frame: replacing the text neither removed nor duplicated the table.
    QCOMPARE(doc.rootFrame()->childFrames().size(), 1);
    QCOMPARE(cells(), QStringLiteral("AB/CDE"));
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("befORE"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("AFTER"));
    c.setPosition(0);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Over the whole document each block is reversed on its own, so "befORE" becomes "EROfeb"
    // while the cells keep their columns.
    ReverseSelection(c);
    QCOMPARE(doc.rootFrame()->childFrames().size(), 1);
    QCOMPARE(cells(), QStringLiteral("BA/EDC"));
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("EROfeb"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("RETFA"));
}

QTEST_MAIN(TestTransforms)
#include "tst_transforms.moc"
