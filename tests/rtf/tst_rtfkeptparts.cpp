/*
 * Tests that ReadRtf and WriteRtf carry the parts of a foreign RTF document that the editor does
 * not show through an edit and a save, unchanged. Such parts include info, style and list tables,
 * headers, footnotes, bookmarks, field instructions and objects. In the QTextDocument each kept
 * part is an image-format character whose RtfKeptGroup property holds the group's RTF, so deleting
 * that character drops the part. The helpers read files, cut named groups out of RTF for byte
 * comparison, edit words and locate kept parts. The slots also cover fields, footnote numbers,
 * symbol fonts, table indices, paragraph numbering and a LibreOffice conversion.
 */
#include "rtf/rtfformat.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Returns empty bytes when the file cannot be opened, so callers check for emptiness.
QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QUILLO_TEST_DATA is a literal from the build, joined at compile time with the folder of
// kept-part samples.
QString KeptFile(const char *name) {
    return QStringLiteral(QUILLO_TEST_DATA "/rtf/data/kept/") + QLatin1String(name);
}

// The groups of RTF that open with one of the destinations, "{\word" or "{\*\word", each as
// its bytes; a group inside one already taken is part of it.
QList<QByteArray> Groups(const QByteArray &rtf, const QStringList &destinations) {
    // Scans byte by byte. A group is taken only when its first control word, after an optional
    // "\*", is one of the destinations.
    QList<QByteArray> out;
    qsizetype i = 0;
    while (i < rtf.size()) {
        // Skipping the backslash and the byte after it keeps "\{" and "\}" from counting as
        // braces.
        if (rtf.at(i) == '\\') {
            i += 2; // an escaped brace is no group
            continue;
        }
        if (rtf.at(i) != '{') {
            ++i;
            continue;
        }
        // w moves to the destination's backslash. For "{\*\footnote x}", w lands on the second
        // backslash, the scan stops at the space, and word is "footnote".
        qsizetype w = i + 1;
        if (rtf.mid(w, 2) == "\\*")
            w += 2;
        qsizetype end = w + 1;
        // Only letters are taken, so "\f7" yields "f" and "headerr" stays distinct from "header".
        while (end < rtf.size() && std::isalpha(uchar(rtf.at(end))))
            ++end;
        const QString word = QString::fromLatin1(rtf.mid(w + 1, end - w - 1));
        // For any other group only the brace is passed, so listed groups nested inside it are
        // still found.
        if (rtf.mid(w, 1) != "\\" || !destinations.contains(word)) {
            ++i;
            continue;
        }
        // Depth counts from the opening brace and skips escaped bytes. Without a matching close, j
        // runs to the end and the rest of the input becomes the group.
        int depth = 0;
        qsizetype j = i;
        for (; j < rtf.size(); ++j) {
            const char c = rtf.at(j);
            if (c == '\\')
                ++j;
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
                break;
        }
        out.append(rtf.mid(i, j + 1 - i));
        i = j + 1;
    }
    return out;
}

// The destinations compared byte for byte. "fldinst" is listed but "field" is not, so a field's
// instruction must stay exact while its result may change.
const QStringList KeptDestinations = {
    QStringLiteral("info"),         QStringLiteral("stylesheet"),
    QStringLiteral("listtable"),    QStringLiteral("listoverridetable"),
    QStringLiteral("header"),       QStringLiteral("headerr"),
    QStringLiteral("headerf"),      QStringLiteral("footer"),
    QStringLiteral("footerr"),      QStringLiteral("footnote"),
    QStringLiteral("annotation"),   QStringLiteral("atnid"),
    QStringLiteral("atnauthor"),    QStringLiteral("atrfstart"),
    QStringLiteral("atrfend"),      QStringLiteral("bkmkstart"),
    QStringLiteral("bkmkend"),      QStringLiteral("object"),
    QStringLiteral("shp"),          QStringLiteral("fldinst"),
    QStringLiteral("ftnsep"),       QStringLiteral("userprops"),
    QStringLiteral("themedata"),    QStringLiteral("datastore"),
    QStringLiteral("latentstyles"), QStringLiteral("pnseclvl"),
    QStringLiteral("rsidtbl")};

