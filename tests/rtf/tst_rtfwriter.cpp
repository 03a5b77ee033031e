/*
 * Checks that documents survive a trip through the RTF writer and reader. Each test either builds
 * a QTextDocument or reads one from RTF bytes, then writes it with WriteRtf and reads the result
 * back with ReadRtf. Documents are compared through Dump, which turns every block into one string
 * of paragraph settings and runs of character properties, so differences in how fragments are
 * split do not count. PropsOf and ImageKey supply those character strings; pictures are keyed by
 * their content rather than their name. CheckSettles requires that a second write of the re-read
 * document gives exactly the bytes of the first write.
 */
#include "rtf/rtfformat.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Gives a picture a key built from its content, so two image formats that reach the same pixels by
// different names compare equal. When the format carries the picture bytes read from RTF
// (RtfOriginalPicture), the key is the MD5 of those bytes. Otherwise the resource is looked up by
// name; it may be held as a QImage or as encoded bytes, hence the fromData fallback.
QString ImageKey(const QTextDocument &doc, const QTextImageFormat &f) {
    const QByteArray original = f.property(RtfOriginalPicture).toByteArray();
    if (!original.isEmpty())
        return QStringLiteral("original:") +
               QCryptographicHash::hash(original, QCryptographicHash::Md5).toHex();
    const QVariant v = doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image = v.value<QImage>();
    if (image.isNull())
        image = QImage::fromData(v.toByteArray());
    // Converting first makes the hash depend only on the pixels, not on the pixel format the image
    // happened to be stored or decoded in.
    image = image.convertToFormat(QImage::Format_ARGB32);
    return QStringLiteral("image:%1x%2:%3")
        .arg(image.width())
        .arg(image.height())
        .arg(QString::fromLatin1(
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                     QCryptographicHash::Md5)
                .toHex()));
}

// Builds the comparable string for one fragment's character format, joined by spaces. For example,
// 10 pt bold Arial gives "Arial 10 b". Colours appear only when explicitly set, so an unset colour
// never compares equal to explicit black.
QString PropsOf(const QTextDocument &doc, const QTextCharFormat &f) {
    QStringList p;
    // No family is the document's default font.
    QString family = f.fontFamilies().toStringList().join(u',');
    if (family.isEmpty())
        family = doc.defaultFont().family();
    p << family << QString::number(f.fontPointSize());
    // Any weight from DemiBold upward counts as bold, so a weight read back as another heavy value
    // still matches.
    if (f.fontWeight() >= QFont::DemiBold)
        p << QStringLiteral("b");
    if (f.fontItalic())
        p << QStringLiteral("i");
    // Underline on a link is left out so that only the link target is compared, whether or not the
    // reader underlines links.
    if (f.fontUnderline() && !f.isAnchor())
        p << QStringLiteral("u");
    if (f.fontStrikeOut())
        p << QStringLiteral("s");
    if (f.verticalAlignment() != QTextCharFormat::AlignNormal)
        p << QStringLiteral("v%1").arg(int(f.verticalAlignment()));
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        p << QStringLiteral("fg") + f.foreground().color().name();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        p << QStringLiteral("bg") + f.background().color().name();
    if (f.isAnchor())
        p << QStringLiteral("href=") + f.anchorHref();
    // The image part carries the shown size rounded to whole units, followed by the content key.
    if (f.isImageFormat()) {
        const QTextImageFormat img = f.toImageFormat();
        p << QStringLiteral("img %1x%2 ").arg(qRound(img.width())).arg(qRound(img.height())) +
                 ImageKey(doc, img);
    }
    return p.join(u' ');
}

