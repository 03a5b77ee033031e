#pragma once

#include "rtfkeywords.h"

#include <QByteArray>
#include <QColor>
#include <QTextCharFormat>

#include <optional>

namespace rtf {

// Font sizes RTF holds, in half points.
inline constexpr int DefaultHalfPoints = 24;
inline constexpr int MinHalfPoints = 2;
inline constexpr int MaxHalfPoints = 3276;

// The character properties Quillo reads from RTF and writes back: one model for both
// directions, so that a property the reader learns is one the writer can keep. Fonts and
// colours are indexes into the document's font and colour tables.
struct CharProps {
    int font = -1; // -1: the document's default font
    int fsHalf = DefaultHalfPoints;
    int fg = 0; // colour table index, 0: automatic
    int bg = 0;
    qint8 valign = 0; // 1: superscript, -1: subscript
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharProps &) const = default;
};

// Reading: sets what a character-property word (IsCharWord) says.
void ApplyCharWord(CharProps &p, Kw kw, bool hasParam, int param);

// Reading: the format of text with these properties, given the family and colours the tables
// hold for them (empty or invalid when they hold none).
QTextCharFormat CharFormatOf(const CharProps &p, const QString &family, const QColor &fg,
                             const QColor &bg);

// Writing: what a format names that the writer's tables number.
struct TableRefs {
    QString family; // empty: the default font
    std::optional<QColor> fg;
    std::optional<QColor> bg;
};

// Writing: the properties of a format except the table indexes, which the writer fills in
// from refs. A format without a size gets the document's.
CharProps CharPropsOf(const QTextCharFormat &f, int defaultFsHalf, TableRefs *refs);

// Writing: appends the control words that change from into to; true when it wrote any.
bool AppendCharChanges(const CharProps &from, const CharProps &to, QByteArray &out);

} // namespace rtf