// Replaces the first occurrence of a word in the document's text, as typing over it would.
bool ReplaceWord(QTextDocument *doc, const QString &from, const QString &to) {
    // No find flags are given, so the match is case-insensitive and may lie inside a longer word.
    QTextCursor c = doc->find(from);
    if (c.isNull())
        return false;
    // Inserting over the selection replaces the found text.
    c.insertText(to);
    return true;
}

// The position of the kept part whose RTF holds a piece, or -1.
int KeptPart(const QTextDocument &doc, const QByteArray &piece) {
    // Visits every fragment of every block. Only image formats carry kept parts, and the first one
    // whose RTF contains the piece wins.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat() && f.property(RtfKeptGroup).toByteArray().contains(piece))
                return it.fragment().position();
        }
    }
    return -1;
}

// The read's result is not checked; callers only compare the resulting text.
QString TextOf(const QByteArray &rtf) {
    QTextDocument doc;
    ReadRtf(rtf, &doc);
    return doc.toPlainText();
}

} // namespace

class TestRtfKeptParts : public QObject {
    Q_OBJECT
private slots:
    void editedDocumentKeepsItsParts_data();
    void editedDocumentKeepsItsParts();
    void deletedPartIsGone();
    void fieldResultEdited();
    void fieldResultOverParagraphs();
    void footnoteNumbers();
    void symbolFields_data();
    void symbolFields();
    void symbolTextWrittenAsGlyphs();
    void keptTablesExtendedNotRenumbered();
    void libreOfficeReadsTheResave();
    void paragraphNumberWrittenOnce_data();
    void paragraphNumberWrittenOnce();
};

// pageSetup lists control words for page size, margins, title page and footnote settings. They are
// not groups, yet they must still reach the saved file.
void TestRtfKeptParts::editedDocumentKeepsItsParts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("pageSetup");
    QTest::newRow("Word") << KeptFile("word_style.rtf") << QStringLiteral("quick")
                          << QStringList{"\\paperw11906", "\\margl1701", "\\titlepg", "\\ftnnar"};
    QTest::newRow("LibreOffice") << KeptFile("libreoffice_style.rtf") << QStringLiteral("quick")
                                 << QStringList{"\\paperh16838", "\\margr1134", "\\headery1134"};
}

// A document of another program, edited in one word and saved, keeps every part the editor
// does not show, byte for byte, and the edit.
void TestRtfKeptParts::editedDocumentKeepsItsParts() {
    QFETCH(QString, path);
    QFETCH(QString, word);
    QFETCH(QStringList, pageSetup);
    const QByteArray original = ReadFile(path);
    QVERIFY(!original.isEmpty());
    QTextDocument doc;
    QVERIFY(ReadRtf(original, &doc));
    // One word is edited, so the save writes an edited document rather than an untouched one.
    QVERIFY(ReplaceWord(&doc, word, QStringLiteral("slow")));
    const QByteArray saved = WriteRtf(&doc);

    // The document's own parts may move to its start; each is there once, unchanged.
    QList<QByteArray> before = Groups(original, KeptDestinations);
    QList<QByteArray> after = Groups(saved, KeptDestinations);
    // Sorting both lists compares them as multisets, since the writer may move parts.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    // More than ten groups shows the sample really holds kept parts.
    QVERIFY(before.size() > 10);
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(after.at(i), before.at(i));
    for (const QString &w : pageSetup)
        QVERIFY2(saved.contains(w.toLatin1()), qPrintable(w));
    // The original \generator text must not be carried into the saved file.
    QVERIFY(!saved.contains("\\generator LibreOffice"));

    QTextDocument back;
    QVERIFY(ReadRtf(saved, &back));
    // The edit must survive a read-back, and the read-back text must equal the edited document.
    QVERIFY(back.toPlainText().contains(QStringLiteral("The slow")));
    QVERIFY(!back.toPlainText().contains(word));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    // Unedited, a second save is the first.
    QCOMPARE(WriteRtf(&back), saved);
}

