/*
 * Places items in rows from x = 0, breaking a row when the next item would pass `width`; closeRow
 * then centres the finished row's items vertically and moves y down past the row.
 */
#include "layout/toolbarflow.h"

#include <algorithm>

ToolbarFlow FlowToolbarItems(const QList<QSize> &items, int width, int spacing) {
    ToolbarFlow flow;
    flow.places.reserve(items.size());
    qsizetype rowStart = 0;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    const auto closeRow = [&](qsizetype end) {
        for (qsizetype i = rowStart; i < end; ++i)
            flow.places[i].moveTop(y + (rowHeight - flow.places[i].height()) / 2);
        y += rowHeight + spacing;
        rowStart = end;
        x = 0;
        rowHeight = 0;
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QSize size = items[i];
        // The i > rowStart test keeps an item wider than `width` alone on its row instead of
        // opening an empty row before it.
        if (i > rowStart && x + size.width() > width)
            closeRow(i);
        flow.places.append(QRect(QPoint(x, 0), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    if (rowStart < items.size())
        closeRow(items.size());
    // Drops the spacing added after the last row; with no items y stays 0 and the height is 0.
    flow.height = std::max(0, y - spacing);
    return flow;
}
