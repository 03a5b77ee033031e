#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The user's own words: a UTF-8 file in the program folder, one word a line, in the order
// they were added.
class PersonalDictionary {
public:
    // Reads the words of the file at `path`; a missing file gives none. A damaged file gives
    // the words that can be read: lines that are not UTF-8, hold a space or a control
    // character or are longer than a word can be are passed over.
    static PersonalDictionary Load(const QString &path);

    bool contains(const QString &word) const { return m_set.contains(word); }
    const QStringList &words() const { return m_words; }
    // Adds the word and writes the file (through the atomic writer), the words read from it
    // first; false when the word cannot be one or the write failed (`error` says why).
    bool add(const QString &word, QString *error = nullptr);

    // The longest word kept, in UTF-16 units.
    static constexpr qsizetype kMaxWordLength = 100;

private:
    QString m_path;
    QStringList m_words;
    QSet<QString> m_set;
};

// The personal dictionary's file: ProgramFolder() followed by "dictionary.txt".
QString PersonalDictionaryPath();
