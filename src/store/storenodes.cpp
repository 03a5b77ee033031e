#include "store/storenodes.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "store/nameorder.h"
#include "store/nodememory.h"
#include "store/paths.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace {

// The tree lists every folder, hidden ones too, and the documents: regular files that are not
// hidden (pipes, sockets and devices would hang or never end). A link counts as what it leads
// to.
constexpr FolderWalkRules kTreeRules{HiddenNames::List, Links::Follow};

bool isDocument(const FolderEntry &entry) {
    return !entry.isHidden() && entry.isFile();
}

bool isShown(const FolderEntry &entry) {
    return !entry.isHidden() && (entry.isFolder() || isDocument(entry));
}

// Whether a listed folder holds at least one entry that is shown: opened by its name in the
// folder being listed, so the system does not walk the whole path again.
bool subfolderHasEntries(const FolderEntry &subfolder) {
    bool found = false;
    ListSubfolder(subfolder, kTreeRules, [&](const FolderEntry &entry) {
        found = isShown(entry);
        return !found;
    });
    return found;
}

// An entry of a folder being listed, kept until the folder's entries are in order.
struct ListedEntry {
    QString name; // exact
    QString shown;
    std::size_t sortKey;     // where its key starts in the listing's keys
    bool hasEntries = false; // a folder that shows an expander
};

// The entries of one group of a folder's listing, and their sort keys in one buffer: sorting
// then reads keys that lie side by side instead of one allocation each.
struct Listing {
    std::deque<ListedEntry> entries; // grows without moving what it holds
    std::string keys;

    ListedEntry &add(const FolderEntry &entry, const NameOrder &order) {
        QString name = entry.programName();
        QString shown = ShownPath(name);
        const std::size_t key = order.appendSortKey(shown, keys);
        return entries.emplace_back(ListedEntry{std::move(name), std::move(shown), key});
    }

    std::vector<const ListedEntry *> inOrder() const {
        std::vector<const ListedEntry *> ordered;
        ordered.reserve(entries.size());
        for (const ListedEntry &entry : entries)
            ordered.push_back(&entry);
        const char *keyBytes = keys.data();
        std::sort(ordered.begin(), ordered.end(),
                  [keyBytes](const ListedEntry *a, const ListedEntry *b) {
                      const int byKey = std::strcmp(keyBytes + a->sortKey, keyBytes + b->sortKey);
                      return byKey != 0 ? byKey < 0 : a->name < b->name;
                  });
        return ordered;
    }
};

} // namespace

StoreNode::StoreNode(const QString &name, const QString &shown, bool folder)
    : m_name(name), m_shown(shown), m_folder(folder) {}

StoreNode::~StoreNode() = default;

void *StoreNode::operator new(std::size_t size) {
    return size == sizeof(StoreNode) ? NodeMemory<sizeof(StoreNode)>::take() : ::operator new(size);
}

void StoreNode::operator delete(void *memory, std::size_t size) {
    if (size == sizeof(StoreNode))
        NodeMemory<sizeof(StoreNode)>::give(memory);
    else
        ::operator delete(memory);
}

int StoreNode::row() const {
    if (!m_parent)
        return -1;
    const auto &siblings = m_parent->m_children;
    // Siblings are in order: the search starts where the order puts this node and looks
    // around there (names the collation cannot tell apart stand side by side).
    const auto at =
        std::lower_bound(siblings.begin(), siblings.end(), this,
                         [](const std::unique_ptr<StoreNode> &sibling, const StoreNode *node) {
                             return sibling.get() != node && sibling->comesBefore(*node);
                         });
    for (auto it = at; it != siblings.end(); ++it) {
        if (it->get() == this)
            return int(it - siblings.begin());
    }
    // Not where the order says (a name changed without its place): looked for one by one.
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this)
            return int(i);
    }
    return -1;
}

QString StoreNode::key() const {
    // The names below the root, from the top down.
    QVarLengthArray<const StoreNode *, 32> chain;
    const StoreNode *n = this;
    for (; n->m_parent; n = n->m_parent)
        chain.append(n);
    QString key = n->m_rootKey;
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        key += chain[i]->m_name;
        if (chain[i]->m_folder)
            key += QLatin1Char('/');
    }
    return key;
}

