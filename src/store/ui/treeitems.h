#pragma once

#include <QString>

class QTreeWidgetItem;

// Single-node changes of the tree after an item was created, renamed or moved on disk.

// The folder that receives a new item: the node itself when it is a folder (the root
// included), otherwise its parent; nullptr without a node.
QTreeWidgetItem *TargetFolderNode(QTreeWidgetItem *node);

// A folder still showing its placeholder is listed, so that a node added to it is not
// missed by its later listing. True when it listed the folder; call it before making the
// new item on disk.
bool EnsureFolderListed(QTreeWidgetItem *folder);
