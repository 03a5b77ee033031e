/*
 * Drives ReadRtf and LooksLikeRtf through the Qt Test framework with small RTF byte strings, then
 * checks the QTextDocument each read builds. The helpers in the anonymous namespace turn a
 * document back into something the tests can compare: its raw text, the character format under a
 * word, the image formats of its fragments, or a hex-encoded PNG to embed in a picture group. The
 * text and badInput slots are data-driven: a _data method adds rows and the paired method fetches
 * them, so each runs once per row. The other slots build one or more documents inline and inspect
 * blocks, tables, resources and formats directly.
 */
#include "rtf/rtfformat.h"
#include "rtf/rtfreader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {

// Reads the RTF into a fresh document and returns its text with paragraph separators turned into
// newlines, so data rows can write paragraphs as \n. Line separators from \line stay as U+2028. A
// failed read returns a marker string that never equals an expected text, so the comparison fails
// with a readable value.
QString TextOf(const QByteArray &rtf) {
    QTextDocument doc;
    if (!ReadRtf(rtf, &doc))
        return QStringLiteral("<not read>");
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

// The character format at the first occurrence of a word.
QTextCharFormat FormatAt(QTextDocument &doc, const QString &word) {
    QTextCursor c = doc.find(word);
    // An absent word gives a default format, on which every checked property reads as unset or
    // zero.
    if (c.isNull())
        return {};
    // QTextCursor::charFormat reports the format of the character before the cursor. The collapsed
    // cursor is therefore placed one past the match start, so it reads the word's first character
    // rather than whatever precedes the word.
    c.setPosition(c.selectionStart() + 1);
    return c.charFormat();
}

// Collects the image format of each image fragment in document order, walking every block and
// every fragment in it. Tests index the result by position, so the order matters.
QList<QTextImageFormat> Images(const QTextDocument &doc) {
    QList<QTextImageFormat> images;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return images;
}

// Builds a solid w-by-h PNG in memory and returns it hex-encoded, the form picture data takes
// inside an RTF \pict group. Callers that need raw bytes for \bin decode it back with fromHex.
QByteArray PngHex(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

} // namespace

// Each private slot is a test function. QtTest runs a slot named X_data first, then runs X once
// per row that slot adds.
class TestRtfReader : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void notRtf();
    void characterFormats();
    void paragraphFormats();
    void hyperlinks();
    void pictures();
    void metafileKeptWhole();
    void tables();
    void badInput_data();
    void badInput();
    void deepNesting();
};