// Every block's paragraph properties and its text in runs of equal character properties.
QStringList Dump(const QTextDocument &doc) {
    QStringList lines;
    // One output line per block, in document order, including blocks inside table cells.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        // Alignment is masked to its horizontal bits without AlignAbsolute, so
        // AlignRight|AlignAbsolute and AlignRight give the same number. The trailing " cell" marks
        // blocks that sit inside a table.
        QString line =
            QStringLiteral("[%1 %2 %3 %4 %5 %6%7]")
                .arg(int(bf.alignment() & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute)))
                .arg(bf.leftMargin())
                .arg(bf.rightMargin())
                .arg(bf.textIndent())
                .arg(bf.topMargin())
                .arg(bf.bottomMargin())
                .arg(QTextCursor(b).currentTable() ? QStringLiteral(" cell") : QString());
        // Line height is added only when it is not single, so ordinary paragraphs keep a short
        // line.
        if (bf.lineHeightType() != QTextBlockFormat::SingleHeight)
            line += QStringLiteral("[line %1 %2]").arg(bf.lineHeightType()).arg(bf.lineHeight());
        // A "<props>" marker is written only when the properties change. Adjacent fragments with
        // equal formats therefore merge: bold "a" followed by bold "b" gives one marker and then
        // "ab". PropsOf always includes a point size and is never empty, so the first fragment
        // always gets a marker.
        QString lastProps;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString props = PropsOf(doc, it.fragment().charFormat());
            if (props != lastProps)
                line += QStringLiteral(" <") + props + QStringLiteral(">");
            lastProps = props;
            line += it.fragment().text();
        }
        lines << line;
    }
    return lines;
}

// Encodes an image as PNG into memory, for use as a byte-array resource.
QByteArray PngOf(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Each pixel differs by position, so any change to size or pixel order changes ImageKey. Channel
// values stay within 0..255 for the sizes used; for example, 6 pixels wide gives at most 5*40 =
// 200.
QImage TestImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 40, y * 40, 128, 255));
    return image;
}

// A failing QVERIFY here returns only from this helper, so the caller's comparisons still run
// after a failed write or read.
void RoundTrip(const QTextDocument &doc, QTextDocument *back) {
    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(LooksLikeRtf(rtf));
    QVERIFY(ReadRtf(rtf, back));
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestRtfWriter : public QObject {
    Q_OBJECT
private slots:
    void builtDocument();
    void textForms_data();
    void textForms();
    void imagesFromAnywhere();
    void keptPictureWrittenUnchanged();
    void pictureKeepsItsBytes_data();
    void pictureKeepsItsBytes();
    void tables();
    void corpusRoundTrip_data();
    void corpusRoundTrip();
    void damagedInputSettles_data();
    void damagedInputSettles();
};

// Builds one document that uses every character and paragraph feature the writer handles. It
// checks the round trip through the dump and the raw text, then checks a few literal pieces of the
// RTF output.
void TestRtfWriter::builtDocument() {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(10);
    // Cyrillic text makes the writer choose code page 1251 and a Cyrillic font charset, which the
    // checks at the end look for.
    c.insertText(QStringLiteral("Обычный текст, "), plain);
    QTextCharFormat f = plain;
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("жирный"), f);
    f = plain;
    f.setFontItalic(true);
    f.setFontUnderline(true);
    c.insertText(QStringLiteral(" курсив "), f);
    f = plain;
    f.setFontStrikeOut(true);
    f.setForeground(QColor(200, 10, 20));
    f.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral("зачёркнутый"), f);
    f = plain;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(16.5);
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), f);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignHCenter);
    bf.setLeftMargin(48);
    // A negative indent with a left margin gives a hanging first line; this checks that the sign
    // survives the round trip.
    bf.setTextIndent(-24);
    bf.setTopMargin(8);
    bf.setBottomMargin(4);
    bf.setRightMargin(12);
    bf.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(bf);
    f = plain;
    f.setAnchor(true);
    // The target mixes non-ASCII text, a double quote and an ampersand, all of which must be
    // escaped inside the field instruction and restored on reading.
    f.setAnchorHref(QStringLiteral("https://пример.рф/путь?q=\"x\"&a=1"));
    f.setFontUnderline(true);
    f.setForeground(QColor(Qt::blue));
    c.insertText(QStringLiteral("ссылка"), f);
    c.insertText(QStringLiteral(" после"), plain);
    // bf is reused, so this block keeps the top, bottom and right margins and the 150% line height
    // of the previous one.
    bf.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    bf.setLeftMargin(0);
    bf.setTextIndent(0);
    c.insertBlock(bf);
    c.insertText(QStringLiteral("справа"), plain);
    bf.setAlignment(Qt::AlignJustify);
    bf.setLineHeight(20, QTextBlockFormat::FixedHeight);
    c.insertBlock(bf);
    c.insertText(QStringLiteral("по ширине"), plain);
    // Two empty block formats leave an empty paragraph between "по ширине" and the last text.
    c.insertBlock(QTextBlockFormat());
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("after an empty paragraph"), plain);

    QTextDocument back;
    RoundTrip(doc, &back);
    QCOMPARE(Dump(back), Dump(doc));
    QCOMPARE(back.toRawText(), doc.toRawText());
    // Readers without \u support see the Cyrillic text as code page 1251 bytes.
    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(rtf.contains("\\ansicpg1251"));
    QVERIFY(rtf.contains("\\fcharset204"));
    QVERIFY(rtf.contains("\\'ce\\'e1\\'fb\\'f7"));
    QVERIFY(rtf.contains("HYPERLINK"));
}

