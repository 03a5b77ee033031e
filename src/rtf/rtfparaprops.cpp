/*
 * Converts paragraph properties in both directions. ApplyParaWord folds RTF paragraph words into a
 * ParaProps while reading, BlockFormatOf turns the collected ParaProps into a Qt block format, and
 * AppendParaWords writes a block format back out as RTF words. ParaProps holds twips and the block
 * format holds pixels; TwipsPerPixel converts between them, so \li720 becomes a 48-pixel left
 * margin.
 */
#include "rtfparaprops.h"

#include <algorithm>
#include <cmath>

namespace rtf {

namespace {

// Indents and spacing are kept within 22 inches.
constexpr int MaxTwips = 31680;

} // namespace

// A word without a parameter counts as on and as 0 for lengths, while \intbl0 or \slmult0 turns
// the flag off. Lengths are clamped: \li40000 is stored as 31680. Spacing before and after is
// never negative, and itap stays within 0..64.
void ApplyParaWord(ParaProps &p, Kw kw, bool hasParam, int param) {
    const int n = hasParam ? param : 0;
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case KwPard:
        // \pard resets everything, including the table marks intbl and itap.
        p = ParaProps{};
        break;
    case KwQl:
        p.align = 0;
        break;
    case KwQc:
        p.align = 1;
        break;
    case KwQr:
        p.align = 2;
        break;
    case KwQj:
        p.align = 3;
        break;
    case KwLi:
        p.li = std::clamp(n, -MaxTwips, MaxTwips);
        break;
    case KwRi:
        p.ri = std::clamp(n, -MaxTwips, MaxTwips);
        break;
    case KwFi:
        p.fi = std::clamp(n, -MaxTwips, MaxTwips);
        break;
    case KwSb:
        p.sb = std::clamp(n, 0, MaxTwips);
        break;
    case KwSa:
        p.sa = std::clamp(n, 0, MaxTwips);
        break;
    case KwSl:
        p.sl = std::clamp(n, -MaxTwips, MaxTwips);
        break;
    case KwSlMult:
        p.slmult = on;
        break;
    case KwIntbl:
        p.intbl = on;
        break;
    case KwItap:
        p.itap = std::clamp(n, 0, 64);
        break;
    case KwRtlPar:
        p.rtl = true;
        break;
    case KwLtrPar:
        p.rtl = false;
        break;
    default:
        break;
    }
}

// Only non-zero lengths are set, so a zero leaves the block format at Qt's default.
QTextBlockFormat BlockFormatOf(const ParaProps &p) {
    QTextBlockFormat f;
    switch (p.align) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        // AlignAbsolute keeps left and right alignment from being mirrored in a right-to-left
        // block.
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
    if (p.li)
        f.setLeftMargin(p.li / TwipsPerPixel);
    if (p.ri)
        f.setRightMargin(p.ri / TwipsPerPixel);
    if (p.fi)
        f.setTextIndent(p.fi / TwipsPerPixel);
    if (p.sb)
        f.setTopMargin(p.sb / TwipsPerPixel);
    if (p.sa)
        f.setBottomMargin(p.sa / TwipsPerPixel);
    // With \slmult, sl counts 240ths of a line, so \sl360 becomes 150% proportional height.
    // Without it, a positive sl is a minimum in twips and a negative one an exact height: \sl-300
    // becomes a fixed 20 px.
    if (p.sl > 0 && p.slmult)
        f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0)
        f.setLineHeight(p.sl / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (p.sl < 0)
        f.setLineHeight(-p.sl / TwipsPerPixel, QTextBlockFormat::FixedHeight);
    if (p.rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    return f;
}

// The inverse of BlockFormatOf. It starts with \pard so that the previous paragraph's properties
// do not carry over into this one.
void AppendParaWords(const QTextBlockFormat &f, bool inTable, QByteArray &out) {
    auto number = [&out](const char *word, int n) {
        out.append(word);
        out.append(QByteArray::number(n));
    };
    out.append("\\pard");
    if (inTable)
        out.append("\\intbl");
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    const bool rtl = f.layoutDirection() == Qt::RightToLeft;
    if (h & Qt::AlignHCenter)
        out.append("\\qc");
    else if (h & Qt::AlignJustify)
        out.append("\\qj");
    else if ((h & Qt::AlignRight) || (!(h & Qt::AlignAbsolute) && rtl && !(h & Qt::AlignLeft)))
        out.append("\\qr");
    if (rtl)
        out.append("\\rtlpar");
    // Pixels go back to twips with rounding: 48 px gives 720.
    auto twips = [](double px) { return int(std::lround(px * TwipsPerPixel)); };
    if (f.leftMargin() != 0)
        number("\\li", twips(f.leftMargin()));
    if (f.rightMargin() != 0)
        number("\\ri", twips(f.rightMargin()));
    if (f.textIndent() != 0)
        number("\\fi", twips(f.textIndent()));
    if (f.topMargin() != 0)
        number("\\sb", twips(f.topMargin()));
    if (f.bottomMargin() != 0)
        number("\\sa", twips(f.bottomMargin()));
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // A percentage goes back to 240ths of a line: 150 gives \sl360.
        number("\\sl", int(std::lround(f.lineHeight() * 240 / 100)));
        out.append("\\slmult1");
        break;
    case QTextBlockFormat::FixedHeight:
        // A fixed height is written as a negative sl, which BlockFormatOf reads back as
        // FixedHeight.
        number("\\sl", -twips(f.lineHeight()));
        out.append("\\slmult0");
        break;
    case QTextBlockFormat::MinimumHeight:
        number("\\sl", twips(f.lineHeight()));
        out.append("\\slmult0");
        break;
    default:
        break;
    }
}

} // namespace rtf
