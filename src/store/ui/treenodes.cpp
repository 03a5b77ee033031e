/*
 * Reads and writes a row's key and name through its data roles, and works out whether a row is a
 * folder, its path and the row of a key. Each of these asks the store node behind a row first and
 * falls back to the row's own data for rows without one.
 */
#include "store/ui/treenodes.h"

#include "platform/nativepath.h"
#include "store/paths.h"
#include "store/ui/treebuilder.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString NodeKey(const QTreeWidgetItem *node) {
    return node ? node->data(0, NodeKeyRole).toString() : QString();
}

void SetNodeKey(QTreeWidgetItem *node, const QString &key) {
    node->setData(0, NodeKeyRole, key);
}

QString NodeName(const QTreeWidgetItem *node) {
    if (!node)
        return QString();
    const QVariant name = node->data(0, NodeNameRole);
    return name.isValid() ? name.toString() : node->text(0);
}

void SetNodeName(QTreeWidgetItem *node, const QString &name) {
    node->setData(0, NodeNameRole, name);
    node->setText(0, ShownPath(name));
}

bool IsFolderNode(const QTreeWidgetItem *node) {
    if (const StoreNode *stored = StoreNodeOf(node))
        return stored->isFolder();
    return node && IsFolderKey(NodeKey(node));
}

QString TreePath(const QTreeWidgetItem *node) {
    if (const StoreNode *stored = StoreNodeOf(node))
        return stored->treePath();
    QStringList parts;
    // Without a store node the names are joined from the top down: root "UserFiles", folder "a",
    // document "b.txt" give "UserFiles/a/b.txt".
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(NodeName(n));
    return parts.join(QLatin1Char('/'));
}

QTreeWidgetItem *FindNodeByKey(QTreeWidget *tree, const QString &key) {
    if (key.isEmpty() || !tree)
        return nullptr;
    // ItemOfNode walks the nodes' rows down to the found node; nullptr when the key names no node
    // or the node has no row.
    if (const StoreNodeTree *nodes = NodeTreeOf(tree))
        return ItemOfNode(tree, nodes->find(key));
    // A tree of rows alone: a node's key starts with the key of the folder that holds it, so
    // only the folders on the way to the node are looked into.
    const QTreeWidgetItem *folder = tree->invisibleRootItem();
    for (;;) {
        const QTreeWidgetItem *next = nullptr;
        for (int i = 0, n = folder->childCount(); i < n && !next; ++i) {
            QTreeWidgetItem *child = folder->child(i);
            const QString childKey = NodeKey(child);
            if (childKey == key)
                return child;
            // For key "a/b/c.txt", the search goes through "a/" and then "a/b/", following only
            // the first folder whose key is a prefix at each level.
            if (IsFolderKey(childKey) && key.startsWith(childKey))
                next = child;
        }
        // No child has the key or leads deeper, as for an item inside a folder whose placeholder
        // is still shown.
        if (!next)
            return nullptr;
        folder = next;
    }
}
