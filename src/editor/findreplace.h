#pragma once

#include <QString>
#include <QStringView>

class QTextCursor;

// Find and replace over the editor's document. The dialogs report what the user pressed as a
// set of these flags; the functions below do the work on the editor's cursor and leave the
// messages to the window.
enum FindReplaceFlag {
    FR_DOWN = 1,        // towards the end of the text
    FR_WHOLEWORD = 2,   // whole words only
    FR_MATCHCASE = 4,   // letter case must match
    FR_FINDNEXT = 8,    // "Найти далее" was pressed
    FR_REPLACE = 16,    // "Заменить"
    FR_REPLACEALL = 32, // "Заменить все"
    FR_DIALOGTERM = 64, // the dialog is closing
};

// The dialogs keep at most this many characters of the search and replacement texts.
constexpr int kFindTextLimit = 255;

// The backward search's whole-word test: true when neither character is one of the 36 Latin
// word characters a-z and 0-9 (either case). Cyrillic letters, "_" and punctuation all
// separate words for it.
bool IsWholeWord(QChar before, QChar after);

// The start (counted from 1) of the last occurrence of `search` in `text` that ends at or
// before position `end` (counted from 1); 0 when there is none.
int MatchEndingBy(int end, QStringView text, QStringView search, Qt::CaseSensitivity cs);

// Searches towards the end of the text from `start` (counted from 1), or, when `start` is 0,
// from the caret, passing over the first character of a selection so that the match already
// selected is not found again (an overlapping one is). Whole words follow the editor's word
// rules: no letter or digit of any script right before or after. Selects the match and
// returns true; leaves the cursor as it was and returns false when there is none.
bool FindForward(QTextCursor &cursor, const QString &search, int flags, int start = 0);

// Searches towards the start of the text for the nearest match that ends at least one
// character before the caret (or before the selection's start), or at or before `start`
// (counted from 1) when it is given. Whole words by IsWholeWord, the text's ends counting as
// spaces. Selects the match and returns true; false leaves the cursor as it was.
bool FindBackward(QTextCursor &cursor, const QString &search, int flags, int start = 0);

// Searches once more from the far end of the text, in the search's direction: from the start
// for a search down (FR_DOWN), from the end for one up. For a Find Next that reached the end
// and the user chose to go on from the other end. Selects the match and returns true; false
// leaves the cursor as it was.
bool FindFromFarEnd(QTextCursor &cursor, const QString &search, int flags);

// The last search the user ran: its text and its direction, whole-word and letter-case flags
// (F3 and Shift+F3 run it again).
struct FindQuery {
    QString search;
    int flags = FR_DOWN;
};

// Replaces the selection when it is exactly the search text (letter case always counts
// here), then selects the next match towards the end of the text. Returns whether a next
// match was found. The replacement takes the format of the replaced text's first character.
bool ReplaceOnce(QTextCursor &cursor, const QString &search, const QString &replacement, int flags);

// Replaces every match from the start of the text on, never searching inside a replacement
// already made, in one undo step; each replacement takes the format of the first character
// it replaces. The caret ends after the last replacement, or at the start when there was
// none. Returns the number of replacements.
int ReplaceAll(QTextCursor &cursor, const QString &search, const QString &replacement, int flags);
