#pragma once

#include "editor/links.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QTextCursor>

#include <optional>

// Words of a paragraph that the spell check looks at, and the dictionary each belongs to.

enum class WordScript { Cyrillic, Latin };

struct SpellWord {
    qsizetype start = 0;
    qsizetype length = 0;
    WordScript script = WordScript::Latin;
    bool operator==(const SpellWord &) const = default;
};

// The words of `text` that are checked: runs of letters, joined by an apostrophe or a hyphen
// between letters ("из-за", "don't"). Left out: words of one letter, words with a digit, words
// in capitals only (abbreviations), words that mix Cyrillic and Latin letters or have letters
// of another script, words of an e-mail address and words inside the web addresses `links`.
// The paragraph's text is taken whole, so a word whose letters have different formats (half
// of it bold) is one word.
QList<SpellWord> WordsToCheck(QStringView text, const QList<FoundLink> &links);
// The same, finding the web addresses itself.
QList<SpellWord> WordsToCheck(QStringView text);

// The word of WordsToCheck that holds or touches text[index] (the caret after a word is on it).
std::optional<SpellWord> WordAt(QStringView text, qsizetype index);

// Replaces the document's characters [start, start + length) by `replacement` as one undo
// step. Only the characters that differ are replaced, and they take the format of the first
// of them, so a word that is half bold stays so where it did not change.
void ReplaceWordKeepingFormat(QTextDocument *doc, int start, int length,
                              const QString &replacement);
