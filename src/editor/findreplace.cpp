#include "editor/findreplace.h"

#include <QStringMatcher>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

Qt::CaseSensitivity caseOf(int flags) {
    return (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The document's characters at their cursor positions (paragraph breaks as U+2029).
QString documentText(const QTextDocument *doc) {
    return doc->toRawText();
}

// The editor's forward search sees a no-break space as a space; the scan below must too.
QString forwardSearchText(const QTextDocument *doc) {
    QString text = documentText(doc);
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

// The forward search's word rule, the editor's own: no letter or digit of any script
// touches the match.
bool touchesWord(QChar before, QChar after) {
    return before.isLetterOrNumber() || after.isLetterOrNumber();
}

// The next match of `search` at or after `from` by the forward search's rules; -1 for none.
// `charBefore(start)` names the character in front of a match at `start`. A match rejected
// as no whole word is passed over whole, as the editor's own search does.
template <typename CharBefore>
qsizetype scanForward(QStringView text, const QStringMatcher &search, qsizetype from, int flags,
                      CharBefore charBefore) {
    const qsizetype length = search.pattern().size();
    while (from <= text.size()) {
        const qsizetype at = search.indexIn(text, from);
        if (at < 0)
            return -1;
        const qsizetype end = at + length;
        if ((flags & FR_WHOLEWORD) &&
            touchesWord(charBefore(at), end < text.size() ? text.at(end) : QChar())) {
            from = end + 1;
            continue;
        }
        return at;
    }
    return -1;
}

void selectRange(QTextCursor &cursor, qsizetype start, qsizetype length) {
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
}

// Replaces [from, to) by `text` in the format of the first replaced character, as typing
// over a selection does.
void replaceRange(QTextCursor &cursor, int from, int to, const QString &text) {
    cursor.setPosition(from);
    cursor.setPosition(from + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertText(text, format);
}

// Where the stretch of text from `position` on that the replacement may rewrite in one edit
// ends: the characters in the format of the one at `position`, within its paragraph. When
// `acrossParagraphs`, the stretch goes on through paragraph breaks into paragraphs of the
// same paragraph format whose text and break are in that format too, as inserting the text
// with its breaks gives them; that format must be plain text's (no object). The walk stops
// once the stretch reaches `enough`.
qsizetype sameFormatEnd(const QTextDocument *doc, int position, qsizetype enough,
                        bool acrossParagraphs) {
    // Formats are compared by their place in the document's list of formats, where equal
    // formats are kept once.
    QTextBlock block = doc->findBlock(position);
    const int paragraph = block.blockFormatIndex();
    int format = -1;
    bool object = false;
    qsizetype end = position;
    for (;;) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragment.position() + fragment.length();
            if (fragmentEnd <= position)
                continue;
            if (format < 0) {
                format = fragment.charFormatIndex();
                const QTextCharFormat first = fragment.charFormat();
                object = first.hasProperty(QTextFormat::ObjectIndex) ||
                         first.hasProperty(QTextFormat::ObjectType);
            } else if (fragment.charFormatIndex() != format) {
                return end;
            }
            end = fragmentEnd;
            if (end >= enough)
                return end;
        }
        // A match that starts with a paragraph break stands alone.
        if (format < 0 || object || !acrossParagraphs)
            return end;
        block = block.next();
        if (!block.isValid() || block.blockFormatIndex() != paragraph ||
            block.charFormatIndex() != format)
            return end;
        end = block.position();
    }
}

// True when every character and paragraph of the document has one and the same format, a
// plain text one, and no table or other frame divides it, as in every plain-text note.
bool hasOneFormat(const QTextDocument *doc) {
    if (!doc->rootFrame()->childFrames().isEmpty())
        return false;
    int characterFormats = 0;
    int paragraphFormats = 0;
    for (const QTextFormat &format : doc->allFormats()) {
        if (format.isCharFormat()) {
            if (++characterFormats > 1 || format.hasProperty(QTextFormat::ObjectIndex) ||
                format.hasProperty(QTextFormat::ObjectType))
                return false;
        } else if (format.isBlockFormat() && ++paragraphFormats > 1) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsWholeWord(QChar before, QChar after) {
    const auto isWordCharacter = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
    };
    return !isWordCharacter(before) && !isWordCharacter(after);
}

int MatchEndingBy(int end, QStringView text, QStringView search, Qt::CaseSensitivity cs) {
    if (search.isEmpty() || end < search.size())
        return 0;
    const qsizetype lastStart = qMin<qsizetype>(end - search.size(), text.size() - search.size());
    if (lastStart < 0)
        return 0;
    const qsizetype at = text.lastIndexOf(search, lastStart, cs);
    return at < 0 ? 0 : int(at + 1);
}

bool FindForward(QTextCursor &cursor, const QString &search, int flags, int start) {
    if (search.isEmpty() || cursor.isNull())
        return false;
    const int from =
        start > 0 ? start - 1 : cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0);
    const QTextDocument *doc = cursor.document();
    qsizetype at = -1;
    if (!search.contains(QChar::ParagraphSeparator)) {
        QTextDocument::FindFlags options;
        if (flags & FR_MATCHCASE)
            options |= QTextDocument::FindCaseSensitively;
        if (flags & FR_WHOLEWORD)
            options |= QTextDocument::FindWholeWords;
        const QTextCursor found = doc->find(search, from, options);
        if (found.isNull())
            return false;
        at = found.selectionStart();
    } else {
        // The editor's own search stays within a paragraph; a text that spans paragraphs is
        // looked for in the whole text by the same rules.
        const QString text = forwardSearchText(doc);
        at = scanForward(text, QStringMatcher(search, caseOf(flags)), from, flags,
                         [&text](qsizetype i) { return i > 0 ? text.at(i - 1) : QChar(); });
        if (at < 0)
            return false;
    }
    selectRange(cursor, at, search.size());
    return true;
}

bool FindBackward(QTextCursor &cursor, const QString &search, int flags, int start) {
    if (search.isEmpty() || cursor.isNull())
        return false;
    int end = start > 0 ? start : qMax(cursor.selectionStart() - 1, 0);
    const QString text = documentText(cursor.document());
    const Qt::CaseSensitivity cs = caseOf(flags);
    for (;;) {
        const int position = MatchEndingBy(end, text, search, cs);
        if (position == 0)
            return false;
        if (flags & FR_WHOLEWORD) {
            const qsizetype after = position - 1 + search.size();
            const QChar before = position == 1 ? QLatin1Char(' ') : text.at(position - 2);
            const QChar next = after >= text.size() ? QLatin1Char(' ') : text.at(after);
            if (!IsWholeWord(before, next)) {
                end = position - 1;
                continue;
            }
        }
        selectRange(cursor, position - 1, search.size());
        return true;
    }
}

bool FindFromFarEnd(QTextCursor &cursor, const QString &search, int flags) {
    if (cursor.isNull())
        return false;
    if (flags & FR_DOWN)
        return FindForward(cursor, search, flags, 1);
    return FindBackward(cursor, search, flags, cursor.document()->characterCount());
}

bool ReplaceOnce(QTextCursor &cursor, const QString &search, const QString &replacement,
                 int flags) {
    if (search.isEmpty())
        return false;
    if (cursor.hasSelection() && cursor.selectedText() == search) {
        cursor.beginEditBlock();
        replaceRange(cursor, cursor.selectionStart(), cursor.selectionEnd(), replacement);
        cursor.endEditBlock();
    }
    return FindForward(cursor, search, flags);
}

int ReplaceAll(QTextCursor &cursor, const QString &search, const QString &replacement, int flags) {
    cursor.setPosition(0);
    if (search.isEmpty())
        return 0;
    // The matches are found in the text as it is, by the forward search's rules; the one
    // difference a replacement makes for the next search is the character in front of a match
    // that directly follows it, which is then the replacement's last character.
    QTextDocument *doc = cursor.document();
    const QString raw = documentText(doc);
    QString text = raw; // a copy only where the text holds a no-break space
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    qsizetype previousEnd = -1;
    QChar previousLast; // the text's last character before previousEnd, once replaced
    const auto charBefore = [&](qsizetype at) {
        if (at == previousEnd)
            return previousLast;
        return at > 0 ? text.at(at - 1) : QChar();
    };
    const QStringMatcher matcher(search, caseOf(flags));
    QList<qsizetype> matches;
    for (qsizetype at = scanForward(text, matcher, 0, flags, charBefore); at >= 0;
         at = scanForward(text, matcher, previousEnd, flags, charBefore)) {
        matches.append(at);
        if (!replacement.isEmpty())
            previousLast = replacement.back();
        else if (at != previousEnd)
            previousLast = at > 0 ? text.at(at - 1) : QChar();
        previousEnd = at + search.size();
    }
    if (matches.isEmpty())
        return 0;

    // Matches that lie in one stretch in one format are replaced together: the text between
    // them stays as it was (its paragraph breaks too), and the stretch takes that one format,
    // exactly as replacing them one by one would leave it, with far fewer edits of the
    // document; a note in one format is one edit. Tables and other frames keep their breaks
    // out of such a stretch.
    const bool oneFormat = hasOneFormat(doc);
    const bool acrossParagraphs = doc->rootFrame()->childFrames().isEmpty();
    const qsizetype length = search.size();
    const qsizetype lastEnd = matches.back() + length;
    cursor.beginEditBlock();
    qsizetype shift = 0;
    QString replaced;
    for (qsizetype first = 0; first < matches.size();) {
        const qsizetype start = matches.at(first);
        const qsizetype limit =
            oneFormat ? lastEnd : sameFormatEnd(doc, int(start), lastEnd, acrossParagraphs);
        qsizetype last = first;
        while (last + 1 < matches.size() && matches.at(last + 1) + length <= limit)
            ++last;
        const qsizetype end = matches.at(last) + length;
        replaced.clear();
        replaced.reserve(end - start + (last - first + 1) * (replacement.size() - length));
        qsizetype copied = start;
        for (qsizetype i = first; i <= last; ++i) {
            replaced += QStringView(raw).mid(copied, matches.at(i) - copied);
            replaced += replacement;
            copied = matches.at(i) + length;
        }
        replaceRange(cursor, int(start + shift), int(end + shift), replaced);
        shift += replaced.size() - (end - start);
        first = last + 1;
    }
    cursor.endEditBlock();
    return int(matches.size());
}
