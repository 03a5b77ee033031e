/*
 * Computes the main window's placement in twips on a MainLayoutState that the window keeps between
 * passes. LayoutMainWindow runs either the horizontal or the vertical placement of the tree, the
 * bars, the frame and the strip, then LayoutFrameInside places the toolbar, the editor and the
 * path label. Each user action (switching layout, dragging or sending a bar, a double-click) first
 * changes a bar or the frame in the state and then runs the full pass. The frame's left (vertical)
 * or top (horizontal) also works as a marker, holding FrameEnlarged or FrameRestoreRequest.
 * RightDoubleClick is a separate press and release counter.
 */
#include "layout/mainlayout.h"

#include <algorithm>
#include <cmath>

namespace {

// A width or height the window system would refuse: the control keeps its former one.
void setLength(double &length, double value) {
    if (value >= 0)
        length = value;
}

// The tree sits above the bar and fills the width less a 30-twip margin; the bar runs from its own
// left to the tree's right edge. With clientWidth 12000 the tree is 11940 wide and the bar 11940 −
// 2160 = 9780.
void layoutHorizontal(MainLayoutState &s) {
    // A restore request becomes the normal place, 20 below the bar.
    if (s.frame.top == FrameRestoreRequest)
        s.frame.top = s.sepTop.bottom() + 20;
    setLength(s.tree.height, s.sepTop.top - s.tree.top - 30);
    setLength(s.tree.width, s.clientWidth - s.tree.left - 30);
    setLength(s.frame.height, s.statusBarTop() - s.frame.top - 30);
    setLength(s.frame.width, s.clientWidth - s.frame.left - 30);
    setLength(s.sepTop.width, s.tree.width - s.sepTop.left);
    // The same top PlaceTreeButtons gives the strip in this layout, kept in step as the bar moves.
    s.strip.top = s.sepTop.top + 10;
}

void layoutVertical(MainLayoutState &s) {
    // The strip is pinned 30 above the status bar, and the tree ends 30 above the strip.
    s.strip.top = s.clientHeight - s.statusBarHeight - s.strip.height - 30;
    setLength(s.tree.height, s.strip.top - s.tree.top - 30);
    setLength(s.tree.width, s.sepLeft.left - s.tree.left - 20);
    setLength(s.sepLeft.height, s.tree.height - 50);
    if (s.frame.left != FrameEnlarged)
        s.frame.left = s.sepLeft.right() + 20;
    setLength(s.frame.width, s.clientWidth - s.frame.left - 60);
    setLength(s.frame.height, s.clientHeight - s.frame.top - s.statusBarHeight - 30);
    // Beside a tree narrower than its button strip the frame ends above the strip, so that
    // neither covers the other; the enlarged editor covers the tree and the strip on purpose.
    if (s.frame.left != FrameEnlarged && s.frame.left < s.strip.left + Designed::StripButtonsWidth)
        setLength(s.frame.height, s.strip.top - s.frame.top - 30);
}

} // namespace

// The toolbar's bottom is 225 plus its height. With one row (bottom 555), a frame 6000 high and a
// label 300 high, the editor starts at 615 and is 5670 − 615 − 30 = 5025 high, and the label
// starts at 5670.
void LayoutFrameInside(MainLayoutState &s) {
    s.editor.top = s.toolbar.bottom() + 60;
    setLength(s.editor.width, s.frame.width - s.editor.left - 60);
    // The path label keeps a band of its own below the editor, inside the frame, where it can be
    // read.
    const double labelTop = s.frame.height - s.pathLabelHeight - 30;
    setLength(s.editor.height, labelTop - s.editor.top - 30);
    setLength(s.toolbar.width, s.frame.width - s.toolbar.left - 30);
    s.pathLabel.left = s.editor.left;
    s.pathLabel.top = s.editor.bottom() + 30;
    setLength(s.pathLabel.width, s.editor.width);
    setLength(s.pathLabel.height, s.pathLabelHeight);
}