// Strings that each stress one part of text escaping; the round trip must return the same raw
// text.
void TestRtfWriter::textForms_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("rtf specials") << QStringLiteral("{braces} and \\backslash\\ \\par");
    // Leading and trailing spaces, a tab and a Unicode line separator (U+2028) must all come back
    // unchanged.
    QTest::newRow("white space") << QStringLiteral("  a\tb\u2028c  ");
    QTest::newRow("no-break forms") << QStringLiteral("a\u00A0b\u2011c\u00ADd");
    // These characters are not in code page 1251, so they must be written as Unicode escapes; the
    // emoji needs a surrogate pair.
    QTest::newRow("outside 1251") << QStringLiteral("ā ß € № ё Ґ 中文 😀 ≠");
    // Text that starts with digits right after the bold control word must not be read as that
    // word's numeric parameter.
    QTest::newRow("digits after a control word") << QStringLiteral("12 -3 x");
    QTest::newRow("control characters dropped") << QStringLiteral("a\u0001b");
}

// Bold text forces a control word in front of the text, which is what the digits row depends on.
void TestRtfWriter::textForms() {
    QFETCH(QString, text);
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(text, bold);
    QTextDocument back;
    RoundTrip(doc, &back);
    QString expected = text;
    // U+0001 is expected to be dropped by the round trip; every other character must return
    // unchanged.
    expected.remove(QChar(1));
    QCOMPARE(back.toRawText(), expected);
}

// Inserts one picture from each source the writer must read: an in-memory QImage resource, a
// resource holding PNG bytes, a file URL and a plain file path.
void TestRtfWriter::imagesFromAnywhere() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("picture.png"));
    QVERIFY(TestImage(5, 4).save(file));

    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:image")),
                    TestImage(3, 2));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:bytes")),
                    PngOf(TestImage(2, 2)));
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    QTextImageFormat img;
    img.setName(QStringLiteral("mem:image"));
    img.setWidth(30);
    img.setHeight(20);
    c.insertImage(img);
    img = QTextImageFormat();
    img.setName(QStringLiteral("mem:bytes"));
    c.insertImage(img);
    img = QTextImageFormat();
    // The file URL and the plain path refer to the same 5x4 file. Both are shown at 10x8, because
    // only the name is changed before the second insert.
    img.setName(QUrl::fromLocalFile(file).toString());
    img.setWidth(10);
    img.setHeight(8);
    c.insertImage(img);
    img.setName(file);
    c.insertImage(img);
    c.insertText(QStringLiteral("b"));

    QTextDocument back;
    RoundTrip(doc, &back);
    const QStringList dump = Dump(back);
    // Each picture is one object replacement character in the raw text, between "a" and "b".
    QCOMPARE(back.toRawText(), QStringLiteral("a\uFFFC\uFFFC\uFFFC\uFFFCb"));
    QCOMPARE(dump.size(), 1);
    const QString line = dump.first();
    QVERIFY2(
        line.contains(QStringLiteral("img 30x20 ") +
                      ImageKey(doc, doc.begin().begin().fragment().charFormat().toImageFormat())) ||
            line.contains(QStringLiteral("img 30x20 image:3x2")),
        qPrintable(line));
    // The picture with no size set is read back at its natural 2x2 size.
    QVERIFY2(line.contains(QStringLiteral("img 2x2 image:2x2")), qPrintable(line));
    // A file URL and a plain path name the same picture: one run of two.
    QVERIFY2(line.contains(
                 QRegularExpression(QStringLiteral("img 10x8 image:5x4:[0-9a-f]+>\uFFFC\uFFFC"))),
             qPrintable(line));
}

