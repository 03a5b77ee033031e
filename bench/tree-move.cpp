// Moving a folder of 10,000 documents by drag and drop onto another folder (the drop menu
// answers "move"), against ShellFileOperation of the same move: the tree's part of a move
// must not list or rebuild anything. The dragged folder is open, as a drag opens it.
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

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    BenchStore::fill(QStringLiteral("from/big/"), 0, 10000);
    QDir().mkpath(UserFilesFolder() + QStringLiteral("to"));
    BenchStore::writeFile(UserFilesFolder() + QStringLiteral("to/note.txt"), "x");
    const QString big = UserFilesFolder() + QStringLiteral("from/big");
    const QString moved = UserFilesFolder() + QStringLiteral("to/big");

    Form1 form;
    if (!form.Form_Load())
        return 1;
    form.resize(900, 700);
    auto *view = qobject_cast<StoreTreeView *>(form.TreeView1());
    view->setDropMenu([](const QPoint &) { return int(FO_MOVE); });
    std::vector<double> quillo;
    std::vector<double> reference;
    for (int run = 0; run < 7; ++run) {
        // Untimed: a fresh tree with the source open, the drag started, the pointer over the
        // target.
        form.RefreshTree();
        QTreeWidget *tree = form.TreeView1();
        FindNodeByKey(tree, UserFilesFolder() + QStringLiteral("from/"))->setExpanded(true);
        QTreeWidgetItem *source = FindNodeByKey(tree, big + QLatin1Char('/'));
        QTreeWidgetItem *target = FindNodeByKey(tree, UserFilesFolder() + QStringLiteral("to/"));
        std::unique_ptr<QMimeData> data(view->startDragOf(source));
        const QPoint at = pointOf(tree, target);
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(tree->viewport(), &over);

        QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QElapsedTimer t;
        t.start();
        QApplication::sendEvent(tree->viewport(), &drop);
        quillo.push_back(t.nsecsElapsed() / 1e6);
        if (!QFileInfo(moved).isDir() || NodeKey(source) != moved + QLatin1Char('/')) {
            std::printf("tree-move: the drop did not move the folder (%s, at %d,%d, %s)\n",
                        qPrintable(NodeKey(source)), at.x(), at.y(),
                        qPrintable(NodeKey(tree->itemAt(at))));
            return 2;
        }
        view->Timer3()->stop();
        ShellFileOperation(moved, UserFilesFolder() + QStringLiteral("from/"), FO_MOVE);

        t.restart();
        ShellFileOperation(big, UserFilesFolder() + QStringLiteral("to/"), FO_MOVE);
        reference.push_back(t.nsecsElapsed() / 1e6);
        ShellFileOperation(moved, UserFilesFolder() + QStringLiteral("from/"), FO_MOVE);
    }
    const double q = median(quillo);
    const double r = median(reference);
    std::printf("tree-move ratio=%.2f goal<=1.5 quillo=%.3fms reference=%.3fms documents=10000\n",
                q / r, q, r);
    form.close();
    return 0;
}
