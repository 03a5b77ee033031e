#pragma once

#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QString>
#include <QTreeWidget>

// The node of an item below the store, by its path from "UserFiles/" ("A/doc.rtf"; "" for the
// root), opening the folders on the way; nullptr when it is not in the tree.
inline QTreeWidgetItem *NodeOfStoreItem(QTreeWidget *tree, const QString &relative) {
    QString key = UserFilesFolder();
    QTreeWidgetItem *found = FindNodeByKey(tree, key);
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (found)
            found->setExpanded(true);
        key += part;
        found = FindNodeByKey(tree, key);
        if (!found)
            found = FindNodeByKey(tree, key + QLatin1Char('/'));
        key += QLatin1Char('/');
    }
    return found;
}
