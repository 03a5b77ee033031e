#include "store/ui/treebuilder.h"

#include "platform/nativepath.h"
#include "store/nodememory.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVarLengthArray>

#include <memory>
#include <utility>

namespace {

// The three pictures of the tree: a note pad, a closed folder and an open folder, from
// the icon theme when it has them, else drawn here.
QPixmap drawnNotePad() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(255, 253, 220));
    p.drawRect(3, 2, 10, 13);
    p.setPen(QColor(120, 150, 200));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
    p.setPen(QColor(60, 60, 60));
    for (int x = 5; x <= 11; x += 3)
        p.drawLine(x, 1, x, 3); // the binding rings
    return pixmap;
}

QPixmap drawnFolder(bool open) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(1, 3, 5, 2); // the tab
    p.drawRect(1, 4, 13, 10);
    if (open) {
        p.setBrush(QColor(250, 220, 120));
        const QPoint flap[] = {{3, 7}, {15, 7}, {13, 14}, {1, 14}};
        p.drawPolygon(flap, 4);
    }
    return pixmap;
}

QIcon themedOr(const char *name, const QPixmap &fallback) {
    const QIcon themed = QIcon::fromTheme(QLatin1String(name));
    return themed.isNull() ? QIcon(fallback) : themed;
}

const QIcon &folderIcon() {
    static const QIcon icon = [] {
        QIcon closed = themedOr("folder", drawnFolder(false));
        const QIcon open = themedOr("folder-open", drawnFolder(true));
        QIcon both;
        both.addPixmap(closed.pixmap(16, 16), QIcon::Normal);
        both.addPixmap(open.pixmap(16, 16), QIcon::Selected);
        return both;
    }();
    return icon;
}

const QIcon &documentIcon() {
    static const QIcon icon = [] {
        // The same picture when selected: a document has none of its own.
        const QPixmap pad = themedOr("accessories-text-editor", drawnNotePad()).pixmap(16, 16);
        QIcon i;
        i.addPixmap(pad, QIcon::Normal);
        i.addPixmap(pad, QIcon::Selected);
        return i;
    }();
    return icon;
}

constexpr int StoreRootType = StoreNodeType + 1;

// A row of the view: everything it shows comes from its node. A row outlives its node only
// while it is being deleted with the rows above it, and then asks nothing of it.
class StoreItem : public QTreeWidgetItem {
public:
    explicit StoreItem(StoreNode *node, int type = StoreNodeType)
        : QTreeWidgetItem(type), m_node(node) {
        // Labels can be edited (a view that allows it asks its own handling first).
        setFlags(flags() | Qt::ItemIsEditable);
    }
    ~StoreItem() override {
        if (!m_node)
            return;
        // The rows below go with this one, and their nodes with this node.
        forgetNodes(this);
        StoreNode *node = std::exchange(m_node, nullptr);
        if (node->parent())
            StoreNodeTree::remove(node);
    }
    // The rows below forget their nodes, and this one too: they are going with their tree.
    void release() {
        forgetNodes(this);
        m_node = nullptr;
    }

    StoreNode *node() const { return m_node; }

    QVariant data(int column, int role) const override {
        if (column != 0 || !m_node)
            return QTreeWidgetItem::data(column, role);
        switch (role) {
        case NodeKeyRole:
            return m_node->key();
        case NodeNameRole:
            return m_node->name();
        case Qt::DecorationRole:
            return m_node->isFolder() ? folderIcon() : documentIcon();
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_node->shownName();
        default:
            return QTreeWidgetItem::data(column, role);
        }
    }
    void setData(int column, int role, const QVariant &value) override {
        if (column != 0 || !m_node) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        switch (role) {
        case NodeKeyRole:
        case Qt::DecorationRole:
            return; // made from the node
        case NodeNameRole:
            rename(value.toString());
            return;
        case Qt::DisplayRole:
        case Qt::EditRole:
            // A text that is not the shown form of the name is a new name typed as text.
            if (value.toString() != m_node->shownName())
                rename(value.toString());
            return;
        default:
            QTreeWidgetItem::setData(column, role, value);
        }
    }
    bool operator<(const QTreeWidgetItem &other) const override {
        const StoreNode *otherNode = StoreNodeOf(&other);
        if (!m_node || !otherNode)
            return false; // a placeholder stands before everything
        return m_node->comesBefore(*otherNode);
    }
    QTreeWidgetItem *clone() const override {
        // A copy shows what this row shows and stands for no node.
        auto *copy = new QTreeWidgetItem(QStringList(text(0)));
        copy->setData(0, NodeKeyRole, NodeKey(this));
        copy->setIcon(0, icon(0));
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }

    static void *operator new(std::size_t size) {
        return size == sizeof(StoreItem) ? NodeMemory<sizeof(StoreItem)>::take()
                                         : ::operator new(size);
    }
    static void operator delete(void *memory, std::size_t size) {
        if (size == sizeof(StoreItem))
            NodeMemory<sizeof(StoreItem)>::give(memory);
        else
            ::operator delete(memory);
    }

private:
    static void forgetNodes(QTreeWidgetItem *item) {
        for (int i = 0, n = item->childCount(); i < n; ++i) {
            QTreeWidgetItem *child = item->child(i);
            if (child->type() == StoreNodeType)
                static_cast<StoreItem *>(child)->m_node = nullptr;
            if (child->childCount() != 0)
                forgetNodes(child);
        }
    }