void TestRtfReader::text_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Each row names the case, gives the RTF bytes, and gives the text TextOf must return.
    const auto row = [](const char *name, const QByteArray &rtf, const QString &text) {
        QTest::newRow(name) << rtf << text;
    };
    row("plain", "{\\rtf1 Hello world}", QStringLiteral("Hello world"));
    row("paragraphs", "{\\rtf1 one\\par two\\par\\par three\\par}",
        QStringLiteral("one\ntwo\n\nthree"));
    // A backslash before a raw newline is read as a paragraph break. Raw CR/LF on its own is
    // dropped, as a later row shows.
    row("escaped newline is a paragraph", "{\\rtf1 one\\\ntwo}", QStringLiteral("one\ntwo"));
    row("page and section break paragraphs", "{\\rtf1 a\\page b\\sect c}",
        QStringLiteral("a\nb\nc"));
    row("line and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\u2028b\tc"));
    row("raw line ends ignored", "{\\rtf1 ab\r\ncd}", QStringLiteral("abcd"));
    row("escaped braces", "{\\rtf1 \\{x\\} \\\\}", QStringLiteral("{x} \\"));
    // The single space after \b ends the control word and is consumed; only the second space
    // reaches the text.
    row("control word delimiter space", "{\\rtf1 \\b  bold}", QStringLiteral(" bold"));
    row("ansicpg1251 bytes", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}",
        QStringLiteral("Привет"));
    // fcharset picks the code page per font. \f0 with charset 0 keeps the document's 1252 page for
    // the first word, while \f1 with charset 204 reads its bytes as 1251.
    row("fcharset204 in a 1252 document",
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fnil\\fcharset204 Tahoma;}}\\f0 caf\\'e9 \\f1 \\'e4\\'e0}",
        QString::fromUtf8("café да"));
    row("fcharset238 is 1250", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 \\'b9}",
        QString::fromUtf8("ą"));
    row("fcharset161 is 1253", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset161 Arial;}}\\f0 \\'e1}",
        QString::fromUtf8("α"));
    row("cpg overrides charset",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0\\cpg1251 Arial;}}\\f0 \\'e4}",
        QString::fromUtf8("д"));
    // The font switch inside the inner group lasts only until its closing brace. The same escape
    // is therefore read under two code pages and yields two different letters.
    row("font in a group, restored after it",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f0{\\f1\\'e4}\\'e4}",
        QString::fromUtf8("дä"));
    row("dbcs 936 pairs", "{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}",
        QString::fromUtf8("你好"));
    row("dbcs fcharset134",
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'d6\\'d0\\'ce\\'c4}",
        QString::fromUtf8("中文"));
    // The two escapes form one double-byte character: the second is taken as the trail of the
    // first, not read as a character of its own.
    row("shift-jis with literal trail byte", "{\\rtf1\\ansi\\ansicpg932 \\'83\\'5c}",
        QString::fromUtf8("ソ"));
    row("unicode with one fallback", "{\\rtf1\\uc1\\u1055?\\u1088?}", QStringLiteral("Пр"));
    row("unicode with hex fallback", "{\\rtf1\\ansicpg1251\\uc1\\u1055\\'cf x}",
        QStringLiteral("П x"));
    row("uc2 skips two", "{\\rtf1\\uc2\\u1055??x}", QStringLiteral("Пx"));
    row("uc2 skips into a run of hex escapes",
        "{\\rtf1\\ansicpg1251\\uc2\\u1055\\'cf\\'cf\\'f0\\'e8}", QStringLiteral("При"));
    row("uc0 skips nothing", "{\\rtf1\\uc0\\u1055 x}", QStringLiteral("Пx"));
    row("uc is scoped to its group", "{\\rtf1{\\uc2 a}\\u1055??}", QStringLiteral("aП?"));
    row("negative unicode", "{\\rtf1\\u-4064?}", QString(QChar(0xF020)));
    // -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00 form a high and low surrogate that
    // combine into one emoji. A high half left alone, as in the next row, becomes U+FFFD.
    row("surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", QString::fromUtf8("😀"));
    row("lone surrogate replaced", "{\\rtf1\\u-10179? x}", QStringLiteral("\uFFFD x"));
    // The pending skip of three stops at the group boundary, so all of abc is kept.
    row("skip ends at group end", "{\\rtf1\\uc3\\u1055{}abc}", QStringLiteral("Пabc"));
    row("upr reads the unicode form", "{\\rtf1{\\upr{\\'3f\\'3f}{\\*\\ud{\\u1044?\\u1072?}}}}",
        QStringLiteral("Да"));
    row("special characters",
        "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~}",
        QStringLiteral("—–•‘’“”\u00A0"));
    row("nonbreaking hyphen", "{\\rtf1 a\\_b}", QStringLiteral("a\u2011b"));
    row("ignorable destination skipped", "{\\rtf1 a{\\*\\unknown secret{x}}b}",
        QStringLiteral("ab"));
    row("known destinations skipped",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}"
        "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\header H}text}",
        QStringLiteral("text"));
    row("unknown control words ignored", "{\\rtf1 a\\foo12 b\\bar c}", QStringLiteral("abc"));
    // After \bin N and its delimiter space, the next N bytes are raw data, so braces inside them
    // neither open nor close groups. Here \bin3 swallows {}} and \bin2 swallows }}.
    row("bin data skipped", "{\\rtf1 a{\\*\\blob\\bin3 {}}}b\\bin2 }}c}", QStringLiteral("abc"));
    // Only the \fldrslt text is shown; the instruction inside the starred \fldinst is dropped.
    row("field result shown", "{\\rtf1{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}",
        QStringLiteral("7"));
    row("nonshppict skipped", "{\\rtf1 a{\\nonshppict{\\pict\\wmetafile8 0100}}b}",
        QStringLiteral("ab"));
    row("list label kept", "{\\rtf1{\\listtext 1.\\tab}Item}", QStringLiteral("1.\tItem"));
    // Symbol fonts: their bytes are glyphs, read as the characters the glyphs draw.
    const QByteArray symbolFonts = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}"
                                   "{\\f1\\fcharset2 Symbol;}{\\f2\\fnil\\fcharset2 Wingdings;}"
                                   "{\\f3\\fcharset0 Symbol;}{\\f4\\fcharset2 Webdings;}"
                                   "{\\f5\\fcharset2 MT Extra;}}\\f0 ";
    // Plain letters in a Symbol font are read as the glyphs they draw, so abg becomes Greek
    // letters.
    row("Symbol bullet and Greek", symbolFonts + "{\\f1 \\'b7 abg D}}", QStringLiteral("• αβγ Δ"));
    row("Symbol signs", symbolFonts + "{\\f1 \\'b3\\'b9\\'a5\\'ae\\'d6\\'e5\\'f2}}",
        QStringLiteral("≥≠∞→√∑∫"));
    // \f3 declares charset 0 but is named Symbol, and the name alone is enough to apply the glyph
    // mapping.
    row("Symbol named without its charset", symbolFonts + "{\\f3 p}}", QStringLiteral("π"));
    row("Wingdings", symbolFonts + "{\\f2 J\\'fc\\'e8\\'a8\\'6c}}",
        QStringLiteral("☺✔🡺◻●"));
    row("Symbol glyph as \\u in the private range", symbolFonts + "{\\f1\\u-3913\\'b7}}",
        QStringLiteral("•"));
    row("Wingdings glyph as \\u of its byte", symbolFonts + "{\\f2\\u74 ?}}", QStringLiteral("☺"));
    // Fonts without a mapped glyph table keep each byte as U+F000 plus its value: a (0x61) becomes
    // U+F061 and \'c0 becomes U+F0C0.
    row("other symbol fonts keep their glyphs", symbolFonts + "{\\f4 a}{\\f5 \\'c0}}",
        QString(QChar(0xF061)) + QChar(0xF0C0));
    // Once the symbol group closes, \f0 with charset 204 applies again: a stays Latin and \'e0 is
    // read as 1251.
    row("text font after a symbol font", symbolFonts + "{\\f1 a}a\\'e0}", QStringLiteral("αaа"));
    // A final \par leaves no empty last paragraph.
    row("trailing break absorbed", "{\\rtf1 a\\par}", QStringLiteral("a"));
    // Bytes after the outer group's closing brace are not read.
    row("text after the document ignored", "{\\rtf1 a}b", QStringLiteral("a"));
}

