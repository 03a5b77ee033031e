#pragma once

#include <QtGlobal>

class QScreen;

// Window geometry is stored in twips (1/1440 inch): 1440 / logical DPI twips per pixel,
// 15 on a 96-dpi screen.
double TwipsPerPixel();
// The same on a given screen (the one a window is on); the primary screen's for none.
double TwipsPerPixel(const QScreen *screen);
inline int TwipsToPixels(double twips, double twipsPerPixel) {
    return qRound(twips / twipsPerPixel);
}
inline double PixelsToTwips(int pixels, double twipsPerPixel) {
    return pixels * twipsPerPixel;
}
