#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <climits>

// How a text is matched against a query.
struct SearchOptions {
    bool matchCase = false; // "Учитывать регистр"
    bool wholeWord = false; // "Только слово целиком"
    bool sameYo = true;     // "Не различать е и ё"
};

// One line of a note that holds a match.
struct LineMatch {
    int line = 0;         // counted from 1
    QString text;         // the line, or a part of a long one around the match
    qsizetype column = 0; // where the match starts in `text`
    qsizetype length = 0; // the match's length in `text`
    int occurrence = 0;   // which match of the note this is, counted from 0
};

// A query prepared for matching. Letters are compared by Unicode's case folding unless the
// case counts, and "ё" is taken for "е" when asked; neither changes a text's length, so a
// position found in the folded text is the same position in the text.
class TextMatcher {
public:
    TextMatcher() = default;
    TextMatcher(const QString &query, SearchOptions options);

    bool isEmpty() const { return m_needle.isEmpty(); }
    const SearchOptions &options() const { return m_options; }
    qsizetype length() const { return m_needle.size(); }

    // The text folded as the query was; `out` is replaced.
    void fold(QStringView text, QString &out) const;
    // The first match at or after `from` in `text`, whose folded form is `folded`; -1 when
    // there is none.
    qsizetype find(QStringView text, QStringView folded, qsizetype from = 0) const;
    // True when the text holds a match.
    bool matches(QStringView text) const;
    // The lines of `text` that hold a match, each once, with its first match; at most `limit`.
    QList<LineMatch> lineMatches(QStringView text, int limit = INT_MAX) const;

private:
    bool isWholeWord(QStringView text, qsizetype at) const;

    SearchOptions m_options;
    QString m_needle; // folded
    const char16_t *m_table = nullptr;
    bool m_wordStart = false; // the query starts with a letter or digit
    bool m_wordEnd = false;   // the query ends with one
};

// The position of the `occurrence`-th match (counted from 0) in `text`, or of the last one when
// there are fewer; -1 when there is none.
qsizetype NthMatch(const TextMatcher &matcher, QStringView text, int occurrence);
