/*
 * Finds a search query in note text, after folding both the query and the text by the search
 * options: case folding, "ё" read as "е", or both. Each option combination has one 65,536-entry
 * table of UTF-16 code units, built on first use. Folding keeps the text's length, so a match
 * position in the folded text is the same position in the original. The original text is still
 * used for whole-word boundaries and for the excerpts that lineMatches shows. NthMatch steps
 * through matches as lineMatches does, so their occurrence numbers agree.
 */
#include "search/textmatcher.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// One code unit's folded form for each of the 65,536 UTF-16 code units; surrogates stay.
using FoldTable = std::array<char16_t, 0x10000>;

// With case folding, "Ё" first folds to "ё" and so becomes "е"; without it, "Ё" becomes "Е" and
// keeps its case.
std::unique_ptr<FoldTable> makeTable(bool foldCase, bool sameYo) {
    auto table = std::make_unique<FoldTable>();
    for (char32_t c = 0; c < 0x10000; ++c) {
        char16_t f = char16_t(c);
        if (foldCase && !QChar::isSurrogate(c))
            f = char16_t(QChar::toCaseFolded(c));
        if (sameYo) {
            if (f == u'ё')
                f = u'е';
            else if (f == u'Ё')
                f = u'Е';
        }
        (*table)[c] = f;
    }
    return table;
}

// The table for the options, made once; null when nothing is folded.
const char16_t *tableFor(const SearchOptions &options) {
    // Match case without "ё" needs no table, and fold then only copies the text.
    if (options.matchCase && !options.sameYo)
        return nullptr;
    if (options.matchCase) {
        static const std::unique_ptr<FoldTable> yo = makeTable(false, true);
        return yo->data();
    }
    if (options.sameYo) {
        static const std::unique_ptr<FoldTable> both = makeTable(true, true);
        return both->data();
    }
    static const std::unique_ptr<FoldTable> folded = makeTable(true, false);
    return folded->data();
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

} // namespace

TextMatcher::TextMatcher(const QString &query, SearchOptions options)
    : m_options(options), m_table(tableFor(options)) {
    fold(query, m_needle);
    // The query's own first and last characters decide which sides need a word boundary: "-foo" is
    // checked only at its end.
    if (!m_needle.isEmpty()) {
        m_wordStart = isWordChar(query.front());
        m_wordEnd = isWordChar(query.back());
    }
}

void TextMatcher::fold(QStringView text, QString &out) const {
    out.resize(text.size());
    if (!m_table) {
        std::copy(text.begin(), text.end(), out.begin());
        return;
    }
    const char16_t *s = text.utf16();
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        d[i] = m_table[c];
        // The table leaves surrogates as they are, so a pair is folded here as one whole code
        // point; under match case it is left alone.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]) &&
            !m_options.matchCase) {
            // A character beyond the first 65,536 folds to one of its own range.
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, s[i + 1]));
            if (QChar::requiresSurrogates(folded)) {
                d[i] = QChar::highSurrogate(folded);
                d[i + 1] = QChar::lowSurrogate(folded);
            } else {
                d[i + 1] = s[i + 1];
            }
            ++i;
        }
    }
}

bool TextMatcher::isWholeWord(QStringView text, qsizetype at) const {
    if (m_wordStart && at > 0 && isWordChar(text[at - 1]))
        return false;
    const qsizetype end = at + m_needle.size();
    if (m_wordEnd && end < text.size() && isWordChar(text[end]))
        return false;
    return true;
}

qsizetype TextMatcher::find(QStringView text, QStringView folded, qsizetype from) const {
    if (m_needle.isEmpty())
        return -1;
    // A hit that fails the whole-word test is tried again from the next position, so a later or
    // overlapping hit is still found.
    while (from <= folded.size() - m_needle.size()) {
        const qsizetype at = folded.indexOf(m_needle, from);
        if (at < 0)
            return -1;
        if (!m_options.wholeWord || isWholeWord(text, at))
            return at;
        from = at + 1;
    }
    return -1;
}

bool TextMatcher::matches(QStringView text) const {
    QString folded;
    fold(text, folded);
    return find(text, folded) >= 0;
}

QList<LineMatch> TextMatcher::lineMatches(QStringView text, int limit) const {
    QList<LineMatch> lines;
    QString folded;
    fold(text, folded);
    // A long line is shown as this many characters on each side of its match.
    constexpr qsizetype kContext = 160;
    int line = 1;
    qsizetype lineStart = 0;
    qsizetype counted = 0; // line ends are counted up to here
    int occurrence = 0;
    for (qsizetype at = find(text, folded); at >= 0 && lines.size() < limit;
         at = find(text, folded, at + std::max<qsizetype>(1, m_needle.size())), ++occurrence) {
        for (qsizetype i = counted; i < at; ++i) {
            if (text[i] == u'\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        counted = at;
        if (!lines.isEmpty() && lines.back().line == line)
            continue;
        qsizetype lineEnd = text.indexOf(u'\n', at);
        if (lineEnd < 0)
            lineEnd = text.size();
        // For a 4-character match at 500 on a line starting at 0: from is 340, to is min(lineEnd,
        // 664), and the match sits at 160 in the excerpt.
        const qsizetype from = std::max(lineStart, at - kContext);
        const qsizetype to = std::min(lineEnd, at + m_needle.size() + kContext);
        lines.append({line, text.sliced(from, to - from).toString(), at - from, m_needle.size(),
                      occurrence});
    }
    return lines;
}

qsizetype NthMatch(const TextMatcher &matcher, QStringView text, int occurrence) {
    QString folded;
    matcher.fold(text, folded);
    qsizetype found = -1;
    // Occurrence 0 is the first match.
    for (qsizetype at = matcher.find(text, folded); at >= 0;
         at = matcher.find(text, folded, at + std::max<qsizetype>(1, matcher.length()))) {
        found = at;
        if (occurrence-- <= 0)
            break;
    }
    return found;
}
