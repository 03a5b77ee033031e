/*
 * Tests the wavy-underline marks that a spelling checker puts under misspelled Russian and English
 * words, and the spelling entries it adds to the editor's context menu and its on/off option.
 * Before each test, init makes a fresh temporary home folder holding the settings and the personal
 * dictionary, a shown QTextEdit and a LinkHighlighter. makeCommands builds SpellCommands on these
 * and waits for the system dictionaries, and REQUIRE_DICTIONARIES skips the test when they are
 * absent. Marks are read back from the block layouts' formats, so tests call finishPending first
 * wherever the check may still be waiting.
 */
#include "editor/links.h"
#include "settings/appsettings.h"
#include "settings/preferences.h"
#include "spelling/ui/spellcommands.h"
#include "spelling/ui/spellmarks.h"
#include "testfiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

// The marks under misspelled words in an editor, and the commands of its context menu.
class TestSpellMarks : public QObject {
    Q_OBJECT
private slots:
    // A new temporary folder per test keeps each test's pref.ini and dictionary.txt apart. The
    // editor is resized and shown so that layouts, cursorRect and the viewport give real geometry
    // to pointInWord and to the check of the visible part.
    void init();
    void cleanup();
    void marked_data();
    void marked();
    void marksStayOutOfTheDocument();
    void largeDocumentIsCheckedLater();
    void suggestionReplacesAsOneUndoStep();
    void addAndSkipRemoveTheMark_data();
    void addAndSkipRemoveTheMark();
    void optionIsStored();
    void withoutDictionaries();
    void checkStartsWhenDictionariesAreRead();
    void unreadableDictionaries();

private:
    // The commands with their dictionaries read.
    void makeCommands(const QStringList &folders = SystemDictionaryFolders());
    // Returns without waiting: the dictionaries are read in the background, so
    // isLoadingDictionaries may still be true afterwards. checkStartsWhenDictionariesAreRead and
    // unreadableDictionaries need exactly that moment.
    void startCommands(const QStringList &folders = SystemDictionaryFolders());
    // The words the editor shows with the wavy underline, paragraph by paragraph.
    QStringList markedWords() const;
    // Gives the centre of the cursor rectangle one character inside the word's first occurrence,
    // so the menu is built for a position inside the word rather than at its left edge.
    QPoint pointInWord(const QString &word) const;
    // Looks entries up by objectName and returns nullptr when there is none, so tests can assert
    // that an entry is absent.
    QAction *menuAction(QMenu *menu, const QString &name) const;

    // Optional so each test can emplace a fresh folder and cleanup can reset it, which removes the
    // folder and its files.
    std::optional<QTemporaryDir> m_home;
    QTextEdit *m_editor = nullptr;
    LinkHighlighter *m_highlighter = nullptr;
    SpellCommands *m_commands = nullptr;
    // Optional because it is built in init only after m_home exists, since its file lies inside
    // that folder.
    std::optional<AppSettings> m_settings;
};

void TestSpellMarks::init() {
    m_home.emplace();
    // The settings file is loaded before any SpellCommands exists, so the commands start from the
    // stored spelling choice.
    m_settings.emplace(m_home->filePath("pref.ini"));
    m_settings->load();
    m_editor = new QTextEdit;
    m_editor->resize(600, 400);
    m_editor->show();
    m_highlighter = new LinkHighlighter(m_editor->document(), m_editor);
}

void TestSpellMarks::cleanup() {
    delete m_editor;
    m_editor = nullptr;
    // The commands are only forgotten here, and the next test's makeCommands builds new ones.
    m_commands = nullptr;
    m_settings.reset();
    m_home.reset();
}

void TestSpellMarks::startCommands(const QStringList &folders) {
    // The personal dictionary lives in the per-test folder, so every test starts with no added
    // words.
    m_commands = new SpellCommands(m_editor, m_highlighter, nullptr, &*m_settings,
                                   m_home->filePath("dictionary.txt"), folders);
}

void TestSpellMarks::makeCommands(const QStringList &folders) {
    startCommands(folders);
    // Waits up to 60 seconds. A failed QVERIFY here returns only from this helper, so callers
    // follow it with REQUIRE_DICTIONARIES, which checks the loading state again.
    QVERIFY(QTest::qWaitFor([this] { return !m_commands->isLoadingDictionaries(); }, 60000));
}

