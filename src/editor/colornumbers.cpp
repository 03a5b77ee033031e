/*
 * Turns colours into colour numbers and back, and resolves system colour numbers through the
 * palette.
 */
#include "editor/colornumbers.h"

ColorNumber ColorNumberOf(const QColor &color) {
    return ColorNumberOf(color.red(), color.green(), color.blue());
}

QColor ResolveColor(ColorNumber color, const QPalette &palette, QPalette::ColorRole unknown) {
    // For a plain number, red is the low byte, green the next and blue the third: 0x00336699 gives
    // red 0x99, green 0x66 and blue 0x33.
    if (!(color & SystemColorFlag))
        return QColor(int(color & 0xff), int(color >> 8 & 0xff), int(color >> 16 & 0xff));
    const auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
    switch (int(color & 0xff)) {
    case SysWindow:
        return role(QPalette::Base);
    case SysWindowText:
        return role(QPalette::WindowText);
    case SysHighlight:
        return role(QPalette::Highlight);
    case SysHighlightText:
        return role(QPalette::HighlightedText);
    case SysButtonFace:
        return role(QPalette::Button);
    case SysButtonShadow:
        return role(QPalette::Dark);
    // Grey text alone comes from the Disabled group; the others come from Active.
    case SysGrayText:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case SysButtonText:
        return role(QPalette::ButtonText);
    case Sys3DHighlight:
        return role(QPalette::Light);
    case Sys3DDarkShadow:
        return role(QPalette::Shadow);
    case Sys3DLight:
        return role(QPalette::Midlight);
    case SysInfoText:
        return role(QPalette::ToolTipText);
    case SysInfoBackground:
        return role(QPalette::ToolTipBase);
    // Any other low byte falls to the caller's role. A stored -1 is 0xFFFFFFFF: the flag is set
    // and the low byte is 0xff.
    default:
        return role(unknown);
    }
}
