#include "store/ui/storetreeview.h"

#include "platform/fileoperation.h"
#include "store/dropitems.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treenodes.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>

namespace {

int showDropMenu(QWidget *parent, const QPoint &at, QPointer<QMenu> *open) {
    QMenu menu(parent);
    menu.setObjectName(QStringLiteral("DropMenu"));
    menu.setAccessibleName(QStringLiteral("Перемстить или копировать"));
    QAction *move = menu.addAction(QStringLiteral("Перемстить"));
    move->setObjectName(QStringLiteral("DropMove"));
    QAction *copy = menu.addAction(QStringLiteral("Копировать"));
    copy->setObjectName(QStringLiteral("DropCopy"));
    *open = &menu;
    const QAction *chosen = menu.exec(at);
    if (chosen == move)
        return FO_MOVE;
    return chosen == copy ? FO_COPY : 0;
}

void execDrag(QDrag *drag) {
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

} // namespace

StoreTreeView::StoreTreeView(QWidget *parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The drop highlight shows the target; the line between rows would suggest an order.
    setDropIndicatorShown(false);
    setAutoScroll(true);
    // Every row is one line beside a 16-pixel picture; rows of the same height let a change
    // of the tree (a folder opening, a node moving) be laid out without measuring every row.
    setUniformRowHeights(true);

    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setInterval(800);
    // Never before the whole interval: a tick means the pointer has rested that long.
    m_timer3->setTimerType(Qt::PreciseTimer);
    connect(m_timer3, &QTimer::timeout, this, &StoreTreeView::openFolderUnderPointer);
    m_steadyClock.start();
    setClock({});
    setDragLoop({}, {});
}

void StoreTreeView::setDropMenu(DropMenu menu) {
    m_dropMenu = std::move(menu);
}

void StoreTreeView::setClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock([this] { return m_steadyClock.elapsed(); });
}

void StoreTreeView::setDragLoop(DragLoop run, std::function<void()> cancel) {
    m_runDrag = run ? std::move(run) : DragLoop(execDrag);
    m_cancelDrag = cancel ? std::move(cancel) : std::function<void()>([] { QDrag::cancel(); });
}

QMimeData *StoreTreeView::startDragOf(QTreeWidgetItem *node) {
    // The root is the store folder itself; a placeholder stands for no item.
    if (!node || !node->parent() || NodeKey(node).isEmpty())
        return nullptr;
    m_timer3->start();
    m_restRow = QPersistentModelIndex();
    m_dragged = QPersistentModelIndex(indexFromItem(node));
    auto *data = new QMimeData;
    data->setText(NodeKey(node));
    return data;
}

QTreeWidgetItem *StoreTreeView::draggedNode() const {
    return m_dragged.isValid() ? itemFromIndex(m_dragged) : nullptr;
}

void StoreTreeView::dragNode(QTreeWidgetItem *node) {
    // The drag carries the key only; what happens to the item is decided by the drop menu, so
    // the drag's own outcome never removes a node.
    QMimeData *data = startDragOf(node);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    m_dragLoopRunning = true;
    m_runDrag(drag);
    m_dragLoopRunning = false;
    m_timer3->stop();
    m_dragged = QPersistentModelIndex();
    m_restRow = QPersistentModelIndex();
}

bool StoreTreeView::isDragging() const {
    return m_dragLoopRunning || m_dropping > 0;
}

void StoreTreeView::cancelDrag() {
    if (m_openMenu)
        m_openMenu->close();
    if (m_dragLoopRunning)
        m_cancelDrag();
}

bool StoreTreeView::isInDraggedBranch(const QTreeWidgetItem *node) const {
    const QTreeWidgetItem *dragged = draggedNode();
    for (const QTreeWidgetItem *n = node; dragged && n; n = n->parent()) {
        if (n == dragged)
            return true;
    }
    return false;
}

