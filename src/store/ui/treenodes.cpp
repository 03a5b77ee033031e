#include "store/ui/treenodes.h"

#include "platform/nativepath.h"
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

namespace {
quint64 g_nodeKeyEpoch = 0;
} // namespace

quint64 NodeKeyEpoch() {
    return g_nodeKeyEpoch;
}

void StartNodeKeyEpoch() {
    ++g_nodeKeyEpoch;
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
    return node && IsFolderKey(NodeKey(node));
}

QString TreePath(const QTreeWidgetItem *node) {
    QStringList parts;
    for (const QTreeWidgetItem *n = node; n; n = n->parent())
        parts.prepend(NodeName(n));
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
