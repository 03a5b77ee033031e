#pragma once

#include <QStringView>
#include <QtGlobal>

namespace rtf {

// Fonts whose bytes are glyph numbers rather than characters of a code page (\fcharset2, or a
// font Windows always draws as such). Symbol and Wingdings have Unicode equivalents for their
// glyphs; the glyphs of other symbol fonts stay in the font as U+F0xx, the private-use range
// Windows gives them.
enum class SymbolFont : quint8 { None, Symbol, Wingdings, Other };

// The symbol font a family name names, or None for a font of text.
SymbolFont SymbolFontOfName(QStringView family);

// The character glyph b of the font draws: a Unicode character where one exists, else U+F000 + b.
char32_t SymbolFontChar(SymbolFont font, uchar b);

// The glyph number of the font that draws c, or -1 when the font has none.
int SymbolFontByte(SymbolFont font, char32_t c);

} // namespace rtf
