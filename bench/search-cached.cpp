// A search repeated over the same generated store of 100,000 notes (searchstore.h) with the
// text cache warm, against `grep -rilF` on the same store. The cache is known fresh by a stat
// of each note during the walk (the search's own way), so the figure includes listing the
// folders and checking every note's identity.
#include "searchstore.h"

#include "search/textsearch.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    // Two searches before the clock: the first makes the cache, the second reads it.
    runQuillo();
    runQuillo();
    const qint64 cacheBytes = QFileInfo(TextCache::fileIn(ProgramFolder())).size();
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
                "grep-found=%lld/%d cache=%lldMB (fresh by a stat of each note)\n",
                q / r, kGoal, q, r, static_cast<long long>(found), searchbench::kNeedleNotes,
                static_cast<long long>(grepFound), searchbench::kNeedleNotes,
                static_cast<long long>(cacheBytes >> 20));
    std::fflush(stdout); // shown before the store is removed, which takes a while
    return 0;
}
