/*
 * Tests the search of note text under the user files folder of a TemporaryHome created before each
 * test and dropped after it. A fixture of notes covers RTF in several code pages with parts that
 * are not shown, plain text in UTF-16, Windows-1251 and UTF-8, a binary file, a dot folder and a
 * subfolder. SearchNotesNow is run with and without its text cache. The tests check what the cache
 * holds, that it follows changed files and that it is rebuilt when damaged. Further tests cover
 * the plain-text decoding of NoteText, line reporting, the cancellation of TextSearch and the
 * command-line tool. Files are written first, then waitPastChanges runs, so that the first search
 * can fill the cache.
 */
#include "search/notetext.h"
#include "platform/nativepath.h"
#include "search/textcache.h"
#include "search/textmatcher.h"
#include "search/textsearch.h"
#include "store/paths.h"
#include "store/textcodec.h"

#include "temporaryhome.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <time.h>

// Registering SearchOptions lets it be used as a QTest data column.
Q_DECLARE_METATYPE(SearchOptions)

namespace {

// Cyrillic text as an RTF writer stores it: "\'hh" escapes of Windows-1251.
QByteArray escaped1251(const QString &text) {
    // Bytes below 0x80 pass through unchanged; each other byte becomes a backslash, a quote and
    // two lowercase hex digits, so 0xcf becomes "\'cf".
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    QByteArray out;
    for (const char c : bytes) {
        if (uchar(c) < 0x80)
            out += c;
        else
            out += "\\'" + QByteArray::number(uchar(c), 16);
    }
    return out;
}

QByteArray utf16le(const QString &text) {
    // A byte-order mark followed by the string's UTF-16 code units, copied as they lie in memory,
    // two bytes per unit.
    QByteArray out("\xFF\xFE");
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return out;
}

// The notes every case searches, by their paths below UserFiles.
QList<std::pair<QString, QByteArray>> fixtureNotes() {
    const QByteArray rtf1251 = "{\\rtf1\\ansi\\ansicpg1251\\deff0";
    return {
        {"cp1251.rtf",
         rtf1251 +
             "{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}"
             "{\\info{\\title " +
             escaped1251("Заголовок") + "}}\\f0 " + escaped1251("Привет мир") + "\\par}"},
        {"cp1252.rtf",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 Caf\\'e9 "
         "cr\\'e8me\\par}"},
        // The font's charset names the code page, not the document's.
        {"fontcharset.rtf",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset204 "
         "Arial Cyr;}}\\f0 Text {\\f1 \\'e4\\'ee\\'ec}\\par}"},
        {"unicode.rtf", "{\\rtf1\\ansi\\uc2 \\u1046??\\u1091\\'3f\\'3f{\\uc1 \\u1082?}\\par}"},
        {"hidden.rtf",
         rtf1251 + "{\\fonttbl{\\f0 Garamond;}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator " +
             escaped1251("Писатель") + ";}{\\v " + escaped1251("скрытое") + "} " +
             escaped1251("видимое") + " {\\pict\\pngblip 89504e47}{\\*\\bkmkstart " +
             escaped1251("закладка") +
             "}{\\field{\\*\\fldinst HYPERLINK \"http://example.org\"}"
             "{\\fldrslt link}}\\par}"},
        {"split.rtf", rtf1251 + " " + escaped1251("пол") + "{\\b " + escaped1251("овин") + "}" +
                          escaped1251("ка") + "\\par}"},
        // The Unicode half of a \upr pair is the text; \bin data is no text.
        {"upr.rtf", "{\\rtf1\\ansi{\\upr{ANSIVERSION}{\\*\\ud{\\u1102?\\u1085?\\u1080?}}} "
                    "{\\pict\\bin5 {}}\\}}after\\par}"},
        {"utf16.txt", utf16le(QStringLiteral("Утка плывёт\n"))},
        {"cp1251.txt", QStringEncoder("windows-1251").encode(QStringLiteral("Старая заметка\r\n"))},
        {"yo.txt", QStringLiteral("ёжик и елка\n").toUtf8()},
        {"word.txt", QStringLiteral("кошка кошками\n").toUtf8()},
        {"binary.txt", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) + QStringLiteral("ёжик").toUtf8()},
        {".hidden/yo.txt", QStringLiteral("ёжик\n").toUtf8()},
        {"Папка/deep.txt", QStringLiteral("глубоко\n").toUtf8()},
    };
}

