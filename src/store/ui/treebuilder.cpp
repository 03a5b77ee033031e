#include "store/ui/treebuilder.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "store/nameorder.h"
#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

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

QIcon folderIcon() {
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

QIcon documentIcon() {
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

// The tree lists every folder, hidden ones too, and the documents: regular files that are not
// hidden (pipes, sockets and devices would hang or never end). A link counts as what it leads
// to.
constexpr FolderWalkRules kTreeRules{HiddenNames::List, Links::Follow};

bool isDocument(const FolderEntry &entry) {
    return !entry.isHidden() && entry.isFile();
}

// Whether a listed folder holds at least one entry that is shown: opened by its name in the
// folder being listed, so the system does not walk the whole path again.
bool subfolderHasEntries(const FolderEntry &subfolder) {
    bool found = false;
    ListSubfolder(subfolder, kTreeRules, [&](const FolderEntry &entry) {
        found = !entry.isHidden() && (entry.isFolder() || isDocument(entry));
        return !found;
    });
    return found;
}

// Listed nodes come and go by the thousand with each listing and refresh. Their memory is kept
// in blocks and reused rather than handed back to the system, so listing a large folder again
// finds it ready instead of asking the system for fresh pages.
template <std::size_t Size> class NodeMemory {
public:
    static void *take() {
        std::lock_guard lock(mutex());
        Slot *&free = freeList();
        if (!free)
            grow(free);
        Slot *slot = free;
        free = slot->next;
        return slot;
    }
    static void give(void *memory) {
        std::lock_guard lock(mutex());
        auto *slot = static_cast<Slot *>(memory);
        slot->next = freeList();
        freeList() = slot;
    }

private:
    union Slot {
        Slot *next;
        alignas(std::max_align_t) unsigned char bytes[Size];
    };
    static constexpr std::size_t slotsPerBlock = 1024;

    static void grow(Slot *&free) {
        static std::vector<std::unique_ptr<Slot[]>> blocks; // kept for the program's life
        blocks.push_back(std::make_unique<Slot[]>(slotsPerBlock));
        Slot *block = blocks.back().get();
        for (std::size_t i = 0; i < slotsPerBlock; ++i) {
            block[i].next = free;
            free = &block[i];
        }
    }
    static Slot *&freeList() {
        static Slot *free = nullptr;
        return free;
    }
    static std::mutex &mutex() {
        static std::mutex m;
        return m;
    }
};

// A listed node keeps its key, name and picture in members rather than in the item's role
// list: a folder of thousands of documents is listed in a fraction of the time. The name is
// the item's exact name on disk; the text shows it decoded (the same string, shared, when
// the name is UTF-8). The key is derived from the parent's (treenodes.h), so a moved or
// renamed branch needs no walk. The node sorts among its siblings by the sort key of its
// shown name (nameorder.h), made when first compared: folders first, then documents.
class StoreNode : public QTreeWidgetItem {
public:
    StoreNode(const QString &key, const QString &name, const QString &shown, const QIcon &icon)
        : QTreeWidgetItem(StoreNodeType), m_key(key), m_keyEpoch(NodeKeyEpoch()), m_name(name),
          m_shown(shown), m_icon(icon), m_folder(IsFolderKey(key)) {}
    // A node whose key is made from its parent's when it is first asked for: most listed
    // nodes are never asked, and a folder of thousands is listed without a path per node.
    StoreNode(bool folder, const QString &name, const QString &shown, const QIcon &icon)
        : QTreeWidgetItem(StoreNodeType), m_keyEpoch(NodeKeyEpoch() - 1), m_name(name),
          m_shown(shown), m_icon(icon), m_folder(folder) {}

    QVariant data(int column, int role) const override {
        if (column == 0 && role == NodeKeyRole)
            return key();
        if (column == 0 && role == NodeNameRole)
            return m_name;
        if (column == 0 && role == Qt::DecorationRole)
            return m_icon;
        // The text is kept in a member too, so a node needs no list of column values.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return m_shown;
        return QTreeWidgetItem::data(column, role);
    }
    void setData(int column, int role, const QVariant &value) override {
        if (column == 0 && role == NodeKeyRole) {
            m_key = value.toString();
            m_keyEpoch = NodeKeyEpoch();
            m_folder = IsFolderKey(m_key);
            return;
        }
        if (column == 0 && role == NodeNameRole) {
            setName(value.toString());
            return;
        }
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            // A text that is not the shown form of the name is a new name typed as text.
            const QString text = value.toString();
            if (text != ShownPath(m_name))
                setName(text);
            m_shown = text;
        }
        if (column == 0 && role == Qt::DecorationRole)
            m_icon = value.value<QIcon>();
        QTreeWidgetItem::setData(column, role, value);
    }
    bool operator<(const QTreeWidgetItem &other) const override {
        if (other.type() != StoreNodeType)
            return false; // a placeholder stands before everything
        const auto &node = static_cast<const StoreNode &>(other);
        if (m_folder != node.m_folder)
            return m_folder;
        return CompareNames(sortKey(), m_name, node.sortKey(), node.m_name) < 0;
    }
    const QString &name() const { return m_name; }
    bool isFolder() const { return m_folder; }
    bool expandedMark() const { return m_expanded; }
    void setExpandedMark(bool expanded) { m_expanded = expanded; }

    QTreeWidgetItem *clone() const override {
        auto *copy = new StoreNode(key(), m_name, text(0), m_icon);
        for (int i = 0; i < childCount(); ++i)
            copy->addChild(child(i)->clone());
        return copy;
    }

private:
    const QString &key() const {
        const quint64 epoch = NodeKeyEpoch();
        if (m_keyEpoch != epoch) {
            // A node not yet placed keeps what it has until it is.
            if (const QTreeWidgetItem *up = parent()) {
                QString key = NodeKey(up);
                key += m_name;
                if (m_folder)
                    key += QLatin1Char('/');
                m_key = std::move(key);
                m_keyEpoch = epoch;
            }
        }
        return m_key;
    }
    const QByteArray &sortKey() const {
        if (m_sortKey.isNull())
            m_sortKey = UserNameOrder().sortKey(ShownPath(m_name));
        return m_sortKey;
    }
    void setName(const QString &name) {
        m_name = name;
        m_sortKey = QByteArray();
    }

    mutable QString m_key;
    mutable quint64 m_keyEpoch;
    QString m_name;
    QString m_shown;
    mutable QByteArray m_sortKey; // null until first compared
    QIcon m_icon;
    bool m_folder;
    bool m_expanded = false; // a copy starts collapsed, as it shows when added

public:
    static void *operator new(std::size_t size) {
        return size == sizeof(StoreNode) ? NodeMemory<sizeof(StoreNode)>::take()
                                         : ::operator new(size);
    }
    static void operator delete(void *memory, std::size_t size) {
        if (size == sizeof(StoreNode))
            NodeMemory<sizeof(StoreNode)>::give(memory);
        else
            ::operator delete(memory);
    }
};

QTreeWidgetItem *makeNode(const QString &key, const QString &name, const QIcon &icon) {
    return new StoreNode(key, name, ShownPath(name), icon);
}

// An entry of a folder being listed, kept until the folder's entries are in order.
struct ListedEntry {
    QString name; // exact
    QString shown;
    std::size_t sortKey;     // where its key starts in the listing's keys
    bool hasEntries = false; // a folder that gets a placeholder
};

// The entries of one folder's listing, and their sort keys in one buffer: sorting then reads
// keys that lie side by side instead of one allocation each.
struct Listing {
    std::deque<ListedEntry> entries; // grows without moving what it holds
    std::string keys;

    ListedEntry &add(const FolderEntry &entry, const NameOrder &order) {
        QString name = entry.programName();
        QString shown = ShownPath(name);
        const std::size_t key = order.appendSortKey(shown, keys);
        return entries.emplace_back(ListedEntry{std::move(name), std::move(shown), key});
    }
};

// The nodes of one group of a folder's entries (folders or documents), in the order the tree
// lists them.
QList<QTreeWidgetItem *> nodesInOrder(Listing &listing, bool folders) {
    std::vector<const ListedEntry *> ordered;
    ordered.reserve(listing.entries.size());
    for (const ListedEntry &entry : listing.entries)
        ordered.push_back(&entry);
    const char *keys = listing.keys.data();
    std::sort(ordered.begin(), ordered.end(), [keys](const ListedEntry *a, const ListedEntry *b) {
        const int byKey = std::strcmp(keys + a->sortKey, keys + b->sortKey);
        return byKey != 0 ? byKey < 0 : a->name < b->name;
    });
    const QIcon icon = folders ? folderIcon() : documentIcon();
    QList<QTreeWidgetItem *> nodes;
    nodes.reserve(qsizetype(ordered.size()));
    for (const ListedEntry *entry : ordered) {
        auto *node = new StoreNode(folders, entry->name, entry->shown, icon);
        if (entry->hasEntries)
            new QTreeWidgetItem(node); // placeholder: no key, no text
        nodes.append(node);
    }
    return nodes;
}

// Puts `node` among the children of `parent` at its place in their order.
void insertInOrder(QTreeWidgetItem *parent, QTreeWidgetItem *node) {
    int low = 0;
    int high = parent->childCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (*parent->child(middle) < *node)
            low = middle + 1;
        else
            high = middle;
    }
    parent->insertChild(low, node);
}

} // namespace

QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const QString &key, const QString &name) {
    QTreeWidgetItem *node = makeNode(key, name, folderIcon());
    insertInOrder(parent, node);
    return node;
}

QTreeWidgetItem *AddDocumentNode(QTreeWidgetItem *parent, const QString &key, const QString &name) {
    QTreeWidgetItem *node = makeNode(key, name, documentIcon());
    insertInOrder(parent, node);
    return node;
}

void MoveNodeInto(QTreeWidgetItem *node, QTreeWidgetItem *folder) {
    QTreeWidgetItem *parent = node->parent();
    parent->takeChild(parent->indexOfChild(node));
    insertInOrder(folder, node);
}

void PlaceAmongSiblings(QTreeWidgetItem *node) {
    QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    if (!parent)
        return;
    // Sorting moves the row the way the tree's own sorting does: the node keeps its open
    // branch, the selection and a label being edited, where taking it out would lose them.
    if (parent->treeWidget())
        parent->sortChildren(0, Qt::AscendingOrder);
    else
        MoveNodeInto(node, parent);
}

bool FolderHasEntries(const QString &folderPath) {
    // Hidden entries are not seen by this test.
    bool found = false;
    ListFolder(NativePath(folderPath), kTreeRules, [&](const FolderEntry &entry) {
        found = !entry.isHidden() && (entry.isFolder() || isDocument(entry));
        return !found;
    });
    return found;
}