void TestRtfReader::text() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(TextOf(rtf), text);
}

// A failed read must return false and fill the error string, both for non-RTF text and for an
// empty array.
void TestRtfReader::notRtf() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!ReadRtf("plain text", &doc, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!ReadRtf(QByteArray(), &doc, &error));
    // LooksLikeRtf accepts a UTF-8 byte order mark and leading whitespace before {\rtf. It rejects
    // a truncated header and any other text before the brace.
    QVERIFY(LooksLikeRtf("\xEF\xBB\xBF  \r\n{\\rtf1 x}"));
    QVERIFY(!LooksLikeRtf("{\\rt"));
    QVERIFY(!LooksLikeRtf("x{\\rtf1}"));
    // A successful read replaces the earlier plain text, and undo/redo stays enabled on the
    // document.
    QVERIFY(ReadRtf("{\\rtf1 new}", &doc, &error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("new"));
    QVERIFY(doc.isUndoRedoEnabled());
}

void TestRtfReader::characterFormats() {
    QTextDocument doc;
    // Sizes are half-points, so \fs20 gives 10 pt and \fs36 gives 18 pt. Colour indices count from
    // the empty first entry of \colortbl, so \cf1 is red and \highlight2 is blue.
    QVERIFY(ReadRtf("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
                    "{\\f1\\froman\\fcharset204 Times New Roman;}}"
                    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                    "\\f0\\fs20 normal \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  "
                    "\\strike struck\\strike0  \\f1\\fs36 big\\f0\\fs20  \\cf1 red\\cf0  "
                    "\\highlight2 marked\\highlight0  \\cb1 shaded\\cb0  \\super up\\nosupersub  "
                    "{\\b inner} outer \\b bold2\\plain  plain}",
                    &doc));
    QCOMPARE(FormatAt(doc, "normal").fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(FormatAt(doc, "normal").fontPointSize(), 10.0);
    QVERIFY(FormatAt(doc, "normal").fontWeight() < QFont::DemiBold);
    QCOMPARE(FormatAt(doc, "bold").fontWeight(), int(QFont::Bold));
    QVERIFY(FormatAt(doc, "italic").fontItalic());
    QVERIFY(!FormatAt(doc, "under").fontItalic());
    QVERIFY(FormatAt(doc, "under").fontUnderline());
    QVERIFY(FormatAt(doc, "struck").fontStrikeOut());
    QCOMPARE(FormatAt(doc, "big").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(FormatAt(doc, "big").fontPointSize(), 18.0);
    QCOMPARE(FormatAt(doc, "red").foreground().color(), QColor(255, 0, 0));
    QVERIFY(FormatAt(doc, "marked").background().color() == QColor(0, 0, 255));
    QVERIFY(FormatAt(doc, "shaded").background().color() == QColor(255, 0, 0));
    QCOMPARE(FormatAt(doc, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // {\b inner} makes only its own group bold; outer, after the brace, returns to normal weight.
    QCOMPARE(FormatAt(doc, "inner").fontWeight(), int(QFont::Bold));
    QVERIFY(FormatAt(doc, "outer").fontWeight() < QFont::DemiBold);
    // \plain resets the size to 12 pt even though \fs20 was in effect, and drops the bold set by
    // \b before bold2.
    QCOMPARE(FormatAt(doc, "plain").fontPointSize(), 12.0);
    QVERIFY(FormatAt(doc, "plain").fontWeight() < QFont::DemiBold);
    // Runs of one format are one fragment, whatever groups they came in.
    QVERIFY(ReadRtf("{\\rtf1 a{b}{\\b0 c}{\\i\\i0 d}\\b0 e}", &doc));
    int fragments = 0;
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        ++fragments;
    QCOMPARE(fragments, 1);
}

void TestRtfReader::paragraphFormats() {
    QTextDocument doc;
    QVERIFY(ReadRtf("{\\rtf1\\pard\\qc centre\\par\\pard\\qr right\\par\\qj just\\par"
                    "\\pard\\li720\\ri360\\fi-360\\sb120\\sa240 indented\\par\\pard left}",
                    &doc));
    QCOMPARE(doc.blockCount(), 5);
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignRight);
    QVERIFY(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignJustify);
    const QTextBlockFormat f = doc.findBlockByNumber(3).blockFormat();
    // Lengths are twips, and the expected values are twips divided by 15: 720 gives 48, 360 gives
    // 24, -360 gives -24, 120 gives 8 and 240 gives 16.
    QCOMPARE(f.leftMargin(), 48.0);
    QCOMPARE(f.rightMargin(), 24.0);
    QCOMPARE(f.textIndent(), -24.0);
    QCOMPARE(f.topMargin(), 8.0);
    QCOMPARE(f.bottomMargin(), 16.0);
    // \pard before left drops the previous paragraph's indents, so the margin is back to zero.
    QVERIFY(doc.findBlockByNumber(4).blockFormat().alignment() & Qt::AlignLeft);
    QCOMPARE(doc.findBlockByNumber(4).blockFormat().leftMargin(), 0.0);
    // Paragraph properties set inside a group still apply to the last, unterminated paragraph when
    // the group closes.
    QVERIFY(ReadRtf("{\\rtf1{\\pard\\qc centred at the end}}", &doc));
    QCOMPARE(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // With \slmult1, \sl is a multiple of single spacing: 360/240 = 150 %. A negative \sl with
    // \slmult0 is an exact height: 300/15 = 20. A positive \sl without \slmult is a minimum, and a
    // paragraph without \sl is single-spaced.
    QVERIFY(ReadRtf("{\\rtf1\\pard\\sl360\\slmult1 a\\par\\pard\\sl-300\\slmult0 b\\par"
                    "\\pard\\sl300 c\\par\\pard d}",
                    &doc));
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().lineHeightType(),
             int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().lineHeight(), 150.0);
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().lineHeightType(),
             int(QTextBlockFormat::FixedHeight));
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().lineHeight(), 20.0);
    QCOMPARE(doc.findBlockByNumber(2).blockFormat().lineHeightType(),
             int(QTextBlockFormat::MinimumHeight));
    QCOMPARE(doc.findBlockByNumber(3).blockFormat().lineHeightType(),
             int(QTextBlockFormat::SingleHeight));
}

void TestRtfReader::hyperlinks() {
    QTextDocument doc;
    // The first instruction sits in its own group. The second uses \l for a bookmark, which
    // becomes a #fragment href. The third is an unquoted path whose doubled RTF backslashes arrive
    // as single ones.
    QVERIFY(
        ReadRtf("{\\rtf1 see {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1\"}}"
                "{\\fldrslt{\\ul\\cf1 the site}}} and "
                "{\\field{\\*\\fldinst HYPERLINK \\\\l \"part2\"}{\\fldrslt here}} and "
                "{\\field{\\*\\fldinst HYPERLINK C:\\\\\\\\notes\\\\\\\\a.rtf}{\\fldrslt file}}.}",
                &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("see the site and here and file."));
    QTextCharFormat f = FormatAt(doc, "site");
    QVERIFY(f.isAnchor());
    QCOMPARE(f.anchorHref(), QStringLiteral("https://example.org/a?b=1"));
    QCOMPARE(FormatAt(doc, "here").anchorHref(), QStringLiteral("#part2"));
    QCOMPARE(FormatAt(doc, "file").anchorHref(), QStringLiteral("C:\\notes\\a.rtf"));
    // Text outside every field result carries no anchor.
    QVERIFY(!FormatAt(doc, "and").isAnchor());
}

void TestRtfReader::pictures() {
    const QByteArray png = PngHex(4, 2, Qt::red);
    QTextDocument doc;
    // Goal sizes are twips, so 600 by 300 gives 40 by 20, and the raw CR/LF inside the hex data is
    // ignored. The second picture scales its 4-pixel width by 50 % to 2. The one-byte JPEG cannot
    // be decoded.
    QVERIFY(ReadRtf("{\\rtf1 a{\\pict\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300\r\n" + png +
                        "}b{\\*\\shppict{\\pict\\pngblip\\picscalex50\\picscaley50 " + png +
                        "}}{\\pict\\jpegblip 00}}",
                    &doc));
    const QList<QTextImageFormat> images = Images(doc);
    QCOMPARE(images.size(), 3);
    QCOMPARE(images[0].width(), 40.0);
    QCOMPARE(images[0].height(), 20.0);
    const QImage image =
        doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>();
    QCOMPARE(image.size(), QSize(4, 2));
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::red));
    // A picture that decodes is stored as an image only, without its RTF source.
    QVERIFY(!images[0].hasProperty(RtfOriginalPicture));
    QCOMPARE(images[1].width(), 2.0);
    // Each picture gets its own resource name, even when the data is identical.
    QVERIFY(images[0].name() != images[1].name());
    // Damaged data: a placeholder, and the data kept.
    QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(images[2].name()))
                 .value<QImage>()
                 .isNull());
    QVERIFY(images[2].hasProperty(RtfOriginalPicture));
    // Picture bytes given raw with \bin.
    const QByteArray raw = QByteArray::fromHex(png);
    QTextDocument binDoc;
    QVERIFY(
        ReadRtf("{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(raw.size()) + " " + raw + "}}",
                &binDoc));
    QCOMPARE(Images(binDoc).size(), 1);
    QCOMPARE(Images(binDoc)[0].width(), 4.0);
    // A device-independent bitmap.
    QImage dibImage(3, 2, QImage::Format_RGB888);
    dibImage.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    dibImage.save(&buffer, "BMP");
    QTextDocument dibDoc;
    QVERIFY(
        ReadRtf("{\\rtf1{\\pict\\dibitmap0\\picw3\\pich2 " + bmp.mid(14).toHex() + "}}", &dibDoc));
    QCOMPARE(Images(dibDoc).size(), 1);
    const QImage dib = dibDoc.resource(QTextDocument::ImageResource, QUrl(Images(dibDoc)[0].name()))
                           .value<QImage>();
    QCOMPARE(dib.size(), QSize(3, 2));
    QCOMPARE(QColor(dib.pixel(1, 1)), QColor(Qt::blue));
}

