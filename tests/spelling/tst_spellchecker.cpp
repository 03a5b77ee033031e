/*
 * Tests the spell checker apart from the editor. It writes small Hunspell dictionaries in several
 * encodings into a temporary folder, checks the personal dictionary file and how it survives
 * damaged content, replaces a misspelled word inside a formatted QTextDocument, and runs the
 * quillo-doc spell command as a separate process. Each data-driven slot reads its rows from the
 * matching _data table. Tests that need the installed Russian and English dictionaries skip when
 * loadDictionaries() with no folder returns false.
 */
#include "spelling/spellchecker.h"
#include "spelling/spellwords.h"
#include "testfiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// The check without the editor: dictionaries in their own encodings, the personal dictionary
// and the replacement of a word.
class TestSpellChecker : public QObject {
    Q_OBJECT
private slots:
    void dictionaryEncoding_data();
    void dictionaryEncoding();
    void wordsAddedAndPassedOver_data();
    void wordsAddedAndPassedOver();
    void damagedPersonalDictionary_data();
    void damagedPersonalDictionary();
    void replacementIsOneUndoStepKeepingFormats_data();
    void replacementIsOneUndoStepKeepingFormats();
    void commandLine_data();
    void commandLine();
};

// A small Russian dictionary whose files are in `encoding`, as its SET line names it.
void TestSpellChecker::dictionaryEncoding_data() {
    QTest::addColumn<QByteArray>("setName");
    QTest::addColumn<QByteArray>("qtName");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("UTF-8");
    QTest::newRow("KOI8-R") << QByteArray("KOI8-R") << QByteArray("KOI8-R");
    // The SET name and the Qt codec name differ for this row and the next, which is why the table
    // carries both: the dictionary declares one name, and the test encodes with the other.
    QTest::newRow("cp1251") << QByteArray("microsoft-cp1251") << QByteArray("windows-1251");
    QTest::newRow("ISO8859-5") << QByteArray("ISO8859-5") << QByteArray("ISO-8859-5");
}

void TestSpellChecker::dictionaryEncoding() {
    QFETCH(QByteArray, setName);
    QFETCH(QByteArray, qtName);
    QTemporaryDir folder;
    QStringEncoder encode(qtName.constData());
    QVERIFY(encode.isValid());
    writeFile(folder.filePath("ru_RU.aff"), "SET " + setName + "\nTRY оеиапрвтм\n");
    // The leading 3 is the word count Hunspell reads from a .dic file's first line; only the .dic
    // is passed through the encoder, so the words really sit in the tested encoding.
    const QByteArray words = encode(QStringLiteral("3\nпривет\nмир\nзаметка\n"));
    writeFile(folder.filePath("ru_RU.dic"), words);
    SpellChecker checker;
    QVERIFY(checker.loadDictionaries({folder.path()}));
    QVERIFY(checker.hasDictionary(WordScript::Cyrillic));
    QVERIFY(!checker.hasDictionary(WordScript::Latin));
    QVERIFY(!checker.isMisspelled(QStringLiteral("привет")));
    // A capitalised form of a dictionary word is accepted as well.
    QVERIFY(!checker.isMisspelled(QStringLiteral("Заметка")));
    QVERIFY(checker.isMisspelled(QStringLiteral("превет")));
    QVERIFY(checker.suggestions(QStringLiteral("заметкаа")).contains(QStringLiteral("заметка")));
    // No English dictionary here: English words are not marked.
    QVERIFY(!checker.isMisspelled(QStringLiteral("helo")));
}

void TestSpellChecker::wordsAddedAndPassedOver_data() {
    QTest::addColumn<bool>("add");
    QTest::newRow("added: kept from run to run") << true;
    QTest::newRow("passed over: for this run") << false;
}

void TestSpellChecker::wordsAddedAndPassedOver() {
    QFETCH(bool, add);
    QTemporaryDir home;
    const QString path = home.filePath("dictionary.txt");
    // One word per script, so both the Cyrillic and the Latin dictionaries take part.
    const QStringList words{QStringLiteral("Квиллошка"), QStringLiteral("quillonote")};
    {
        // The first checker lives in its own scope, so it is gone before the file is read back and
        // a second checker loads it.
        SpellChecker checker;
        if (!checker.loadDictionaries())
            QSKIP("the Russian and English Hunspell dictionaries are not installed");
        checker.loadPersonalDictionary(path);
        for (const QString &word : words) {
            QVERIFY(checker.isMisspelled(word));
            if (add)
                QVERIFY(checker.addToPersonalDictionary(word));
            else
                checker.ignore(word);
            QVERIFY(!checker.isMisspelled(word));
        }
        // A word in small letters starts a sentence as well.
        QVERIFY(!checker.isMisspelled(QStringLiteral("Quillonote")));
    }
    // Only added words reach the file, one per line in the order added; with ignore() nothing is
    // written, and the comparison expects readFile to report that as <missing>.
    QCOMPARE(readFile(path), add ? QByteArray("Квиллошка\nquillonote\n") : QByteArray("<missing>"));
    SpellChecker next;
    next.loadDictionaries();
    next.loadPersonalDictionary(path);
    // In the next run the added words, and the capitalised form of a lowercase entry, pass;
    // ignored words are misspelled again.
    for (const QString &word : words + QStringList{QStringLiteral("Quillonote")})
        QCOMPARE(next.isMisspelled(word), !add);
    // Capitalisation works one way only: the lowercase form of a capitalised entry stays
    // misspelled.
    QVERIFY(next.isMisspelled(QStringLiteral("квиллошка")));
}

