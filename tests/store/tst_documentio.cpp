/*
 * Tests the note files' reading and writing. LoadDocumentFile chooses RTF or plain text by the
 * bytes, not the name, and refuses binary files. It records the encoding, byte-order mark, line
 * ending and file identity in DocumentFileState. SaveDocumentFile writes the document back through
 * that state in the chosen DocumentKind, keeping permissions and leaving the old bytes whenever
 * writing fails. FileChangedSince compares the file on disk with the state. Further tests cover
 * the naming of conflict, rescue and labelled copies within the 255-byte name limit, the extension
 * helpers and the texts for byte counts. All tests share one temporary folder owned by the test
 * object, so they use distinct file names. POSIX calls stand in for pipes, full disks and sync
 * tools.
 */
#include "store/documentio.h"

#include "platform/atomicfile.h"
#include "platform/nativepath.h"

#include "packages/packagecomponent.h"
#include "rtf/rtfwriter.h"

#include "fulldisk.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Builds a document of one bold run and writes it with WriteRtf, giving real RTF bytes that hold a
// bold control word.
QByteArray boldRtf(const QString &text) {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(text, bold);
    return WriteRtf(&doc);
}

} // namespace

class TestDocumentIo : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every file the tests make lies in the one temporary folder, which is removed together with
    // the test object.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void loadsByContentAndKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        // In each row, name is the file name, bytes its contents, text the expected plain text and
        // bold whether the first letter loads bold. Upper-case extensions are recognised, and RTF
        // content inside a .txt file is still read as RTF. An empty .rtf file opens as an empty
        // document.
        QTest::newRow("rtf") << "a.rtf" << boldRtf("Привет") << "Привет" << true;
        QTest::newRow("zotix upper case") << "b.ZOTIX" << boldRtf("note") << "note" << true;
        QTest::newRow("utf-8 text")
            << "c.txt" << QByteArray("строка\nвторая") << "строка\nвторая" << false;
        QTest::newRow("any extension")
            << "d.log" << QByteArray("{not rtf}") << "{not rtf}" << false;
        QTest::newRow("no extension") << "e" << QByteArray("plain") << "plain" << false;
        QTest::newRow("rtf inside a .txt") << "f.txt" << boldRtf("rich") << "rich" << true;
        QTest::newRow("empty new rtf document") << "g.rtf" << QByteArray() << "" << false;
    }
    void loadsByContentAndKind() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        writeFile(path(name), bytes);
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(path(name), &doc, &state));
        QVERIFY(state.loaded);
        QCOMPARE(doc.toPlainText(), text);
        // Position 1 lies after the first letter, so charFormat gives that letter's format.
        // Weights at or above Bold count as bold.
        if (!text.isEmpty()) {
            QTextCursor first(&doc);
            first.setPosition(1);
            QCOMPARE(first.charFormat().fontWeight() >= QFont::Bold, bold);
        }
        // Loading must not leave the loading itself as an undo step.
        QVERIFY(!doc.isUndoAvailable());
    }

    void unloadableFilesLeaveNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain text named .rtf") << "plain.rtf" << QByteArray("just text");
        QTest::newRow("binary named .zotix") << "bin.zotix" << QByteArray("\x00\x01\x02", 3);
        // The empty name stands for a path that never exists: the "missing.rtf" set as the default
        // below.
        QTest::newRow("missing") << "" << QByteArray();
        QTest::newRow("folder") << "folder" << QByteArray();
        QTest::newRow("pipe") << "pipe.txt" << QByteArray();
    }
    void unloadableFilesLeaveNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QString file = path(QStringLiteral("missing.rtf"));
        if (name == QLatin1String("folder")) {
            file = path(name);
            QDir().mkpath(file);
        } else if (name == QLatin1String("pipe.txt")) {
            file = path(name);
            QFile::remove(file);
            // A named pipe would block a plain read. The load must fail instead of waiting for a
            // writer.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (!name.isEmpty()) {
            file = path(name);
            writeFile(file, bytes);
        }
        QTextDocument doc;
        // Old contents and loaded = true are set first, so the checks show that a failed load
        // clears both.
        doc.setPlainText(QStringLiteral("previous document"));
        DocumentFileState state;
        state.loaded = true;
        QString error;
        QVERIFY(!LoadDocumentFile(file, &doc, &state, &error)); // and no hang on the pipe
        QVERIFY(!state.loaded);
        QVERIFY(doc.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void plainTextIsWrittenBackAsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoding");
        // Each row gives a file's bytes and the encoding name LoadDocumentFile should record for
        // them.
        QTest::newRow("utf-8") << QByteArray("Привет, мир\n") << QByteArray("UTF-8");
        QTest::newRow("utf-8 with mark and CR LF")
            << QByteArray("\xEF\xBB\xBFПервая\r\nВторая\r\n") << QByteArray("UTF-8");
        QTest::newRow("windows-1251 with CR LF")
            << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0") << QByteArray("windows-1251");
    }
    void plainTextIsWrittenBackAsRead() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoding);
        const QString file = path(QStringLiteral("plain.txt"));
        writeFile(file, bytes);
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));
        QCOMPARE(state.encoding, encoding);
        // CR LF pairs become plain line breaks in the document. The ending is kept in the state
        // alone.
        QVERIFY(!doc.toPlainText().contains(QLatin1Char('\r')));
        // The file is overwritten, so the comparison below shows the bytes were rebuilt from the
        // document and the state, not left from the old file.
        writeFile(file, "something else entirely");
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::Text, &state));
        QCOMPARE(readFile(file), bytes);
    }

    void textKindDropsFormattingRichKindKeepsIt() {
        const QString file = path(QStringLiteral("kinds.rtf"));
        writeFile(file, boldRtf("жирный"));
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::RichText, &state));
        // Rich text saves as RTF holding the bold control word. Text saves only the letters, in
        // UTF-8, with the bold dropped.
        QVERIFY(readFile(file).startsWith("{\\rtf"));
        QVERIFY(readFile(file).contains("\\b"));
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::Text, &state));
        QCOMPARE(readFile(file), QString("жирный").toUtf8());
    }

    // A picture is no text: plain text holds the letters around it and nothing for it,
    // while a U+FFFC that was text in a plain file stays.
    void plainTextHoldsNoPictureMarks_data() {
        // before and after are the text around an optional picture. written is the expected file
        // contents.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("picture between words")
            << "до " << true << " после" << QByteArray("до  после");
        QTest::newRow("picture alone") << "" << true << "" << QByteArray();
        QTest::newRow("picture at the end") << "текст" << true << "" << QByteArray("текст");
        QTest::newRow("U+FFFC typed as text") << QString::fromUtf16(u"a\uFFFCb") << false << ""
                                              << QByteArray("a\xEF\xBF\xBC"
                                                            "b");
    }
    void plainTextHoldsNoPictureMarks() {
        QFETCH(QString, before);
        QFETCH(bool, picture);
        QFETCH(QString, after);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(before);
        if (picture) {
            // The image is registered as a document resource under "pic", then inserted by that
            // name. The document holds it as one object character.
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), image);
            QTextImageFormat format;
            format.setName(QStringLiteral("pic"));
            cursor.insertImage(format);
        }
        cursor.insertText(after);
        const QString file = path(QStringLiteral("picture.txt"));
        DocumentFileState state;
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::Text, &state));
        QTEST(readFile(file), "written");
    }

    void formattingLostInPlainText_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("loses");
        // Rows where plain text loses nothing: no formatting at all, the base font throughout, and
        // black text. Every other row adds something plain text cannot hold.
        for (const char *plain : {"nothing", "one font throughout", "black text"})
            QTest::newRow(plain) << plain << false;
        for (const char *rich :
             {"bold", "italic", "underline", "strike-through", "colour", "highlight", "second font",
              "second size", "centred", "list", "table", "picture", "link"})
            QTest::newRow(rich) << rich << true;
    }
    void formattingLostInPlainText() {
        QFETCH(QString, what);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        // The first run always uses the base font and size. The result depends only on what the
        // second run or a later block adds.
        QTextCharFormat base;
        base.setFontFamilies({QStringLiteral("Arial")});
        base.setFontPointSize(12);
        cursor.insertText(QStringLiteral("первая строка "), base);
        QTextCharFormat f = base;
        if (what == "bold")
            f.setFontWeight(QFont::Bold);
        else if (what == "italic")
            f.setFontItalic(true);
        else if (what == "underline")
            f.setFontUnderline(true);
        else if (what == "strike-through")
            f.setFontStrikeOut(true);
        else if (what == "colour")
            f.setForeground(QColor(200, 0, 0));
        else if (what == "black text")
            f.setForeground(QColor(Qt::black));
        else if (what == "highlight")
            f.setBackground(Qt::yellow);
        else if (what == "second font")
            f.setFontFamilies({QStringLiteral("Courier New")});
        else if (what == "second size")
            f.setFontPointSize(20);
        else if (what == "link") {
            f.setAnchor(true);
            f.setAnchorHref(QStringLiteral("https://example.org"));
        }
        // "nothing" inserts the second run with the base format, since f is cleared here. "one
        // font throughout" adds one more base run, so every run shares the base.
        if (what == "nothing")
            f = QTextCharFormat();
        else if (what == "one font throughout")
            cursor.insertText(QStringLiteral("ещё"), base);
        cursor.insertText(QStringLiteral("вторая"), what == "nothing" ? base : f);
        // These rows add a block-level feature after the runs: a centred paragraph, a list, a
        // table or a picture.
        if (what == "centred") {
            QTextBlockFormat centred;
            centred.setAlignment(Qt::AlignHCenter);
            cursor.insertBlock(centred, base);
        } else if (what == "list") {
            cursor.insertList(QTextListFormat::ListDisc);
        } else if (what == "table") {
            cursor.insertTable(1, 2);
        } else if (what == "picture") {
            QTextImageFormat picture;
            picture.setName(QStringLiteral("pic"));
            cursor.insertImage(picture);
        }
        // QTEST compares the result with the row's "loses" column.
        QTEST(PlainTextLosesFormatting(&doc), "loses");
    }

    void saveReplacesAtomicallyKeepingPermissions() {
        const QString file = path(QStringLiteral("perm.txt"));
        writeFile(file, "old");
        // The file is set to read-write for its owner and read for its group, to see whether a
        // replaced file keeps them.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
        QTextDocument doc(QStringLiteral("new"));
        DocumentFileState state;
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::Text, &state));
        QCOMPARE(readFile(file), QByteArray("new"));
        // The mask 0x7077 keeps the owner, group and other bits and leaves out Qt's 0x0700 flags
        // for the current user.
        QCOMPARE(QFile::permissions(file) & 0x7077, // owner, group and others
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        // After its own save, the state already describes the new file, so no outside change is
        // reported.
        QVERIFY(!FileChangedSince(file, state));
        // Only one file name holds "perm", so no temporary file is left after the atomic replace.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("perm").size(), 1);
    }

    void readOnlyFileIsNotReplaced() {
        const QString file = path(QStringLiteral("readonly.txt"));
        writeFile(file, "keep me");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QTextDocument doc(QStringLiteral("edited"));
        DocumentFileState state;
        QString error;
        // The owner has no write permission, so the save fails with an error text and the old
        // bytes stay.
        QVERIFY(!SaveDocumentFile(file, &doc, DocumentKind::Text, &state, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(file), QByteArray("keep me"));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void failingWriteLeavesOldContent() {
        // A file size limit makes the write fail part-way, as a full disk would.
        const QString file = path(QStringLiteral("full.txt"));
        const QByteArray old(3000, 'o');
        writeFile(file, old);
        // 200000 characters are far over the 65536-byte limit set below, so the write stops
        // part-way.
        QTextDocument doc(QString(200000, QLatin1Char('n')));
        DocumentFileState state;
        QString error;
        // Exceeding RLIMIT_FSIZE sends SIGXFSZ, which would end the process. Ignored, it lets the
        // write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 65536;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool ok = SaveDocumentFile(file, &doc, DocumentKind::Text, &state, &error);
        // The old limit is restored right after the save, before any check that could end the test
        // early.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QVERIFY2(!error.isEmpty(), "the system's reason is passed on");
        QCOMPARE(readFile(file), old);
        // No half-written file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("full").size(), 1);
    }

    void changeByAnotherProgramIsSeen() {
        const QString file = path(QStringLiteral("watched.txt"));
        writeFile(file, "mine");
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));
        QVERIFY(!FileChangedSince(file, state));
        // The new contents differ in both bytes and size from what was loaded.
        writeFile(file, "theirs, longer");
        QVERIFY(FileChangedSince(file, state));
    }

    // A full disk fails the save of even the smallest note, and the note keeps its content.
    void fullDiskKeepsTheNote() {
        // SmallFileSystem mounts a small tmpfs, which needs root. Without it the test is skipped.
        SmallFileSystem disk;
        if (!disk.isMounted())
            QSKIP("needs root to mount a small tmpfs");
        const QString file = disk.path() + QStringLiteral("note.rtf");
        const QByteArray old = boldRtf(QStringLiteral("old"));
        writeFile(file, old);
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));
        QTextCursor(&doc).insertText(QStringLiteral("new "));
        // After fill the disk has no room, so even a small save fails. Once removeFiller frees
        // space, the same document and state save normally.
        disk.fill();
        QString error;
        QVERIFY(!SaveDocumentFile(file, &doc, DocumentKind::RichText, &state, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(file), old);
        disk.removeFiller();
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::RichText, &state, &error));
        QVERIFY(readFile(file).contains("new"));
    }

    // Pictures, archives, programs and anything holding NUL bytes are no documents: they are
    // never shown as text, so they can never be written back.
    void binaryFilesAreNotDocuments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Each row holds a known file signature or NUL bytes. The last row is PNG bytes under an
        // .rtf name, so the content decides, not the extension.
        QTest::newRow("png") << "p.png" << QByteArray("\x89PNG\r\n\x1a\n-----IHDR", 18);
        QTest::newRow("pdf") << "d.pdf" << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        QTest::newRow("zip") << "a.zip" << QByteArray("PK\x03\x04\x14\x00", 6);
        QTest::newRow("mp4") << "v.mp4"
                             << QByteArray("\x00\x00\x00\x18"
                                           "ftypmp42",
                                           12);
        QTest::newRow("nul in text") << "n.txt" << QByteArray("text\0more", 9);
        QTest::newRow("large binary") << "big.bin" << QByteArray(3 << 20, '\0');
        QTest::newRow("png named rtf") << "p.rtf" << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void binaryFilesAreNotDocuments() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        writeFile(path(name), bytes);
        QTextDocument doc;
        DocumentFileState state;
        QString error;
        QVERIFY(!LoadDocumentFile(path(name), &doc, &state, &error));
        QVERIFY(!state.loaded);
        QVERIFY(doc.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    // A plain-text note read and written back without an edit comes out byte for byte: its
    // encoding, its mark, its line ending and every character it holds.
    void plainTextComesBackAsItWas_data() {
        QTest::addColumn<QByteArray>("bytes");
        // written is the expected result, left empty when it equals the original bytes. text is
        // the document's text with line breaks as "\n".
        QTest::addColumn<QByteArray>("written"); // empty: the same bytes
        QTest::addColumn<QString>("text");
        const QString words = QStringLiteral("Да\nнет");
        QTest::newRow("utf-16le") << QByteArray(
                                         "\xff\xfe\x14\x04\x30\x04\n\x00\x3d\x04\x35\x04\x42\x04",
                                         14)
                                  << QByteArray() << words;
        QTest::newRow("utf-16be") << QByteArray(
                                         "\xfe\xff\x04\x14\x04\x30\x00\n\x04\x3d\x04\x35\x04\x42",
                                         14)
                                  << QByteArray() << words;
        QTest::newRow("utf-32le") << QByteArray("\xff\xfe\x00\x00\x41\x00\x00\x00\x0d\x00\x00\x00"
                                                "\x0a\x00\x00\x00\x42\x00\x00\x00",
                                                20)
                                  << QByteArray() << QStringLiteral("A\nB");
        QTest::newRow("no-break space, line separator, tab")
            << QByteArray("a\xc2\xa0"
                          "b\xe2\x80\xa8"
                          "c\td\r\ne")
            << QByteArray() << QStringLiteral("a\u00a0b\u2028c\td\ne");
        QTest::newRow("cr only") << QByteArray("one\rtwo\r") << QByteArray()
                                 << QStringLiteral("one\ntwo\n");
        // The file has two CR LF endings and one LF, so saving writes CR LF after every line.
        QTest::newRow("mixed: the most frequent ending")
            << QByteArray("a\r\nb\r\nc\nd") << QByteArray("a\r\nb\r\nc\r\nd")
            << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n") << QByteArray()
                                      << QStringLiteral("Привет\n");
    }
    void plainTextComesBackAsItWas() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, written);
        QFETCH(QString, text);
        const QString file = path(QStringLiteral("form.txt"));
        writeFile(file, bytes);
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));
        // toRawText keeps the U+2029 paragraph separators, which are turned into "\n" for the
        // comparison. A U+2028 typed in the file stays as it is.
        QCOMPARE(doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
        QVERIFY(SaveDocumentFile(file, &doc, DocumentKind::Text, &state));
        QCOMPARE(readFile(file), written.isEmpty() ? bytes : written);
    }

    // Sync tools copy with the old modification time: a same-size change is still seen, and
    // a file rewritten with the same bytes is no change.
    void changeWithSameSizeAndOldTime() {
        const QString file = path(QStringLiteral("synced.txt"));
        writeFile(file, "version one");
        struct stat before {};
        // The original times are read first, so they can be put back after each rewrite.
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
        QTextDocument doc;
        DocumentFileState state;
        QVERIFY(LoadDocumentFile(file, &doc, &state));

        // utimensat sets the access and modification times back to the ones read before loading,
        // as a sync tool copying with old times would.
        const auto keepOldTimes = [&] {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
        };
        // The same bytes with the old times count as no change.
        writeFile(file, "version one");
        keepOldTimes();
        QVERIFY(!FileChangedSince(file, state));
        // "version two" has the same 11 bytes and the same times, yet is seen as a change.
        writeFile(file, "version two");
        keepOldTimes();
        QVERIFY(FileChangedSince(file, state));
    }

    void longestNameIsSaved() {
        // 251 letters plus ".rtf" make 255 bytes, the common limit for one file name.
        const QString file = path(QString(251, QLatin1Char('x')) + QStringLiteral(".rtf"));
        QTextDocument doc(QStringLiteral("long"));
        DocumentFileState state;
        QString error;
        QVERIFY2(SaveDocumentFile(file, &doc, DocumentKind::RichText, &state, &error),
                 qPrintable(error));
        QVERIFY(readFile(file).startsWith("{\\rtf"));
    }

    void conflictCopyNames() {
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
        // The copy name inserts the label and the time before the extension. A dot in a folder
        // name is not taken as the file's extension.
        QCOMPARE(ConflictCopyPath("/s/UserFiles/Заметка.rtf", when),
                 QString("/s/UserFiles/Заметка (конфликт 2024-03-05 07-08-09).rtf"));
        QCOMPARE(ConflictCopyPath("/s.d/UserFiles/README", when),
                 QString("/s.d/UserFiles/README (конфликт 2024-03-05 07-08-09)"));
        const QString taken = ConflictCopyPath(path("n.txt"), when);
        // Once the first copy name is taken, the next one gets " 2" after the time.
        writeFile(taken, "x");
        QCOMPARE(ConflictCopyPath(path("n.txt"), when),
                 path("n (конфликт 2024-03-05 07-08-09 2).txt"));
    }

    void copyNamesOfLongNamesFit_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        // Each name is as long as the file system allows, in bytes.
        QTest::newRow("Latin") << QString(251, QLatin1Char('x')) << ".rtf";
        // 124 two-byte letters, 3 ASCII letters and 4 bytes of extension make 255 bytes.
        QTest::newRow("Cyrillic") << QString(124, QChar(0x0436)) + "abc"
                                  << ".txt";
        // 62 four-byte characters (248 bytes), 3 letters and 4 bytes of extension make 255 bytes.
        QTest::newRow("four-byte characters")
            << QString::fromUcs4(U"\U0001F600").repeated(62) + "abc"
            << ".rtf";
        // Bytes that are not UTF-8 become a name through PathFromNative, and must come back as the
        // same bytes.
        QTest::newRow("bytes of Windows-1251") << PathFromNative(QByteArray(251, '\xE6')) << ".txt";
        // "x." plus 253 letters: the empty extension column means no made name keeps an extension
        // after its closing parenthesis.
        QTest::newRow("dot inside a long name") << "x." + QString(253, QLatin1Char('y')) << "";
    }

    // Every copy made from a note's name fits the file system, however long the name: its
    // name is shortened by whole characters, and its extension stays.
    void copyNamesOfLongNamesFit() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        const QString note = path(name + extension);
        // Precondition: the note's own name takes exactly 255 bytes.
        QCOMPARE(NativePath(LastPathPart(note)).size(), 255);
        QVERIFY(WriteFileAtomically(note, "note"));
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
        // The rescue folder must exist before a rescue copy can be written into it.
        QVERIFY(QDir().mkpath(RescueFolder()));
        // The second pass finds the first pass's copies in place, so counters are added, and those
        // names must fit too.
        for (int copy = 0; copy < 2; ++copy) { // the second one beside the first
            for (const QString &made :
                 {ConflictCopyPath(note, when), RescueCopyPath(note, when),
                  LabelledCopyPath(note, "до восстановления " + CopyTimeLabel(when))}) {
                const QString madeName = LastPathPart(made);
                QVERIFY2(NativePath(madeName).size() <= 255, qPrintable(made));
                // More than 200 bytes means the name was shortened only as much as needed.
                QVERIFY2(NativePath(madeName).size() > 200, qPrintable(made));
                QVERIFY2(made.endsWith(")" + extension), qPrintable(made));
                // Cut between characters: the name reads back as the same characters.
                QCOMPARE(PathFromNative(NativePath(madeName)), madeName);
                // The shortened part before " (" is the start of the note's own name.
                QVERIFY(name.startsWith(madeName.left(madeName.indexOf(" ("))));
                QString error;
                QVERIFY2(WriteFileAtomically(made, "copy", &error), qPrintable(error));
            }
        }
    }

    void extensions_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("result");
        // Each row holds the chosen path, the current document's path and the expected result. An
        // empty result means no extension was added.
        QTest::newRow("has its own") << "/d/copy.txt"
                                     << "/d/a.rtf"
                                     << "/d/copy.txt";
        QTest::newRow("takes the current one") << "/d/copy"
                                               << "/d/a.zotix"
                                               << "/d/copy.zotix";
        // The current note has no extension, and ".local" is a folder, so nothing is added.
        QTest::newRow("dots in folders do not count") << "/h/.local/copy"
                                                      << "/h/.local/UserFiles/note"
                                                      << "";
        QTest::newRow("no current document") << "/d/copy"
                                             << ""
                                             << "";
    }
    void extensions() {
        QFETCH(QString, chosen);
        QFETCH(QString, current);
        QFETCH(QString, result);
        QCOMPARE(WithDocumentExtension(chosen, current), result);
    }

    void kindChangePaths() {
        // Only the last extension is replaced. A name without one gets the new extension added,
        // whatever dots the folders hold.
        QCOMPARE(PathWithExtension("/d/a.zotix", "txt"), QString("/d/a.txt"));
        QCOMPARE(PathWithExtension("/d/a.b.txt", "rtf"), QString("/d/a.b.rtf"));
        QCOMPARE(PathWithExtension("/h/.local/UserFiles/note", "rtf"),
                 QString("/h/.local/UserFiles/note.rtf"));
    }

    void sizeWithDigitGroups() {
        // Digit groups come out as "1,234,567" under the US locale, and the same form is given
        // after switching to the C locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(FormatByteSize(0), QString("0 bytes"));
        QCOMPARE(FormatByteSize(999), QString("999 bytes"));
        QCOMPARE(FormatByteSize(1234567), QString("1,234,567 bytes"));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(FormatByteSize(1234), QString("1,234 bytes"));
    }

    void byteCountInRussian_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // The rows follow Russian plural forms: endings 2–4 take "байта", and 0, 1, 5–20 and teen
        // numbers such as 12 and 113 take "байт". The grouped row ends in 2 and takes "байта".
        QTest::newRow("none") << qint64(0) << QString("0 байт");
        QTest::newRow("one") << qint64(1) << QString("1 байт");
        QTest::newRow("two") << qint64(2) << QString("2 байта");
        QTest::newRow("four") << qint64(4) << QString("4 байта");
        QTest::newRow("five") << qint64(5) << QString("5 байт");
        QTest::newRow("twelve") << qint64(12) << QString("12 байт");
        QTest::newRow("twenty-one") << qint64(21) << QString("21 байт");
        QTest::newRow("twenty-three") << qint64(23) << QString("23 байта");
        QTest::newRow("hundred and thirteen") << qint64(113) << QString("113 байт");
        QTest::newRow("560") << qint64(560) << QString("560 байт");
        QTest::newRow("grouped") << qint64(1234562) << QString("1,234,562 байта");
    }
    // The program's own texts give sizes in Russian, not "560 bytes".
    void byteCountInRussian() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The US locale is set while both texts are made, to show it does not change them. It is
        // put back before the comparisons, so a failure leaves the default locale as before.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString shown = ByteCountText(bytes);
        // The package windows' sizes ("Новый размер: ...", the selected entries' size).
        const QString packageSize = PackageComponent::FormatSize(bytes);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, text);
        QCOMPARE(packageSize, text);
    }
};

QTEST_MAIN(TestDocumentIo)
#include "tst_documentio.moc"
