/*
 * Decides whether a word is misspelled by looking first in a cache of answers, then in the
 * personal dictionary and ignored words, then in the Hunspell dictionary for the word's script,
 * with Russian ё/е variants. SpellDictionaries can be loaded on another thread and moved in
 * through setDictionaries. Each change to what counts as known (new dictionaries, a personal
 * dictionary read or added to, an ignored word) clears m_answers, so old answers are not reused.
 * misspellings splits the text with WordsToCheck and returns the positions of the failing words.
 */
#include "spelling/spellchecker.h"

namespace {

// The most answers kept; past it they are dropped and looked up again as needed.
constexpr qsizetype kMaxAnswers = 500000;

bool IsCapitalized(const QString &word) {
    // "Москва" counts as capitalized, "МОСКВА" does not because its tail is not lower case, and a
    // single capital such as "A" does because its tail is empty.
    return !word.isEmpty() && word.at(0).isUpper() && word.mid(1) == word.mid(1).toLower();
}

} // namespace

SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

SpellDictionaries SpellDictionaries::Load(const QStringList &folders) {
    const auto load = [&folders](const QString &language) {
        std::unique_ptr<Dictionary> dictionary;
        const QString base = FindDictionary(language, folders);
        if (!base.isEmpty()) {
            dictionary = std::make_unique<Dictionary>(base);
            // A dictionary whose files exist but cannot be loaded ends up null, the same as a
            // missing one.
            if (!dictionary->isValid())
                dictionary.reset();
        }
        return dictionary;
    };
    SpellDictionaries loaded;
    loaded.russian = load(QStringLiteral("ru_RU"));
    loaded.english = load(QStringLiteral("en_US"));
    return loaded;
}

bool SpellDictionaries::AreInstalled(const QStringList &folders) {
    // Only the files' presence is checked, so true does not ensure that Load will produce a
    // dictionary.
    return !FindDictionary(QStringLiteral("ru_RU"), folders).isEmpty() ||
           !FindDictionary(QStringLiteral("en_US"), folders).isEmpty();
}

bool SpellChecker::loadDictionaries(const QStringList &folders) {
    return setDictionaries(SpellDictionaries::Load(folders));
}

bool SpellChecker::setDictionaries(SpellDictionaries dictionaries) {
    // Cached answers came from the old dictionaries and would otherwise be reused.
    m_answers.clear();
    m_russian = std::move(dictionaries.russian);
    m_english = std::move(dictionaries.english);
    return hasDictionary();
}

bool SpellChecker::hasDictionary(WordScript script) const {
    return dictionaryFor(script) != nullptr;
}

Dictionary *SpellChecker::dictionaryFor(WordScript script) const {
    // Every script other than Cyrillic goes to the English dictionary.
    return script == WordScript::Cyrillic ? m_russian.get() : m_english.get();
}

void SpellChecker::loadPersonalDictionary(const QString &path) {
    m_personal = PersonalDictionary::Load(path);
    m_answers.clear();
}

bool SpellChecker::isKnown(const QString &word) const {
    if (m_personal.contains(word) || m_ignored.contains(word))
        return true;
    // A word added in small letters is also right at the start of a sentence.
    if (IsCapitalized(word)) {
        const QString lower = word.toLower();
        return m_personal.contains(lower) || m_ignored.contains(lower);
    }
    return false;
}

bool SpellChecker::dictionarySpells(Dictionary &dictionary, const QString &word,
                                    WordScript script) {
    if (dictionary.spell(word))
        return true;
    if (script != WordScript::Cyrillic)
        return false;
    // "ё" may always be written as "е": a dictionary that knows a word only with "е" knows
    // it with "ё", and one that knows it only with "ё" knows the word with "е" in any one
    // place of a "ё".
    static const QString yo = QStringLiteral("ёЁ");
    // A word containing ё is tried once, with every ё turned into е: "ёлка" is checked as "елка".
    // In that case the е→ё variants below are not tried.
    if (word.contains(yo.at(0)) || word.contains(yo.at(1))) {
        QString plain = word;
        plain.replace(yo.at(0), u'е').replace(yo.at(1), u'Е');
        return dictionary.spell(plain);
    }
    int tried = 0;
    // A word without ё tries ё at one е at a time, at most four of them: "елка" is checked as
    // "ёлка".
    for (qsizetype i = 0; i < word.size() && tried < 4; ++i) {
        const QChar c = word.at(i);
        if (c != u'е' && c != u'Е')
            continue;
        ++tried;
        QString withYo = word;
        withYo[i] = c == u'е' ? yo.at(0) : yo.at(1);
        if (dictionary.spell(withYo))
            return true;
    }
    return false;
}

bool SpellChecker::isMisspelled(const QString &word, WordScript script) {
    Dictionary *dictionary = dictionaryFor(script);
    if (!dictionary)
        return false;
    const auto known = m_answers.constFind(word);
    if (known != m_answers.constEnd())
        return *known;
    const bool misspelled = !isKnown(word) && !dictionarySpells(*dictionary, word, script);
    // When the cache is full it is emptied entirely, and answers are rebuilt as words come up
    // again.
    if (m_answers.size() >= kMaxAnswers)
        m_answers.clear();
    m_answers.insert(word, misspelled);
    return misspelled;
}

bool SpellChecker::isMisspelled(const QString &word) {
    const QList<SpellWord> words = WordsToCheck(word, {});
    // Only a string that forms exactly one checked word covering all of it counts: "don't" is
    // checked, while "two words", "ABC" and "a1" all give false.
    if (words.size() != 1 || words.first().length != word.size())
        return false;
    return isMisspelled(word, words.first().script);
}

QList<Misspelling> SpellChecker::misspellings(QStringView text, const QList<FoundLink> &links) {
    QList<Misspelling> found;
    // A script with no dictionary is never misspelled, and with no dictionary at all the text is
    // not even split.
    if (!hasDictionary())
        return found;
    for (const SpellWord &word : WordsToCheck(text, links)) {
        if (isMisspelled(text.mid(word.start, word.length).toString(), word.script))
            found.append({word.start, word.length});
    }
    return found;
}

QList<Misspelling> SpellChecker::misspellings(QStringView text) {
    return misspellings(text, FindLinks(text));
}

QStringList SpellChecker::suggestions(const QString &word, int count) {
    const QList<SpellWord> words = WordsToCheck(word, {});
    // The word must yield exactly one checked word. Unlike isMisspelled, that word need not cover
    // the whole string.
    if (words.size() != 1)
        return {};
    Dictionary *dictionary = dictionaryFor(words.first().script);
    if (!dictionary)
        return {};
    QStringList found = dictionary->suggest(word);
    // The word itself and any repeats are removed before the list is cut to `count`. A count
    // larger than the list returns all of it.
    found.removeAll(word);
    found.removeDuplicates();
    return found.mid(0, count);
}

bool SpellChecker::addToPersonalDictionary(const QString &word, QString *error) {
    if (!m_personal.add(word, error))
        return false;
    // A failed add changes nothing, so the cache is cleared only on success.
    m_answers.clear();
    return true;
}

void SpellChecker::ignore(const QString &word) {
    // Ignored words are kept in memory only.
    m_ignored.insert(word);
    m_answers.clear();
}
