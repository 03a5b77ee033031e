#pragma once

// Colour numbers, as pref.ini, the palette, the templates and the skinned button keep colours:
// red + 256 * green + 65536 * blue. With the highest bit set, the low byte names a system
// colour instead, drawn as the current palette's colour, so it follows the desktop's theme.

#include <QColor>
#include <QPalette>
#include <QtGlobal>

using ColorNumber = quint32;

constexpr ColorNumber SystemColorFlag = 0x80000000u;
enum SystemColorIndex : int {
    SysWindow = 5,
    SysWindowText = 8,
    SysHighlight = 13,
    SysHighlightText = 14,
    SysButtonFace = 15,
    SysButtonShadow = 16,
    SysGrayText = 17,
    SysButtonText = 18,
    Sys3DHighlight = 20,
    Sys3DDarkShadow = 21,
    Sys3DLight = 22,
    SysInfoText = 23,
    SysInfoBackground = 24,
};
constexpr ColorNumber SystemColor(int index) {
    return SystemColorFlag | ColorNumber(index);
}
constexpr ColorNumber ColorNumberOf(int red, int green, int blue) {
    return ColorNumber(red & 0xff) | ColorNumber(green & 0xff) << 8 |
           ColorNumber(blue & 0xff) << 16;
}
ColorNumber ColorNumberOf(const QColor &color);

// The real colour of a colour number: plain numbers as they are, system colours from the
// palette's active group (button face = Button, button shadow = Dark, 3D highlight = Light,
// 3D dark shadow = Shadow, 3D light = Midlight, ...); an unknown index (a stored -1, say) gives
// the `unknown` role: Window for a background, the text role for a text colour, so that text
// stays readable.
QColor ResolveColor(ColorNumber color, const QPalette &palette,
                    QPalette::ColorRole unknown = QPalette::Window);
