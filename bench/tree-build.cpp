// Building the tree for a store whose root holds 10,000 entries, and expanding a folder of
// 10,000 documents, against a plain std::filesystem listing of the same folders.

#include "benchstore.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treenodes.h"

#include <QApplication>
#include <QTreeWidget>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// What the build reads: the root, and each subfolder far enough to know it has entries.
std::size_t referenceListing(const fs::path &root) {
    std::size_t seen = 0;
    for (const auto &entry : fs::directory_iterator(root)) {
        ++seen;
        if (entry.is_directory()) {
            fs::directory_iterator inner(entry.path());
            seen += inner != fs::directory_iterator();
        } else {
            seen += entry.is_regular_file();
        }
    }
    return seen;
}

void report(const char *name, double quillo, double reference, double goal) {
    std::printf("%s ratio=%.2f goal<=%.1f quillo=%.2fms reference=%.2fms\n", name,
                quillo / reference, goal, quillo, reference);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    BenchStore::fill(QString(), 1000, 9000 - 1); // with "Big": 10,000 entries in the root
    BenchStore::fill(QStringLiteral("Big/"), 0, 10000);
    const fs::path root(QFile::encodeName(UserFilesFolder()).toStdString());

    QTreeWidget tree;
    QObject::connect(&tree, &QTreeWidget::itemExpanded, &tree, &FillFolderOnExpand);
    volatile std::size_t sink = 0;
    const int runs = 15;

    const double build = bestMs(runs, [&] { BuildTree(&tree); });
    const double buildReference = bestMs(runs, [&] { sink = sink + referenceListing(root); });
    report("tree-build", build, buildReference, 2.0);

    const QString bigKey = UserFilesFolder() + QStringLiteral("Big/");
    QTreeWidgetItem *big = FindNodeByKey(&tree, bigKey);
    const double expand = bestMs(
        runs, [&] { big->setExpanded(true); },
        [&] {
            // Back to unlisted, outside the timing: collapsed, with its placeholder.
            big->setExpanded(false);
            qDeleteAll(big->takeChildren());
            new QTreeWidgetItem(big);
        });
    const double expandReference =
        bestMs(runs, [&] { sink = sink + referenceListing(root / "Big"); });
    report("tree-build-expand", expand, expandReference, 2.0);
    return 0;
}
