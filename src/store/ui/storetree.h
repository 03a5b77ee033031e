#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The tree of the store, and the one owner of its nodes: it lists folders as they open (names
// kept as their exact bytes), keys every node by its full path, marks the open document,
// opens the folders down to a path, and re-keys a branch after a rename or a move. Windows
// ask it for nodes by path; they do not build or re-key items themselves.
class StoreTree : public QObject {
    Q_OBJECT

public:
    // Takes over `view`: folders are listed when they are first expanded.
    explicit StoreTree(QTreeWidget *view, QObject *parent = nullptr);

    QTreeWidget *view() const { return m_view; }

    // The root "UserFiles" with its first level, selected and expanded; everything else is
    // collapsed and listed again when opened.
    void build();
    // The tree read again from the disk: the folders that were open and are still there open
    // again (listed anew, so items made, renamed or removed by others show).
    void rebuild();

    // The node of the item at this full path (a folder's with its trailing "/"), or nullptr
    // while it is not listed.
    QTreeWidgetItem *node(const QString &path) const;
    // The full path of a node's item, by its exact names; empty for none or a placeholder.
    QString pathOf(const QTreeWidgetItem *node) const;

    // Opens the folders from the root down to `path`: its folders for a document, the folder
    // itself too for a folder. Stops at the first folder that is not there; false then.
    bool expandTo(const QString &path);

    // Marks the node of this path as the open one (nothing for an empty or unknown path).
    void highlight(const QString &path);

    // Every expanded folder below the root as its path from "UserFiles" with a trailing "/",
    // in the tree's order; and the way back, skipping folders that are gone.
    QStringList expandedFolders() const;
    void expandFolders(const QStringList &folders);

    // The item's path below the program folder ("UserFiles/..."), by its exact names and
    // without a trailing "/"; empty for none.
    QString treePathOf(const QTreeWidgetItem *node) const;
    // True for a node that stands for an item of the store: not the root, not a placeholder.
    bool isItemNode(const QTreeWidgetItem *node) const;
    // The folder that receives a new item: the node itself when it is a folder (the root
    // included), otherwise its parent; nullptr without a node.
    QTreeWidgetItem *targetFolder(QTreeWidgetItem *node) const;

    // A node for a file that was just made beside listed items (a conflict copy); nullptr
    // when its folder is not listed (it shows when the folder is opened).
    QTreeWidgetItem *addDocument(const QString &path);
    // Lists a folder that still shows its placeholder, so that an item about to be made in
    // it is not missed or shown twice by a later listing. Call it before making the item.
    void prepareForNewItem(QTreeWidgetItem *folder);
    // The node of an item just made at `path` (a folder's with its trailing "/": created,
    // copied or moved in) in a folder prepared as above; a folder that holds items gets its
    // placeholder. nullptr when its folder has no node.
    QTreeWidgetItem *addCreatedItem(const QString &path);

    // Takes away a node whose item is gone, unless it is the root.
    void removeNode(const QString &path);
    void removeNode(QTreeWidgetItem *node);

    // After the item of `node` was renamed on disk: the node shows the new name at its place
    // in its folder's order; it and every node below it are keyed by their new paths.
    void renameNode(QTreeWidgetItem *node, const QString &name);
    // After the item of `node` moved on disk into the item of `folder`: the node goes to its
    // place among the folder's children, with everything below it, keyed by its new path.
    // Nothing is listed again.
    void moveNode(QTreeWidgetItem *node, QTreeWidgetItem *folder);

private:
    QTreeWidget *m_view;
};
