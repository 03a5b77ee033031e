#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// How many pixels of `area` in `image` have exactly `colour`, every `step`-th pixel each way:
// a control that paints its own background hides a loud colour that lies under it.
inline int PixelsOfColour(const QImage &image, const QRect &area, const QColor &colour,
                          int step = 1) {
    int seen = 0;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            seen += image.pixelColor(x, y) == colour;
    return seen;
}