QStringList TestSpellMarks::markedWords() const {
    QStringList words;
    // Walks every paragraph and reads the layout's formats, where the marks are put, rather than
    // the document's character formats. Each wave-underlined range gives one entry, in paragraph
    // order. So a word whose letters differ in formatting, such as bold "wr" plus "old", appears
    // once only if its mark is a single range.
    for (QTextBlock b = m_editor->document()->begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << b.text().mid(r.start, r.length);
        }
    }
    return words;
}

QPoint TestSpellMarks::pointInWord(const QString &word) const {
    const int at = m_editor->toPlainText().indexOf(word);
    QTextCursor c(m_editor->document());
    c.setPosition(at + 1);
    return m_editor->cursorRect(c).center();
}

namespace {

// Types the text key by key, a line feed as the Enter key.
void TypeKeys(QWidget *widget, const QString &text) {
    // Key events carrying text go through QTextEdit's own key handling, so the document changes
    // one character at a time, as with real typing.
    for (QChar c : text) {
        // A line feed is sent as Return with no text, so the editor splits the paragraph instead
        // of inserting the character.
        const bool enter = c == u'\n';
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                        enter ? QString() : QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, enter ? Qt::Key_Return : 0, Qt::NoModifier,
                          enter ? QString() : QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

QAction *TestSpellMarks::menuAction(QMenu *menu, const QString &name) const {
    for (QAction *a : menu->actions()) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// Has to be a macro because QSKIP and QVERIFY return from the test function itself. The
// do/while(false) lets it stand as one statement followed by a semicolon.
#define REQUIRE_DICTIONARIES()                                                                     \
    do {                                                                                           \
        QVERIFY(!m_commands->isLoadingDictionaries());                                             \
        if (!m_commands->checker().hasDictionary(WordScript::Cyrillic) ||                          \
            !m_commands->checker().hasDictionary(WordScript::Latin))                               \
            QSKIP("the Russian and English Hunspell dictionaries are not installed");              \
    } while (false)

void TestSpellMarks::marked_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("marked");
    // In each row, the html column is put into the editor and the marked column lists the expected
    // marked words, in order.
    QTest::newRow("Russian") << "Привет, мир. Превет мир!" << QStringList{"Превет"};
    QTest::newRow("English") << "Hello world, helo wrold." << QStringList{"helo", "wrold"};
    QTest::newRow("both in one line")
        << "Заметка about notes, заметкка abuot" << QStringList{"заметкка", "abuot"};
    // A word that mixes Cyrillic and Latin letters is not marked.
    QTest::newRow("mixed script") << "смешаныйmixed cлово" << QStringList();
    // Words written all in capitals are left alone, while a capitalized first letter is still
    // checked, as the next row shows.
    QTest::newRow("capitals") << "НАСААА и ABCDEFG, ПРЕВЕТ" << QStringList();
    QTest::newRow("capitalized") << "Превет Helo" << QStringList{"Превет", "Helo"};
    // Words holding digits, web addresses and e-mail addresses are never marked, even where a part
    // of them is misspelled.
    QTest::newRow("digits") << "слово2 abc123 превет3 2превет" << QStringList();
    QTest::newRow("web address") << "см. www.exampel.com и http://site.org/превет/helo"
                                 << QStringList();
    QTest::newRow("e-mail") << "пишите pisat@exampel.org или превет@сайт.рф" << QStringList();
    // Both spellings, with ё and with е, are accepted.
    QTest::newRow("ё and е") << "ёлка елка ещё еще Ёжик Ежик" << QStringList();
    QTest::newRow("hyphenated") << "из-за кто-нибудь well-known" << QStringList();
    // A hyphenated word is checked as one word and marked as a whole.
    QTest::newRow("hyphenated wrong") << "кто-нибуть" << QStringList{"кто-нибуть"};
    QTest::newRow("apostrophe") << "don't it’s" << QStringList();
    QTest::newRow("one letter") << "ж б q" << QStringList();
    // Formatting inside a word does not split it: the letters are joined and checked together.
    QTest::newRow("half bold right") << "<b>при</b>вет" << QStringList();
    QTest::newRow("half bold wrong")
        << "<b>пре</b>вет и <i>wr</i>old" << QStringList{"превет", "wrold"};
    QTest::newRow("colour inside") << "за<span style='color:red'>мет</span>ка" << QStringList();
    QTest::newRow("paragraphs") << "<p>превет</p><p>мир</p><p>helo</p>"
                                << QStringList{"превет", "helo"};
}

void TestSpellMarks::marked() {
    QFETCH(QString, html);
    QFETCH(QStringList, marked);
    // The dictionaries are read before the text is set, so the setHtml pass is the one being
    // checked.
    makeCommands();
    REQUIRE_DICTIONARIES();
    m_editor->setHtml(html);
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), marked);
    // Typed as well: the paragraph is checked as it changes.
    m_editor->clear();
    m_editor->setHtml(QString());
    // fromHtml(...).toPlainText() drops the tags and turns paragraphs into line feeds, which
    // TypeKeys sends as Enter. The expected list stays the same because formatting never splits a
    // word.
    TypeKeys(m_editor, QTextDocumentFragment::fromHtml(html).toPlainText());
    // No finishPending here: the paragraph that changed is checked as each key arrives.
    QCOMPARE(markedWords(), marked);
}

void TestSpellMarks::marksStayOutOfTheDocument() {
    makeCommands();
    REQUIRE_DICTIONARIES();
    m_editor->setHtml("<p>Превет <b>wr</b>old</p><p>www.a.ru и helo</p>");
    // The modified flag and the undo stack are reset after setHtml, so any change made by the
    // marks themselves would show in the three checks below.
    m_editor->document()->setModified(false);
    m_editor->document()->clearUndoRedoStacks();
    const QString before = m_editor->document()->toHtml();
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), (QStringList{"Превет", "wrold", "helo"}));
    QCOMPARE(m_editor->document()->toHtml(), before);
    QVERIFY(!m_editor->document()->isModified());
    QVERIFY(!m_editor->document()->isUndoAvailable());
    // The address is still shown as a link beside the marks.
    bool linkShown = false;
    for (const QTextLayout::FormatRange &r : m_editor->document()->lastBlock().layout()->formats())
        linkShown |= r.format.fontUnderline() && r.start == 0 && r.length == 8;
    QVERIFY(linkShown);
}

