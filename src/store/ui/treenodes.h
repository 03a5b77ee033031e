#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Tree nodes carry their key (the full path when the node was made; folder keys end with
// "/") in this role. The placeholder child of an unlisted folder has no key and no text.
constexpr int NodeKeyRole = 0x0100 + 1; // Qt::UserRole + 1

QString NodeKey(const QTreeWidgetItem *node);
void SetNodeKey(QTreeWidgetItem *node, const QString &key);

// The rows of the store's nodes (store/ui/treebuilder.h) have this type; their keys are made
// from their nodes' names when asked, so they follow every move and rename.
constexpr int StoreNodeType = 1000 + 1; // QTreeWidgetItem::UserType + 1

// A node's name is the item's exact name on disk, in the program's path form (which keeps
// bytes that are not UTF-8, see platform/nativepath.h); its text is only what is shown of
// that name. Nodes without a name of their own (the root) are named by their text.
constexpr int NodeNameRole = 0x0100 + 3; // Qt::UserRole + 3

QString NodeName(const QTreeWidgetItem *node);
// Gives the node the name and shows it decoded; a node of the store goes to its new place
// among its siblings.
void SetNodeName(QTreeWidgetItem *node, const QString &name);

// A node is a folder node exactly when it exists and its key ends with "/".
bool IsFolderNode(const QTreeWidgetItem *node);

// Node names from the root "UserFiles" down to the node, joined by "/": the item's path
// below the program folder, with its exact names.
QString TreePath(const QTreeWidgetItem *node);

// The node with exactly this key, or nullptr.
QTreeWidgetItem *FindNodeByKey(QTreeWidget *tree, const QString &key);
