#include "store/ui/treeitems.h"

#include "store/itemnames.h"
#include "store/paths.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treenodes.h"

#include <QTreeWidgetItem>

namespace {

void rekeyBranch(QTreeWidgetItem *node, const QString &programFolder) {
    const QString key = NodeKey(node);
    if (key.isEmpty())
        return; // a placeholder
    const QString path = programFolder + TreePath(node);
    SetNodeKey(node, IsFolderKey(key) ? path + QLatin1Char('/') : path);
    for (int i = 0; i < node->childCount(); ++i)
        rekeyBranch(node->child(i), programFolder);
}

} // namespace

QTreeWidgetItem *TargetFolderNode(QTreeWidgetItem *node) {
    if (!node)
        return nullptr;
    return IsFolderNode(node) ? node : node->parent();
}

void RekeyBranch(QTreeWidgetItem *node) {
    if (!node)
        return;
    // Listed nodes derive their keys again when next asked: no branch is walked.
    StartNodeKeyEpoch();
    if (node->type() != StoreNodeType)
        rekeyBranch(node, ProgramFolder());
}

bool EnsureFolderListed(QTreeWidgetItem *folder) {
    if (!folder || folder->childCount() != 1)
        return false;
    const QTreeWidgetItem *only = folder->child(0);
    if (!NodeKey(only).isEmpty() || !only->text(0).isEmpty())
        return false;
    FillFolderOnExpand(folder);
    return true;
}
