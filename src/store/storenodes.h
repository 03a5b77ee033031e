#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The tree of the store as the program knows it, without any window: which folders have been
// listed, their items in order, the key of every node and which folders are open. A view shows
// it row for row: a node's row among its siblings is its index here.

// One item of the store: a folder (the root "UserFiles" among them) or a document. Its name is
// the exact name on disk in the program's path form (bytes that are not UTF-8 keep their exact
// form, see platform/nativepath.h); the shown name is that name decoded.
class StoreNode {
public:
    ~StoreNode();
    StoreNode(const StoreNode &) = delete;
    StoreNode &operator=(const StoreNode &) = delete;

    const QString &name() const { return m_name; }
    const QString &shownName() const { return m_shown; }
    bool isFolder() const { return m_folder; }
    StoreNode *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    StoreNode *child(int row) const { return m_children[std::size_t(row)].get(); }
    // The node's row among its siblings; -1 for the root.
    int row() const;
    // The child with this exact name and kind, or nullptr.
    StoreNode *childNamed(QStringView name, bool isFolder) const;

    // A folder whose entries have been read. One that has not shows an expander while it holds
    // something the tree shows.
    bool isListed() const { return m_listed; }
    bool hasEntries() const { return m_listed ? !m_children.empty() : m_hasEntries; }
    // The folder is open in the view (kept for folders below a closed one too).
    bool isExpanded() const { return m_expanded; }

    // The node's key: its full path, a folder's with a trailing "/". It is made from the names
    // on the way from the root when asked, so it follows every move and rename at no cost.
    QString key() const;
    // Node names from "UserFiles" down to this node, joined by "/".
    QString treePath() const;

    // True when this node stands before `other` among siblings: folders first, each group in
    // the order of its shown names (store/nameorder.h).
    bool comesBefore(const StoreNode &other) const;
    // The same within a group, against a name and its sort key.
    bool comesBefore(const QByteArray &sortKey, const QString &name) const;

    static void *operator new(std::size_t size);
    static void operator delete(void *memory, std::size_t size);

private:
    friend class StoreNodeTree;
    StoreNode(const QString &name, const QString &shown, bool folder);

    const QByteArray &sortKey() const;
    void setName(const QString &name);
    // Puts `node` among the children at its place in their order; returns its row.
    int insertInOrder(std::unique_ptr<StoreNode> node);
    std::unique_ptr<StoreNode> take(int row);

    QString m_name;
    QString m_shown;
    mutable QByteArray m_sortKey; // null until first compared
    StoreNode *m_parent = nullptr;
    std::vector<std::unique_ptr<StoreNode>> m_children;
    QString m_rootKey; // the root's key, the store folder at the build
    bool m_folder;
    bool m_listed = false;
    bool m_hasEntries = false;
    bool m_expanded = false;
};

// The nodes of the store and every change made to them. Only the folders on the way to what
// the user opens are read; a change on disk made by Quillo changes one node here.
class StoreNodeTree {
public:
    // An empty tree: the root alone, not listed.
    StoreNodeTree();
    ~StoreNodeTree();
    StoreNodeTree(const StoreNodeTree &) = delete;
    StoreNodeTree &operator=(const StoreNodeTree &) = delete;

    StoreNode *root() const { return m_root.get(); }

    // The tree read afresh: the root "UserFiles" (keyed by the store folder) with its first
    // level; every folder below unlisted and closed.
    void build();
    // A folder's entries read from the disk: every subfolder, hidden ones too, then the
    // documents (regular files that are not hidden), each group in the order of its names. The
    // nodes it held before are dropped. False for a node that is no folder.
    static bool list(StoreNode *folder);

    // The node with this key, or nullptr while it is not listed (or nothing is there).
    StoreNode *find(const QString &key) const;

    // A node for an item just made in a listed folder (it goes to its place in the order);
    // a folder gets an expander when it holds something shown on disk. nullptr when the folder
    // is not listed (its listing shows the item) or already holds a node of that name.
    static StoreNode *add(StoreNode *folder, const QString &name, bool isFolder);
    // Drops a node with everything below it; never the root.
    static void remove(StoreNode *node);
    // The node, with everything below it, goes to its place among the children of `folder`.
    // Its branch shows closed afterwards. False (and nothing changes) for the root, a folder
    // that is no listed folder, the node's own folder, or a folder inside the node's branch.
    static bool move(StoreNode *node, StoreNode *folder);
    // The node takes a new name and its place among its siblings, keeping its branch.
    static void rename(StoreNode *node, const QString &name);

    // A folder opened or closed in the view.
    static void setExpanded(StoreNode *folder, bool expanded);
    // Every folder of the branch closed, `node` included.
    static void collapseBranch(StoreNode *node);

    // Every open folder below the root as its path from "UserFiles" with a trailing "/", in the
    // tree's order (a folder before the folders inside it).
    QStringList expandedFolders() const;

private:
    std::unique_ptr<StoreNode> m_root;
};

// True when the folder holds at least one entry that the tree shows (a folder, or a document
// that is not hidden). `folderPath` ends with "/".
bool FolderHasEntries(const QString &folderPath);
