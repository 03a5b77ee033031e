/*
 * Keeps the palette's 28 colour numbers in a fixed table and maps a row and column, or a point of
 * the picture, to one of them. Points become cells by dividing by the swatch side and clamping, so
 * any point, even off the picture or not finite, yields some swatch.
 */
#include "palette/swatches.h"

#include <algorithm>
#include <cmath>

namespace {

// Left to right; the top row, then the bottom row.
constexpr ColorNumber kSwatches[SwatchRows][SwatchColumns] = {
    {ColorNumberOf(0, 0, 0), ColorNumberOf(128, 128, 128), ColorNumberOf(128, 0, 0),
     ColorNumberOf(128, 128, 0), ColorNumberOf(0, 128, 0), ColorNumberOf(0, 128, 128),
     ColorNumberOf(0, 0, 128), ColorNumberOf(128, 0, 128), ColorNumberOf(128, 128, 64),
     ColorNumberOf(0, 64, 64), ColorNumberOf(0, 128, 255), ColorNumberOf(0, 64, 128),
     ColorNumberOf(128, 0, 255), ColorNumberOf(128, 64, 0)},
    {ColorNumberOf(255, 255, 255), ColorNumberOf(192, 192, 192), ColorNumberOf(255, 0, 0),
     ColorNumberOf(255, 255, 0), ColorNumberOf(0, 255, 0), ColorNumberOf(0, 255, 255),
     ColorNumberOf(0, 0, 255), ColorNumberOf(255, 0, 255), ColorNumberOf(255, 255, 128),
     ColorNumberOf(0, 255, 128), ColorNumberOf(128, 255, 255), ColorNumberOf(128, 128, 255),
     ColorNumberOf(255, 0, 128), ColorNumberOf(255, 128, 64)},
};

// For example, 40 with 14 columns gives floor(40 / 16) = 2; -3 gives -1, clamped to 0; 300 gives
// 18, clamped to 13.
int cell(double at, int count) {
    // NaN or infinity falls to the first cell rather than reaching the int conversion.
    if (!std::isfinite(at))
        return 0;
    return std::clamp(int(std::floor(at / SwatchSide)), 0, count - 1);
}

} // namespace

// Clamping keeps any out-of-range row or column on the nearest edge swatch, inside the table.
ColorNumber SwatchColour(int row, int column) {
    return kSwatches[std::clamp(row, 0, SwatchRows - 1)][std::clamp(column, 0, SwatchColumns - 1)];
}

// The y coordinate chooses the row and x the column, matching SwatchColour's row-first order.
ColorNumber SwatchColourAt(double x, double y) {
    return SwatchColour(cell(y, SwatchRows), cell(x, SwatchColumns));
}

QString ColourNumberText(ColorNumber colour) {
    return QStringLiteral("As Long: ") + QString::number(colour);
}

QString PaletteButtonTip(PaletteTarget target) {
    return target == PaletteTarget::Text ? QStringLiteral("Изменить цвет")
                                         : QStringLiteral("Изменить  цвет");
}