// Waits until the clock that stamps files has passed every note's change time: the text
// cache keeps only notes that did not change in the clock's present tick.
void waitPastChanges() {
    // Takes the newest status-change time, in nanoseconds, over every file including hidden ones
    // and those in subfolders; files that cannot be stat'ed are skipped.
    qint64 newest = 0;
    QDirIterator it(UserFilesFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat info {};
        if (::stat(NativePath(it.next()).constData(), &info) == 0)
            newest = std::max(newest, qint64(info.st_ctim.tv_sec) * 1000000000 +
                                          info.st_ctim.tv_nsec);
    }
    // Polls the coarse real-time clock every millisecond until it is strictly past that time. For
    // example, if the newest change is at 5.004 s and the clock still reads 5.004 s, the loop
    // sleeps and reads the clock again.
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (qint64(now.tv_sec) * 1000000000 + now.tv_nsec > newest)
            return;
        QTest::qSleep(1);
    }
}

// Waiting after writing lets the first search in each test store every fixture note in the cache.
void writeFixture() {
    for (const auto &[path, bytes] : fixtureNotes())
        writeFile(UserFilesFolder() + path, bytes);
    waitPastChanges();
}

// Keeps the order the search returns, so the expected lists in the tests must follow that order.
QStringList paths(const QList<NoteMatches> &notes) {
    QStringList out;
    for (const NoteMatches &n : notes)
        out << n.path;
    return out;
}

} // namespace

// Fields and fixtures are fresh for each row: init runs before every test function call, including
// each data row, and cleanup runs after it.
class TestTextSearch : public QObject {
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void findsVisibleText_data();
    void findsVisibleText();
    void cacheKeepsFoldedText();
    void cacheNeverStale_data();
    void cacheNeverStale();
    void damagedCacheIsMadeAgain_data();
    void damagedCacheIsMadeAgain();
    void plainTextAsTheEditorReadsIt_data();
    void plainTextAsTheEditorReadsIt();
    void reportsLines();
    void newSearchCancelsTheRunning();
    void commandLine_data();
    void commandLine();

private:
    std::unique_ptr<TemporaryHome> m_home;
};

