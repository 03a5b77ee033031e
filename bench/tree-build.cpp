// Building the tree for a store whose root holds 10,000 entries, and expanding a folder of
// 10,000 documents, against a plain std::filesystem listing of the same folders; medians of
// rounds that alternate the two sides.

#include "benchediting.h"
#include "benchstore.h"
#include "store/ui/storetreeview.h"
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

    // The tree's own view, shown, as the user has it.
    StoreTreeView tree;
    tree.resize(400, 600);
    tree.show();
    QObject::connect(&tree, &QTreeWidget::itemExpanded, &tree, &FillFolderOnExpand);
    volatile std::size_t sink = 0;
    const QString bigKey = UserFilesFolder() + QStringLiteral("Big/");

    // Rounds of both sides in turn, medians compared, so a busy spell of the machine does not
    // fall on one side only.
    const int rounds = 15;
    std::vector<double> build, buildReference, expand, expandReference;
    for (int round = 0; round < rounds; ++round) {
        build.push_back(bestMs(1, [&] { BuildTree(&tree); }));
        buildReference.push_back(bestMs(1, [&] { sink = sink + referenceListing(root); }));
        // The tree is drawn before a user can open a folder in it.
        QApplication::processEvents();
        QTreeWidgetItem *big = FindNodeByKey(&tree, bigKey);
        expand.push_back(bestMs(1, [&] { big->setExpanded(true); }));
        expandReference.push_back(bestMs(1, [&] { sink = sink + referenceListing(root / "Big"); }));
    }
    report("tree-build", MedianOf(build), MedianOf(buildReference), 2.0);
    report("tree-build-expand", MedianOf(expand), MedianOf(expandReference), 2.0);
    return 0;
}
