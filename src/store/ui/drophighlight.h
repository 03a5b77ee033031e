#pragma once

class QTreeWidget;
class QTreeWidgetItem;

// The tree's drop highlight: one node marked by the program itself, apart from the
// selection, so the open document (or the drop target while dragging) stays visible when
// the tree has no focus.

// Item role holding true on the highlighted node.
constexpr int DropHighlightRole = 0x0100 + 2; // Qt::UserRole + 2

// Moves the highlight to `node`; nullptr removes it.
void SetDropHighlight(QTreeWidget *tree, QTreeWidgetItem *node);

// The highlighted node, or nullptr.
QTreeWidgetItem *DropHighlight(QTreeWidget *tree);
