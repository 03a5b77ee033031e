#include "store/ui/treebuilder.h"

#include "store/paths.h"
#include "store/ui/treenodes.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStyle>
#include <QTreeWidget>

namespace {

QIcon folderIcon() {
    static const QIcon icon = [] {
        QIcon i = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
        const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
        i.addPixmap(open.pixmap(16, 16), QIcon::Selected);
        return i;
    }();
    return icon;
}

QIcon documentIcon() {
    static const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

QString entryName(const QDirIterator &it) {
    return it.fileName();
}

} // namespace

QTreeWidgetItem *AddFolderNode(QTreeWidgetItem *parent, const QString &key, const QString &name) {
    auto *node = new QTreeWidgetItem(parent, QStringList(name));
    SetNodeKey(node, key);
    node->setIcon(0, folderIcon());
    return node;
}

QTreeWidgetItem *AddDocumentNode(QTreeWidgetItem *parent, const QString &key, const QString &name) {
    auto *node = new QTreeWidgetItem(parent, QStringList(name));
    SetNodeKey(node, key);
    node->setIcon(0, documentIcon());
    return node;
}

bool FolderHasEntries(const QString &folderPath) {
    QDirIterator it(folderPath, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    return it.hasNext();
}

void AddSubfolders(QTreeWidgetItem *node, const QString &folderPath) {
    // Every subfolder, hidden ones too, in the order the file system lists them.
    QDirIterator it(folderPath, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = entryName(it);
        const QString key = folderPath + name + QLatin1Char('/');
        QTreeWidgetItem *child = AddFolderNode(node, key, name);
        if (FolderHasEntries(key))
            new QTreeWidgetItem(child); // placeholder: no key, no text
    }
    AddDocuments(node, folderPath);
}

void AddDocuments(QTreeWidgetItem *node, const QString &folderPath) {
    // Files that are not hidden; every extension is a document.
    QDirIterator it(folderPath, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = entryName(it);
        AddDocumentNode(node, folderPath + name, name);
    }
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

bool IsPlaceholderNode(const QTreeWidgetItem *node) {
    return node && node->parent() && NodeKey(node).isEmpty() && node->text(0).isEmpty();
}

bool EnsureFolderListed(QTreeWidgetItem *folder) {
    if (!IsFolderNode(folder) || folder->childCount() != 1 || !IsPlaceholderNode(folder->child(0)))
        return false;
    delete folder->takeChild(0);
    AddSubfolders(folder, ProgramFolder() + TreePath(folder) + QLatin1Char('/'));
    return true;
}
