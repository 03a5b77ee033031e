#include "store/ui/treenodes.h"

#include "store/paths.h"

#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString NodeKey(const QTreeWidgetItem *node) {
    return node ? node->data(0, NodeKeyRole).toString() : QString();
}

void SetNodeKey(QTreeWidgetItem *node, const QString &key) {
    node->setData(0, NodeKeyRole, key);
}

bool IsFolderNode(const QTreeWidgetItem *node) {
    return node && IsFolderKey(NodeKey(node));
}

QString TreePath(const QTreeWidgetItem *node) {
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(n->text(0));
    return parts.join(QLatin1Char('/'));
}

QTreeWidgetItem *FindNodeByKey(QTreeWidget *tree, const QString &key) {
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (NodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}
