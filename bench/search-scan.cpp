// A full search of the notes' text over a generated store of 100,000 notes (searchstore.h),
// with the files in the page cache and no text cache, against `grep -rilF` on the same store, side by side in
// one run. Both found counts are printed: grep cannot read RTF escapes or Windows-1251.
#include "searchstore.h"

#include "search/textsearch.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    constexpr double kGoal = 1.2;
    QTemporaryDir dir;
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    searchbench::generate();
    const QString store = UserFilesFolder();

    qsizetype found = 0;
    qsizetype grepFound = 0;
    const auto runQuillo = [&] {
        found = SearchNotesNow(store, searchbench::kNeedle, SearchOptions{}, nullptr).size();
    };
    const auto runGrep = [&] { grepFound = searchbench::grepCount(store, searchbench::kNeedle); };
    runQuillo(); // warm the page cache for both
    runGrep();
    if (grepFound < 0) {
        std::printf("search-scan skipped: grep cannot be run\n");
        return 0;
    }
    std::vector<double> quillo;
    std::vector<double> reference;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        if (round % 2 == 0) {
            t.start();
            runQuillo();
            quillo.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            runGrep();
            reference.push_back(t.nsecsElapsed() / 1e6);
        } else {
            t.start();
            runGrep();
            reference.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            runQuillo();
            quillo.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double q = searchbench::median(quillo);
    const double r = searchbench::median(reference);
    std::printf("search-scan ratio=%.2f goal<=%.1f quillo=%.0fms grep=%.0fms found=%lld/%d "
                "grep-found=%lld/%d threads=%d\n",
                q / r, kGoal, q, r, static_cast<long long>(found), searchbench::kNeedleNotes,
                static_cast<long long>(grepFound), searchbench::kNeedleNotes,
                QThread::idealThreadCount());
    std::fflush(stdout); // shown before the store is removed, which takes a while
    return 0;
}