QStringList StoreTreeView::mimeTypes() const {
    // What the tree takes: a key or a path as text, or a file manager's address.
    return {QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
}

void StoreTreeView::startDrag(Qt::DropActions supportedActions) {
    Q_UNUSED(supportedActions);
    dragNode(currentItem());
}

bool StoreTreeView::takesDropOf(const QMimeData *data) {
    if (!data)
        return false;
    if (data != m_judged) {
        // Judged once per drag: the answer looks at the disk.
        const DropSource source = ReadDropSource(data);
        m_judged = data;
        // Several files are told why they are refused when they are dropped.
        m_taken = source.several || ClassifyDropSource(source.path) != DropSourceKind::Refused;
    }
    return m_taken;
}

void StoreTreeView::dragEnterEvent(QDragEnterEvent *event) {
    m_judged = nullptr;
    if (!takesDropOf(event->mimeData())) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    // Another program is told "copy" whatever happens: a move is done here, and a program
    // told "move" would delete its original itself.
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void StoreTreeView::dragMoveEvent(QDragMoveEvent *event) {
    if (!takesDropOf(event->mimeData())) {
        event->ignore();
        return;
    }
    pointerAt(event->position().toPoint());
    // Over a folder it is the target, over a document its folder; over empty space the
    // target stays.
    if (QTreeWidgetItem *node = itemAt(m_pointer); node && !IsPlaceholderNode(node))
        SetDropHighlight(this, IsFolderNode(node) ? node : node->parent());
    if (!m_timer3->isActive())
        m_timer3->start();
    // The view's own handling scrolls near the edges.
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(event->source() == this ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void StoreTreeView::dragLeaveEvent(QDragLeaveEvent *event) {
    QTreeWidget::dragLeaveEvent(event);
    SetDropHighlight(this, nullptr);
    endDragOver();
}

void StoreTreeView::pointerAt(const QPoint &point) {
    m_pointer = point;
    const QPersistentModelIndex row(indexAt(point));
    if (row == m_restRow)
        return;
    // Another row: the wait for it starts now, so a folder the pointer only passes over on
    // its way is never opened.
    m_restRow = row;
    m_restSince = m_clock();
    m_timer3->start();
}

void StoreTreeView::endDragOver() {
    m_pointer = QPoint(-1, -1);
    m_restRow = QPersistentModelIndex();
    m_judged = nullptr;
    // A drag of this tree's own keeps Timer3 until it ends; one from elsewhere never ends here.
    if (!m_dragged.isValid())
        m_timer3->stop();
}

void StoreTreeView::dropEvent(QDropEvent *event) {
    stopAutoScroll();
    setState(NoState);
    const QPoint at = event->position().toPoint();
    const bool taken = takesDropOf(event->mimeData());
    endDragOver();
    ++m_dropping;
    const auto finish = qScopeGuard([this] {
        SetDropHighlight(this, nullptr);
        --m_dropping;
    });
    if (!taken) {
        event->ignore();
        return;
    }

    QTreeWidgetItem *target = DropHighlight(this);
    const bool overNode = itemAt(at) != nullptr;
    // A target still showing its placeholder is listed now, before anything arrives in it.
    // The drop changes the tree (the target opens, a node moves or arrives): the rows are
    // laid out once when the tree is next shown rather than after each change, so opening
    // the target does not lay out every open row (the dragged folder's too) right away. A
    // target in the dragged branch takes nothing and stays as it is.
    if (target && !isInDraggedBranch(target)) {
        scheduleDelayedItemsLayout();
        target->setExpanded(true);
    }
    const DropSource source = ReadDropSource(event->mimeData());
    if (source.several) {
        event->ignore();
        emit severalItemsDropped();
        return;
    }
    if (source.path.isEmpty() || !target || !overNode) {
        event->ignore();
        return;
    }
    const QPoint global = viewport()->mapToGlobal(at);
    const int operation = m_dropMenu ? m_dropMenu(global) : showDropMenu(this, global, &m_openMenu);
    if (operation != FO_MOVE && operation != FO_COPY) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit itemDropped(source.path, target, operation);
}

void StoreTreeView::openFolderUnderPointer() {
    if (m_pointer.x() < 0)
        return;
    QTreeWidgetItem *node = itemAt(m_pointer);
    if (!node || indexFromItem(node) != m_restRow || m_clock() - m_restSince < m_timer3->interval())
        return;
    // A folder with exactly one child: the placeholder of one not listed yet (or a listed
    // folder holding one item, which opening lists again). The dragged folder stays closed.
    if (node->childCount() != 1 || node->isExpanded() || isInDraggedBranch(node))
        return;
    node->setExpanded(true);
}
