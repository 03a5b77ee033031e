#pragma once

#include "spelling/spellchecker.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class LinkHighlighter;
class Preferences;
class QAction;
class QMenu;
class QTextEdit;
class QThread;
class SpellMarks;

// The editor's spell check: the marks under misspelled words, the suggestions, "Добавить в
// словарь" and "Пропустить" at the top of the editor's context menu, and the "Проверка
// орфографии" entry of the options menu, kept in the settings. The system's dictionaries are
// read on a thread of their own, so the window is up without waiting for them; the check
// starts when they are there.
class AppSettings;

class SpellCommands : public QObject {
    Q_OBJECT
public:
    // `settings` keep the entry's state; `personalPath` is the personal dictionary's file;
    // `folders` are searched for the system's dictionaries.
    SpellCommands(QTextEdit *editor, LinkHighlighter *highlighter, QMenu *optionsMenu,
                  AppSettings *settings, const QString &personalPath,
                  const QStringList &folders = SystemDictionaryFolders());
    ~SpellCommands() override;

    SpellChecker &checker() { return m_checker; }
    SpellMarks *marks() const { return m_marks; }
    QAction *mnuSpellCheck() const { return m_toggle; }
    // True while the system's dictionaries are being read.
    bool isLoadingDictionaries() const { return m_loader != nullptr; }

    // The editor's context menu for a right click at `pos` (viewport coordinates): the
    // misspelled word's suggestions and commands above the editor's own entries. The caller
    // owns it.
    QMenu *createContextMenu(const QPoint &pos);
    // The editor shows the document of `highlighter` now (another tab).
    void followHighlighter(LinkHighlighter *highlighter);
    // "Проверка орфографии" was switched.
    void mnuSpellCheck_Click(bool on);

    // The package names a user installs to get the dictionaries, as the entry's tip says.
    static QString missingDictionariesTip();

signals:
    // The dictionaries were read (or could not be) and the check has them.
    void dictionariesLoaded();

private:
    void takeDictionaries();
    // Without dictionaries the entry cannot be used, and its tip says what to install.
    void showUnavailable();
    void showContextMenu(const QPoint &pos);
    void replaceWord(int start, int length, const QString &with);
    void addToDictionary(const QString &word);
    void ignoreWord(const QString &word);

    QTextEdit *m_editor;
    SpellChecker m_checker;
    SpellMarks *m_marks = nullptr;
    QAction *m_toggle = nullptr;
    AppSettings *m_settings;
    // Reads the dictionaries into m_loaded; gone once the checker has them.
    std::unique_ptr<QThread> m_loader;
    std::shared_ptr<SpellDictionaries> m_loaded;
    bool m_available = false; // dictionaries are installed and could be read
};
