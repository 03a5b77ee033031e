#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

#include <functional>

class QDrag;
class QMenu;
class QMimeData;
class QTimer;

// TreeView1: the tree control with its drag and drop. A node dragged onto a folder, or onto a
// document (its folder), asks on the drop whether to move or to copy it there; the window
// that owns the tree does the rest (itemDropped). While dragging, the folder under the
// pointer carries the drop highlight, a collapsed folder not listed yet opens when the
// pointer has rested on its row for the whole interval of Timer3, and the tree scrolls near
// its top and bottom edges. The dragged folder itself stays as it is, so no row moves under
// the pointer. Other programs may drop plain text naming a path, or one file's address. What
// the tree never takes (the root, the program's own files, links, anything that names no
// item) is refused as the drag enters: no target, no drop menu.
class StoreTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit StoreTreeView(QWidget *parent = nullptr);

    // Runs while a drag is over the tree, started again whenever the pointer reaches another
    // row; a tick opens the folder under the pointer when the pointer has rested on it for the
    // whole interval and it is collapsed and has not been listed yet (its one child is the
    // placeholder).
    QTimer *Timer3() const { return m_timer3; }
    // The milliseconds of a steady clock that tell how long the pointer rests; an empty
    // function restores the real clock.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    // The drop menu at a point on the screen: FO_MOVE, FO_COPY, or 0 when dismissed. An empty
    // function restores the real menu ("Перемстить" / "Копировать").
    using DropMenu = std::function<int(const QPoint &globalPos)>;
    void setDropMenu(DropMenu menu);

    // The start of a drag of `node`: Timer3 starts, and the returned data carries the node's
    // key as plain text. nullptr without a node, or for the root, which is never dragged.
    QMimeData *startDragOf(QTreeWidgetItem *node);
    // The node whose drag started here and has not ended; nullptr otherwise.
    QTreeWidgetItem *draggedNode() const;

    // Drags `node` until the drag ends (a drop, or the user gives up), as pressing on it and
    // moving the pointer does.
    void dragNode(QTreeWidgetItem *node);
    // How the drag runs its loop (QDrag::exec) and how that loop is asked to end
    // (QDrag::cancel); empty functions restore them.
    using DragLoop = std::function<void(QDrag *drag)>;
    void setDragLoop(DragLoop run, std::function<void()> cancel);
    // True while a drag of this tree runs its loop, or a drop is being handled: the drop menu
    // or a message may be open inside it.
    bool isDragging() const;
    // Ends what runs inside a drag: the drop menu closes unanswered and the drag's loop is
    // asked to end. The drag is over once its loop has returned (isDragging() is false).
    void cancelDrag();

signals:
    // The user chose to move (FO_MOVE) or copy (FO_COPY) the item at `source` (its full path,
    // no trailing "/") into the folder `target`.
    void itemDropped(const QString &source, QTreeWidgetItem *target, int operation);
    // Several files were dropped at once (they are not taken).
    void severalItemsDropped();

protected:
    QStringList mimeTypes() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void openFolderUnderPointer();
    void pointerAt(const QPoint &point);
    void endDragOver();
    bool isInDraggedBranch(const QTreeWidgetItem *node) const;
    bool takesDropOf(const QMimeData *data);

    QTimer *m_timer3 = nullptr;
    DropMenu m_dropMenu;
    QPointer<QMenu> m_openMenu; // the real drop menu while it is open
    DragLoop m_runDrag;
    std::function<void()> m_cancelDrag;
    bool m_dragLoopRunning = false;
    int m_dropping = 0;
    Clock m_clock;
    QElapsedTimer m_steadyClock;
    QPersistentModelIndex m_dragged;
    QPoint m_pointer{-1, -1};        // the pointer on the viewport while a drag is over it
    QPersistentModelIndex m_restRow; // the row the pointer rests on, and since when
    qint64 m_restSince = 0;
    const QMimeData *m_judged = nullptr; // the data of the drag over the tree, and whether it
    bool m_taken = false;                // names an item the tree takes
};