void TestRtfReader::metafileKeptWhole() {
    // The metafile is not rendered. Its exact group bytes, raw line break included, are kept on
    // the image format.
    const QByteArray pict = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
                            "0100090000035e00\r\n00000000}";
    QTextDocument doc;
    QVERIFY(ReadRtf("{\\rtf1 x" + pict + "y}", &doc));
    const QList<QTextImageFormat> images = Images(doc);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].property(RtfOriginalPicture).toByteArray(), pict);
    // The display size comes from the goal sizes: 1440/15 = 96 and 720/15 = 48; \picw and \pich do
    // not affect it.
    QCOMPARE(images[0].width(), 96.0);
    QCOMPARE(images[0].height(), 48.0);
    QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(images[0].name()))
                 .value<QImage>()
                 .isNull());
    // The picture occupies one object replacement character between x and y.
    QCOMPARE(doc.toPlainText(), QStringLiteral("x\uFFFCy"));

    // Placeholders of any size share one small image: many huge metafiles in a small file
    // cannot claim much memory.
    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < 2000; ++i)
        many += "{\\pict\\emfblip\\picwgoal300000\\pichgoal300000 0100}";
    QTextDocument manyDoc;
    QVERIFY(ReadRtf(many + "}", &manyDoc));
    const QList<QTextImageFormat> all = Images(manyDoc);
    QCOMPARE(all.size(), 2000);
    const QImage first =
        manyDoc.resource(QTextDocument::ImageResource, QUrl(all.first().name())).value<QImage>();
    const QImage last =
        manyDoc.resource(QTextDocument::ImageResource, QUrl(all.last().name())).value<QImage>();
    // Equal cache keys mean every placeholder resource is the same shared image, not one image per
    // picture.
    QCOMPARE(first.cacheKey(), last.cacheKey());
    QVERIFY(first.sizeInBytes() < 100000);
    // 300000 twips / 15 = 20000 is kept as the display width, while the shared image stays small.
    QCOMPARE(all.last().width(), 20000.0);
}

