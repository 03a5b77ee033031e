/*
 * Picks a drop-down window's top-left corner, flipping it leftwards or upwards when the window
 * would reach the screen's far edge.
 */
#include "editor/placement.h"

#include <cmath>

DropDownPlace PlaceDropDown(double anchorLeft, double anchorTop, double windowWidth,
                            double windowHeight, double screenRight, double screenBottom) {
    // Non-finite values count as 0.
    const auto whole = [](double v) -> long long {
        return std::isfinite(v) ? static_cast<long long>(std::nearbyint(v)) : 0;
    };
    const long long left = whole(anchorLeft);
    const long long top = whole(anchorTop);
    DropDownPlace place;
    // Reaching the edge exactly also flips: anchor 8000, width 2000, edge 10000 gives 6000.
    place.left = screenRight > left + windowWidth ? left : whole(left - windowWidth);
    place.top = screenBottom > top + windowHeight ? top : whole(top - windowHeight);
    return place;
}
