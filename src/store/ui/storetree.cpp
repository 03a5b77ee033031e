#include "store/ui/storetree.h"

#include "platform/nativepath.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treeitems.h"
#include "store/ui/treenodes.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

StoreTree::StoreTree(QTreeWidget *view, QObject *parent) : QObject(parent), m_view(view) {
    connect(m_view, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *folder) {
        MarkExpanded(folder, true);
        FillFolderOnExpand(folder);
    });
    connect(m_view, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *folder) { MarkExpanded(folder, false); });
}

void StoreTree::build() {
    BuildTree(m_view);
}

void StoreTree::rebuild() {
    const QStringList open = expandedFolders();
    BuildTree(m_view);
    expandFolders(open);
}

QTreeWidgetItem *StoreTree::node(const QString &path) const {
    return FindNodeByKey(m_view, path);
}

QString StoreTree::pathOf(const QTreeWidgetItem *node) const {
    if (!node || IsPlaceholderNode(node))
        return QString();
    const QString path = ProgramFolder() + TreePath(node);
    return IsFolderNode(node) ? path + QLatin1Char('/') : path;
}

bool StoreTree::expandTo(const QString &path) {
    if (path.isEmpty())
        return false;
    const QString display = DisplayPath(path);
    if (display.compare(QLatin1String("UserFiles"), Qt::CaseInsensitive) == 0)
        return false;
    QString relative = display.mid(10); // after "UserFiles/"
    const PathType target = TypeOfPath(UserFilesFolder() + relative);
    if (target != PathType::Missing && target != PathType::Folder)
        relative = ParentPath(relative); // a document: only its folders open
    else if (!relative.endsWith(QLatin1Char('/')))
        relative += QLatin1Char('/'); // a folder: it opens too

    // Expanding lists a folder at once, so each level's node is there for the next one.
    const QString root = UserFilesFolder();
    for (int slash = relative.indexOf(QLatin1Char('/')); slash >= 0;
         slash = relative.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString prefix = relative.left(slash + 1);
        QTreeWidgetItem *folder = node(root + prefix);
        if (!folder)
            return false;
        folder->setExpanded(true);
        if (prefix.compare(relative, Qt::CaseInsensitive) == 0)
            break;
    }
    return true;
}

void StoreTree::highlight(const QString &path) {
    SetDropHighlight(m_view, node(path));
}

QStringList StoreTree::expandedFolders() const {
    // The nodes know which folders are open: the view is not asked.
    const StoreNodeTree *nodes = NodeTreeOf(m_view);
    return nodes ? nodes->expandedFolders() : QStringList();
}

void StoreTree::expandFolders(const QStringList &folders) {
    const StoreNodeTree *nodes = NodeTreeOf(m_view);
    if (!nodes)
        return;
    // A folder open below a collapsed one: the folders on the way are listed (not opened), so
    // it opens again and shows when they do.
    const auto find = [&](const QString &key) -> StoreNode * {
        if (StoreNode *found = nodes->find(key))
            return found;
        for (qsizetype slash = key.indexOf(QLatin1Char('/'), nodes->root()->key().size());
             slash >= 0 && slash + 1 < key.size();
             slash = key.indexOf(QLatin1Char('/'), slash + 1)) {
            StoreNode *above = nodes->find(key.left(slash + 1));
            if (!above)
                return nullptr;
            if (!above->isListed())
                EnsureFolderListed(ItemOfNode(m_view, above));
        }
        return nodes->find(key);
    };

    const QString programFolder = ProgramFolder();
    for (const QString &entry : folders) {
        // Lists of old versions separate with "\"; a folder whose own name holds a "\" is
        // still found by its exact path.
        StoreNode *folder = find(programFolder + entry);
        if (!folder)
            folder = find(programFolder + NormalizeSeparators(entry));
        if (!folder || !folder->isFolder() || !folder->parent())
            continue;
        if (QTreeWidgetItem *item = ItemOfNode(m_view, folder))
            item->setExpanded(true);
    }
}

QTreeWidgetItem *StoreTree::addDocument(const QString &path) {
    if (QTreeWidgetItem *existing = node(path))
        return existing;
    QTreeWidgetItem *folder = node(ParentPath(path));
    // A folder still showing its placeholder lists the new file with the rest when opened.
    if (!folder || (folder->childCount() == 1 && IsPlaceholderNode(folder->child(0))))
        return nullptr;
    return AddDocumentNode(folder, LastPathPart(path));
}

QTreeWidgetItem *StoreTree::addCreatedItem(const QString &path) {
    if (QTreeWidgetItem *existing = node(path))
        return existing;
    const bool folder = path.endsWith(QLatin1Char('/'));
    const QString itemPath = folder ? path.chopped(1) : path;
    QTreeWidgetItem *parent = node(ParentPath(itemPath));
    if (!parent)
        return nullptr;
    const QString name = LastPathPart(itemPath);
    return folder ? AddFolderNode(parent, name) : AddDocumentNode(parent, name);
}

void StoreTree::prepareForNewItem(QTreeWidgetItem *folder) {
    EnsureFolderListed(folder);
}

QString StoreTree::treePathOf(const QTreeWidgetItem *node) const {
    return node ? TreePath(node) : QString();
}

bool StoreTree::isItemNode(const QTreeWidgetItem *node) const {
    return node && node->parent() && !NodeKey(node).isEmpty();
}

QTreeWidgetItem *StoreTree::targetFolder(QTreeWidgetItem *node) const {
    return TargetFolderNode(node);
}

void StoreTree::removeNode(const QString &path) {
    removeNode(node(path));
}

void StoreTree::removeNode(QTreeWidgetItem *node) {
    if (node && node->parent())
        delete node;
}

void StoreTree::renameNode(QTreeWidgetItem *node, const QString &name) {
    // The keys below follow the new name by themselves.
    SetNodeName(node, name);
}

void StoreTree::moveNode(QTreeWidgetItem *node, QTreeWidgetItem *folder) {
    if (!node || !folder || node->parent() == folder)
        return;
    // A target still showing its placeholder lists what arrived with the rest.
    if (folder->childCount() == 1 && IsPlaceholderNode(folder->child(0))) {
        for (const QTreeWidgetItem *above = folder; above; above = above->parent()) {
            if (above == node)
                return; // a folder cannot go below itself
        }
        removeNode(node);
        EnsureFolderListed(folder);
        return;
    }
    // One node moves with its branch; nothing is listed, and the keys below follow by
    // themselves.
    MoveNodeInto(node, folder);
}
