// Notes exported to every kind and read back by readers that are not Quillo's: pdftotext for
// PDF, Python's zipfile for OpenDocument, Python's HTML parser for HTML.
#include "export/folderexport.h"
#include "export/noteexport.h"
#include "settings/preferences.h"
#include "store/documentio.h"

#include "fulldisk.h"
#include "testfiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <optional>

namespace {

// Text in Windows-1251 as an RTF writer puts it: every byte above 127 as \'hh.
QByteArray Cp1251(const QString &text) {
    // Encodes to the code page that RtfHead declares with \ansicpg1251 and \fcharset204, so an RTF
    // reader maps each escaped byte back to the same letter.
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QByteArray out;
    for (const char b : bytes) {
        // Casting to uchar makes bytes above 127 compare as 128–255 instead of as negative chars,
        // so only the ASCII range is copied through unchanged.
        const uchar u = uchar(b);
        if (u < 0x80)
            out += b;
        else
            out += "\\'" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// A 6×4 picture filled with one colour, the size that \picw6\pich4 declares in the notes. It is
// saved as PNG into memory and returned as hex digits, the form RTF's \pict group takes.
QByteArray PngHex() {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// Opens the document's outer group and leaves it open, so callers append a body and the closing
// brace. The colour table starts with an empty entry, so \cf1 names the red one. Appending only
// "}" gives the empty note.
QByteArray RtfHead() {
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}"
           "{\\f1\\fnil\\fcharset204 Times New Roman;}}{\\colortbl ;\\red200\\green0\\blue0;}\r\n";
}

// A note with all the formats, Cyrillic, a table, a picture, a list and a link, and parts
// kept without being shown (a header, a footnote's text, a field without a result).
QByteArray RichNote() {
    // Hidden parts: the \header group and the \footnote text are not body text, and the PAGEREF
    // field has an instruction but no \fldrslt, so it shows nothing. The address sits in plain
    // text with no field, and the list item's visible "1." comes from \pntext. The table is one
    // row of two cells.
    return RtfHead() + "{\\header \\pard " + Cp1251(QStringLiteral("Колонтитулскрыт")) +
           "\\par}\\pard\\f0\\fs24 " + Cp1251(QStringLiteral("Обычный")) + " \\b " +
           Cp1251(QStringLiteral("Жирный")) + "\\b0  \\i " + Cp1251(QStringLiteral("Курсив")) +
           "\\i0  \\ul " + Cp1251(QStringLiteral("Подчёркнутый")) + "\\ulnone  \\strike Struck" +
           "\\strike0  \\cf1 " + Cp1251(QStringLiteral("Красный")) + "\\cf0  \\f1\\fs32 Times" +
           "\\f0\\fs24{\\super\\chftn}{\\footnote\\pard " + Cp1251(QStringLiteral("Сноскаскрыта")) +
           "\\par} {\\field{\\*\\fldinst PAGEREF hiddenmark}} visit https://example.org/page " +
           Cp1251(QStringLiteral("сегодня")) + "\\par\r\n\\pard\\qc " +
           Cp1251(QStringLiteral("Посередине")) + "\\par\r\n{\\pict\\pngblip\\picw6\\pich4 " +
           PngHex() + "}\\par\r\n\\trowd\\cellx2000\\cellx4000 \\intbl " +
           Cp1251(QStringLiteral("Ячейка")) + "\\cell Cellword\\cell\\row\r\n" +
           "\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}"
           "\\fi-360\\li720 " +
           Cp1251(QStringLiteral("Пунктсписка")) + "\\par\r\n\\pard Ending\\par}";
}

// Every word RichNote shows in its body, checked in each kind's read-back; "example.org" checks
// that the bare address survives as text.
const QStringList kRichWords = {
    QStringLiteral("Обычный"),      QStringLiteral("Жирный"),     QStringLiteral("Курсив"),
    QStringLiteral("Подчёркнутый"), QStringLiteral("Struck"),     QStringLiteral("Красный"),
    QStringLiteral("Times"),        QStringLiteral("сегодня"),    QStringLiteral("Посередине"),
    QStringLiteral("Ячейка"),       QStringLiteral("Cellword"),   QStringLiteral("Пунктсписка"),
    QStringLiteral("Ending"),       QStringLiteral("example.org")};
// The header's text, the footnote's text and the field instruction's target, none of which may
// reach any exported kind.
const QStringList kHiddenWords = {QStringLiteral("Колонтитулскрыт"), QStringLiteral("Сноскаскрыта"),
                                  QStringLiteral("hiddenmark")};
// What RTF looks like when it leaks into text.
const QStringList kRtfSyntax = {QStringLiteral("\\rtf"),    QStringLiteral("\\par"),
                                QStringLiteral("fonttbl"),  QStringLiteral("\\'"),
                                QStringLiteral("colortbl"), QStringLiteral("\\pict")};

// Standard input is closed after writing so a tool that reads it sees its end. Standard output is
// decoded as UTF-8. waitForFinished also returns false when the program could not start, so that
// case returns the same "<timed out>" string and leaves *exitCode as the caller set it. A crash
// reports -1.
QString RunTool(const QString &program, const QStringList &args, const QByteArray &input = {},
                int *exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return QStringLiteral("<timed out>");
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Python prints the text of each text:p and text:h element in content.xml, one line each, joining
// its nested pieces with spaces.
const char kOdtText[] = "import sys, zipfile, xml.etree.ElementTree as E\n"
                        "root = E.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))\n"
                        "ns = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
                        "for e in root.iter():\n"
                        "    if e.tag in (ns + 'p', ns + 'h'): print(' '.join(e.itertext()))\n";
// Python writes each text chunk followed by a space. HTMLParser converts character references by
// default, so "&lt;b&gt;" comes back as "<b>".
const char kHtmlText[] = "import sys, html.parser\n"
                         "class P(html.parser.HTMLParser):\n"
                         "    def handle_data(self, d): sys.stdout.write(d + ' ')\n"
                         "P().feed(open(sys.argv[1], encoding='utf-8').read())\n";

// The text a reader of that kind finds in the file; nothing when the reader is not installed.
std::optional<QString> ReadBack(ExportKind kind, const QString &path) {
    switch (kind) {
    case ExportKind::Pdf:
        // A missing reader gives nullopt so the caller can skip instead of failing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            return std::nullopt;
        // "-" as the output file makes pdftotext write the text to standard output.
        return RunTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    case ExportKind::Odt:
    case ExportKind::Html:
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            return std::nullopt;
        // The script goes in with -c, and the path after it becomes sys.argv[1].
        return RunTool(QStringLiteral("python3"),
                       {QStringLiteral("-c"),
                        QString::fromLatin1(kind == ExportKind::Odt ? kOdtText : kHtmlText), path});
    case ExportKind::Markdown: {
        // A backslash before punctuation stands for the punctuation itself.
        static const QRegularExpression escape(QStringLiteral("\\\\([!-/:-@\\[-`{-~])"));
        return QString::fromUtf8(readFile(path)).replace(escape, QStringLiteral("\\1"));
    }
    case ExportKind::PlainText:
        break;
    }
    // Plain text, and Markdown after its escapes are undone, are read straight from the file with
    // no outside tool.
    return QString::fromUtf8(readFile(path));
}

// The extension without its first character, the dot; it names the data rows, e.g. "rich cp1251 to
// pdf".
QString KindName(ExportKind kind) {
    return ExportExtension(kind).mid(1);
}

// The kinds every per-kind data table runs; everyWordReadsBack and fullDiskKeepsOlderFile make one
// row for each.
const ExportKind kKinds[] = {ExportKind::Pdf, ExportKind::Odt, ExportKind::Html,
                             ExportKind::Markdown, ExportKind::PlainText};

// With -layout the text keeps its place on the page. pdftotext ends each page with a form feed,
// which the folder test splits on.
QString PdfPages(const QString &path) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

} // namespace

class TestNoteExport : public QObject {
    Q_OBJECT

private:
    // One temporary directory for the whole run. Rows reuse fixed note names, so a later row
    // writes over an earlier row's note, and each kind's export sits beside it under its own
    // extension.
    QTemporaryDir m_dir;

    QString writeNote(const QString &name, const QByteArray &bytes) {
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // The note read as the editor reads it, exported; the exported file's path.
    QString exportNote(const QString &note, ExportKind kind) {
        QTextDocument doc;
        DocumentFileState state;
        QString error;
        // A failure returns a "<...>" text instead of a path. The caller's isFile check then fails
        // and prints that text as its message.
        if (!LoadDocumentFile(note, &doc, &state, &error))
            return QStringLiteral("<unread: %1>").arg(error);
        // The export goes beside the note, named after it with the kind's extension appended, e.g.
        // rich.rtf followed by the extension.
        const QString out = note + ExportExtension(kind);
        if (!ExportNote(&doc, out, kind, PageSetup(), &error))
            return QStringLiteral("<not written: %1>").arg(error);
        return out;
    }

private slots:
    // Rows are every note crossed with every kind: three notes times five kinds gives 15 rows. The
    // kind travels as an int and is turned back with ExportKind(kind).
    void everyWordReadsBack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("kind");
        const struct {
            const char *label;
            QString name;
            QByteArray content;
            QStringList words;
            QStringList absent;
        } notes[] = {
            {"rich cp1251", QStringLiteral("rich.rtf"), RichNote(), kRichWords, kHiddenWords},
            {"plain text",
             QStringLiteral("plain.txt"),
             QStringLiteral("Простая заметка\nвторая строка <b>tag</b> & more\n").toUtf8(),
             {QStringLiteral("Простая"), QStringLiteral("заметка"), QStringLiteral("вторая"),
              QStringLiteral("<b>tag</b>"), QStringLiteral("&")},
             {}},
            {"empty", QStringLiteral("empty.rtf"), RtfHead() + "}", {}, {}},
        };
        for (const auto &n : notes) {
            for (const ExportKind kind : kKinds) {
                QTest::addRow("%s to %s", n.label, qPrintable(KindName(kind)))
                    << n.name << n.content << n.words << n.absent << int(kind);
            }
        }
    }

    void everyWordReadsBack() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, words);
        QFETCH(QStringList, absent);
        QFETCH(int, kind);
        const auto exportKind = ExportKind(kind);
        const QString out = exportNote(writeNote(name, content), exportKind);
        // When exportNote failed, out holds its "<...>" reason, which becomes the failure message.
        QVERIFY2(QFileInfo(out).isFile(), qPrintable(out));
        // HTML keeps "<" as "&lt;": read through a parser it is "<" again.
        const std::optional<QString> readBack = ReadBack(exportKind, out);
        // The skip comes after the export, so the export itself is still checked when the reader
        // is missing.
        if (!readBack)
            QSKIP("the reader of this kind is not installed");
        const QString &text = *readBack;
        for (const QString &word : words)
            QVERIFY2(text.contains(word),
                     qPrintable(word + QStringLiteral(" missing in:\n") + text));
        // Every row, the plain note included, is also checked for RTF control words leaking
        // through as text.
        for (const QString &word : absent + kRtfSyntax)
            QVERIFY2(!text.contains(word),
                     qPrintable(word + QStringLiteral(" leaked into:\n") + text));
        // U+FFFC is the character QTextDocument puts where an image sits; the text-only kinds must
        // not write it out.
        if (exportKind == ExportKind::PlainText || exportKind == ExportKind::Markdown)
            QVERIFY(!text.contains(QChar::ObjectReplacementCharacter));
    }

    // Web addresses and links the file brought are real links where the kind has them, and
    // the picture travels with the file.
    void linksAndPictures_data() {
        // Marks are searched in the file's raw bytes. PDF needs a URI entry for each link and an
        // image object. ODT needs xlink targets and a draw:image. HTML embeds the picture as a
        // data URI so nothing is fetched. Markdown writes the bare address as an autolink, the
        // field link as "(url)" and the picture as a data URI. Plain text has no row.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("pdf") << int(ExportKind::Pdf)
                             << QStringList{QStringLiteral("/URI (https://example.org/page)"),
                                            QStringLiteral("/URI (http://field.example/x)"),
                                            QStringLiteral("/Subtype /Image")};
        QTest::newRow("odt") << int(ExportKind::Odt)
                             << QStringList{
                                    QStringLiteral("xlink:href=\"https://example.org/page\""),
                                    QStringLiteral("xlink:href=\"http://field.example/x\""),
                                    QStringLiteral("<draw:image")};
        QTest::newRow("html") << int(ExportKind::Html)
                              << QStringList{QStringLiteral("href=\"https://example.org/page\""),
                                             QStringLiteral("href=\"http://field.example/x\""),
                                             QStringLiteral("src=\"data:image/png;base64,")};
        QTest::newRow("md") << int(ExportKind::Markdown)
                            << QStringList{QStringLiteral("<https://example.org/page>"),
                                           QStringLiteral("(http://field.example/x)"),
                                           QStringLiteral("](data:image/png;base64,")};
    }

    void linksAndPictures() {
        QFETCH(int, kind);
        QFETCH(QStringList, marks);
        // The note holds a bare address to be made into a link, a HYPERLINK field whose shown text
        // is a Cyrillic word, and the picture.
        const QByteArray rtf =
            RtfHead() +
            "\\pard see https://example.org/page and {\\field{\\*\\fldinst HYPERLINK "
            "\"http://field.example/x\"}{\\fldrslt " +
            Cp1251(QStringLiteral("ссылка")) + "}} here\\par{\\pict\\pngblip\\picw6\\pich4 " +
            PngHex() + "}\\par}";
        const QString out =
            exportNote(writeNote(QStringLiteral("links.rtf"), rtf), ExportKind(kind));
        QByteArray bytes = readFile(out);
        if (ExportKind(kind) == ExportKind::Odt) {
            // An ODT file is zipped, so its bytes are replaced by what Python prints: the decoded
            // content.xml, then the list of entries under Pictures/.
            bytes = RunTool(QStringLiteral("python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral(
                                 "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1])\n"
                                 "print(z.read('content.xml').decode())\n"
                                 "print([n for n in z.namelist() if n.startswith('Pictures/')])"),
                             out})
                        .toUtf8();
            // Python prints that list with single-quoted items, so "'Pictures/" is found only when
            // at least one picture entry exists.
            QVERIFY2(bytes.contains("'Pictures/"), bytes.constData());
        }
        for (const QString &mark : marks)
            QVERIFY2(bytes.contains(mark.toUtf8()), qPrintable(mark));
    }

