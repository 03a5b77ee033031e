#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeWidget>

#include <functional>

class QMimeData;
class QTimer;

// TreeView1: the tree control with its drag and drop. A node dragged onto a folder, or onto a
// document (its folder), asks on the drop whether to move or to copy it there; the window
// that owns the tree does the rest (itemDropped). While dragging, the folder under the
// pointer carries the drop highlight, a collapsed folder not listed yet opens when the
// pointer rests on it (Timer3), and the tree scrolls near its top and bottom edges. Other
// programs may drop plain text naming a path, or one file's address.
class StoreTreeView : public QTreeWidget {
    Q_OBJECT

public:
    explicit StoreTreeView(QWidget *parent = nullptr);

    // Runs while a drag is over the tree; each tick opens the folder under the pointer when it
    // is collapsed and has not been listed yet (its one child is the placeholder).
    QTimer *Timer3() const { return m_timer3; }

    // The drop menu at a point on the screen: FO_MOVE, FO_COPY, or 0 when dismissed. An empty
    // function restores the real menu ("Перемстить" / "Копировать").
    using DropMenu = std::function<int(const QPoint &globalPos)>;
    void setDropMenu(DropMenu menu);

    // The start of a drag of `node`: the node is expanded, Timer3 starts, and the returned
    // data carries the node's key as plain text. nullptr without a node.
    QMimeData *startDragOf(QTreeWidgetItem *node);
    // The node whose drag started here and has not ended; nullptr otherwise.
    QTreeWidgetItem *draggedNode() const;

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
    void endDragOver();

    QTimer *m_timer3 = nullptr;
    DropMenu m_dropMenu;
    QPersistentModelIndex m_dragged;
    QPoint m_pointer{-1, -1}; // the pointer on the viewport while a drag is over it
};
