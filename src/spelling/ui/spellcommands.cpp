/*
 * Connects the spell checker to a QTextEdit through three pieces: a checkable entry in the options
 * menu stored in the settings, SpellMarks that underline misspelled words in the visible range,
 * and a context menu offering suggestions, add to dictionary and skip. The constructor only checks
 * whether the dictionary files exist, then reads them on a low-priority thread into a shared
 * SpellDictionaries. When that thread finishes, takeDictionaries moves them into the checker and
 * rechecks the text. Until then the checker has no dictionaries, so nothing is marked.
 */
#include "spelling/ui/spellcommands.h"

#include "settings/appsettings.h"

#include "settings/preferences.h"
#include "spelling/spellwords.h"
#include "spelling/ui/spellmarks.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>

#include <algorithm>

SpellCommands::SpellCommands(QTextEdit *editor, LinkHighlighter *highlighter, QMenu *optionsMenu,
                             AppSettings *settings, const QString &personalPath,
                             const QStringList &folders)
    : QObject(editor), m_editor(editor), m_settings(settings) {
    setObjectName(QStringLiteral("SpellCommands"));
    // The personal dictionary is read before the marks exist, so the first check already sees it.
    m_checker.loadPersonalDictionary(personalPath);

    // Whether the files are there is known at once; reading them takes a while.
    m_available = SpellDictionaries::AreInstalled(folders);
    m_marks = new SpellMarks(highlighter, &m_checker, this);
    // Marks start on only when the files are present and the stored setting asks for them.
    m_marks->setEnabled(m_available && *m_settings->values().spellChecking);
    m_marks->setVisibleRange([editor] {
        // A point in the document's margin above its first line hits no line, and the
        // position the editor gives for it can lie anywhere: the points are taken within
        // the margin's bounds.
        const int margin = int(editor->document()->documentMargin()) + 1;
        const QRect r = editor->viewport()->rect().adjusted(margin, margin, -margin, -margin);
        // Both corners are document positions, ordered so that first ≤ last even if the editor
        // reports them the other way round.
        const int first = editor->cursorForPosition(r.topLeft()).position();
        const int last = editor->cursorForPosition(r.bottomRight()).position();
        return std::pair{std::min(first, last), std::max(first, last)};
    });

    m_toggle = new QAction(QStringLiteral("Проверка орфографии"), this);
    m_toggle->setObjectName(QStringLiteral("mnuSpellCheck"));
    m_toggle->setCheckable(true);
    m_toggle->setChecked(m_marks->isEnabled());
    if (optionsMenu) {
        optionsMenu->addAction(m_toggle);
        // The tip says what to install while the entry cannot be used.
        optionsMenu->setToolTipsVisible(true);
    }
    // Without dictionary files the entry is unchecked and disabled, and shows the install tip.
    if (!m_available)
        showUnavailable();
    connect(m_toggle, &QAction::triggered, this, &SpellCommands::mnuSpellCheck_Click);

    // The custom policy lets showContextMenu build the menu, including the spell entries.
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this, &SpellCommands::showContextMenu);

    if (m_available) {
        m_loaded = std::make_shared<SpellDictionaries>();
        m_loader.reset(QThread::create(
            [loaded = m_loaded, folders] { *loaded = SpellDictionaries::Load(folders); }));
        // finished is emitted on the loader thread, so the call is queued and takeDictionaries
        // runs on this object's thread.
        connect(m_loader.get(), &QThread::finished, this, &SpellCommands::takeDictionaries);
        m_loader->start(QThread::LowPriority);
    }
}

SpellCommands::~SpellCommands() {
    // The dictionaries being read go with the window.
    if (m_loader)
        m_loader->wait();
}

void SpellCommands::takeDictionaries() {
    if (!m_loader)
        return;
    // The wait ensures the thread's function has returned before its result is read. Resetting
    // m_loader makes a second call a no-op.
    m_loader->wait();
    m_loader.reset();
    const std::shared_ptr<SpellDictionaries> loaded = std::move(m_loaded);
    // When neither dictionary could be loaded, the checker is treated as having none.
    if (!m_checker.setDictionaries(std::move(*loaded))) {
        // The files are there but none could be read: as without dictionaries, the stored
        // choice left as it is.
        m_available = false;
        m_marks->setEnabled(false);
        showUnavailable();
    } else if (m_marks->isEnabled()) {
        // Whatever was shown meanwhile is checked now: the screen at once, the rest while idle.
        m_marks->recheck();
    }
    emit dictionariesLoaded();
}

void SpellCommands::showUnavailable() {
    m_toggle->setChecked(false);
    m_toggle->setEnabled(false);
    m_toggle->setToolTip(missingDictionariesTip());
}

QString SpellCommands::missingDictionariesTip() {
    return QStringLiteral("Словари не найдены. Установите пакеты hunspell-ru и hunspell-en-us "
                          "(sudo apt install hunspell-ru hunspell-en-us) и перезапустите "
                          "программу.");
}

