#pragma once

#include <QString>

class QTreeWidgetItem;

// Single-node changes of the tree after an item was created, renamed or moved on disk.

// The folder that receives a new item: the node itself when it is a folder (the root
// included), otherwise its parent; nullptr without a node.
QTreeWidgetItem *TargetFolderNode(QTreeWidgetItem *node);

// After the item shown by `node` moved on disk (a rename or a move; `node` already shows its
// new name at its new place): the keys of the node and of every node below it become their
// full paths again.
void RekeyBranch(QTreeWidgetItem *node);

// A folder still showing its placeholder is listed, so that a node added to it is not
// missed by its later listing. True when it listed the folder; call it before making the
// new item on disk.
bool EnsureFolderListed(QTreeWidgetItem *folder);