QString StoreNode::treePath() const {
    QStringList parts;
    for (const StoreNode *n = this; n; n = n->m_parent)
        parts.prepend(n->m_name);
    return parts.join(QLatin1Char('/'));
}

const QByteArray &StoreNode::sortKey() const {
    if (m_sortKey.isNull())
        m_sortKey = UserNameOrder().sortKey(m_shown);
    return m_sortKey;
}

bool StoreNode::comesBefore(const StoreNode &other) const {
    if (m_folder != other.m_folder)
        return m_folder;
    return CompareNames(sortKey(), m_name, other.sortKey(), other.m_name) < 0;
}

bool StoreNode::comesBefore(const QByteArray &sortKey, const QString &name) const {
    return CompareNames(this->sortKey(), m_name, sortKey, name) < 0;
}

void StoreNode::setName(const QString &name) {
    m_name = name;
    m_shown = ShownPath(name);
    m_sortKey = QByteArray();
}

int StoreNode::insertInOrder(std::unique_ptr<StoreNode> node) {
    const auto at = std::lower_bound(m_children.begin(), m_children.end(), node.get(),
                                     [](const std::unique_ptr<StoreNode> &child,
                                        const StoreNode *n) { return child->comesBefore(*n); });
    node->m_parent = this;
    return int(m_children.insert(at, std::move(node)) - m_children.begin());
}

std::unique_ptr<StoreNode> StoreNode::take(int row) {
    std::unique_ptr<StoreNode> node = std::move(m_children[std::size_t(row)]);
    m_children.erase(m_children.begin() + row);
    node->m_parent = nullptr;
    return node;
}

StoreNodeTree::StoreNodeTree()
    : m_root(new StoreNode(QStringLiteral("UserFiles"), QStringLiteral("UserFiles"), true)) {}

StoreNodeTree::~StoreNodeTree() = default;

void StoreNodeTree::build() {
    m_root.reset(new StoreNode(QStringLiteral("UserFiles"), QStringLiteral("UserFiles"), true));
    m_root->m_rootKey = UserFilesFolder();
    list(m_root.get());
}

bool StoreNodeTree::list(StoreNode *folder) {
    if (!folder || !folder->m_folder)
        return false;
    folder->m_children.clear();
    // Every subfolder, hidden ones too, then the documents; each group in the order of its
    // names. One listing serves both groups.
    const NameOrder &order = UserNameOrder();
    Listing folders;
    Listing documents;
    ListFolder(NativePath(folder->key()), kTreeRules, [&](const FolderEntry &entry) {
        if (entry.isFolder())
            folders.add(entry, order).hasEntries = subfolderHasEntries(entry);
        else if (isDocument(entry))
            documents.add(entry, order);
        return true;
    });
    folder->m_children.reserve(folders.entries.size() + documents.entries.size());
    for (const Listing *group : {&folders, &documents}) {
        const bool isFolder = group == &folders;
        for (const ListedEntry *entry : group->inOrder()) {
            std::unique_ptr<StoreNode> node(new StoreNode(entry->name, entry->shown, isFolder));
            node->m_parent = folder;
            node->m_hasEntries = entry->hasEntries;
            folder->m_children.push_back(std::move(node));
        }
    }
    folder->m_listed = true;
    return true;
}

// Looked for where the order puts it, and one by one when the order has changed since the
// folder was listed (another locale).
StoreNode *StoreNode::childNamed(QStringView name, bool isFolder) const {
    const StoreNode *folder = this;
    const int count = folder->childCount();
    if (count > 8) {
        const QString exact = name.toString();
        const QByteArray key = UserNameOrder().sortKey(ShownPath(exact));
        int low = 0;
        int high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const StoreNode *child = folder->child(middle);
            const bool before =
                child->isFolder() != isFolder ? child->isFolder() : child->comesBefore(key, exact);
            if (before)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < count) {
            StoreNode *child = folder->child(low);
            if (child->isFolder() == isFolder && child->name() == name)
                return child;
        }
    }
    for (int i = 0; i < count; ++i) {
        StoreNode *child = folder->child(i);
        if (child->isFolder() == isFolder && child->name() == name)
            return child;
    }
    return nullptr;
}