void TestRtfKeptParts::deletedPartIsGone() {
    QTextDocument doc;
    QVERIFY(ReadRtf(ReadFile(KeptFile("word_style.rtf")), &doc));
    // For the footnote and for the bookmark start named "intro", a one-character selection over
    // the kept character removes the part.
    for (const QByteArray &part : {QByteArray("\\footnote"), QByteArray("\\bkmkstart intro")}) {
        const int at = KeptPart(doc, part);
        QVERIFY2(at >= 0, part.constData());
        QTextCursor c(&doc);
        c.setPosition(at);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    const QByteArray saved = WriteRtf(&doc);
    QVERIFY(!saved.contains("{\\footnote"));
    QVERIFY(!saved.contains("bkmkstart"));
    // The bookmark end is a separate kept part, so it stays although its start is gone; the header
    // stays too.
    QVERIFY(saved.contains("{\\*\\bkmkend intro}"));
    QVERIFY(saved.contains("{\\headerr"));
    // Removing parts must not change the text that reads back.
    QCOMPARE(TextOf(saved), doc.toPlainText());
}

// Editing a field's result keeps its instruction; the field stays one field.
void TestRtfKeptParts::fieldResultEdited() {
    // In C++ "\\\\@" is RTF's "\\@", an escaped backslash, so the instruction reads DATE \@
    // "dd.MM.yyyy". \flddirty is part of the bytes that must come back.
    const QByteArray prefix = "{\\field\\flddirty{\\*\\fldinst { DATE \\\\@ \"dd.MM.yyyy\" }}";
    QTextDocument doc;
    // The shown text is the field's result, not its instruction.
    QVERIFY(ReadRtf("{\\rtf1 Due " + prefix + "{\\fldrslt {13.12.2026}}} today.}", &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Due 13.12.2026 today."));
    QVERIFY(ReplaceWord(&doc, QStringLiteral("12.2026"), QStringLiteral("01.2027")));
    const QByteArray saved = WriteRtf(&doc);
    // The instruction's bytes come back exactly; the result group follows as the writer formats
    // it.
    QVERIFY2(saved.contains(prefix + "{\\fldrslt{"), saved.constData());
    // A single \field shows that editing did not split the field in two.
    QCOMPARE(saved.count("\\field"), 1);
    QCOMPARE(TextOf(saved), QStringLiteral("Due 13.01.2027 today."));

    // Deleting the whole result deletes the field.
    QTextCursor c = doc.find(QStringLiteral("13.01.2027"));
    // find returns a cursor selecting the match, so removing it empties the whole result.
    c.removeSelectedText();
    QVERIFY(!WriteRtf(&doc).contains("fldinst"));
}

void TestRtfKeptParts::fieldResultOverParagraphs() {
    // A table-of-contents field whose result spans two paragraphs.
    const QByteArray toc = "{\\field{\\*\\fldinst TOC \\\\o \"1-3\"}{\\fldrslt "
                           "Intro\\tab 1\\par Body\\tab 2}}";
    QTextDocument doc;
    QVERIFY(ReadRtf("{\\rtf1 " + toc + "\\par After}", &doc));
    // Inside the result \tab reads as a tab and \par as a paragraph break.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Intro\t1\nBody\t2\nAfter"));
    const QByteArray saved = WriteRtf(&doc);
    // One "TOC" shows the field is written once, not once per paragraph it covers.
    QCOMPARE(saved.count("TOC"), 1);
    QCOMPARE(TextOf(saved), doc.toPlainText());
    QTextDocument back;
    QVERIFY(ReadRtf(saved, &back));
    // Reading the save and saving again must give the same bytes.
    QCOMPARE(WriteRtf(&back), saved);
}

// A footnote's number shows as LibreOffice shows it and goes back as the automatic number.
void TestRtfKeptParts::footnoteNumbers() {
    // Three footnotes; the second carries \ftnalt.
    QTextDocument doc;
    QVERIFY(ReadRtf("{\\rtf1 a{\\super\\chftn}{\\footnote{\\super\\chftn} one.}"
                    " b{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} end.}"
                    " c{\\super\\chftn}{\\footnote{\\super\\chftn} two.}}",
                    &doc));
    // Each footnote group becomes one U+FFFC character. The marks read 1, i, 2: the \ftnalt note
    // is numbered in its own series, which does not advance the others.
    QCOMPARE(doc.toPlainText(), QStringLiteral("a1\uFFFC bi\uFFFC c2\uFFFC"));
    // The first "2" in the text is the third note's mark.
    QTextCursor c = doc.find(QStringLiteral("2"));
    QCOMPARE(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    const QByteArray saved = WriteRtf(&doc);
    // Six \chftn: the three marks in the text and the three inside the footnotes are written back
    // as automatic numbers, not as the shown digits.
    QCOMPARE(saved.count("\\chftn"), 6);
    QCOMPARE(TextOf(saved), doc.toPlainText());
}

// Each row gives an instruction, the character it must show, the font family that character must
// carry (empty: not checked) and its size in points (0: the run's own size).
void TestRtfKeptParts::symbolFields_data() {
    QTest::addColumn<QByteArray>("instruction");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::newRow("Wingdings smiley") << QByteArray("SYMBOL 74 \\\\f \"Wingdings\"")
                                      << QStringLiteral("☺") << QStringLiteral("Wingdings") << 0.0;
    QTest::newRow("Wingdings check, size")
        << QByteArray("SYMBOL 252 \\\\f \"Wingdings\" \\\\s 14") << QStringLiteral("✔")
        << QStringLiteral("Wingdings") << 14.0;
    QTest::newRow("Symbol bullet") << QByteArray("SYMBOL 183 \\\\f \"Symbol\"")
                                   << QStringLiteral("•") << QStringLiteral("Symbol") << 0.0;
    // The code may be hexadecimal: 0x61 is 97.
    QTest::newRow("Symbol alpha, hex") << QByteArray("SYMBOL 0x61 \\\\f \"Symbol\"")
                                       << QStringLiteral("α") << QStringLiteral("Symbol") << 0.0;
    // 61514 is 0xF000 + 74, so it shows the same smiley as code 74 in the first row.
    QTest::newRow("glyph in the private range")
        << QByteArray("SYMBOL 61514 \\\\f \"Wingdings\"") << QStringLiteral("☺")
        << QStringLiteral("Wingdings") << 0.0;
    QTest::newRow("Unicode") << QByteArray("SYMBOL 8364 \\\\u \\\\f \"Arial\"")
                             << QStringLiteral("€") << QStringLiteral("Arial") << 0.0;
    // With \a the number is read through the ANSI code page and no font is checked.
    QTest::newRow("ANSI") << QByteArray("SYMBOL 128 \\\\a") << QStringLiteral("€") << QString()
                          << 0.0;
    // For a symbol font without a mapping the code is placed at 0xF000 + 81, which is U+F051.
    QTest::newRow("other symbol font")
        << QByteArray("SYMBOL 81 \\\\f \"Webdings\"") << QString(QChar(0xF051))
        << QStringLiteral("Webdings") << 0.0;
    // Without a number the field keeps showing its result.
    QTest::newRow("no number") << QByteArray("SYMBOL \\\\f \"Symbol\"") << QString() << QString()
                               << 0.0;
}

// A SYMBOL field shows its character, whatever its result holds, and keeps its instruction.
void TestRtfKeptParts::symbolFields() {
    QFETCH(QByteArray, instruction);
    QFETCH(QString, shown);
    QFETCH(QString, family);
    QFETCH(double, points);
    // The result holds "x", which must be replaced by the field's character.
    const QByteArray field = "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt x}}";
    QTextDocument doc;
    // \fs20 is in half-points, so the run is 10 points, the size expected when the row gives 0.
    QVERIFY(ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 [" + field + "]}", &doc));
    if (shown.isEmpty()) {
        QCOMPARE(doc.toPlainText(), QStringLiteral("[x]"));
        return;
    }
    QCOMPARE(doc.toPlainText(), QLatin1Char('[') + shown + QLatin1Char(']'));
    QTextCursor c(&doc);
    // charFormat reports the character left of the cursor, so position 2 reads the symbol after
    // "[".
    c.setPosition(2);
    if (!family.isEmpty())
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), family);
    QCOMPARE(c.charFormat().fontPointSize(), points > 0 ? points : 10.0);
    const QByteArray saved = WriteRtf(&doc);
    // The instruction must be written back verbatim, whatever character was shown.
    QVERIFY2(saved.contains("{\\*\\fldinst " + instruction + "}"), saved.constData());
    QTextDocument back;
    QVERIFY(ReadRtf(saved, &back));
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    QCOMPARE(WriteRtf(&back), saved);
}

// Characters in a symbol font go back as the glyphs that draw them, so that Windows shows the
// same; one the font lacks goes in the text font.
void TestRtfKeptParts::symbolTextWrittenAsGlyphs() {
    // The text mixes a plain run, three characters in Symbol, two in Wingdings and a Latin "A" in
    // Symbol.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat symbol;
    symbol.setFontFamilies({QStringLiteral("Symbol")});
    QTextCharFormat wingdings;
    wingdings.setFontFamilies({QStringLiteral("Wingdings")});
    c.insertText(QStringLiteral("x"));
    c.insertText(QStringLiteral("•α{"), symbol);
    c.insertText(QStringLiteral("☺✔"), wingdings);
    c.insertText(QStringLiteral("A"), symbol); // typed in Symbol: Windows would draw Alpha
    const QByteArray rtf = WriteRtf(&doc);
    // Both symbol fonts must be declared with \fcharset2.
    QVERIFY2(rtf.contains("\\fcharset2 Symbol;"), rtf.constData());
    QVERIFY(rtf.contains("\\fcharset2 Wingdings;"));
    // The Symbol run must come out as the glyph bytes the test expects, with the brace escaped as
    // \{.
    QVERIFY2(rtf.contains("\\'b7a\\{"), rtf.constData());
    // The smiley and the check mark come out as "J" and \'fc, that is 74 and 252, the codes of the
    // symbolFields rows.
    QVERIFY2(rtf.contains("J\\'fc"), rtf.constData());
    QTextDocument back;
    QVERIFY(ReadRtf(rtf, &back));
    QCOMPARE(back.toPlainText(), QStringLiteral("x•α{☺✔A"));
    QTextCursor at(&back);
    // Position 7 reads the "A" at index 6, which must come back in a font other than Symbol.
    at.setPosition(7);
    QVERIFY(at.charFormat().fontFamilies().toStringList().value(0) != QLatin1String("Symbol"));
    // Position 3 reads the "α" at index 2, which must keep Symbol.
    at.setPosition(3);
    QCOMPARE(at.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Symbol"));
}

// Kept parts name fonts and colours by index: the saved tables hold every original entry at its
// index, and the text's own fonts and colours are added after them.
void TestRtfKeptParts::keptTablesExtendedNotRenumbered() {
    QTextDocument doc;
    // The fonts use indices 1 and 7, and the colour table has an empty entry 0 and one colour at
    // index 1. The header refers to \f7 and \cf1 and is kept.
    QVERIFY(ReadRtf("{\\rtf1\\ansi\\ansicpg1252\\deff1{\\fonttbl{\\f1\\fswiss\\fcharset0 Arial;}"
                    "{\\f7\\froman\\fcharset0 Georgia;}}{\\colortbl;\\red1\\green2\\blue3;}"
                    "{\\header \\f7\\cf1 Head}\\pard\\f1 body}",
                    &doc));
    QTextCursor c = doc.find(QStringLiteral("body"));
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    // Colouring "body" red needs a colour the table lacks.
    c.mergeCharFormat(red);
    const QByteArray saved = WriteRtf(&doc);
    // The document's \ansicpg1252 and \deff1 must be written back unchanged.
    QVERIFY2(saved.contains("\\ansicpg1252\\deff1"), saved.constData());
    // Each original font stays at its own index; the family keyword is written as \fnil.
    QVERIFY(saved.contains("{\\f1\\fnil\\fcharset0 Arial;}"));
    QVERIFY(saved.contains("{\\f7\\fnil\\fcharset0 Georgia;}"));
    // The body's font is added as a new entry at 8, one past the highest original index, and is
    // not merged with the Arial at index 1.
    QVERIFY(saved.contains("{\\f8\\fnil\\fcharset204 Arial;}"));
    // The new colour is appended as index 2, after the empty entry and the original colour.
    QVERIFY2(saved.contains("{\\colortbl ;\\red1\\green2\\blue3;\\red200\\green0\\blue0;}"),
             saved.constData());
    QVERIFY(saved.contains("{\\header \\f7\\cf1 Head}"));
    // The body points to the added entries, while the kept header keeps its original indices.
    QVERIFY2(saved.contains("\\pard\\f8\\cf2 body"), saved.constData());
}

// LibreOffice, where it is installed, reads the header, the footnote and the fields of a
// resaved document.
void TestRtfKeptParts::libreOfficeReadsTheResave() {
    // Skipped when soffice is not found on the path.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QTextDocument doc;
    QVERIFY(ReadRtf(ReadFile(KeptFile("word_style.rtf")), &doc));
    QVERIFY(ReplaceWord(&doc, QStringLiteral("quick"), QStringLiteral("slow")));
    const QString rtf = dir.filePath(QStringLiteral("resave.rtf"));
    QFile out(rtf);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(WriteRtf(&doc));
    out.close();
    QProcess p;
    // The user profile is placed inside the temporary folder. The flat ODF output is written
    // beside the input as resave.fodt.
    p.start(office, {QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral("fodt"), QStringLiteral("--outdir"), dir.path(), rtf});
    // Conversion may take up to 120 seconds.
    QVERIFY(p.waitForFinished(120000));
    const QString flat = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("resave.fodt"))));
    // When no output appeared, LibreOffice's error output explains why.
    QVERIFY2(!flat.isEmpty(), p.readAllStandardError().constData());
    // The flat XML must hold the kept texts, a note element, page-number and date fields, and the
    // edited words.
    QVERIFY(flat.contains(QStringLiteral("Верхний колонтитул")));
    QVERIFY(flat.contains(QStringLiteral("Сноска о плане")));
    QVERIFY(flat.contains(QStringLiteral("<text:note ")));
    QVERIFY(flat.contains(QStringLiteral("<text:page-number")));
    QVERIFY(flat.contains(QStringLiteral("<text:date")));
    QVERIFY(flat.contains(QStringLiteral("The slow report")));
}