void TestRtfReader::tables() {
    QTextDocument doc;
    // Three \cellx give three columns. A \par inside a cell starts a second paragraph in the same
    // cell, and the second row's last cell is empty.
    QVERIFY(ReadRtf("{\\rtf1 before\\par"
                    "\\trowd\\cellx1000\\cellx2000\\cellx3000"
                    "\\pard\\intbl a1\\cell \\b b1\\b0\\par second\\cell c1\\cell\\row"
                    "\\trowd\\cellx1000\\cellx2000\\cellx3000"
                    "\\pard\\intbl a2\\cell b2\\cell\\cell\\row"
                    "\\pard after\\par}",
                    &doc));
    QTextTable *table = nullptr;
    // Keeps the first child frame that is a table.
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(f);
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    // Selects from the cell's first to its last cursor position; selectedText shows a paragraph
    // break inside the cell as U+2029.
    auto cellText = [table](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                        QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    QCOMPARE(cellText(0, 0), QStringLiteral("a1"));
    QCOMPARE(cellText(0, 1), QStringLiteral("b1\u2029second"));
    QCOMPARE(cellText(1, 1), QStringLiteral("b2"));
    QCOMPARE(cellText(1, 2), QString());
    QCOMPARE(doc.begin().text(), QStringLiteral("before"));
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("after"));
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().charFormat().fontWeight(), int(QFont::Bold));

    // Nested tables keep their text in the outer cell; a row without \row is not lost.
    QTextDocument nested;
    // \itap2 marks paragraphs of a table nested inside the outer cell, and \nestcell and \nestrow
    // end its cells and row. The final row has \cell but no \row.
    QVERIFY(ReadRtf("{\\rtf1\\trowd\\cellx5000\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
                    "{\\*\\nesttableprops\\trowd\\cellx100\\cellx200\\nestrow}"
                    "\\pard\\intbl\\itap1 outer\\cell\\row"
                    "\\trowd\\cellx5000\\pard\\intbl last\\cell}",
                    &nested));
    const QString text = nested.toPlainText();
    for (const char *word : {"in1", "in2", "outer", "last"})
        QVERIFY2(text.contains(QLatin1String(word)), qPrintable(text));
}

