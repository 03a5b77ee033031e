#include "spelling/spellwords.h"

#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {

bool IsCyrillic(char32_t c) {
    return (c >= 0x0400 && c <= 0x052F) || (c >= 0x1C80 && c <= 0x1C8F) ||
           (c >= 0x2DE0 && c <= 0x2DFF) || (c >= 0xA640 && c <= 0xA69F);
}

bool IsLatin(char32_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

// A character that is part of a word: a letter, a combining mark (an accent typed after its
// letter) or a digit (which then keeps the word from being checked).
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// Characters that join two parts of one word when letters stand on both sides.
bool IsJoiner(QChar c) {
    return c == u'\'' || c == u'\u2019' || c == u'-' || c == u'\u2010' || c == u'\u2011';
}

// Characters that end a stretch of text an e-mail address could span.
bool EndsAddress(QChar c) {
    return c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'(' || c == u')' ||
           c == u',' || c == u';';
}

// True when the stretch of non-space text around [start, end) holds an "@".
bool InMailAddress(QStringView text, qsizetype start, qsizetype end) {
    for (qsizetype i = start - 1; i >= 0 && !EndsAddress(text.at(i)); --i) {
        if (text.at(i) == u'@')
            return true;
    }
    for (qsizetype i = end; i < text.size() && !EndsAddress(text.at(i)); ++i) {
        if (text.at(i) == u'@')
            return true;
    }
    return false;
}

// Whether the word text[start, end) is checked, and against which dictionary.
std::optional<WordScript> ScriptOf(QStringView word) {
    bool cyrillic = false;
    bool latin = false;
    bool lower = false;
    int letters = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        char32_t c = word.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < word.size()) {
            c = QChar::surrogateToUcs4(word.at(i), word.at(i + 1));
            ++i;
        }
        if (QChar::isDigit(c))
            return std::nullopt;
        if (!QChar::isLetter(c))
            continue; // marks and joiners
        ++letters;
        if (QChar::isLower(c))
            lower = true;
        if (IsCyrillic(c))
            cyrillic = true;
        else if (IsLatin(c))
            latin = true;
        else
            return std::nullopt; // a script without a dictionary here
    }
    if (letters < 2 || !lower || cyrillic == latin)
        return std::nullopt;
    return cyrillic ? WordScript::Cyrillic : WordScript::Latin;
}

} // namespace

QList<SpellWord> WordsToCheck(QStringView text, const QList<FoundLink> &links) {
    QList<SpellWord> words;
    qsizetype link = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!IsWordChar(text.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        for (;;) {
            while (i < n && IsWordChar(text.at(i)))
                ++i;
            if (i + 1 < n && IsJoiner(text.at(i)) && text.at(i - 1).isLetter() &&
                text.at(i + 1).isLetter()) {
                ++i;
                continue;
            }
            break;
        }
        const qsizetype end = i;
        while (link < links.size() && links.at(link).start + links.at(link).length <= start)
            ++link;
        if (link < links.size() && links.at(link).start < end)
            continue; // inside a web address
        const std::optional<WordScript> script = ScriptOf(text.mid(start, end - start));
        if (!script)
            continue;
        // A word before or after an "@" belongs to an e-mail address.
        if (((start > 0 && !text.at(start - 1).isSpace()) ||
             (end < n && !text.at(end).isSpace())) &&
            InMailAddress(text, start, end))
            continue;
        words.append({start, end - start, *script});
    }
    return words;
}

QList<SpellWord> WordsToCheck(QStringView text) {
    return WordsToCheck(text, FindLinks(text));
}

std::optional<SpellWord> WordAt(QStringView text, qsizetype index) {
    // Only the stretch between spaces around the index can hold the word.
    qsizetype from = std::min(index, text.size());
    while (from > 0 && !text.at(from - 1).isSpace())
        --from;
    qsizetype to = std::max<qsizetype>(index, 0);
    while (to < text.size() && !text.at(to).isSpace())
        ++to;
    const QStringView stretch = text.mid(from, to - from);
    QList<FoundLink> links = FindLinks(stretch);
    for (const SpellWord &word : WordsToCheck(stretch, links)) {
        const qsizetype start = from + word.start;
        if (index >= start && index <= start + word.length)
            return SpellWord{start, word.length, word.script};
    }
    return std::nullopt;
}

void ReplaceWordKeepingFormat(QTextDocument *doc, int start, int length,
                              const QString &replacement) {
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    const QString old = cursor.selectedText();
    // The characters both words share at their ends keep their own formats.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < replacement.size() &&
           old.at(prefix) == replacement.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < replacement.size() - prefix &&
           old.at(old.size() - 1 - suffix) == replacement.at(replacement.size() - 1 - suffix))
        ++suffix;
    const int from = start + int(prefix);
    const int to = start + int(old.size() - suffix);
    const QString middle = replacement.mid(prefix, replacement.size() - prefix - suffix);
    // The format of the first replaced character; for a pure insertion, of the character
    // before it (or after it, at the word's start).
    QTextCursor probe(doc);
    if (to > from)
        probe.setPosition(from + 1);
    else
        probe.setPosition(from > start ? from : from + 1);
    const QTextCharFormat format = probe.charFormat();
    cursor.beginEditBlock();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(middle, format);
    cursor.endEditBlock();
}