void TestSpellChecker::damagedPersonalDictionary_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("words");
    // Only the line that is valid UTF-8 is expected back; the other is dropped, not replaced.
    QTest::newRow("not UTF-8") << QByteArray("\xcf\xf0\xe8\n\xd0\x9a\xd0\xb2\xd0\xb8\xd0\xbb\n")
                               << QStringList{QStringLiteral("Квил")};
    // The explicit length 18 keeps the leading zero byte and everything after it in the array;
    // only the plain text line is expected back.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\nquillo\n\x89PNG\r\n", 18)
                            << QStringList{QStringLiteral("quillo")};
    // The lines read as quillo with a CR, an empty line, a blank-only line, quillo again, a phrase
    // with a space, and notes; only the first quillo and notes are expected to survive.
    QTest::newRow("CR LF, blanks and doubles")
        << QByteArray("quillo\r\n\r\n  \nquillo\nto do\nnotes\n")
        << QStringList{QStringLiteral("quillo"), QStringLiteral("notes")};
    // A 5000-letter line is dropped, while the last line, which has no line end, is kept.
    QTest::newRow("line too long")
        << QByteArray(5000, 'a') + "\nquillo" << QStringList{QStringLiteral("quillo")};
    // For this row the path becomes a folder, so nothing can be read and the later add must fail.
    QTest::newRow("folder") << QByteArray() << QStringList();
}

void TestSpellChecker::damagedPersonalDictionary() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, words);
    QTemporaryDir home;
    const QString path = home.filePath("dictionary.txt");
    if (QByteArray(QTest::currentDataTag()) == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        writeFile(path, content);
    PersonalDictionary dictionary = PersonalDictionary::Load(path);
    QCOMPARE(dictionary.words(), words);
    if (QByteArray(QTest::currentDataTag()) == "folder") {
        QString error;
        // A failed add() shows up both in its result and in a non-empty error text.
        QVERIFY(!dictionary.add(QStringLiteral("заметка"), &error));
        QVERIFY(!error.isEmpty());
        return;
    }
    // The next word written keeps the words that were read.
    QVERIFY(dictionary.add(QStringLiteral("заметка")));
    // words << appends to the local copy of the expected list, so the reloaded file must hold the
    // surviving old words followed by the new one.
    QCOMPARE(PersonalDictionary::Load(path).words(), words << QStringLiteral("заметка"));
}

// Letters in brackets are bold.
void TestSpellChecker::replacementIsOneUndoStepKeepingFormats_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("position"); // inside the word replaced
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("after");
    // The plain text is "Это превет там" and position 5 falls in превет (start 4, length 6); the
    // shared beginning пр and ending вет keep their formats, and the changed middle takes the
    // format of what it replaced, so и is bold as е was.
    QTest::newRow("bold start kept") << "Это [пре]вет там" << 5 << "привет"
                                     << "Это [при]вет там";
    QTest::newRow("letter dropped") << "[Ошибкка] тут" << 2 << "Ошибка"
                                    << "[Ошибка] тут";
    QTest::newRow("letter added") << "one [helo]" << 5 << "hello"
                                  << "one [hello]";
    // The plain text is "a wrolds" and position 3 is r; wrolds becomes worlds with only the final
    // s still bold.
    QTest::newRow("bold end kept") << "[a] wrold[s]" << 3 << "worlds"
                                   << "[a] world[s]";
    // abcdef becomes abxyzdef: the shared ab and def keep their formats, and xyz, which replaces
    // the bold c, is bold.
    QTest::newRow("longer") << "x [abc]def" << 3 << "abxyzdef"
                            << "x [abxyz]def";
}