void TestSpellMarks::largeDocumentIsCheckedLater() {
    makeCommands();
    REQUIRE_DICTIONARIES();
    QString text;
    // 3000 lines, each with two misspellings ("превет" and "helo"), so a full check gives 6000
    // marks.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Строка %1 с превет и helo в ней.\n").arg(i);
    // A new document replaces the editor's own, and the highlighter is attached to it, so the
    // marks go onto the new document's layouts.
    QTextDocument *doc = new QTextDocument(m_editor);
    doc->setPlainText(text);
    doc->setModified(false);
    m_editor->setDocument(doc);
    m_highlighter->attach(doc);
    // Opening checks the paragraphs on the screen only: the others wait for the idle check.
    QVERIFY(m_commands->marks()->isPending());
    // The document position at the middle of the viewport lies in a line that is on the screen.
    const int shown = m_editor->cursorForPosition(m_editor->viewport()->rect().center()).position();
    // That line's two misspellings are already marked, while the last line has none yet.
    QCOMPARE(m_commands->marks()->marksAt(shown).size(), 2);
    const QTextBlock last = doc->findBlockByNumber(2999);
    QVERIFY(m_commands->marks()->marksAt(last.position()).isEmpty());
    // Fewer than 200 marked words means no more than a screenful or so of lines was checked up
    // front.
    QVERIFY(markedWords().size() < 2 * 100);
    // Polls, with QTRY's default timeout, until the idle check has gone through the rest of the
    // document.
    QTRY_VERIFY(!m_commands->marks()->isPending());
    QCOMPARE(m_commands->marks()->marksAt(last.position()).size(), 2);
    QCOMPARE(markedWords().size(), 2 * 3000);
    // Checking the whole document still leaves it unmodified and adds nothing to undo.
    QVERIFY(!doc->isModified());
    QVERIFY(!doc->isUndoAvailable());
}