LayoutOutcome LayoutMainWindow(MainLayoutState &s) {
    // Returns before any placement, so a minimized window's client size changes nothing.
    if (s.minimized)
        return LayoutOutcome::HideWindow;
    if (s.layout == InterfaceLayout::Horizontal)
        layoutHorizontal(s);
    else
        layoutVertical(s);
    LayoutFrameInside(s);
    return LayoutOutcome::Placed;
}

// In the vertical layout only the left is set, because layoutVertical sets the strip's top on each
// pass. In the horizontal layout the strip's right edge meets the bar's left: 2160 − 2100 = 60.
void PlaceTreeButtons(MainLayoutState &s, bool vertical) {
    if (vertical) {
        s.strip.left = 30;
        return;
    }
    // At the left end of the bar's row.
    s.strip.top = s.sepTop.top + 10;
    s.strip.left = s.sepTop.left - s.strip.width;
}

double FirstRunClientWidth(double toolbarWidth, double designedWidth, double widthLimit) {
    // Builds a fresh state and switches it from horizontal to vertical, so the toolbar is measured
    // in the vertical layout with the bar at a quarter of the width.
    const auto toolbarAt = [](double clientWidth) {
        MainLayoutState s;
        s.clientWidth = clientWidth;
        s.clientHeight = 7000;
        s.sepLeft.left = clientWidth / 4;
        s.layout = InterfaceLayout::Horizontal;
        SwitchInterface(s);
        return s.toolbar.width;
    };
    // The toolbar grows with the window in a straight line.
    const double atDesigned = toolbarAt(designedWidth);
    if (atDesigned >= toolbarWidth)
        return designedWidth;
    // In the vertical layout the toolbar is 0.75 × width − 275 wide. With designedWidth 9000 that
    // is 6475 at 9000 and 13225 at 18000, a slope of 0.75; a toolbar of 8000 wants 9000 + 1525 /
    // 0.75 = 11033.3, rounded up to 11034.
    const double slope = (toolbarAt(2 * designedWidth) - atDesigned) / designedWidth;
    // Written as !(slope > 0) so that a NaN slope, from a designed width of 0, also returns
    // designedWidth.
    if (!(slope > 0))
        return designedWidth;
    const double wanted = designedWidth + (toolbarWidth - atDesigned) / slope;
    // The upper limit is applied first, so the result is never below designedWidth, even when
    // widthLimit is.
    return std::max(designedWidth, std::min(std::ceil(wanted), widthLimit));
}

LayoutOutcome SwitchInterface(MainLayoutState &s) {
    // A switch always ends the enlarged editor: the frame takes the new layout's normal place.
    if (s.layout == InterfaceLayout::Vertical) {
        s.layout = InterfaceLayout::Horizontal;
        s.frame.top = s.sepTop.bottom() + 30;
        s.frame.left = 30;
    } else {
        s.layout = InterfaceLayout::Vertical;
        s.frame.left = s.sepLeft.right() + 20;
        s.frame.top = 30;
    }
    PlaceTreeButtons(s, s.layout == InterfaceLayout::Vertical);
    return LayoutMainWindow(s);
}

LayoutOutcome DragSepLeft(MainLayoutState &s, double pointerX, double grabOffset) {
    // The bar moves by the pointer's distance from where it was grabbed, then stays 300 from
    // either edge. With clientWidth 12000 the largest left is 12000 − 105 − 300 = 11595.
    double left = s.sepLeft.left + pointerX - grabOffset;
    if (left <= Designed::SepLeftMargin)
        left = Designed::SepLeftMargin;
    if (left + s.sepLeft.width >= s.clientWidth - Designed::SepLeftMargin)
        left = s.clientWidth - s.sepLeft.width - Designed::SepLeftMargin;
    s.sepLeft.left = left;
    return LayoutMainWindow(s);
}