namespace {

// Builds a paragraph from the bracket notation, and reads one back.
void FillBracketed(QTextDocument *doc, const QString &text) {
    // Inserts one character at a time so each one gets the format in force at that point; the
    // brackets themselves never reach the document.
    QTextCursor c(doc);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bool inBold = false;
    for (QChar ch : text) {
        if (ch == u'[' || ch == u']') {
            inBold = ch == u'[';
            continue;
        }
        c.insertText(QString(ch), inBold ? bold : plain);
    }
}

QString Bracketed(QTextDocument *doc) {
    QString out;
    bool inBold = false;
    const QTextBlock b = doc->firstBlock();
    // A block's length() counts its separator, hence the -1.
    for (int i = 0; i < b.length() - 1; ++i) {
        QTextCursor c(doc);
        // A cursor's charFormat is that of the character before its position, so the cursor is put
        // one past character i.
        c.setPosition(b.position() + i + 1);
        const bool bold = c.charFormat().fontWeight() == QFont::Bold;
        // A bracket is written only where boldness changes, and a bold run still open at the end
        // is closed after the loop.
        if (bold != inBold)
            out += bold ? u'[' : u']';
        inBold = bold;
        out += b.text().at(i);
    }
    if (inBold)
        out += u']';
    return out;
}

} // namespace

void TestSpellChecker::replacementIsOneUndoStepKeepingFormats() {
    QFETCH(QString, before);
    QFETCH(int, position);
    QFETCH(QString, replacement);
    QFETCH(QString, after);
    QTextDocument doc;
    FillBracketed(&doc, before);
    // Clearing the stacks leaves the replacement as the only undoable change, so finding nothing
    // left after one undo() proves it was a single step.
    doc.clearUndoRedoStacks();
    const QString text = doc.toPlainText();
    // The word's start and length come from the plain text and are used as document positions,
    // which match because the document has one block.
    const std::optional<SpellWord> word = WordAt(text, position);
    QVERIFY(word);
    ReplaceWordKeepingFormat(&doc, int(word->start), int(word->length), replacement);
    QCOMPARE(Bracketed(&doc), after);
    // One undo takes the whole replacement back.
    doc.undo();
    QCOMPARE(Bracketed(&doc), before);
    QVERIFY(!doc.isUndoAvailable());
}

// quillo-doc spell over notes: what it prints and its exit status.
void TestSpellChecker::commandLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // FILE stands for the note's path
    QTest::newRow("text") << "a.txt"
                          << QByteArray("Всё хорошо.\r\nЗдесь превет и helo, www.helo.ru 2helo\r\n")
                          << 1 << "FILE:2:7: превет\t.*привет.*\nFILE:2:16: helo\t.*hello.*\n";
    QTest::newRow("RTF, half bold") << "b.rtf"
                                    << QByteArray("{\\rtf1\\ansi\\ansicpg1251 fine\\par "
                                                  "{\\b wr}old \\'ef\\'f0\\'e5\\'e2"
                                                  "\\'e5\\'f2}")
                                    << 1 << "FILE:2:1: wrold\t.*world.*\nFILE:2:7: превет\t.*\n";
    // Exit status 0 and nothing printed when every word passes.
    QTest::newRow("nothing wrong") << "c.txt" << QByteArray("Привет, world.") << 0 << "";
    QTest::newRow("missing file") << "" << QByteArray() << 2 << "";
}

void TestSpellChecker::commandLine() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, output);
    const QString tool = QStringLiteral(QUILLO_DOC_EXECUTABLE);
    // This checker only decides whether to skip; the tool is a separate process and loads its own
    // dictionaries.
    SpellChecker checker;
    if (!checker.loadDictionaries())
        QSKIP("the Russian and English Hunspell dictionaries are not installed");
    QTemporaryDir folder;
    // With no name the path points to a file that is never written, the case expected to exit with
    // status 2.
    const QString path = folder.filePath(name.isEmpty() ? QStringLiteral("none.txt") : name);
    if (!name.isEmpty())
        writeFile(path, content);
    QProcess p;
    p.start(tool, {QStringLiteral("spell"), path});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), status);
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    // Builds an anchored pattern: the expected text is escaped, FILE (plain letters, left as they
    // are by escaping) becomes the escaped path, and each escaped .* is turned back into a
    // wildcard, so only the suggestion lists are left open.
    const QRegularExpression expected(
        QStringLiteral("^") +
        QRegularExpression::escape(output)
            .replace(QStringLiteral("FILE"), QRegularExpression::escape(path))
            .replace(QStringLiteral("\\.\\*"), QStringLiteral(".*")) +
        QStringLiteral("$"));
    QVERIFY2(expected.match(printed).hasMatch(), qPrintable(printed));
}

QTEST_GUILESS_MAIN(TestSpellChecker)
#include "tst_spellchecker.moc"
