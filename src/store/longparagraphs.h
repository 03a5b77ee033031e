#pragma once

class QTextDocument;

// Paragraphs too long for the editor. A paragraph is laid out whole at every change and
// every first showing; one of millions of characters takes minutes and gigabytes.

// The longest paragraph the editor takes for editing, in characters.
inline constexpr int kLongestEditableParagraph = 200000;
// The longest line a longer paragraph is shown in.
inline constexpr int kShownLineLength = 10000;

// Breaks every paragraph of `doc` longer than `longest` characters into paragraphs of at most
// `line` characters, each ending after a space where one is near its end. True when any was
// broken (the document then no longer holds the file's text as it is).
bool BreakLongParagraphs(QTextDocument *doc, int longest = kLongestEditableParagraph,
                         int line = kShownLineLength);