void TestRtfKeptParts::paragraphNumberWrittenOnce_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("numberings");
    // Outlook's RTF converted from HTML: the number's text, then the numbering that makes it.
    QTest::newRow("from HTML") << QByteArray("{\\*\\htmltag64 <li>}{\\pntext\\pard\\plain 1.\\tab}"
                                             "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}"
                                             "\\pard This is a list item\\par "
                                             "{\\pntext\\pard\\plain 2.\\tab}"
                                             "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}"
                                             "\\pard Second item\\par")
                               << QStringLiteral("1.\tThis is a list item\n2.\tSecond item") << 0;
    // A Word 6 bullet: the \pntext run in f0 shows as U+00B7 followed by a tab, so the numbering
    // group is dropped.
    QTest::newRow("Word 6 bullet") << QByteArray("{\\pntext\\f0\\'b7\\tab}\\pard"
                                                 "{\\pn\\pnlvlblt\\pnf0{\\pntxtb\\'b7}}Point\\par")
                                   << QStringLiteral("\u00B7\tPoint") << 0;
    // Without the number's text the numbering is all that shows it: it stays.
    QTest::newRow("numbering only")
        << QByteArray("\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}Item\\par "
                      "{\\pntext 1.\\tab}\\pard{\\*\\pn\\pnlvlbody\\pndec{\\pntxta.}}Next\\par")
        << QStringLiteral("\uFFFCItem\n1.\tNext") << 1;
}

// A paragraph's number is written either as its text or as the numbering that makes it, never
// both: another program would show it twice.
void TestRtfKeptParts::paragraphNumberWrittenOnce() {
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(int, numberings);
    QTextDocument doc;
    // The header carries \fromhtml1, and the body is wrapped in a minimal document.
    QVERIFY(ReadRtf("{\\rtf1\\ansi\\fromhtml1{\\fonttbl{\\f0 Arial;}}" + body + "}", &doc));
    // A space typed at the start edits the document, and the text read back must begin with it.
    QTextCursor(&doc).insertText(QStringLiteral(" "));
    const QByteArray saved = WriteRtf(&doc);
    // Groups matches the word "pn" exactly, so \pntext and \pntxta groups are not counted.
    QCOMPARE(Groups(saved, {QStringLiteral("pn")}).size(), numberings);
    QCOMPARE(TextOf(saved), QStringLiteral(" ") + text);
}

QTEST_MAIN(TestRtfKeptParts)
#include "tst_rtfkeptparts.moc"
