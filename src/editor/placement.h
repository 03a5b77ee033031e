#pragma once

#include <QPoint>

// Where a window that drops down from a toolbar button opens. All values are in twips,
// screen coordinates. The window opens at the anchor, to the right of and below it; where it
// would leave the screen on the right it opens leftwards from the anchor, where it would leave
// it at the bottom it opens upwards.
struct DropDownPlace {
    long long left = 0;
    long long top = 0;
    bool operator==(const DropDownPlace &) const = default;
};

// The anchor is rounded to whole twips (halves to even). screenRight and screenBottom are the
// screen's far edges (its width and height for a screen at the origin).
DropDownPlace PlaceDropDown(double anchorLeft, double anchorTop, double windowWidth,
                            double windowHeight, double screenRight, double screenBottom);

// The anchor below a toolbar button: its left edge, and the toolbar's top plus the button's
// height, less 60 twips so the window overlaps the button's lower edge a little.
inline constexpr double kDropDownOverlapTwips = 60;