void TestSpellMarks::suggestionReplacesAsOneUndoStep() {
    makeCommands();
    REQUIRE_DICTIONARIES();
    // The wrong word is half bold. Clearing the stack afterwards leaves only the replacement to
    // undo.
    m_editor->setHtml("Это <b>пре</b>вет там");
    m_editor->document()->clearUndoRedoStacks();
    // createContextMenu returns a new menu that the caller deletes, held here in unique_ptr.
    std::unique_ptr<QMenu> menu(m_commands->createContextMenu(pointInWord("превет")));
    // The suggestions come first, at most seven, then the two commands, then the editor's own.
    const QList<QAction *> actions = menu->actions();
    QVERIFY(actions.first()->objectName() == "spellSuggestion0");
    QAction *right = nullptr;
    int suggestions = 0;
    // Counts the leading entries named spellSuggestion<n> and picks the one reading "привет".
    // Counting stops at the first other entry.
    for (QAction *a : actions) {
        if (!a->objectName().startsWith("spellSuggestion"))
            break;
        ++suggestions;
        if (a->text() == "привет")
            right = a;
    }
    QVERIFY(suggestions >= 1 && suggestions <= 7);
    QVERIFY(right);
    // After the suggestions come a separator, then "add to dictionary" and "skip". Then at least
    // two entries of the editor's own follow, since the size must exceed suggestions + 4.
    QVERIFY(actions.at(suggestions)->isSeparator());
    QCOMPARE(actions.at(suggestions + 1)->text(), QString("Добавить в словарь"));
    QCOMPARE(actions.at(suggestions + 2)->text(), QString("Пропустить"));
    QVERIFY(actions.size() > suggestions + 4); // the editor's own entries follow
    right->trigger();
    QCOMPARE(m_editor->toPlainText(), QString("Это привет там"));
    // 700 is the bold weight in Qt's HTML. The replacement keeps the bold on its first three
    // letters, as on the word it replaced.
    QVERIFY(m_editor->toHtml().contains("font-weight:700;\">при</span>"));
    QCOMPARE(markedWords(), QStringList());
    // A single undo brings back the old word and empties the stack, so the replacement was exactly
    // one step.
    m_editor->undo();
    QCOMPARE(m_editor->toPlainText(), QString("Это превет там"));
    QVERIFY(!m_editor->document()->isUndoAvailable());
}

void TestSpellMarks::addAndSkipRemoveTheMark_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("file");
    // "add" writes the word and a line feed to the personal dictionary. "skip" expects readFile to
    // give "<missing>" for that file.
    QTest::newRow("add") << "mnuAddToDictionary" << QByteArray("превет\n");
    QTest::newRow("skip") << "mnuIgnoreWord" << QByteArray("<missing>");
}

void TestSpellMarks::addAndSkipRemoveTheMark() {
    QFETCH(QString, command);
    QFETCH(QByteArray, file);
    makeCommands();
    REQUIRE_DICTIONARIES();
    // The word appears in two paragraphs, so the command must clear the mark in both.
    m_editor->setPlainText("превет helo\nещё превет");
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), (QStringList{"превет", "helo", "превет"}));
    std::unique_ptr<QMenu> menu(m_commands->createContextMenu(pointInWord("превет")));
    QAction *action = menuAction(menu.get(), command);
    QVERIFY(action);
    action->trigger();
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), QStringList{"helo"});
    QCOMPARE(readFile(m_home->filePath("dictionary.txt")), file);
    // A word without a mark gets no spelling entries.
    menu.reset(m_commands->createContextMenu(pointInWord("превет")));
    QVERIFY(!menuAction(menu.get(), command));
}

void TestSpellMarks::optionIsStored() {
    makeCommands();
    REQUIRE_DICTIONARIES();
    m_editor->setPlainText("превет");
    m_commands->marks()->finishPending();
    // mnuSpellCheck is the on/off option. It starts checked because the fresh settings have spell
    // checking on.
    QAction *option = m_commands->mnuSpellCheck();
    QCOMPARE(option->text(), QString("Проверка орфографии"));
    QVERIFY(option->isCheckable() && option->isChecked() && option->isEnabled());
    option->trigger();
    QVERIFY(!option->isChecked());
    QCOMPARE(markedWords(), QStringList());
    // Switching the option off clears the marks at once and writes SpellCheck=False to pref.ini.
    // Preferences::Load then reads that back as a false spellChecking.
    QVERIFY(readFile(m_home->filePath("pref.ini")).contains("SpellCheck=False"));
    QVERIFY(!*Preferences::Load(m_home->filePath("pref.ini")).spellChecking);
    // Typing with the check off marks nothing; switched on again, the words are marked.
    m_editor->moveCursor(QTextCursor::End);
    TypeKeys(m_editor, " helo");
    QCOMPARE(markedWords(), QStringList());
    option->trigger();
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), (QStringList{"превет", "helo"}));
    QVERIFY(*Preferences::Load(m_home->filePath("pref.ini")).spellChecking);
}