LayoutOutcome DragSepTop(MainLayoutState &s, double pointerY, double grabOffset) {
    double top = s.sepTop.top + pointerY - grabOffset;
    if (top <= Designed::SepTopUpperLimit)
        top = Designed::SepTopUpperLimit;
    if (top + s.sepTop.height >= s.clientHeight - Designed::SepTopLowerMargin)
        top = s.clientHeight - s.sepTop.height - Designed::SepTopLowerMargin;
    s.sepTop.top = top;
    // Only the horizontal layout shows this bar above the frame; in the vertical one the bar's top
    // still changes, but the frame stays where it is.
    if (s.layout == InterfaceLayout::Horizontal)
        s.frame.top = s.sepTop.bottom() + 30;
    return LayoutMainWindow(s);
}

LayoutOutcome SendBarToFarEdge(MainLayoutState &s) {
    if (s.layout == InterfaceLayout::Vertical) {
        // The vertical pass then puts the frame's left at clientWidth + 20, out of view.
        s.sepLeft.left = s.clientWidth - s.sepLeft.width;
    } else {
        s.frame.top = s.clientHeight - s.statusBarHeight;
        s.sepTop.top = s.clientHeight - s.sepTop.height - s.statusBarHeight;
    }
    return LayoutMainWindow(s);
}

bool BarAtFarEdge(const MainLayoutState &s) {
    if (s.layout == InterfaceLayout::Vertical)
        return s.sepLeft.left == s.clientWidth - s.sepLeft.width;
    // Compares exactly with the place SendBarToFarEdge sets, so only a bar sent there counts.
    return s.sepTop.top == s.clientHeight - s.sepTop.height - s.statusBarHeight;
}

LayoutOutcome DoubleClickBar(MainLayoutState &s) {
    if (!BarAtFarEdge(s))
        return DoubleClickFrame(s);
    if (s.layout == InterfaceLayout::Vertical) {
        s.sepLeft.left = s.clientWidth / 2;
        s.frame.left = s.sepLeft.right() + 20;
    } else {
        // The bar is centred at half the client height, and the frame goes 20 below it.
        s.sepTop.top = s.clientHeight / 2 - s.sepTop.height / 2;
        s.frame.top = s.sepTop.bottom() + 20;
    }
    return LayoutMainWindow(s);
}

LayoutOutcome DoubleClickFrame(MainLayoutState &s) {
    // A reference, so the assignment below writes the frame's left or top directly. A horizontal
    // top of 2000 becomes 30; a second double-click makes it 29, and the pass turns that into the
    // bar's bottom plus 20.
    double &edge = s.layout == InterfaceLayout::Vertical ? s.frame.left : s.frame.top;
    // The pass turns a restore request into the normal place: beside the bar in the vertical
    // layout, 20 below it in the horizontal one.
    edge = edge != FrameEnlarged ? FrameEnlarged : FrameRestoreRequest;
    return LayoutMainWindow(s);
}

void RightDoubleClick::expire(long long nowMs) {
    // Once the time reaches m_closesAt, the window closes and the count is cleared.
    if (m_open && nowMs >= m_closesAt) {
        m_open = false;
        m_count = 0;
    }
}

void RightDoubleClick::press(long long nowMs) {
    expire(nowMs);
    // A press at 0 opens a window until 500; a press at 300 leaves it ending at 500.
    if (!m_open) {
        m_open = true;
        m_closesAt = nowMs + WindowMs;
    }
}

bool RightDoubleClick::release(long long nowMs) {
    expire(nowMs);
    // After a press at 0, a release at 100 counts 1 and returns false; a release at 350 counts 2
    // and returns true, and the count is reset. A release at 600 instead comes after the window
    // has closed, so it counts 1 again.
    if (++m_count > 1) {
        m_count = 0;
        return true;
    }
    return false;
}

bool RightDoubleClick::counting(long long nowMs) {
    expire(nowMs);
    // True from a counted release until the window closes.
    return m_count != 0;
}