// The rows marked none name text that lies only in parts of the RTF that are not shown, so the
// search must not find it.
void TestTextSearch::findsVisibleText_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<SearchOptions>("options");
    QTest::addColumn<QStringList>("expected");
    const SearchOptions plain;
    SearchOptions matchCase;
    matchCase.matchCase = true;
    SearchOptions word;
    word.wholeWord = true;
    SearchOptions yoApart;
    // Turning sameYo off makes е and ё distinct letters.
    yoApart.sameYo = false;
    const QStringList none;

    QTest::newRow("cp1251 escapes, any case") << "ПРИВЕТ" << plain << QStringList{"cp1251.rtf"};
    QTest::newRow("cp1252 escapes") << "CAFÉ CRÈME" << plain << QStringList{"cp1252.rtf"};
    QTest::newRow("the font's code page") << "дом" << plain << QStringList{"fontcharset.rtf"};
    QTest::newRow("\\u with \\uc") << "жук" << plain << QStringList{"unicode.rtf"};
    // The question marks are fallback characters that the reader skips, so "ж?" matches nothing.
    QTest::newRow("stand-ins of \\u") << "ж?" << plain << none;
    QTest::newRow("font name") << "Tahoma" << plain << none;
    QTest::newRow("font name 2") << "Garamond" << plain << none;
    QTest::newRow("style name") << "Normal" << plain << none;
    QTest::newRow("colour table") << "red255" << plain << none;
    QTest::newRow("document title") << "Заголовок" << plain << none;
    QTest::newRow("generator") << "Писатель" << plain << none;
    QTest::newRow("hidden text") << "скрытое" << plain << none;
    QTest::newRow("picture data") << "89504e47" << plain << none;
    QTest::newRow("bookmark") << "закладка" << plain << none;
    QTest::newRow("field instruction") << "example" << plain << none;
    QTest::newRow("field result") << "link" << plain << QStringList{"hidden.rtf"};
    QTest::newRow("ANSI half of \\upr") << "ANSIVERSION" << plain << none;
    QTest::newRow("Unicode half of \\upr") << "юни" << plain << QStringList{"upr.rtf"};
    QTest::newRow("after \\bin") << "after" << plain << QStringList{"upr.rtf"};
    QTest::newRow("control word") << "pngblip" << plain << none;
    QTest::newRow("shown text") << "видимое" << plain << QStringList{"hidden.rtf"};
    QTest::newRow("word split by bold") << "половинка" << plain << QStringList{"split.rtf"};
    QTest::newRow("UTF-16 with ё") << "плывет" << plain << QStringList{"utf16.txt"};
    QTest::newRow("Windows-1251 text") << "старая заметка" << plain << QStringList{"cp1251.txt"};
    QTest::newRow("е finds ё") << "ежик" << plain << QStringList{"yo.txt"};
    QTest::newRow("ё finds е") << "ёлка" << plain << QStringList{"yo.txt"};
    QTest::newRow("е and ё apart") << "ежик" << yoApart << none;
    QTest::newRow("case counts") << "кошка" << matchCase << QStringList{"word.txt"};
    QTest::newRow("case counts, other case") << "Кошка" << matchCase << none;
    QTest::newRow("whole word") << "кошка" << word << QStringList{"word.txt"};
    QTest::newRow("part of a word, whole") << "кошк" << word << none;
    QTest::newRow("part of a word") << "кошк" << plain << QStringList{"word.txt"};
    QTest::newRow("subfolder") << "ГЛУБОКО" << plain << QStringList{"Папка/deep.txt"};
    QTest::newRow("no such text") << "нетакого" << plain << none;
}

// Every row must give the same paths in all four passes.
void TestTextSearch::findsVisibleText() {
    QFETCH(QString, query);
    QFETCH(SearchOptions, options);
    QFETCH(QStringList, expected);
    writeFixture();
    // Read from the notes, then with the text cache the first search made, then once the
    // cache is deleted.
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), query, options, nullptr)), expected);
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), query, options)), expected);
    // The cached search leaves the cache file in the program folder.
    QVERIFY(QFile::exists(TextCache::fileIn(ProgramFolder())));
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), query, options)), expected);
    QVERIFY(QFile::remove(TextCache::fileIn(ProgramFolder())));
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), query, options)), expected);
}

