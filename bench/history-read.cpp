// Reading the oldest of 1,000 versions of a 100 KB RTF note against reading the newest, as
// the history window reads a version it shows: medians over alternating rounds.
#include "benchediting.h"
#include "benchhistory.h"
#include "benchstore.h"
#include "history/versionpack.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    const QString path = UserFilesFolder() + QStringLiteral("note.rtf");
    NoteHistory history(ProgramFolder());
    BuildBenchHistory(&history, path, 100 * 1024, 1000);
    const int newest = int(history.versions(path).size());

    std::vector<double> oldestMs, newestMs, slowestMs;
    const auto read = [&](int number, std::vector<double> &out) {
        QByteArray content;
        QElapsedTimer t;
        t.start();
        history.readVersion(path, number, &content);
        out.push_back(t.nsecsElapsed() / 1e6);
    };
    for (int round = 0; round < 21; ++round) {
        if (round % 2) {
            read(newest, newestMs);
            read(1, oldestMs);
        } else {
            read(1, oldestMs);
            read(newest, newestMs);
        }
        // The last version of a pack: the most differences to apply.
        read(kMaxPackRecords, slowestMs);
    }
    const double q = MedianOf(oldestMs);
    const double r = MedianOf(newestMs);
    std::printf("history-read ratio=%.2f goal<=5 quillo=%.2fms reference=%.2fms (median read "
                "of the oldest / newest of %d versions; the slowest place in a pack, version "
                "%d: %.2fms)\n",
                q / r, q, r, newest, kMaxPackRecords, MedianOf(slowestMs));
    return 0;
}
