/*
 * Marks one item of a QTreeWidget as the drop target with a tinted, bold look and a role flag.
 * Which item is marked is kept in a property on the tree as a persistent model index, which Qt
 * keeps pointing at its row as rows move and makes invalid when the row goes. SetDropHighlight
 * clears the earlier item before marking the new one. DropHighlight reads the property back, turns
 * it into an item and checks that the item still carries the flag.
 */
#include "store/ui/drophighlight.h"

#include <QFont>
#include <QList>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {

const char kProperty[] = "quilloDropHighlight";

// QTreeWidget keeps its index/item mapping protected; the rows lead from one to the other.
QModelIndex indexOfItem(QTreeWidget *tree, QTreeWidgetItem *item) {
    // Rows are gathered from the item up to the top level. A row of -1 (an item outside this tree)
    // makes the result an invalid index. Example: the second child of the third top-level item
    // gives rows 2, 1.
    QList<int> rows;
    for (QTreeWidgetItem *n = item; n; n = n->parent())
        rows.prepend(n->parent() ? n->parent()->indexOfChild(n) : tree->indexOfTopLevelItem(n));
    QModelIndex index;
    for (const int row : rows) {
        if (row < 0)
            return {};
        index = tree->model()->index(row, 0, index);
    }
    return index;
}

// The reverse walk: rows are read from the index upwards, then followed down from the top-level
// items. A row that no longer exists gives nullptr.
QTreeWidgetItem *itemOfIndex(QTreeWidget *tree, QModelIndex index) {
    QList<int> rows;
    for (; index.isValid(); index = index.parent())
        rows.prepend(index.row());
    QTreeWidgetItem *item = nullptr;
    for (const int row : rows) {
        item = item ? item->child(row) : tree->topLevelItem(row);
        if (!item)
            return nullptr;
    }
    return item;
}

void mark(QTreeWidget *tree, QTreeWidgetItem *node, bool on) {
    // Each value is reset to an empty QVariant, so the item falls back to the view's default look.
    if (!on) {
        node->setData(0, DropHighlightRole, QVariant());
        node->setData(0, Qt::BackgroundRole, QVariant());
        node->setData(0, Qt::FontRole, QVariant());
        return;
    }
    node->setData(0, DropHighlightRole, true);
    QColor colour = tree->palette().color(QPalette::Highlight);
    // A translucent tint of the palette's highlight colour, alpha 70 of 255.
    colour.setAlpha(70);
    node->setBackground(0, colour);
    QFont font = tree->font();
    font.setBold(true);
    node->setFont(0, font);
}

} // namespace

QTreeWidgetItem *DropHighlight(QTreeWidget *tree) {
    const auto stored = tree->property(kProperty).value<QPersistentModelIndex>();
    if (!stored.isValid())
        return nullptr;
    QTreeWidgetItem *item = itemOfIndex(tree, stored);
    // The flag is checked too, so an index that now leads to an item that was never marked gives
    // nullptr.
    return item && item->data(0, DropHighlightRole).toBool() ? item : nullptr;
}

void SetDropHighlight(QTreeWidget *tree, QTreeWidgetItem *node) {
    QTreeWidgetItem *previous = DropHighlight(tree);
    // The same item again changes nothing. A null node clears the earlier mark and the property.
    if (previous == node && node)
        return;
    if (previous)
        mark(tree, previous, false);
    if (!node) {
        tree->setProperty(kProperty, QVariant());
        return;
    }
    mark(tree, node, true);
    tree->setProperty(kProperty,
                      QVariant::fromValue(QPersistentModelIndex(indexOfItem(tree, node))));
}
