#pragma once

// The main window's layout arithmetic: where the tree, the two splitter bars, the editor frame
// (with the toolbar, the editor and the path label inside it) and the tree's button strip go,
// for the tree beside the editor (vertical layout) or above it (horizontal layout). Everything
// is in twips (1/1440 inch) in the window's client area; the window converts to pixels at its
// screen's DPI and back.
//
// Each assignment of a width or height is a step of its own: a negative one (a window too small
// for its controls) is refused, the control keeps its former value and the next steps still run.

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool operator==(const TwipsRect &) const = default;
};

enum class InterfaceLayout { Vertical, Horizontal };

// The designed sizes and places, in twips.
namespace Designed {
inline constexpr double TreeLeft = 30;
inline constexpr double TreeTop = 90;
inline constexpr double SepLeftTop = 105;
inline constexpr double SepLeftWidth = 105;
inline constexpr double SepTopLeft = 2160;
inline constexpr double SepTopHeight = 405;
inline constexpr double StripWidth = 2100;
inline constexpr double StripHeight = 375;
inline constexpr double ToolbarLeft = 60;
inline constexpr double ToolbarTop = 225;
inline constexpr double ToolbarRowHeight = 330;
inline constexpr double EditorLeft = 60;
// The tree's button strip: the buttons' lefts (delete, refresh, new folder, new document),
// the dividing line and the colour button; every button is a square of the strip's height.
inline constexpr double StripButtonLefts[] = {0, 400, 810, 1210};
inline constexpr double StripLineLeft = 1630;
inline constexpr double StripColourLeft = 1700;
// How far the strip's buttons reach: the colour button is the last.
inline constexpr double StripButtonsWidth = StripColourLeft + StripHeight;
// How far a splitter bar may be dragged towards the client area's edges.
inline constexpr double SepLeftMargin = 300;
inline constexpr double SepTopUpperLimit = 500;
inline constexpr double SepTopLowerMargin = 1400;
} // namespace Designed

// The enlarged editor and the request to restore it are marked by the frame's own place, as the
// double-click leaves it: 30 means enlarged over the tree, 29 asks the next layout pass for the
// normal place.
inline constexpr double FrameEnlarged = 30;
inline constexpr double FrameRestoreRequest = 29;

struct MainLayoutState {
    InterfaceLayout layout = InterfaceLayout::Vertical;

    // What the window reports before each pass.
    bool minimized = false;
    double clientWidth = 0;
    double clientHeight = 0; // the status bar included
    double statusBarHeight = 0;
    double pathLabelHeight = 0;

    TwipsRect tree{Designed::TreeLeft, Designed::TreeTop, 0, 0};
    TwipsRect sepLeft{0, Designed::SepLeftTop, Designed::SepLeftWidth, 0};
    TwipsRect sepTop{Designed::SepTopLeft, 0, 0, Designed::SepTopHeight};
    TwipsRect frame;
    TwipsRect strip{0, 0, Designed::StripWidth, Designed::StripHeight};
    // Inside the frame. The toolbar's height is its rows times the row height.
    TwipsRect toolbar{Designed::ToolbarLeft, Designed::ToolbarTop, 0, Designed::ToolbarRowHeight};
    TwipsRect editor{Designed::EditorLeft, 0, 0, 0};
    TwipsRect pathLabel{Designed::EditorLeft, 0, 0, 0};

    double statusBarTop() const { return clientHeight - statusBarHeight; }
    bool sepLeftShown() const { return layout == InterfaceLayout::Vertical; }
    bool sepTopShown() const { return layout == InterfaceLayout::Horizontal; }
};

// The client width a first run takes: `designedWidth`, or wider where the vertical layout (the
// bar at a quarter of the width, as a first run places it) would give the editor's toolbar
// less than `toolbarWidth`; never more than `widthLimit` (the screen's).
double FirstRunClientWidth(double toolbarWidth, double designedWidth, double widthLimit);

// A minimized window is hidden and nothing else is placed; otherwise every control is placed.
enum class LayoutOutcome { Placed, HideWindow };
LayoutOutcome LayoutMainWindow(MainLayoutState &s);

// Only the controls inside the frame, for its present size (after the toolbar's height changed).
void LayoutFrameInside(MainLayoutState &s);

// Changes to the other layout: the frame to the new layout's normal place, the button strip
// placed, then the layout pass.
LayoutOutcome SwitchInterface(MainLayoutState &s);
void PlaceTreeButtons(MainLayoutState &s, bool vertical);

// One move of a left-button drag of the shown bar; the pointer's x (or y) within the bar and
// the offset where the button went down on it. The bar stays within its limits.
LayoutOutcome DragSepLeft(MainLayoutState &s, double pointerX, double grabOffset);
LayoutOutcome DragSepTop(MainLayoutState &s, double pointerY, double grabOffset);

// A right double-click on the shown bar sends it to the far edge: the tree takes the whole
// client area and the frame goes out of view. The drag's limits do not apply.
LayoutOutcome SendBarToFarEdge(MainLayoutState &s);
bool BarAtFarEdge(const MainLayoutState &s);

// A double-click on the shown bar: a bar at the far edge comes back to the middle; otherwise it
// is a double-click on the frame.
LayoutOutcome DoubleClickBar(MainLayoutState &s);

// A double-click on the frame enlarges the editor over the tree, or restores it.
LayoutOutcome DoubleClickFrame(MainLayoutState &s);

// The right double-click of the bars: a right-button press opens a window of 500 ms (it is not
// restarted by a press while it is open); each right-button release counts, and the second
// release before the window closes is a double-click. When the window closes the count starts
// again. Times are in milliseconds of any steady clock.
class RightDoubleClick {
public:
    static constexpr long long WindowMs = 500;
    void press(long long nowMs);
    // True for the release that completes a right double-click.
    bool release(long long nowMs);
    // A left double-click on a bar is ignored while right releases are being counted.
    bool counting(long long nowMs);

private:
    void expire(long long nowMs);
    bool m_open = false;
    long long m_closesAt = 0;
    int m_count = 0;
};