// A Windows metafile group read from RTF must be written out byte for byte, including its CRLF
// inside the hex data. Writing again after re-reading must give identical RTF.
void TestRtfWriter::keptPictureWrittenUnchanged() {
    const QByteArray pict = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 "
                            "0100090000035e00\r\n00000000}";
    QTextDocument doc;
    QVERIFY(ReadRtf("{\\rtf1 x" + pict + "y}", &doc));
    const QByteArray rtf = WriteRtf(&doc);
    QVERIFY(rtf.contains(pict));
    QTextDocument back;
    QVERIFY(ReadRtf(rtf, &back));
    QCOMPARE(Dump(back), Dump(doc));
    QCOMPARE(WriteRtf(&back), rtf);
}

// A quality of -1 leaves the choice of compression to the image writer.
QByteArray EncodedAs(const QImage &image, const char *format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The data of the first picture group: its words and its bytes (hex read back).
std::pair<QByteArray, QByteArray> FirstPicture(const QByteArray &rtf) {
    const qsizetype start = rtf.indexOf("{\\pict");
    const qsizetype end = rtf.indexOf('}', start);
    // Returns an empty pair when no picture group is found.
    if (start < 0 || end < 0)
        return {};
    const QByteArray group = rtf.mid(start + 1, end - start - 1);
    const qsizetype dataStart = group.indexOf("\r\n");
    QByteArray hex = group.mid(dataStart);
    hex.replace("\r\n", "");
    return {group.left(dataStart), QByteArray::fromHex(hex)};
}

// Each row gives the kind control word, the picture bytes, and whether they are stored raw after
// \bin or as hex.
void TestRtfWriter::pictureKeepsItsBytes_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("binary");
    const QImage image = TestImage(6, 5);
    // Converting to RGB32 first saves a BMP without an alpha channel.
    const QByteArray bmp = EncodedAs(image.convertToFormat(QImage::Format_RGB32), "BMP");
    QTest::newRow("JPEG") << QByteArray("\\jpegblip") << EncodedAs(image, "JPEG", 50) << false;
    QTest::newRow("JPEG as \\bin")
        << QByteArray("\\jpegblip") << EncodedAs(image, "JPEG", 90) << true;
    // Written at the lowest compression: saving it anew would give other bytes.
    QTest::newRow("PNG") << QByteArray("\\pngblip") << EncodedAs(image, "PNG", 100) << false;
    // The 14-byte BMP file header is removed, leaving the device-independent bitmap that
    // \dibitmap0 holds.
    QTest::newRow("device-independent bitmap") << QByteArray("\\dibitmap0") << bmp.mid(14) << false;
}