StoreNode *StoreNodeTree::find(const QString &key) const {
    const QString &rootKey = m_root->m_rootKey;
    if (key.isEmpty() || !key.startsWith(rootKey))
        return nullptr;
    // One name per level, looked for among the children of the folder above.
    StoreNode *node = m_root.get();
    qsizetype start = rootKey.size();
    while (node && start < key.size()) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'), start);
        const bool folder = slash >= 0;
        const qsizetype end = folder ? slash : key.size();
        node = node->childNamed(QStringView(key).mid(start, end - start), folder);
        start = end + 1;
    }
    return node;
}

StoreNode *StoreNodeTree::add(StoreNode *folder, const QString &name, bool isFolder) {
    if (!folder || !folder->m_folder || name.isEmpty())
        return nullptr;
    if (folder->childNamed(name, isFolder))
        return nullptr;
    std::unique_ptr<StoreNode> node(new StoreNode(name, ShownPath(name), isFolder));
    StoreNode *made = node.get();
    folder->insertInOrder(std::move(node));
    if (isFolder)
        made->m_hasEntries = FolderHasEntries(made->key());
    return made;
}

void StoreNodeTree::remove(StoreNode *node) {
    if (!node || !node->m_parent)
        return;
    node->m_parent->take(node->row());
}

bool StoreNodeTree::move(StoreNode *node, StoreNode *folder) {
    if (!node || !folder || !node->m_parent || !folder->m_folder || node->m_parent == folder)
        return false;
    for (const StoreNode *above = folder; above; above = above->m_parent) {
        if (above == node)
            return false; // a folder cannot go below itself
    }
    folder->insertInOrder(node->m_parent->take(node->row()));
    collapseBranch(node);
    return true;
}

void StoreNodeTree::rename(StoreNode *node, const QString &name) {
    if (!node)
        return;
    StoreNode *parent = node->m_parent;
    if (!parent) {
        node->setName(name);
        return;
    }
    std::unique_ptr<StoreNode> taken = parent->take(node->row());
    taken->setName(name);
    parent->insertInOrder(std::move(taken));
}

void StoreNodeTree::setExpanded(StoreNode *folder, bool expanded) {
    if (folder)
        folder->m_expanded = expanded;
}

void StoreNodeTree::collapseBranch(StoreNode *node) {
    if (!node)
        return;
    node->m_expanded = false;
    // Folders come first: the documents after them hold nothing to close.
    for (const auto &child : node->m_children) {
        if (!child->m_folder)
            break;
        collapseBranch(child.get());
    }
}

namespace {

// Each folder's path is its parent's path and its own name, built in one buffer, so no node
// walks up to the root.
void collectExpanded(const StoreNode *parent, QString &path, QStringList *folders) {
    for (int i = 0, n = parent->childCount(); i < n; ++i) {
        const StoreNode *child = parent->child(i);
        if (!child->isFolder())
            break; // folders come first
        if (!child->isExpanded() && child->childCount() == 0)
            continue;
        const qsizetype length = path.size();
        path += child->name();
        path += QLatin1Char('/');
        // Folders below a closed one keep their state too.
        if (child->isExpanded())
            folders->append(QString(path.constData(), path.size()));
        collectExpanded(child, path, folders);
        path.truncate(length);
    }
}

} // namespace

QStringList StoreNodeTree::expandedFolders() const {
    QStringList folders;
    QString path = m_root->name() + QLatin1Char('/');
    collectExpanded(m_root.get(), path, &folders);
    return folders;
}

bool FolderHasEntries(const QString &folderPath) {
    // Hidden entries are not seen by this test.
    bool found = false;
    ListFolder(NativePath(folderPath), kTreeRules, [&](const FolderEntry &entry) {
        found = isShown(entry);
        return !found;
    });
    return found;
}
