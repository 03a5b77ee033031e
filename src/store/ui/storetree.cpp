#include "store/ui/storetree.h"

#include "platform/nativepath.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treeitems.h"
#include "store/ui/treenodes.h"

#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

StoreTree::StoreTree(QTreeWidget *view, QObject *parent) : QObject(parent), m_view(view) {
    connect(m_view, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *folder) {
        SetExpandedMark(folder, true);
        FillFolderOnExpand(folder);
    });
    connect(m_view, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *folder) { SetExpandedMark(folder, false); });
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

namespace {

// Each folder's path is its parent's path and its own name, built in one buffer, so no node
// walks up to the root. The view is not asked: the nodes carry their expanded marks. Only
// nodes with children or a mark can matter (documents and placeholders have no children).
void collectExpanded(const QTreeWidgetItem *parent, QString &path, QStringList *folders) {
    for (int i = 0, n = parent->childCount(); i < n; ++i) {
        const QTreeWidgetItem *child = parent->child(i);
        const bool expanded = HasExpandedMark(child);
        if (!expanded && child->childCount() == 0)
            continue;
        bool folder = false;
        const QString *name = ListedNodeName(child, &folder);
        if (!name)
            folder = IsFolderNode(child);
        if (!folder)
            continue;
        const qsizetype length = path.size();
        path += name ? *name : NodeName(child);
        path += QLatin1Char('/');
        // Folders below a collapsed one keep their state too.
        if (expanded)
            folders->append(QString(path.constData(), path.size()));
        collectExpanded(child, path, folders);
        path.truncate(length);
    }
}

} // namespace

QStringList StoreTree::expandedFolders() const {
    QStringList folders;
    if (const QTreeWidgetItem *root = m_view->topLevelItem(0)) {
        QString path = NodeName(root) + QLatin1Char('/');
        collectExpanded(root, path, &folders);
    }
    return folders;
}

void StoreTree::expandFolders(const QStringList &folders) {
    // Keys to nodes, kept current as folders get listed: entries come parents first, so
    // each lookup is one hash probe however large the tree or the list.
    QHash<QString, QTreeWidgetItem *> nodes;
    const auto index = [&nodes](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            nodes.insert(NodeKey(parent->child(i)), parent->child(i));
    };
    for (QTreeWidgetItemIterator it(m_view); *it; ++it)
        nodes.insert(NodeKey(*it), *it);

    // A folder open below a collapsed one: the folders on the way are listed (not opened), so
    // it opens again and shows when they do.
    const auto find = [&](const QString &key) {
        if (QTreeWidgetItem *found = nodes.value(key))
            return found;
        for (qsizetype slash = key.indexOf(QLatin1Char('/'), ProgramFolder().size());
             slash >= 0 && slash + 1 < key.size();
             slash = key.indexOf(QLatin1Char('/'), slash + 1)) {
            QTreeWidgetItem *above = nodes.value(key.left(slash + 1));
            if (!above)
                return static_cast<QTreeWidgetItem *>(nullptr);
            if (EnsureFolderListed(above))
                index(above);
        }
        return nodes.value(key);
    };

    const QString programFolder = ProgramFolder();
    for (const QString &entry : folders) {
        // Lists of old versions separate with "\"; a folder whose own name holds a "\" is
        // still found by its exact path.
        QTreeWidgetItem *folder = find(programFolder + entry);
        if (!folder)
            folder = find(programFolder + NormalizeSeparators(entry));
        if (!folder || !IsFolderNode(folder))
            continue;
        folder->setExpanded(true);
        index(folder);
    }
}

QTreeWidgetItem *StoreTree::addDocument(const QString &path) {
    if (QTreeWidgetItem *existing = node(path))
        return existing;
    QTreeWidgetItem *folder = node(ParentPath(path));
    // A folder still showing its placeholder lists the new file with the rest when opened.
    if (!folder || (folder->childCount() == 1 && IsPlaceholderNode(folder->child(0))))
        return nullptr;
    return AddDocumentNode(folder, path, LastPathPart(path));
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
    if (!folder)
        return AddDocumentNode(parent, path, name);
    QTreeWidgetItem *node = AddFolderNode(parent, path, name);
    if (FolderHasEntries(path))
        new QTreeWidgetItem(node); // placeholder: listed when opened
    return node;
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
    SetNodeName(node, name);
    RekeyBranch(node);
    PlaceAmongSiblings(node);
}

void StoreTree::rekeyBranch(QTreeWidgetItem *node) {
    RekeyBranch(node);
}

void StoreTree::moveNode(QTreeWidgetItem *node, QTreeWidgetItem *folder) {
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!parent || !folder || parent == folder)
        return;
    for (const QTreeWidgetItem *above = folder; above; above = above->parent()) {
        if (above == node)
            return; // a folder cannot go below itself
    }
    MoveNodeInto(node, folder);
    ClearExpandedMarks(node); // the view shows the branch collapsed now
    RekeyBranch(node);
}
