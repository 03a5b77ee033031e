#pragma once

#include "editor/colornumbers.h"

#include <QString>

// The palette's swatches: two rows of 14 colours, each swatch 16 x 16 logical pixels, no gaps,
// so the whole picture is 224 x 32.
inline constexpr int SwatchColumns = 14;
inline constexpr int SwatchRows = 2;
inline constexpr int SwatchSide = 16;
inline constexpr int SwatchPictureWidth = SwatchColumns * SwatchSide;
inline constexpr int SwatchPictureHeight = SwatchRows * SwatchSide;

// The colour number of the swatch in `row` (0 top, 1 bottom) and `column` (0 to 13).
ColorNumber SwatchColour(int row, int column);

// The colour under a point of the picture, in logical pixels; a point outside the picture is
// taken at the nearest edge, so a pointer that slips off a swatch keeps its colour.
ColorNumber SwatchColourAt(double x, double y);

// What the label under the swatches reads for a colour: "As Long: " and the colour number.
QString ColourNumberText(ColorNumber colour);

// What a pick colours: the editor's selection, or the open document's item in the tree. The
// tree strip's colour button shows it in its tooltip, "Изменить цвет" for the text and
// "Изменить  цвет" (two spaces) for the tree item.
enum class PaletteTarget { Text, TreeItem };
QString PaletteButtonTip(PaletteTarget target);
