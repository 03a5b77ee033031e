// Moving a folder of 10,000 documents by drag and drop onto another folder (the drop menu
// answers "move"), against the floor of the same drop: the move on disk plus the view's own
// removal and insertion of the moved node. The tree's part of a move must not list or rebuild
// anything. The dragged folder is open (the user opened it before the drag). tree-move-scale
// compares the same drop with that of a folder of 100 documents: a move costs about the same
// whatever the folder holds.
#include "app/form1.h"
#include "benchstore.h"
#include "platform/fileoperation.h"
#include "store/ui/storetreeview.h"
#include "store/ui/treenodes.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QPoint pointOf(QTreeWidget *tree, QTreeWidgetItem *item) {
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

struct MoveTimes {
    double quillo = 0;    // the drop, median
    double reference = 0; // the move on disk and the node taken out and put in, median
    double layout = 0;    // laying the tree out after the drop (the view's deferred work), median
};

// A fresh tree with the folder from/NAME open, as the user has it before the drag.
QTreeWidgetItem *openSource(Form1 &form, const QString &from) {
    form.RefreshTree();
    QTreeWidget *tree = form.TreeView1();
    FindNodeByKey(tree, UserFilesFolder() + QStringLiteral("from/"))->setExpanded(true);
    QTreeWidgetItem *source = FindNodeByKey(tree, from + QLatin1Char('/'));
    source->setExpanded(true);
    tree->visualItemRect(source); // laid out, as shown
    return source;
}

// Drops the folder from/NAME (open) on the folder to/ `runs` times, each after the floor of
// the same move, moving it back untimed after each; nullopt when a drop did not move it.
std::optional<MoveTimes> measureMove(Form1 &form, const QString &name, int runs) {
    auto *view = qobject_cast<StoreTreeView *>(form.TreeView1());
    const QString from = UserFilesFolder() + QStringLiteral("from/") + name;
    const QString to = UserFilesFolder() + QStringLiteral("to/");
    const QString moved = to + name;
    QTreeWidget *tree = form.TreeView1();
    std::vector<double> quillo;
    std::vector<double> reference;
    std::vector<double> layout;
    for (int run = 0; run < runs; ++run) {
        // The floor: the rename, and the node out of its folder and into the target.
        QTreeWidgetItem *source = openSource(form, from);
        QTreeWidgetItem *target = FindNodeByKey(tree, to);
        QElapsedTimer t;
        t.start();
        ShellFileOperation(from, to, FO_MOVE);
        QTreeWidgetItem *parent = source->parent();
        target->addChild(parent->takeChild(parent->indexOfChild(source)));
        reference.push_back(t.nsecsElapsed() / 1e6);
        ShellFileOperation(moved, UserFilesFolder() + QStringLiteral("from/"), FO_MOVE);

        // The drop, the drag started and the pointer over the target untimed.
        source = openSource(form, from);
        target = FindNodeByKey(tree, to);
        std::unique_ptr<QMimeData> data(view->startDragOf(source));
        const QPoint at = pointOf(tree, target);
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &over);

        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        t.restart();
        QApplication::sendEvent(tree->viewport(), &drop);
        quillo.push_back(t.nsecsElapsed() / 1e6);
        // What the view has left to do, done as the tree is next shown.
        t.restart();
        tree->visualItemRect(source);
        layout.push_back(t.nsecsElapsed() / 1e6);
        if (!QFileInfo(moved).isDir() || NodeKey(source) != moved + QLatin1Char('/')) {
            std::printf("tree-move: the drop did not move the folder (%s, at %d,%d, %s)\n",
                        qPrintable(NodeKey(source)), at.x(), at.y(),
                        qPrintable(NodeKey(tree->itemAt(at))));
            return std::nullopt;
        }
        view->Timer3()->stop();
        ShellFileOperation(moved, UserFilesFolder() + QStringLiteral("from/"), FO_MOVE);
    }
    return MoveTimes{median(quillo), median(reference), median(layout)};
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    BenchStore::fill(QStringLiteral("from/big/"), 0, 10000);
    BenchStore::fill(QStringLiteral("from/small/"), 0, 100);
    QDir().mkpath(UserFilesFolder() + QStringLiteral("to"));
    BenchStore::writeFile(UserFilesFolder() + QStringLiteral("to/note.txt"), "x");

    Form1 form;
    if (!form.Form_Load())
        return 1;
    form.resize(900, 700);
    qobject_cast<StoreTreeView *>(form.TreeView1())->setDropMenu([](const QPoint &) {
        return int(FO_MOVE);
    });
    const std::optional<MoveTimes> big = measureMove(form, QStringLiteral("big"), 7);
    const std::optional<MoveTimes> small = measureMove(form, QStringLiteral("small"), 7);
    if (!big || !small)
        return 2;
    // The layout after the drop is the view's own work, left for when the tree is next shown.
    std::printf("tree-move ratio=%.2f goal<=1.5 quillo=%.3fms reference=%.3fms documents=10000 "
                "layout_after=%.3fms\n",
                big->quillo / big->reference, big->quillo, big->reference, big->layout);
    std::printf("tree-move-scale ratio=%.2f goal<=3.0 quillo_10000=%.3fms quillo_100=%.3fms "
                "reference_10000=%.3fms reference_100=%.3fms\n",
                big->quillo / small->quillo, big->quillo, small->quillo, big->reference,
                small->reference);
    form.close();
    return 0;
}