void TestSpellMarks::withoutDictionaries() {
    QTemporaryDir empty;
    // An empty folder as the only dictionary folder means no dictionary is found.
    makeCommands({empty.path()});
    QAction *option = m_commands->mnuSpellCheck();
    // With no dictionaries, the option is disabled and unchecked. Its tooltip names the packages
    // to install.
    QVERIFY(!option->isEnabled());
    QVERIFY(!option->isChecked());
    QVERIFY(option->toolTip().contains("hunspell-ru"));
    QVERIFY(option->toolTip().contains("hunspell-en-us"));
    m_editor->setPlainText("превет helo");
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), QStringList());
    std::unique_ptr<QMenu> menu(m_commands->createContextMenu(pointInWord("превет")));
    // Without dictionaries there is no mark, so the menu gets no spelling entries.
    QVERIFY(!menuAction(menu.get(), "mnuIgnoreWord"));
}

void TestSpellMarks::checkStartsWhenDictionariesAreRead() {
    // A note is open before the dictionaries are there, as at start-up.
    m_editor->setPlainText("превет helo\nмир");
    startCommands();
    // The check for installed dictionaries comes after startCommands, so the loading has already
    // begun when the test is skipped.
    if (!SpellDictionaries::AreInstalled())
        QSKIP("the Hunspell dictionaries are not installed");
    QSignalSpy loaded(m_commands, &SpellCommands::dictionariesLoaded);
    // Meanwhile the entry shows the stored choice and can be used.
    QVERIFY(m_commands->isLoadingDictionaries());
    QAction *option = m_commands->mnuSpellCheck();
    // During loading, the option shows the stored choice and stays usable, but nothing is marked
    // yet.
    QVERIFY(option->isEnabled() && option->isChecked());
    QCOMPARE(markedWords(), QStringList());
    // wait runs the event loop for up to 60 seconds until dictionariesLoaded arrives.
    QVERIFY(loaded.wait(60000));
    REQUIRE_DICTIONARIES();
    // The words already shown are checked without anything typed.
    QTRY_COMPARE(markedWords(), (QStringList{"превет", "helo"}));

    // Switched off while they are read: nothing is marked once they are there, and the
    // choice is kept.
    delete m_commands;
    m_commands = nullptr;
    startCommands();
    QVERIFY(m_commands->isLoadingDictionaries());
    QCOMPARE(markedWords(), QStringList());
    // Turned off during loading: the choice must hold once loading ends, and it is stored as
    // false.
    m_commands->mnuSpellCheck()->trigger();
    QVERIFY(!m_commands->mnuSpellCheck()->isChecked());
    QSignalSpy again(m_commands, &SpellCommands::dictionariesLoaded);
    QVERIFY(again.wait(60000));
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), QStringList());
    QVERIFY(!m_commands->mnuSpellCheck()->isChecked());
    QVERIFY(m_commands->mnuSpellCheck()->isEnabled());
    QVERIFY(!*Preferences::Load(m_home->filePath("pref.ini")).spellChecking);
}

void TestSpellMarks::unreadableDictionaries() {
    // Files of a dictionary in an encoding nobody can convert: found, but of no use.
    QTemporaryDir folder;
    // The .aff file names an encoding that cannot be converted, so the dictionary is found but
    // cannot be used.
    writeFile(folder.filePath("ru_RU.aff"), "SET X-NO-SUCH-ENCODING\n");
    writeFile(folder.filePath("ru_RU.dic"), "1\nслово\n");
    startCommands({folder.path()});
    QAction *option = m_commands->mnuSpellCheck();
    // Loading starts with the option enabled. After the failure it is disabled and unchecked, with
    // a tooltip naming the Russian package.
    QVERIFY(m_commands->isLoadingDictionaries());
    QVERIFY(option->isEnabled());
    // Polls with QTRY's default timeout until the failed loading has finished.
    QTRY_VERIFY(!m_commands->isLoadingDictionaries());
    QVERIFY(!option->isEnabled());
    QVERIFY(!option->isChecked());
    QVERIFY(option->toolTip().contains("hunspell-ru"));
    m_editor->setPlainText("превет helo");
    m_commands->marks()->finishPending();
    QCOMPARE(markedWords(), QStringList());
    // The stored choice stays for when dictionaries are installed.
    QVERIFY(*Preferences::Load(m_home->filePath("pref.ini")).spellChecking);
}

QTEST_MAIN(TestSpellMarks)
#include "tst_spellmarks.moc"