void TestTextSearch::cacheKeepsFoldedText() {
    writeFixture();
    // This search runs without a cache and serves as the reference for what the cached search must
    // report.
    const QList<NoteMatches> uncached = SearchNotesNow(UserFilesFolder(), "мир", {}, nullptr);
    QCOMPARE(SearchNotesNow(UserFilesFolder(), "мир", {}).size(), 1);
    // Another process's view of the file: the texts as a search without options folds them.
    TextCache cache(TextCache::fileIn(ProgramFolder()));
    const auto snapshot = cache.snapshot();
    // Looks up a note by its native path and returns the stored text, or "(none)" when the note
    // has no entry.
    const auto text = [&](const QString &note) {
        const qsizetype i = snapshot->find(NativePath(UserFilesFolder() + note));
        return i < 0 ? QByteArray("(none)") : snapshot->entries()[size_t(i)].text.toByteArray();
    };
    // The stored text is folded: lowercased, with ё stored as е, so "Утка плывёт" is held as "утка
    // плывет".
    QCOMPARE(QString::fromUtf8(text("cp1251.rtf")), QStringLiteral("привет мир\n"));
    QCOMPARE(QString::fromUtf8(text("utf16.txt")), QStringLiteral("утка плывет\n"));
    // The binary note has an entry with empty text that is marked as not text, while a note under
    // a dot folder has no entry at all.
    QCOMPARE(text("binary.txt"), QByteArray());
    QVERIFY(!snapshot->entries()[size_t(snapshot->find(
                                     NativePath(UserFilesFolder() + "binary.txt")))]
                 .isText);
    QCOMPARE(text(".hidden/yo.txt"), QByteArray("(none)"));
    // What a cached search reports is what the notes hold: lines and their places.
    const QList<NoteMatches> cached = SearchNotesNow(UserFilesFolder(), "мир", {});
    QCOMPARE(cached.size(), uncached.size());
    QCOMPARE(cached.front().path, uncached.front().path);
    QCOMPARE(cached.front().lines.front().text, uncached.front().lines.front().text);
    QCOMPARE(cached.front().lines.front().column, uncached.front().lines.front().column);

    // A search of a folder with the cache warm for the whole store finds only below it.
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder() + "Папка/", "глубоко", {})),
             QStringList{"deep.txt"});
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder() + "Папка/", "привет", {})), QStringList{});
}

void TestTextSearch::cacheNeverStale_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("same size and modification time") << "rewrite";
    QTest::newRow("replaced by another file") << "rename";
    QTest::newRow("deleted") << "delete";
    QTest::newRow("new note") << "add";
}

// Each row changes note.txt in one way after it has been cached. Searches for "old" and "new" must
// then see the files as they are now, both while the cache is being updated and from the updated
// cache.
void TestTextSearch::cacheNeverStale() {
    QFETCH(QString, change);
    const QString note = UserFilesFolder() + "note.txt";
    const QString added = UserFilesFolder() + "sub/added.txt";
    writeFile(note, "old word\n");
    writeFile(UserFilesFolder() + "other.txt", "old other\n");
    waitPastChanges();
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "old", {})),
             (QStringList{"note.txt", "other.txt"}));
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "new", {})), QStringList{});
    // This confirms that note.txt is cached before it is changed, so the row really tests a stale
    // entry.
    QVERIFY(TextCache(TextCache::fileIn(ProgramFolder())).snapshot()->find(NativePath(note)) >= 0);

    struct stat before {};
    QCOMPARE(::stat(NativePath(note).constData(), &before), 0);
    QStringList withOld{"other.txt"};
    QStringList withNew;
    // "new word\n" has the same 9 bytes as "old word\n", and the access and modification times are
    // then set back, so neither size nor modification time shows the edit.
    if (change == "rewrite") {
        // An edit by another program of the same length, the modification time set back.
        QFile file(note);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write("new word\n"), 9);
        file.close();
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, NativePath(note).constData(), times, 0), 0);
        struct stat after {};
        QCOMPARE(::stat(NativePath(note).constData(), &after), 0);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        withNew << "note.txt";
    } else if (change == "rename") {
        // The rename replaces note.txt with a different file that has the new text.
        writeFile(note + ".tmp", "new word\n");
        QVERIFY(::rename(NativePath(note + ".tmp").constData(), NativePath(note).constData()) ==
                0);
        withNew << "note.txt";
    } else if (change == "delete") {
        QVERIFY(QFile::remove(note));
    } else {
        // The added note holds both words, so it must appear in both result lists.
        writeFile(added, "old and new\n");
        withOld.prepend("sub/added.txt");
        withNew << "sub/added.txt";
    }
    // Only the added-note row leaves note.txt still holding "old".
    if (change == "add")
        withOld.prepend("note.txt");
    // For the added-note row, ["note.txt", "sub/added.txt", "other.txt"] sorts to note.txt,
    // other.txt, sub/added.txt, which is the order the search is expected to return.
    std::sort(withOld.begin(), withOld.end());
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "old", {})), withOld);
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "new", {})), withNew);
    // And again from the cache the searches just updated.
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "old", {})), withOld);
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "new", {})), withNew);
}