void SpellCommands::followHighlighter(LinkHighlighter *highlighter) {
    m_marks->setHighlighter(highlighter);
}

// With no usable dictionaries, the entry is forced off and false is stored in the settings.
void SpellCommands::mnuSpellCheck_Click(bool on) {
    // While the dictionaries are read the choice is taken; it shows once they are there.
    if (!m_available)
        on = false;
    m_toggle->setChecked(on);
    m_marks->setEnabled(on);
    m_settings->change([on](Preferences &prefs) { prefs.spellChecking = on; });
}

QMenu *SpellCommands::createContextMenu(const QPoint &pos) {
    // createStandardContextMenu takes document coordinates, so the scroll offsets are added.
    // cursorForPosition below takes the viewport point as it is.
    const QPoint scrolled(m_editor->horizontalScrollBar()->value(),
                          m_editor->verticalScrollBar()->value());
    QMenu *menu = m_editor->createStandardContextMenu(pos + scrolled);
    if (!m_marks->isEnabled())
        return menu;
    const QTextCursor at = m_editor->cursorForPosition(pos);
    const QTextBlock block = at.block();
    const QString text = block.text();
    // WordAt works within the block's text, so the position is made relative to the block.
    const std::optional<SpellWord> word = WordAt(text, at.position() - block.position());
    if (!word)
        return menu;
    // Only a word the check marks: not one inside a web address.
    const QList<FoundLink> links = FindLinks(text);
    for (const FoundLink &link : links) {
        if (word->start < link.start + link.length && link.start < word->start + word->length)
            return menu;
    }
    const QString spelled = text.mid(word->start, word->length);
    if (!m_checker.isMisspelled(spelled, word->script))
        return menu;

    // New entries go before the first standard action, in the order added. With an empty menu
    // value(0) is null, and the entries are appended.
    QAction *first = menu->actions().value(0);
    const int start = block.position() + int(word->start);
    const int length = int(word->length);
    const QStringList suggestions = m_checker.suggestions(spelled, 7);
    int number = 0;
    for (const QString &suggestion : suggestions) {
        auto *entry = new QAction(suggestion, menu);
        entry->setObjectName(QStringLiteral("spellSuggestion%1").arg(number++));
        QFont bold = entry->font();
        bold.setBold(true);
        entry->setFont(bold);
        // Suggestions are disabled in a read-only editor, and replaceWord checks again.
        entry->setEnabled(!m_editor->isReadOnly());
        connect(entry, &QAction::triggered, this,
                [this, start, length, suggestion] { replaceWord(start, length, suggestion); });
        menu->insertAction(first, entry);
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QStringLiteral("Нет вариантов замены"), menu);
        none->setObjectName(QStringLiteral("spellNoSuggestions"));
        none->setEnabled(false);
        menu->insertAction(first, none);
    }
    menu->insertSeparator(first);
    auto *add = new QAction(QStringLiteral("Добавить в словарь"), menu);
    add->setObjectName(QStringLiteral("mnuAddToDictionary"));
    connect(add, &QAction::triggered, this, [this, spelled] { addToDictionary(spelled); });
    menu->insertAction(first, add);
    auto *skip = new QAction(QStringLiteral("Пропустить"), menu);
    skip->setObjectName(QStringLiteral("mnuIgnoreWord"));
    connect(skip, &QAction::triggered, this, [this, spelled] { ignoreWord(spelled); });
    menu->insertAction(first, skip);
    // The separator after the spell entries is added only when standard actions follow.
    if (first)
        menu->insertSeparator(first);
    return menu;
}

void SpellCommands::showContextMenu(const QPoint &pos) {
    QMenu *menu = createContextMenu(pos);
    menu->setObjectName(QStringLiteral("EditorContextMenu"));
    // The menu, and the actions parented to it, are deleted once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_editor->viewport()->mapToGlobal(pos));
}

void SpellCommands::replaceWord(int start, int length, const QString &with) {
    if (m_editor->isReadOnly())
        return;
    // The replacement is a single undo step and keeps the format of the unchanged characters.
    ReplaceWordKeepingFormat(m_editor->document(), start, length, with);
}

void SpellCommands::addToDictionary(const QString &word) {
    QString error;
    // On failure the reason is shown and nothing is rechecked.
    if (!m_checker.addToPersonalDictionary(word, &error)) {
        QMessageBox::warning(
            m_editor->window(), QStringLiteral("Проверка орфографии"),
            QStringLiteral("Не удалось записать слово в личный словарь.\n%1").arg(error));
        return;
    }
    // The checker has already cleared its answers, and the recheck removes the word's marks
    // everywhere.
    m_marks->recheck();
}

void SpellCommands::ignoreWord(const QString &word) {
    m_checker.ignore(word);
    // The skipped word lasts only for this run, and its marks are removed by the recheck.
    m_marks->recheck();
}
