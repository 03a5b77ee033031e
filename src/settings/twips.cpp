/*
 * Converts between screen pixels and twips from a screen's logical DPI, using the primary screen
 * when none is given.
 */
#include "settings/twips.h"

#include <QGuiApplication>
#include <QScreen>

double TwipsPerPixel() {
    return TwipsPerPixel(nullptr);
}

double TwipsPerPixel(const QScreen *screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
