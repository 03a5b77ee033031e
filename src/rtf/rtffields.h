#pragma once

#include <QString>

namespace rtf {

// The target of a HYPERLINK field instruction, or an empty string for other fields. Field
// arguments escape a quote or backslash with a backslash; \l names an anchor in the target.
QString HyperlinkTarget(const QString &inst);

// What a SYMBOL field instruction draws: SYMBOL <number> with \f "font", \s <points> and \u
// (the number is Unicode) or \a (ANSI, the default). In a symbol font the number is a glyph.
struct SymbolFieldChar {
    char32_t ch = 0; // 0: not a SYMBOL field, or one that names no character
    QString font;
    int points = 0; // 0: the size of the text around it
};
SymbolFieldChar SymbolFieldOf(const QString &inst);

} // namespace rtf