void TestTextSearch::damagedCacheIsMadeAgain_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << "empty";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a byte changed in a text") << "byte";
    QTest::newRow("another file") << "foreign";
}

void TestTextSearch::damagedCacheIsMadeAgain() {
    QFETCH(QString, damage);
    writeFixture();
    // This first search writes the cache, which is then read back and damaged.
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "привет", {})), QStringList{"cp1251.rtf"});
    const QString file = TextCache::fileIn(ProgramFolder());
    QFile cache(file);
    QVERIFY(cache.open(QIODevice::ReadWrite));
    const QByteArray bytes = cache.readAll();
    QVERIFY(bytes.contains(QStringLiteral("привет").toUtf8()));
    // The file is truncated and rewound before each kind of damage, so the "empty" row leaves it
    // with no bytes.
    cache.resize(0);
    cache.seek(0);
    if (damage == "cut") {
        // Cutting the last 7 bytes leaves a cache that ends mid-content.
        cache.write(bytes.left(bytes.size() - 7));
    } else if (damage == "byte") {
        // The text of the note that matches no longer holds the word.
        QByteArray changed = bytes;
        const qsizetype at = changed.indexOf(QStringLiteral("привет").toUtf8());
        // Flipping one bit in the second byte of the stored word means the cached text alone would
        // no longer match. The note must still be found.
        changed[at + 1] = char(changed[at + 1] ^ 1);
        cache.write(changed);
    } else if (damage == "foreign") {
        // Replaces the content with the same number of 'x' bytes, so the file is no longer a
        // cache.
        cache.write(QByteArray(int(bytes.size()), 'x'));
    }
    cache.close();
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "привет", {})), QStringList{"cp1251.rtf"});
    // A note other than the damaged one must also be found.
    QCOMPARE(paths(SearchNotesNow(UserFilesFolder(), "ёжик", {})), QStringList{"yo.txt"});
    // The search made the cache again.
    QFile again(file);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(again.readAll().contains(QStringLiteral("привет").toUtf8()));
}

// Each row gives bytes that the note-text decoder must read the same way as the editor does.
void TestTextSearch::plainTextAsTheEditorReadsIt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray high;
    // Every byte from 0x20 to 0xFF, followed by CRLF.
    for (int b = 0x20; b < 0x100; ++b)
        high += char(b);
    QTest::newRow("every byte of Windows-1251") << high + "\r\n";
    QTest::newRow("UTF-8") << QStringLiteral("Ёлка\r\nи ель\n").toUtf8();
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + QStringLiteral("Ёлка").toUtf8();
    QTest::newRow("UTF-16 with a mark") << utf16le(QStringLiteral("Ёлка\r\n"));
    // Dropping the last byte cuts the final character in half.
    QTest::newRow("UTF-8 cut in a character") << QStringLiteral("ёж").toUtf8().chopped(1);
}

void TestTextSearch::plainTextAsTheEditorReadsIt() {
    QFETCH(QByteArray, bytes);
    QString text;
    // NoteText must accept each row, and its text must equal the editor's decoding with line
    // endings turned into line feeds.
    QVERIFY(NoteText(bytes, text));
    QCOMPARE(text, WithLineFeeds(DecodePlainText(bytes).text));
}

