#pragma once

#include "spelling/dictionary.h"
#include "spelling/personaldictionary.h"
#include "spelling/spellwords.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

// A misspelled word of a text: where it stands.
struct Misspelling {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Misspelling &) const = default;
};

// The Russian and English dictionaries, loaded together. Loading holds no state of a checker,
// so it may run on a thread of its own; the checker then takes them over.
struct SpellDictionaries {
    std::unique_ptr<Dictionary> russian;
    std::unique_ptr<Dictionary> english;

    // Loads "ru_RU" and "en_US" from the first of `folders` that has each; a dictionary
    // that is missing or cannot be read stays empty.
    static SpellDictionaries Load(const QStringList &folders = SystemDictionaryFolders());
    // Whether the folders hold the files of either dictionary, without reading them.
    static bool AreInstalled(const QStringList &folders = SystemDictionaryFolders());
};

// Checks words against the Russian dictionary (Cyrillic words) and the English one (Latin
// words), the personal dictionary and the words passed over in this run. Answers are kept,
// so a word is looked up in a dictionary once.
class SpellChecker {
public:
    // No dictionaries: nothing is misspelled until some are loaded.
    SpellChecker();
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // Loads "ru_RU" and "en_US" from the first of `folders` that has each; false when neither
    // was found.
    bool loadDictionaries(const QStringList &folders = SystemDictionaryFolders());
    // Takes over dictionaries loaded elsewhere; false when neither is there.
    bool setDictionaries(SpellDictionaries dictionaries);
    bool hasDictionary() const { return m_russian || m_english; }
    bool hasDictionary(WordScript script) const;
    // The personal dictionary's file, read now.
    void loadPersonalDictionary(const QString &path);

    // True when the word (one of WordsToCheck) is not in its script's dictionary, the
    // personal dictionary or the passed-over words. A Russian word written with "е" in place
    // of "ё" is as right as the word with "ё".
    bool isMisspelled(const QString &word, WordScript script);
    bool isMisspelled(const QString &word);
    // The misspelled words of a paragraph, given its web addresses.
    QList<Misspelling> misspellings(QStringView text, const QList<FoundLink> &links);
    QList<Misspelling> misspellings(QStringView text);
    // Up to `count` words of the dictionary that may be meant.
    QStringList suggestions(const QString &word, int count = 7);

    // The word goes into the personal dictionary file; false when it could not be written
    // (`error` says why).
    bool addToPersonalDictionary(const QString &word, QString *error = nullptr);
    // The word is not marked again until the program ends.
    void ignore(const QString &word);
    const PersonalDictionary &personalDictionary() const { return m_personal; }

private:
    bool isKnown(const QString &word) const;
    bool dictionarySpells(Dictionary &dictionary, const QString &word, WordScript script);
    Dictionary *dictionaryFor(WordScript script) const;

    std::unique_ptr<Dictionary> m_russian;
    std::unique_ptr<Dictionary> m_english;
    PersonalDictionary m_personal;
    QSet<QString> m_ignored;
    QHash<QString, bool> m_answers; // word -> misspelled
};
