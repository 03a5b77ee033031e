#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Toolbar buttons laid out left to right, in as many rows as `width` needs: a row takes items
// while they fit (always at least one), each row as high as its highest item, items centred in
// their row. In pixels.
struct ToolbarFlow {
    QList<QRect> places;
    int height = 0;
};
ToolbarFlow FlowToolbarItems(const QList<QSize> &items, int width, int spacing);
