// A search repeated over the same generated store of 100,000 notes (searchstore.h), everything
// read before, against `grep -rilF` on the same store. Quillo keeps no text cache: the repeated
// search reads the notes again from the page cache, and the figure says how far that is from the
// goal set for a search from a cache.
#include "searchstore.h"

#include "search/textsearch.h"

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    constexpr double kGoal = 0.15;
    QTemporaryDir dir;
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    searchbench::generate();
    const QString store = UserFilesFolder();

    qsizetype found = 0;
    qsizetype grepFound = 0;
    const auto runQuillo = [&] {
        found = SearchNotesNow(store, searchbench::kNeedle, SearchOptions{}).size();
    };
    const auto runGrep = [&] { grepFound = searchbench::grepCount(store, searchbench::kNeedle); };
    runGrep();
    if (grepFound < 0) {
        std::printf("search-cached skipped: grep cannot be run\n");
        return 0;
    }
    // Two searches before the clock: whatever a search keeps is warm.
    runQuillo();
    runQuillo();
    std::vector<double> quillo;
    std::vector<double> reference;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        const bool quilloFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            t.start();
            if ((side == 0) == quilloFirst) {
                runQuillo();
                quillo.push_back(t.nsecsElapsed() / 1e6);
            } else {
                runGrep();
                reference.push_back(t.nsecsElapsed() / 1e6);
            }
        }
    }
    const double q = searchbench::median(quillo);
    const double r = searchbench::median(reference);
    std::printf("search-cached ratio=%.2f goal<=%.2f quillo=%.0fms grep=%.0fms found=%lld/%d "
                "grep-found=%lld/%d cache=none (the notes are read again each time)\n",
                q / r, kGoal, q, r, static_cast<long long>(found), searchbench::kNeedleNotes,
                static_cast<long long>(grepFound), searchbench::kNeedleNotes);
    std::fflush(stdout); // shown before the store is removed, which takes a while
    return 0;
}