void TestTextSearch::reportsLines() {
    writeFile(UserFilesFolder() + "lines.rtf",
              "{\\rtf1\\ansi\\ansicpg1251 first\\par " + escaped1251("вторая Строка") +
                  "\\par third\\line " + escaped1251("строка и строка") + "\\par}");
    const QList<NoteMatches> notes = SearchNotesNow(UserFilesFolder(), "строка", {});
    QCOMPARE(notes.size(), 1);
    const QList<LineMatch> &lines = notes.front().lines;
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].line, 2);
    QCOMPARE(lines[0].text, QStringLiteral("вторая Строка"));
    // The column counts from zero: "вторая " is 7 characters long. The length is that of the
    // query, and the match on "Строка" shows that case is ignored.
    QCOMPARE(lines[0].column, 7);
    QCOMPARE(lines[0].length, 6);
    QCOMPARE(lines[0].occurrence, 0);
    // A line holding two matches is reported once; the next line's match is the third.
    QCOMPARE(lines[1].line, 4);
    QCOMPARE(lines[1].occurrence, 1);
    QCOMPARE(lines[1].text, QStringLiteral("строка и строка"));
}

void TestTextSearch::newSearchCancelsTheRunning() {
    // 300 notes in 10 folders give the first search enough work to still be running when the
    // second search starts.
    for (int i = 0; i < 300; ++i)
        writeFile(UserFilesFolder() + QStringLiteral("f%1/n%2.txt").arg(i % 10).arg(i),
                  QStringLiteral("первый %1\n").arg(i).toUtf8());
    writeFile(UserFilesFolder() + "second.txt", "второй\n");
    TextSearch search;
    QSignalSpy found(&search, &TextSearch::matchesFound);
    QSignalSpy finished(&search, &TextSearch::finished);
    // Each start returns an id that the signals carry as their first argument.
    const int first = search.start(UserFilesFolder(), "первый", {});
    const int second = search.start(UserFilesFolder(), "второй", {});
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    // Only the second search finishes.
    QCOMPARE(finished.front().at(0).toInt(), second);
    QStringList secondFound;
    for (const QList<QVariant> &signal : found) {
        QVERIFY2(signal.at(0).toInt() != first, "a result of the cancelled search arrived");
        // Each matchesFound signal carries the search id and a list of NoteMatches.
        secondFound << paths(signal.at(1).value<QList<NoteMatches>>());
    }
    QCOMPARE(secondFound, QStringList{"second.txt"});
    QVERIFY(!search.isRunning());

    // A search cancelled outright ends without its finished() either.
    search.start(UserFilesFolder(), "первый", {});
    search.cancel();
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
}

// Each row lists arguments, an exit status and the expected output. The status is 0 when matches
// are found, 1 when there are none and 2 for unusable arguments. Output lines take the form
// "path:line: text", with paths relative to the folder searched.
void TestTextSearch::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::newRow("found") << QStringList{"привет"} << 0 << "cp1251.rtf:1: Привет мир\n";
    QTest::newRow("case") << QStringList{"--case", "привет"} << 1 << "";
    QTest::newRow("word") << QStringList{"--word", "кошк"} << 1 << "";
    QTest::newRow("folder") << QStringList{"--folder", "@/Папка", "глубоко"} << 0
                            << "deep.txt:1: глубоко\n";
    QTest::newRow("not found") << QStringList{"нетакого"} << 1 << "";
    QTest::newRow("no query") << QStringList{"--case"} << 2 << "";
    QTest::newRow("no folder") << QStringList{"--folder", "@/нет", "x"} << 2 << "";
}

void TestTextSearch::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    writeFixture();
    // The tool's path comes from the build; its "search" command is given the arguments.
    const QString tool = QStringLiteral(QUILLO_DOC_EXECUTABLE);
    // "@/" stands for the user files folder, so rows can name folders inside the temporary home.
    for (QString &a : arguments)
        a.replace("@/", UserFilesFolder());
    QProcess p;
    p.start(tool, QStringList{"search"} + arguments);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), status);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), output);
}

// The search tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