// Each row is damaged input that must still read successfully and keep the text named in the
// second column.
void TestRtfReader::badInput_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("truncated") << QByteArray("{\\rtf1 {\\b abc") << QStringLiteral("abc");
    QTest::newRow("truncated control word") << QByteArray("{\\rtf1 abc\\") << "abc";
    QTest::newRow("truncated hex") << QByteArray("{\\rtf1 abc\\'4") << "abc";
    QTest::newRow("truncated picture") << QByteArray("{\\rtf1 abc{\\pict\\pngblip 89504e") << "abc";
    QTest::newRow("truncated unicode skip") << QByteArray("{\\rtf1 abc\\uc5\\u1055") << "abc";
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}} b") << "a";
    QTest::newRow("unbalanced inside") << QByteArray("{\\rtf1 a}}{{{ b}") << "a";
    QTest::newRow("bogus hex") << QByteArray("{\\rtf1 a\\'zzb\\'4gc}") << "a";
    // Byte counts larger than the remaining input, negative counts, and a count near the int limit
    // inside a picture must all still leave the earlier text.
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin999999999999 xyz}") << "a";
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a\\bin-5 b}") << "a";
    QTest::newRow("huge bin in picture")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin2147483647 xy}}") << "a";
    QTest::newRow("unicode out of range")
        << QByteArray("{\\rtf1 a\\u99999999999? \\u-99999? \\u0? b}") << "b";
    // Size, skip count and indent far outside any sensible range must still let y be read after
    // \plain.
    QTest::newRow("huge parameters")
        << QByteArray("{\\rtf1 \\fs-999999999999\\uc99999999\\li99999999999 x\\plain y}") << "y";
    QTest::newRow("long control word")
        << QByteArray("{\\rtf1 \\" + QByteArray(5000, 'a') + " z}") << "z";
    QTest::newRow("binary garbage") << QByteArray("{\\rtf1 ok") + QByteArray(300, '\0') +
                                           QByteArray("\xff\xfe\x01\\\x80{") + QByteArray("}")
                                    << "ok";
    QTest::newRow("field without result")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}} ok}") << "ok";
    // Fields without a result, or with the result before the instruction, must not swallow the
    // text after them.
    QTest::newRow("result before instruction")
        << QByteArray("{\\rtf1 {\\field{\\fldrslt r}{\\*\\fldinst HYPERLINK \"x\"}} ok}") << "ok";
    QTest::newRow("row without cells") << QByteArray("{\\rtf1\\row\\cell\\row ok}") << "ok";
    QTest::newRow("table paragraph never ended") << QByteArray("{\\rtf1\\intbl a\\pard b}") << "b";
    QTest::newRow("cell outside table") << QByteArray("{\\rtf1 a\\cell b\\par ok}") << "ok";
    QTest::newRow("fonts without names")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\f1\\fcharset204{\\f99999999999}}\\f1\\'e4 ok}")
        << "ok";
    QTest::newRow("colour index out of range")
        << QByteArray("{\\rtf1{\\colortbl;\\red999;}\\cf99\\cb-4\\highlight77 ok}") << "ok";
    QTest::newRow("unknown code page")
        << QByteArray(
               "{\\rtf1\\ansicpg99999{\\fonttbl{\\f0\\cpg77777\\fcharset99 X;}}\\f0 \\'e4 ok}")
        << "ok";
}

