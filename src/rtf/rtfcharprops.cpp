/*
 * Carries character properties both ways: ApplyCharWord folds the reader's control words into
 * CharProps, and CharFormatOf turns those into a QTextCharFormat; CharPropsOf reads a format back,
 * and AppendCharChanges writes the control words between two states. The table indexes font, fg
 * and bg never come from a format: CharPropsOf hands the family and colours out through TableRefs
 * for the writer to number. Sizes are kept in half points and clamped to
 * MinHalfPoints..MaxHalfPoints on both paths.
 */
#include "rtfcharprops.h"

#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rtf {

void ApplyCharWord(CharProps &p, Kw kw, bool hasParam, int param) {
    // A word without a number counts as on and as 0: \b sets bold, \b0 clears it, and \cf alone
    // picks index 0.
    const int n = hasParam ? param : 0;
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case KwFs:
        // A bare \fs returns to 24 half points; \fs100000 clamps to 3276.
        p.fsHalf = hasParam ? std::clamp(n, MinHalfPoints, MaxHalfPoints) : DefaultHalfPoints;
        break;
    case KwB:
        p.bold = on;
        break;
    case KwI:
        p.italic = on;
        break;
    case KwUl:
        p.underline = on;
        break;
    case KwUlNone:
        p.underline = false;
        break;
    case KwStrike:
        p.strike = on;
        break;
    case KwCf:
        // Negative indexes read as 0, the automatic colour.
        p.fg = std::max(n, 0);
        break;
    case KwCb:
    case KwHighlight: // an index into the colour table, as \cb
        p.bg = std::max(n, 0);
        break;
    case KwSuper:
        p.valign = 1;
        break;
    case KwSub:
        p.valign = -1;
        break;
    case KwNoSuperSub:
        p.valign = 0;
        break;
    case KwUp:
        p.valign = n != 0 ? 1 : 0;
        break;
    case KwDn:
        p.valign = n != 0 ? -1 : 0;
        break;
    default:
        break;
    }
}

QTextCharFormat CharFormatOf(const CharProps &p, const QString &family, const QColor &fg,
                             const QColor &bg) {
    QTextCharFormat f;
    if (!family.isEmpty())
        f.setFontFamilies(QStringList{family});
    // Example: fsHalf 21 gives 10.5 points; 0 or less falls back to the default 12.
    f.setFontPointSize(p.fsHalf > 0 ? p.fsHalf / 2.0 : DefaultHalfPoints / 2.0);
    if (p.bold)
        f.setFontWeight(QFont::Bold);
    if (p.italic)
        f.setFontItalic(true);
    if (p.underline)
        f.setFontUnderline(true);
    if (p.strike)
        f.setFontStrikeOut(true);
    if (p.valign > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (p.valign < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (fg.isValid())
        f.setForeground(fg);
    if (bg.isValid())
        f.setBackground(bg);
    return f;
}

CharProps CharPropsOf(const QTextCharFormat &f, int defaultFsHalf, TableRefs *refs) {
    CharProps p;
    // The FontFamilies list comes first; the single FontFamily string is read only while no family
    // is known.
    const QVariant families = f.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        const QStringList list = families.toStringList();
        if (!list.isEmpty())
            refs->family = list.first();
    }
    if (refs->family.isEmpty())
        refs->family = f.stringProperty(QTextFormat::FontFamily);
    const double pt = f.fontPointSize();
    // Example: 10.5 points gives 21 half points; a format with no point size (0) takes
    // defaultFsHalf.
    p.fsHalf =
        pt > 0 ? std::clamp(int(std::lround(pt * 2)), MinHalfPoints, MaxHalfPoints) : defaultFsHalf;
    // DemiBold and anything heavier are written as bold.
    p.bold = f.fontWeight() >= QFont::DemiBold;
    p.italic = f.fontItalic();
    p.underline = f.fontUnderline();
    p.strike = f.fontStrikeOut();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        p.valign = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        p.valign = -1;
    // A brush of style NoBrush counts as no colour and leaves the optional unset.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        refs->fg = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        refs->bg = f.background().color();
    return p;
}

bool AppendCharChanges(const CharProps &from, const CharProps &to, QByteArray &out) {
    if (to == from)
        return false;
    auto number = [&out](const char *word, int n) {
        char buffer[32];
        // Example: number("\\fs", 21) appends \fs21.
        const int len = std::snprintf(buffer, sizeof buffer, "%s%d", word, n);
        out.append(buffer, len);
    };
    if (to.font != from.font)
        number("\\f", to.font);
    if (to.fsHalf != from.fsHalf)
        number("\\fs", to.fsHalf);
    if (to.bold != from.bold)
        out.append(to.bold ? "\\b" : "\\b0");
    if (to.italic != from.italic)
        out.append(to.italic ? "\\i" : "\\i0");
    if (to.underline != from.underline)
        out.append(to.underline ? "\\ul" : "\\ulnone");
    if (to.strike != from.strike)
        out.append(to.strike ? "\\strike" : "\\strike0");
    if (to.fg != from.fg)
        number("\\cf", to.fg);
    // The background is written as \highlight, which ApplyCharWord reads as the same index as \cb.
    if (to.bg != from.bg)
        number("\\highlight", to.bg);
    if (to.valign != from.valign)
        out.append(to.valign > 0 ? "\\super" : to.valign < 0 ? "\\sub" : "\\nosupersub");
    return true;
}

} // namespace rtf
