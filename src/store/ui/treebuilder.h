#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Builds the tree from the store and fills folders lazily on their first expansion.

// Clears the tree and builds the root "UserFiles" with its first level; the root is
// selected and expanded.
void BuildTree(QTreeWidget *tree);

// Adds the subfolder nodes of a folder (with a placeholder when they have entries), then
// the documents, each group in the order of its names (store/nameorder.h). `folderPath` ends
// with "/".
void AddSubfolders(QTreeWidgetItem *node, const QString &folderPath);
void AddDocuments(QTreeWidgetItem *node, const QString &folderPath);

// True when the folder holds at least one entry that is neither hidden nor "."/"..".
bool FolderHasEntries(const QString &folderPath);

// The expansion handling: a folder node with exactly one child gets that child replaced
// by the folder's fresh listing.
void FillFolderOnExpand(QTreeWidgetItem *node);

// Listed nodes remember whether the tree last reported them expanded, so the expanded folders
// can be collected without asking the view about every node (StoreTree keeps the marks from
// the tree's expanded and collapsed signals). A node that is not a listed one (the root)
// answers from the view.
void SetExpandedMark(QTreeWidgetItem *node, bool expanded);
bool HasExpandedMark(const QTreeWidgetItem *node);
// A listed node's exact name, read without going through the item's roles, and whether it is
// a folder; nullptr for other nodes (ask NodeName and IsFolderNode then).
const QString *ListedNodeName(const QTreeWidgetItem *node, bool *folder);
// Clears the marks of a node and every node below it: the tree shows a branch it has taken
// out and put back collapsed, without reporting it.
void ClearExpandedMarks(QTreeWidgetItem *node);

// True for the placeholder child of a folder that has not been listed yet.
bool IsPlaceholderNode(const QTreeWidgetItem *node);

// Adds a node under `parent`, at its place in the order of the folder's items, with its key,
// picture and name: `name` is the item's exact name on disk (the program's path form), and
// the node shows it decoded.
QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const QString &key, const QString &name);
QTreeWidgetItem *AddDocumentNode(QTreeWidgetItem *parent, const QString &key, const QString &name);

// Takes `node` with everything below it from its folder and puts it at its place among the
// children of `folder`. The tree shows the moved branch collapsed.
void MoveNodeInto(QTreeWidgetItem *node, QTreeWidgetItem *folder);
// Puts a node whose name changed at its new place among its siblings; it keeps its open
// branch, the selection and a label being edited.
void PlaceAmongSiblings(QTreeWidgetItem *node);