void TestRtfReader::badInput() {
    QFETCH(QByteArray, rtf);
    QFETCH(QString, mustContain);
    QTextDocument doc;
    QVERIFY(ReadRtf(rtf, &doc));
    QVERIFY2(doc.toPlainText().contains(mustContain), qPrintable(doc.toPlainText()));
}

void TestRtfReader::deepNesting() {
    // 100,000 nested groups, closed and unclosed, and inside a skipped destination.
    const int depth = 100000;
    // Each case opens 100,000 groups: closed, unclosed, or inside a skipped destination. In every
    // case only the text must come through.
    QByteArray closed =
        "{\\rtf1 start" + QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + " end}";
    QTextDocument doc;
    QVERIFY(ReadRtf(closed, &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("startdeep end"));
    QVERIFY(ReadRtf("{\\rtf1 start" + QByteArray(depth, '{') + "x", &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("startx"));
    // The braces all sit inside the ignorable \*\x destination, so nothing in them appears, and b
    // after its closing brace is read normally.
    QVERIFY(ReadRtf("{\\rtf1 a{\\*\\x" + QByteArray(depth, '{') + QByteArray(depth, '}') + "}b}",
                    &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("ab"));

    // A 100 MB file of groups: read through, the text around it kept.
    const qsizetype half = 50 * 1024 * 1024;
    QByteArray huge = "{\\rtf1 first";
    // Reserving once avoids regrowing the 100 MB buffer on each append.
    huge.reserve(2 * half + 64);
    huge += QByteArray(half, '{');
    huge += "\\i inner";
    huge += QByteArray(half, '}');
    QVERIFY(ReadRtf(huge, &doc));
    // The outer group is never closed, yet the text read so far is kept.
    QCOMPARE(doc.toPlainText(), QStringLiteral("firstinner"));
}

// QTEST_MAIN supplies main(), which runs every slot of TestRtfReader. The included moc file holds
// the meta-object code that Q_OBJECT needs for a class declared in this source file.
QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
