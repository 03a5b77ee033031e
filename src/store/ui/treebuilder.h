#pragma once

#include "store/storenodes.h"

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// The view of the store's node tree (store/storenodes.h): one row per node, in the nodes'
// order, made when its folder is listed. The root row owns the node tree; every change goes to
// the nodes first and the rows follow. Folders are listed lazily on their first expansion.

// Clears the tree and builds the root "UserFiles" with its first level; the root is
// selected and expanded.
void BuildTree(QTreeWidget *tree);

// The node tree the view shows, and the node of a row; nullptr for a view not built by
// BuildTree, a placeholder or no row.
StoreNodeTree *NodeTreeOf(const QTreeWidget *tree);
StoreNode *StoreNodeOf(const QTreeWidgetItem *item);
// The row of a node, or nullptr.
QTreeWidgetItem *ItemOfNode(const QTreeWidget *tree, const StoreNode *node);

// The expansion handling: a folder node with exactly one child gets that child replaced
// by the folder's fresh listing.
void FillFolderOnExpand(QTreeWidgetItem *node);

// The view opened or closed a folder: its node remembers it, so the expanded folders are
// known without asking the view about every row.
void MarkExpanded(QTreeWidgetItem *node, bool expanded);

// True for the placeholder child of a folder that has not been listed yet.
bool IsPlaceholderNode(const QTreeWidgetItem *node);

// Adds a node under `parent`, at its place in the order of the folder's items: `name` is
// the item's exact name on disk (the program's path form), and the node shows it decoded. A
// folder that holds something gets a placeholder. An existing node of that name is returned.
QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const QString &name);
QTreeWidgetItem *AddDocumentNode(QTreeWidgetItem *parent, const QString &name);

// Takes `node` with everything below it from its folder and puts it at its place among the
// children of `folder`; false when the node cannot go there (see StoreNodeTree::move). The
// tree shows the moved branch collapsed.
bool MoveNodeInto(QTreeWidgetItem *node, QTreeWidgetItem *folder);