    // HTML opens safely: the note's text is escaped, nothing runs and nothing is fetched.
    void htmlIsSafe_data() {
        // Rows: markup typed as text, a link to a javascript: target, a field that includes a
        // remote picture, and a font name holding quotes and tags. The last row uses its own head
        // without a colour table. Each row names the text that must still be shown.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("shown");
        QTest::newRow("script in the text")
            << QByteArray(RtfHead() + "\\pard <script>alert(1)</script> \\{x\\}\\par}")
            << QStringLiteral("<script>alert(1)</script>");
        QTest::newRow("script link")
            << QByteArray(
                   RtfHead() +
                   "\\pard {\\field{\\*\\fldinst HYPERLINK \"javascript:alert(1)\"}{\\fldrslt "
                   "clickme}}\\par}")
            << QStringLiteral("clickme");
        QTest::newRow("remote picture link")
            << QByteArray(RtfHead() + "\\pard {\\field{\\*\\fldinst INCLUDEPICTURE "
                                      "\"http://remote.example/p.png\"}{\\fldrslt pic}}\\par}")
            << QStringLiteral("pic");
        QTest::newRow("font name closing the style")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Evil'\"><script>x</script>;}}\\pard\\f0 "
                          "fontword\\par}")
            << QStringLiteral("fontword");
    }

    // Each check runs on the raw HTML, so escaped text such as "&lt;script" passes while any real
    // tag fails.
    void htmlIsSafe() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, shown);
        const QString out =
            exportNote(writeNote(QStringLiteral("unsafe.rtf"), rtf), ExportKind::Html);
        const QString html = QString::fromUtf8(readFile(out));
        QVERIFY2(!html.contains(QStringLiteral("<script"), Qt::CaseInsensitive), qPrintable(html));
        // "javascript:" appears only as the field's link target, so the link must not keep that
        // target anywhere in the file.
        QVERIFY(!html.contains(QStringLiteral("javascript:"), Qt::CaseInsensitive));
        QVERIFY2(
            !html.contains(QRegularExpression(QStringLiteral("src\\s*=\\s*[\"']?\\s*(https?:)?//"),
                                              QRegularExpression::CaseInsensitiveOption)),
            qPrintable(html));
        // Rejects CSS url( ... ), which could load something when the page opens.
        QVERIFY2(!html.contains(QRegularExpression(QStringLiteral("url\\s*\\("),
                                                   QRegularExpression::CaseInsensitiveOption)),
                 qPrintable(html));
        // The reader runs only when python3 is found; the shown text must survive as text, e.g.
        // the script row's tag decoded back from its entities.
        if (const std::optional<QString> text = ReadBack(ExportKind::Html, out))
            QVERIFY2(text->contains(shown), qPrintable(*text));
    }

    // Markdown shows the text as typed: nothing in it becomes HTML, a link or emphasis.
    void markdownShowsTextAsTyped() {
        // The note holds each kind of Markdown syntax: an HTML tag, emphasis stars and
        // underscores, a link, a code span, a lone backslash and table pipes.
        const QString typed =
            QStringLiteral("<script>alert(1)</script> a*b* [x](javascript:y) `c` _d_ \\ |e|");
        const QString out = exportNote(writeNote(QStringLiteral("typed.txt"), typed.toUtf8()),
                                       ExportKind::Markdown);
        const QString md = QString::fromUtf8(readFile(out));
        // Each character Markdown would read as HTML, a link or emphasis stands escaped.
        static const QRegularExpression bare(QStringLiteral("(^|[^\\\\])[<\\[*_`]"));
        QVERIFY2(!md.contains(bare), qPrintable(md));
        // ReadBack for Markdown always returns a value, since it needs no outside tool. Once the
        // backslashes are removed, the text must equal what was typed. Any escape other than a
        // backslash, such as an entity, would break the comparison.
        QCOMPARE(ReadBack(ExportKind::Markdown, out)->trimmed(), typed);
    }

    // A folder's PDF: its notes in the tree's order (subfolders first, names in their natural
    // order), each starting a page of its own under its path.
    void folderPdfPageOrder() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString folder = m_dir.filePath(QStringLiteral("Папка"));
        QByteArray longNote;
        for (int i = 0; i < 120; ++i)
            longNote += "line " + QByteArray::number(i) + "\n";
        writeFile(folder + QStringLiteral("/10.txt"), "ten\n");
        writeFile(folder + QStringLiteral("/2.txt"), longNote);
        writeFile(folder + QStringLiteral("/а.rtf"),
                  RtfHead() + "\\pard " + Cp1251(QStringLiteral("буква")) + "\\par}");
        writeFile(folder + QStringLiteral("/Б/z.txt"), "inner\n");
        writeFile(folder + QStringLiteral("/.hidden.txt"), "hidden\n");
        const QString out = m_dir.filePath(QStringLiteral("folder.pdf"));
        QString error;
        QStringList skipped;
        QVERIFY2(ExportFolderPdf(folder, out, PageSetup(), &error, &skipped), qPrintable(error));
        QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join(u'\n')));
        // SkipEmptyParts drops the empty piece after the final form feed.
        const QStringList pages = PdfPages(out).split(u'\f', Qt::SkipEmptyParts);
        QStringList headings;
        for (const QString &page : pages) {
            // The first non-blank line of each page. Only lines under the folder's name count, so
            // the long note's second page, which starts with its own text, adds no heading.
            const QString first = page.trimmed().section(u'\n', 0, 0).trimmed();
            if (first.startsWith(QStringLiteral("Папка/")))
                headings.append(first);
        }
        // Subfolder notes come first. Then "2" sorts before "10" because the numbers compare by
        // value, and the Cyrillic name comes after the digits.
        const QStringList expected = {QStringLiteral("Папка/Б/z.txt"),
                                      QStringLiteral("Папка/2.txt"), QStringLiteral("Папка/10.txt"),
                                      QStringLiteral("Папка/а.rtf")};
        QCOMPARE(headings, expected);
        // The long note runs over two pages; each other note fills one.
        QCOMPARE(pages.size(), expected.size() + 1);
        const QString all = pages.join(u'\f');
        QVERIFY(all.contains(QStringLiteral("буква")));
        // The last line of the long note proves its second page was written.
        QVERIFY(all.contains(QStringLiteral("line 119")));
        // Checks that the content of the excluded dot file is absent.
        QVERIFY(!all.contains(QStringLiteral("hidden")));
    }

    // A full disk leaves the older export whole and says why.
    void fullDiskKeepsOlderFile_data() {
        QTest::addColumn<int>("kind");
        for (const ExportKind kind : kKinds)
            QTest::newRow(qPrintable(KindName(kind))) << int(kind);
    }

    void fullDiskKeepsOlderFile() {
        QFETCH(int, kind);
        SmallFileSystem disk;
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        // The older export sits on the small file system, which is then filled; the note itself is
        // read from m_dir, so only the output lacks room.
        const QString out =
            disk.path() + QStringLiteral("note") + ExportExtension(ExportKind(kind));
        const QByteArray older = "the older export";
        writeFile(out, older);
        disk.fill();
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(writeNote(QStringLiteral("disk.rtf"), RichNote()), &doc, &state));
        QString error;
        // The export must fail with a reason and leave the older file byte for byte as it was.
        QVERIFY(!ExportNote(&doc, out, ExportKind(kind), PageSetup(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(out), older);
        disk.removeFiller();
    }

    void folderFullDiskKeepsOlderFile() {
        SmallFileSystem disk;
        if (!disk.isMounted())
            QSKIP("mounting a small file system needs root");
        const QString folder = m_dir.filePath(QStringLiteral("diskfolder"));
        writeFile(folder + QStringLiteral("/a.rtf"), RichNote());
        const QString out = disk.path() + QStringLiteral("folder.pdf");
        writeFile(out, "older");
        disk.fill();
        QString error;
        // Called without the skipped list, so that argument has a default.
        QVERIFY(!ExportFolderPdf(folder, out, PageSetup(), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(out), QByteArray("older"));
        disk.removeFiller();
    }

    // The paper is kept in the settings; a stored value that makes no page gives the default.
    void storedPageSetup_data() {
        // Sizes are a paper name or "WxH" in millimetres; an unknown name gives A4's 210×297.
        // Margins that do not fit fall back to the default left margin of 20. For example 150 +
        // 100 = 250 mm is wider than A4's 210 mm, and -5 is below zero.
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<QSizeF>("paperMm");
        QTest::addColumn<double>("expectedLeft");
        QTest::newRow("A5") << QStringLiteral("A5") << 10.0 << 12.0 << QSizeF(148, 210) << 10.0;
        QTest::newRow("custom") << QStringLiteral("100x150") << 5.0 << 5.0 << QSizeF(100, 150)
                                << 5.0;
        QTest::newRow("unknown size")
            << QStringLiteral("Z9") << 10.0 << 10.0 << QSizeF(210, 297) << 10.0;
        QTest::newRow("margins wider than the paper")
            << QStringLiteral("A4") << 150.0 << 100.0 << QSizeF(210, 297) << 20.0;
        QTest::newRow("negative margin")
            << QStringLiteral("A4") << -5.0 << 10.0 << QSizeF(210, 297) << 20.0;
    }

    void storedPageSetup() {
        QFETCH(QString, size);
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(QSizeF, paperMm);
        QFETCH(double, expectedLeft);
        const QString ini = m_dir.filePath(QStringLiteral("pref.ini"));
        // Removing the file makes Load start from defaults rather than from the previous row's
        // values.
        QFile::remove(ini);
        {
            Preferences prefs = Preferences::Load(ini);
            prefs.exportPageSize = size;
            prefs.exportMarginLeft = left;
            prefs.exportMarginRight = right;
            QVERIFY(prefs.Save(ini));
        }
        const PageSetup page = StoredPageSetup(Preferences::Load(ini));
        const QSizeF paper = page.size.size(QPageSize::Millimeter);
        // The size must match within 1 mm either way; the message prints the size actually found.
        QVERIFY2(qAbs(paper.width() - paperMm.width()) < 1 &&
                     qAbs(paper.height() - paperMm.height()) < 1,
                 qPrintable(QStringLiteral("%1x%2").arg(paper.width()).arg(paper.height())));
        QCOMPARE(page.margins.left(), expectedLeft);
        // What is stored comes back the same.
        Preferences again = Preferences::Load(ini);
        // Storing the loaded setup and reading it back must give an equal PageSetup.
        StorePageSetup(again, page);
        QVERIFY(again.Save(ini));
        QCOMPARE(StoredPageSetup(Preferences::Load(ini)), page);
    }

    // The command line: the kind follows the extension; a folder goes into one PDF.
    void commandLine_data() {
        // Exit code 0 means exported and 2 means refused: an unknown extension, or a folder sent
        // to any kind but PDF. The .TXT row shows that the extension matches without regard to
        // case.
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("html") << QStringLiteral("cli.html") << false << 0;
        QTest::newRow("upper-case extension") << QStringLiteral("cli.TXT") << false << 0;
        QTest::newRow("unknown extension") << QStringLiteral("cli.doc") << false << 2;
        QTest::newRow("folder to pdf") << QStringLiteral("clifolder.pdf") << true << 0;
        QTest::newRow("folder to odt") << QStringLiteral("clifolder.odt") << true << 2;
    }

    void commandLine() {
        QFETCH(QString, out);
        QFETCH(bool, folder);
        QFETCH(int, exitCode);
        const QString tool = QStringLiteral(QUILLO_DOC_EXECUTABLE);
        // The note sits alone in cli/, and the target is outside that folder, so folder mode
        // exports just this note and not its own output.
        const QString note = writeNote(QStringLiteral("cli/note.rtf"), RichNote());
        const QString target = m_dir.filePath(out);
        int code = -1;
        RunTool(tool, {QStringLiteral("export"), folder ? QFileInfo(note).path() : note, target},
                {}, &code);
        QCOMPARE(code, exitCode);
        // A refused export must leave no file at the target.
        QCOMPARE(QFileInfo::exists(target), exitCode == 0);
        // PDF bytes are not readable text, so the content check covers the other kinds;
        // "Пунктсписка" is the list item near the end of the note.
        if (exitCode == 0 && ExportKindOf(target) != ExportKind::Pdf)
            QVERIFY(QString::fromUtf8(readFile(target)).contains(QStringLiteral("Пунктсписка")));
    }
};

QTEST_MAIN(TestNoteExport)
#include "tst_noteexport.moc"