// A picture read from a note is written back in its own bytes and kind when only the text
// around it was edited, and at the size it is shown.
void TestRtfWriter::pictureKeepsItsBytes() {
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, binary);
    // For example, 300 bytes become "\bin300 " followed by the raw bytes; otherwise the bytes are
    // written as hex.
    const QByteArray data =
        binary ? "\\bin" + QByteArray::number(bytes.size()) + ' ' + bytes : bytes.toHex();
    QTextDocument doc;
    // Per the checks below, the goal of 90 is read as width 6, so one unit corresponds to 15 in
    // the goal words. The doubled size 12x10 is therefore expected back as 180x150.
    QVERIFY(ReadRtf("{\\rtf1 x{\\pict" + kind + "\\picwgoal90\\pichgoal75 " + data + "}y}", &doc));
    QTextCursor c(&doc);
    // The cursor starts at position 0, so this edits the text before "x" and leaves the cursor
    // just after the inserted text.
    c.insertText(QStringLiteral("edited "));
    // Shown twice as large.
    c.movePosition(QTextCursor::NextCharacter);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextImageFormat shown = c.charFormat().toImageFormat();
    QVERIFY(shown.isValid());
    QCOMPARE(shown.width(), 6.0);
    shown.setWidth(12);
    shown.setHeight(10);
    c.setCharFormat(shown);

    const QByteArray rtf = WriteRtf(&doc);
    const auto [words, written] = FirstPicture(rtf);
    QVERIFY2(words.startsWith("\\pict" + kind), words.constData());
    QVERIFY2(words.contains("\\picwgoal180\\pichgoal150"), words.constData());
    // Comparing in hex shows readable bytes when the comparison fails.
    QCOMPARE(written.toHex(), bytes.toHex());
    QTextDocument back;
    QVERIFY(ReadRtf(rtf, &back));
    QCOMPARE(Dump(back), Dump(doc));
    QCOMPARE(WriteRtf(&back), rtf);
}

// Builds a 2x3 table between two paragraphs. One cell holds two blocks, the first of them bold,
// and other cells are left empty.
void TestRtfWriter::tables() {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("до таблицы"));
    QTextTable *table = c.insertTable(2, 3);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("один"));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cell.insertText(QStringLiteral("два"), bold);
    cell.insertBlock();
    cell.insertText(QStringLiteral("строка 2"));
    table->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("шесть"));
    // The last cursor position of the table is inside its last cell; moving to the next block
    // lands in the paragraph after the table.
    c = table->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("после"));

    QTextDocument back;
    RoundTrip(doc, &back);
    QCOMPARE(back.toPlainText(), doc.toPlainText());
    QTextTable *backTable = nullptr;
    // Takes the first child frame that is a table.
    for (QTextFrame *f : back.rootFrame()->childFrames())
        backTable = backTable ? backTable : qobject_cast<QTextTable *>(f);
    QVERIFY(backTable);
    QCOMPARE(backTable->rows(), 2);
    QCOMPARE(backTable->columns(), 3);
    // An equal block count means the empty cells came back as the same number of blocks.
    QCOMPARE(back.blockCount(), doc.blockCount());
    // Same text and formats, cell by cell (font sizes aside: the original has none set).
    QStringList a = Dump(doc);
    QStringList b = Dump(back);
    QCOMPARE(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Only table membership and boldness are compared for each block, since the dump also
        // includes font sizes.
        QCOMPARE(b[i].contains(QLatin1String(" cell")), a[i].contains(QLatin1String(" cell")));
        QCOMPARE(b[i].contains(QLatin1String(" b>")), a[i].contains(QLatin1String(" b>")));
    }
}

// Adds one row per .rtf file from each folder, sorted by name and named by file name; a missing
// folder adds no rows.
void TestRtfWriter::corpusRoundTrip_data() {
    QTest::addColumn<QString>("path");
    QStringList dirs = {QStringLiteral(QUILLO_TEST_DATA "/rtf/data"),
                        QStringLiteral(QUILLO_SHARED_DIR "/rtf-corpus")};
    for (const QString &d : dirs) {
        QDir dir(d);
        for (const QString &f : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
    }
}

// Reading what Quillo wrote gives back the same document, and writing it again gives the same
// RTF.
static void CheckSettles(const QByteArray &original) {
    // The original input is never compared to the output. Only the document read back from the
    // written RTF is compared, and writing it again must give the same bytes.
    QTextDocument first;
    QVERIFY(ReadRtf(original, &first));
    const QByteArray rtf = WriteRtf(&first);
    QTextDocument second;
    QVERIFY(ReadRtf(rtf, &second));
    QCOMPARE(second.toRawText(), first.toRawText());
    const QStringList a = Dump(first);
    const QStringList b = Dump(second);
    QCOMPARE(b.size(), a.size());
    // Comparing line by line makes a failure report the first differing block rather than the
    // whole list.
    for (qsizetype i = 0; i < a.size(); ++i)
        QCOMPARE(b[i], a[i]);
    QCOMPARE(WriteRtf(&second), rtf);
}

void TestRtfWriter::corpusRoundTrip() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    CheckSettles(file.readAll());
}

