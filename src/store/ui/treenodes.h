#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Tree nodes carry their key (the full path when the node was made; folder keys end with
// "/") in this role. The placeholder child of an unlisted folder has no key and no text.
constexpr int NodeKeyRole = 0x0100 + 1; // Qt::UserRole + 1

QString NodeKey(const QTreeWidgetItem *node);
void SetNodeKey(QTreeWidgetItem *node, const QString &key);

// A node is a folder node exactly when it exists and its key ends with "/".
bool IsFolderNode(const QTreeWidgetItem *node);

// Node texts from the root "UserFiles" down to the node, joined by "/".
QString TreePath(const QTreeWidgetItem *node);

// The node with exactly this key, or nullptr.
QTreeWidgetItem *FindNodeByKey(QTreeWidget *tree, const QString &key);
