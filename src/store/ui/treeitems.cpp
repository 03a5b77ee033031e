/*
 * Helpers for placing a new item: the folder a node stands for, and listing a folder still showing
 * its placeholder so that a node added to it is not lost.
 */
#include "store/ui/treeitems.h"

#include "store/itemnames.h"
#include "store/paths.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treenodes.h"

#include <QTreeWidgetItem>

QTreeWidgetItem *TargetFolderNode(QTreeWidgetItem *node) {
    if (!node)
        return nullptr;
    return IsFolderNode(node) ? node : node->parent();
}

bool EnsureFolderListed(QTreeWidgetItem *folder) {
    if (!folder || folder->childCount() != 1)
        return false;
    const QTreeWidgetItem *only = folder->child(0);
    // A child with a key or text is a real item, so the folder is already listed.
    if (!NodeKey(only).isEmpty() || !only->text(0).isEmpty())
        return false;
    FillFolderOnExpand(folder);
    return true;
}