    // The node's new name; the row goes to the node's new place and keeps its open branch,
    // the selection and a label being edited, as the tree's own sorting moves rows.
    void rename(const QString &name) {
        QTreeWidgetItem *up = parent();
        if (!up) {
            StoreNodeTree::rename(m_node, name);
            emitDataChanged();
            return;
        }
        StoreNodeTree::rename(m_node, name);
        if (treeWidget()) {
            up->sortChildren(0, Qt::AscendingOrder);
            emitDataChanged();
        } else {
            up->insertChild(m_node->row(), up->takeChild(up->indexOfChild(this)));
        }
    }

    StoreNode *m_node;
};

// The root row, which owns the node tree the view shows.
class StoreRootItem : public StoreItem {
public:
    explicit StoreRootItem(std::unique_ptr<StoreNodeTree> nodes)
        : StoreItem(nodes->root(), StoreRootType), m_nodes(std::move(nodes)) {}
    ~StoreRootItem() override { release(); }

    StoreNodeTree *nodes() const { return m_nodes.get(); }

private:
    std::unique_ptr<StoreNodeTree> m_nodes;
};

const StoreItem *storeItem(const QTreeWidgetItem *item) {
    if (!item || (item->type() != StoreNodeType && item->type() != StoreRootType))
        return nullptr;
    return static_cast<const StoreItem *>(item);
}

// The rows of a folder's nodes, each folder that holds something with its placeholder.
void showChildren(QTreeWidgetItem *item, const StoreNode *folder) {
    QList<QTreeWidgetItem *> rows;
    rows.reserve(folder->childCount());
    for (int i = 0, n = folder->childCount(); i < n; ++i) {
        StoreNode *child = folder->child(i);
        auto *row = new StoreItem(child);
        if (child->isFolder() && child->hasEntries())
            new QTreeWidgetItem(row); // placeholder: no key, no text
        rows.append(row);
    }
    item->addChildren(rows);
}

QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name, bool isFolder) {
    StoreNode *folder = StoreNodeOf(parent);
    if (!folder)
        return nullptr;
    // A folder still showing its placeholder is listed first, so the node comes with the rest.
    if (parent->childCount() == 1 && IsPlaceholderNode(parent->child(0)))
        FillFolderOnExpand(parent);
    StoreNode *node = StoreNodeTree::add(folder, name, isFolder);
    if (!node) {
        // Already there (listed just now, or made before).
        const StoreNode *existing = folder->childNamed(name, isFolder);
        return existing ? parent->child(existing->row()) : nullptr;
    }
    auto *row = new StoreItem(node);
    if (isFolder && node->hasEntries())
        new QTreeWidgetItem(row); // placeholder: listed when opened
    parent->insertChild(node->row(), row);
    return row;
}

} // namespace

StoreNodeTree *NodeTreeOf(const QTreeWidget *tree) {
    if (!tree || tree->topLevelItemCount() == 0)
        return nullptr;
    const QTreeWidgetItem *top = tree->topLevelItem(0);
    return top->type() == StoreRootType ? static_cast<const StoreRootItem *>(top)->nodes()
                                        : nullptr;
}

StoreNode *StoreNodeOf(const QTreeWidgetItem *item) {
    const StoreItem *row = storeItem(item);
    return row ? row->node() : nullptr;
}

QTreeWidgetItem *ItemOfNode(const QTreeWidget *tree, const StoreNode *node) {
    if (!tree || !node || tree->topLevelItemCount() == 0)
        return nullptr;
    // Rows follow the nodes' order: the node's row at each level leads down to it.
    QVarLengthArray<int, 32> rows;
    for (const StoreNode *n = node; n->parent(); n = n->parent())
        rows.append(n->row());
    QTreeWidgetItem *item = tree->topLevelItem(0);
    for (qsizetype i = rows.size() - 1; i >= 0 && item; --i)
        item = rows[i] >= 0 ? item->child(rows[i]) : nullptr;
    return StoreNodeOf(item) == node ? item : nullptr;
}

QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const QString &name) {
    return addNode(parent, name, true);
}

QTreeWidgetItem *AddDocumentNode(QTreeWidgetItem *parent, const QString &name) {
    return addNode(parent, name, false);
}

bool MoveNodeInto(QTreeWidgetItem *node, QTreeWidgetItem *folder) {
    StoreNode *moved = StoreNodeOf(node);
    StoreNode *target = StoreNodeOf(folder);
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!moved || !target || !parent || !StoreNodeTree::move(moved, target))
        return false;
    folder->insertChild(moved->row(), parent->takeChild(parent->indexOfChild(node)));
    return true;
}

void BuildTree(QTreeWidget *tree) {
    tree->clear();
    auto nodes = std::make_unique<StoreNodeTree>();
    nodes->build();
    auto *root = new StoreRootItem(std::move(nodes));
    showChildren(root, root->node());
    tree->addTopLevelItem(root);
    tree->setCurrentItem(root);
    root->setExpanded(true);
}

void FillFolderOnExpand(QTreeWidgetItem *node) {
    StoreNode *folder = StoreNodeOf(node);
    if (!folder || node->childCount() != 1)
        return;
    delete node->takeChild(0);
    StoreNodeTree::list(folder);
    showChildren(node, folder);
}

void MarkExpanded(QTreeWidgetItem *node, bool expanded) {
    StoreNodeTree::setExpanded(StoreNodeOf(node), expanded);
}

bool IsPlaceholderNode(const QTreeWidgetItem *node) {
    return node && node->parent() && !storeItem(node) && NodeKey(node).isEmpty() &&
           node->text(0).isEmpty();
}
