#include "app/form1.h"

#include "app/messages.h"
#include "history/ui/historycommands.h"
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "store/dropitems.h"
#include "store/itemnames.h"
#include "store/paths.h"
#include "store/ui/storetree.h"
#include "store/ui/storetreeview.h"
#include "store/ui/treenodes.h"
#include "tabs/ui/documenttabs.h"

#include <QLabel>
#include <QTextEdit>

namespace {

bool isSameOrBelow(const QString &path, const QString &item) {
    return !item.isEmpty() && (path == item || path.startsWith(item + QLatin1Char('/')));
}

} // namespace

void Form1::setupDragDrop() {
    auto *view = qobject_cast<StoreTreeView *>(m_treeView1);
    if (!view)
        return;
    connect(view, &StoreTreeView::itemDropped, this, &Form1::TreeView1_OLEDragDrop);
    connect(view, &StoreTreeView::severalItemsDropped, this, [this] {
        ShowMessage(this, QMessageBox::Information,
                    QStringLiteral("Перетащите в дерево один файл или одну папку"));
    });
}

void Form1::followItemMove(const QString &oldPath, const QString &newPath) {
    m_history->itemMoved(oldPath, newPath);
    m_tabs->itemMoved(oldPath, newPath);
    if (!m_document.followMove(oldPath, newPath))
        return;
    m_label3->setText(ShownPath(DisplayPath(m_document.path())));
    m_sepTop->setText(ShownPath(LastPathPart(m_document.path())));
    m_txt->setAcceptRichText(DocumentKindOf(m_document.path()) == DocumentKind::RichText);
}

void Form1::TreeView1_OLEDragDrop(const QString &source, QTreeWidgetItem *target, int operation) {
    const QString folderTreePath = m_tree->treePathOf(target);
    if (folderTreePath.isEmpty())
        return;
    const DropSourceKind kind = ClassifyDropSource(source);
    // The program's own files, links and unreadable items are not taken in.
    if (kind == DropSourceKind::Refused)
        return;
    // The open document goes to its new place, or into the copy, as it is on screen. After a
    // failed save (its message was shown) the item stays where it is.
    if (isSameOrBelow(m_document.path(), source) && !SaveCurrentDocument())
        return;

    const QString folder = ProgramFolder() + folderTreePath + QLatin1Char('/');
    const QString name = LastPathPart(source);
    QString reason;
    switch (DropItemInto(source, folder, operation, &reason)) {
    case DropResult::Done:
        break;
    case DropResult::SameFolder:
        return;
    case DropResult::Circular:
        raise();
        activateWindow();
        ShowMessage(this, QMessageBox::Critical, QStringLiteral("Can't create circular relations"));
        return;
    case DropResult::NameTaken:
        ShowMessage(this, QMessageBox::Warning,
                    QStringLiteral("В папке уже есть «%1»").arg(ShownPath(name)));
        return;
    case DropResult::Failed:
        ShowMessage(this, QMessageBox::Critical,
                    QStringLiteral("Ошибка файловых операций\n") + reason, QMessageBox::Ok,
                    QStringLiteral("Error"));
        return;
    }

    const QString arrived = folder + name;
    const QString arrivedKey =
        TypeOfPath(arrived) == PathType::Folder ? arrived + QLatin1Char('/') : arrived;
    if (operation == FO_MOVE) {
        // The node of an item of the tree moves with everything below it; nothing is listed
        // again. An item from outside gets its node as a copy does.
        QTreeWidgetItem *node = nullptr;
        if (kind == DropSourceKind::Store) {
            const auto *view = qobject_cast<StoreTreeView *>(m_treeView1);
            node = view ? view->draggedNode() : nullptr;
            if (!node || (NodeKey(node) != source && NodeKey(node) != source + QLatin1Char('/')))
                node = m_tree->node(source);
            if (!node)
                node = m_tree->node(source + QLatin1Char('/'));
        }
        if (node)
            m_tree->moveNode(node, target);
        else
            m_tree->addCreatedItem(arrivedKey);
        followItemMove(source, arrived);
    } else {
        m_tree->addCreatedItem(arrivedKey);
    }
}