void AddSubfolders(QTreeWidgetItem *node, const QString &folderPath) {
    // Every subfolder, hidden ones too, then the documents; each group in the order of its
    // names (nameorder.h). One listing serves both groups.
    const NameOrder &order = UserNameOrder();
    Listing folders;
    Listing documents;
    ListFolder(NativePath(folderPath), kTreeRules, [&](const FolderEntry &entry) {
        if (entry.isFolder())
            folders.add(entry, order).hasEntries = subfolderHasEntries(entry);
        else if (isDocument(entry))
            documents.add(entry, order);
        return true;
    });
    node->addChildren(nodesInOrder(folders, true));
    node->addChildren(nodesInOrder(documents, false));
}

void AddDocuments(QTreeWidgetItem *node, const QString &folderPath) {
    // Files that are not hidden; every extension is a document.
    const NameOrder &order = UserNameOrder();
    Listing documents;
    ListFolder(NativePath(folderPath), kTreeRules, [&](const FolderEntry &entry) {
        if (isDocument(entry))
            documents.add(entry, order);
        return true;
    });
    node->addChildren(nodesInOrder(documents, false));
}

void BuildTree(QTreeWidget *tree) {
    tree->clear();
    const QString root = UserFilesFolder();
    auto *rootNode = new QTreeWidgetItem(tree, QStringList(QStringLiteral("UserFiles")));
    SetNodeKey(rootNode, root);
    rootNode->setIcon(0, folderIcon());
    AddSubfolders(rootNode, root);
    tree->setCurrentItem(rootNode);
    rootNode->setExpanded(true);
}

void FillFolderOnExpand(QTreeWidgetItem *node) {
    if (!node || node->childCount() != 1)
        return;
    delete node->takeChild(0);
    AddSubfolders(node, ProgramFolder() + TreePath(node) + QLatin1Char('/'));
}

void SetExpandedMark(QTreeWidgetItem *node, bool expanded) {
    if (node && node->type() == StoreNodeType)
        static_cast<StoreNode *>(node)->setExpandedMark(expanded);
}

bool HasExpandedMark(const QTreeWidgetItem *node) {
    if (!node)
        return false;
    if (node->type() == StoreNodeType)
        return static_cast<const StoreNode *>(node)->expandedMark();
    return node->isExpanded();
}

const QString *ListedNodeName(const QTreeWidgetItem *node, bool *folder) {
    if (!node || node->type() != StoreNodeType)
        return nullptr;
    const auto *listed = static_cast<const StoreNode *>(node);
    *folder = listed->isFolder();
    return &listed->name();
}

void ClearExpandedMarks(QTreeWidgetItem *node) {
    if (!node)
        return;
    SetExpandedMark(node, false);
    for (int i = 0, n = node->childCount(); i < n; ++i)
        ClearExpandedMarks(node->child(i));
}

bool IsPlaceholderNode(const QTreeWidgetItem *node) {
    return node && node->parent() && NodeKey(node).isEmpty() && node->text(0).isEmpty();
}
