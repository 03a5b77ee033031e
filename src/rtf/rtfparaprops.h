#pragma once

#include "rtfkeywords.h"

#include <QByteArray>
#include <QTextBlockFormat>

namespace rtf {

// Pixels at 96 dpi to twips, RTF's unit of lengths.
inline constexpr double TwipsPerPixel = 15.0;

// Paragraph properties as the reader collects them from control words.
struct ParaProps {
    int align = 0;                              // 0 left, 1 centre, 2 right, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
    int sl = 0;                                 // line spacing: twips, or 240ths of a line
    bool slmult = false;
    int itap = 0;
    bool intbl = false;
    bool rtl = false;
    bool inTable() const { return intbl || itap > 0; }
    // The properties without the table marks, which belong to the cell and not the block.
    ParaProps withoutTable() const {
        ParaProps p = *this;
        p.intbl = false;
        p.itap = 0;
        return p;
    }
    bool operator==(const ParaProps &) const = default;
};

// Reading: sets what a paragraph-property word (IsParaWord) says.
void ApplyParaWord(ParaProps &p, Kw kw, bool hasParam, int param);

// Reading: the block format of a paragraph with these properties.
QTextBlockFormat BlockFormatOf(const ParaProps &p);

// Writing: appends "\pard" and the words of a block's format.
void AppendParaWords(const QTextBlockFormat &f, bool inTable, QByteArray &out);

} // namespace rtf
