#pragma once

#include <QString>

// Text transforms offered on the editor's text-functions button. Each takes a text and
// returns the transformed text; none keeps state.

// The longest selection the layout translation accepts; longer selections are left alone.
inline constexpr qsizetype kTranslateLimit = 32000;

// The two 150-character key tables of the layout translation: the first holds the Latin
// layout's characters followed by the Cyrillic layout's, the second the same keys in the
// other layout, so position k of both strings is one key.
const QString &LayoutTableFirst();
const QString &LayoutTableSecond();

// Text typed in the wrong keyboard layout, translated key by key between the Latin (US) and
// the Cyrillic (Russian) layout in both directions at once; characters on neither table pass
// unchanged.
QString TranslateLayout(const QString &text);

// The characters in reverse order (a CR LF pair becomes LF CR).
QString ReverseText(const QString &text);
QString UpperText(const QString &text);
QString LowerText(const QString &text);
// Every word's first character upper case, every other character lower case. Words start at
// the beginning of the text and after NUL, tab, line feed, vertical tab, form feed, carriage
// return and space, and after the editor's line and paragraph breaks; punctuation does not
// start a word.
QString CapitalizeWords(const QString &text);