// The kinds of damage the fuzzer found that once changed a document on its first resave.
void TestRtfWriter::damagedInputSettles_data() {
    QTest::addColumn<QByteArray>("rtf");
    // This info group is added to several rows so they also contain a destination group besides
    // the text.
    const QByteArray kept = "{\\info{\\title T}}";
    QTest::newRow("font table holding the colour table")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fcharset134 SimSun;{}u\r\n\\colortbl;\\red255"
                      "\\green0\\blue0;}" +
                      kept + "\\pard\\f0\\cf1 a{\\*\\bkmkstart x}b}");
    QTest::newRow("second font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}" + kept +
                      "\\pard\\f1 a{\\fonttbl{\\f1 Georgia;}}\\f1 b{\\*\\bkmkend x}}");
    QTest::newRow("font used before its table")
        << QByteArray("{\\rtf1\\pard\\f0 a{\\*\\bkmkstart x}b{\\fonttbl{\\f0\\fcharset0 Georgia;}}"
                      "\\f0 c}");
    // The font index is larger than an int can hold, and the later \f2147483647 refers to no font
    // in the table.
    QTest::newRow("huge font index")
        << QByteArray("{\\rtf1{\\fonttbl{\\f99999999999 Comic Sans MS;}{\\f0 Arial;}}" + kept +
                      "\\pard\\f0 a\\f2147483647 b}");
    QTest::newRow("font name outside ASCII in a code page 1252 entry") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0\\fcharset0 Caf\\'e9 Sans;}}" + kept + "\\pard\\f0 x}");
    QTest::newRow("kept part before the first text") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard{\\*\\listtag0}Hello{\\*\\listtag0}\\par}");
    QTest::newRow("character outside a symbol font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 a\\u1044?b\\tab c}");
    QTest::newRow("symbol list label") << QByteArray(
        "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\listtext\\f1 \\'b7\\tab}Item}");
    QTest::newRow("object replacement character as text")
        << QByteArray("{\\rtf1 a\\u65532?b\\u8233?c\\u-560?d\\u-559?e}");
    QTest::newRow("footnote number without a footnote") << QByteArray("{\\rtf1 a\\chftn b}");
    QTest::newRow("field without result")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}}b{\\field{\\*\\fldinst SYMBOL 74 "
                      "\\\\f \"Wingdings\"}}c}");
    QTest::newRow("part in a link") << QByteArray(
        "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt a{\\*\\bkmkstart "
        "m}b}}}");
    QTest::newRow("text in a field's own group")
        << QByteArray("{\\rtf1 a{\\field junk{\\*\\fldinst PAGE}{\\fldrslt 1}} b}");
    QTest::newRow("words of the field's group before its result")
        << QByteArray("{\\rtf1\\pard\\qc a{\\field\\pard\\qj\\b{\\*\\fldinst PAGE}{\\fldrslt b\\b0 "
                      "c}}\\par d}");
    // The \fldrslt group sits one group deeper than the field's own group.
    QTest::newRow("result deeper than its field's group")
        << QByteArray("{\\rtf1 a{\\field{\\*\\fldinst PAGE}{{\\fldrslt 1}}}} b}");
    QTest::newRow("tables and code page after the text") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}}" + kept +
        "\\pard\\f0\\cf1 \\'e4{\\ansicpg1252\\deff0{\\colortbl;\\red9\\green9\\blue9;}"
        "\\'e4}\\f1 x{\\fonttbl{\\f1 Georgia;}}\\'e4}");
    QTest::newRow("field result over paragraphs of their own")
        << QByteArray("{\\rtf1\\pard\\qc a{\\field{\\*\\fldinst PAGE}{\\fldrslt b\\par\\pard\\qj "
                      "c}}\\par\\pard\\qr d}");
}

// Runs the same read, write, read, write check as the corpus test, on each damaged input.
void TestRtfWriter::damagedInputSettles() {
    QFETCH(QByteArray, rtf);
    CheckSettles(rtf);
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
