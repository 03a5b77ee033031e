// Find by name over a generated store of 100,000 documents in 10,000 folders, against the
// system's `find STORE -iname 'PREFIX*'` on the same store, side by side in one run.
#include "store/findfiles.h"
#include "store/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTopFolders = 100;
constexpr int kSubfolders = 99; // 100 + 100 * 99 = 10,000 folders
constexpr int kDocuments = 100000;
constexpr double kGoal = 0.6;

const char *const kWords[] = {"Note", "report", "Заметка", "todo",
                              "Idea", "письмо", "draft",   "Plan"};

// Builds 100 top folders, each with 99 subfolders, 10,000 folders in all, then creates 100,000
// empty .rtf files dealt out in turn with d % folders.size(), so every folder gets exactly 10; the
// name's word index (d * 7) % 8 steps through all eight words because 7 and 8 share no factor.
void generate(const QString &store) {
    QStringList folders;
    for (int t = 0; t < kTopFolders; ++t) {
        const QString top = store + QStringLiteral("%1 %2/").arg(kWords[t % 8]).arg(t);
        folders << top;
        for (int s = 0; s < kSubfolders; ++s)
            folders << top + QStringLiteral("%1-%2/").arg(kWords[(t + s) % 8]).arg(s);
    }
    for (const QString &f : folders)
        QDir().mkpath(f);
    for (int d = 0; d < kDocuments; ++d) {
        const QString name = QStringLiteral("%1 %2.rtf").arg(kWords[(d * 7) % 8]).arg(d);
        QFile file(folders.at(d % folders.size()) + name);
        // Opening for writing creates the empty file; QFile closes it when it goes out of scope.
        file.open(QIODevice::WriteOnly);
    }
}

// The upper middle of the sorted times; with the 7 rounds below it is the 4th of 7.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The store of the program folder, as the find window searches it: results are display
    // paths.
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    const QString store = UserFilesFolder();
    generate(store);

    const QString prefix = QStringLiteral("note 1");
    qsizetype found = 0;
    QByteArray listed;
    // The names are matched against the prefix here, case-insensitively like find's -iname, so
    // "Note 1…" and "note 1…" both count.
    const auto runQuillo = [&] { found = FindItemsByName(store, prefix).size(); };
    const auto runFind = [&] {
        QProcess find;
        find.start(QStringLiteral("find"),
                   {store, QStringLiteral("-iname"), prefix + QLatin1Char('*')});
        find.waitForFinished(-1);
        // find prints one path per line, so the newlines counted below give its number of matches.
        listed = find.readAllStandardOutput();
    };
    runQuillo(); // warm the file system's caches for both
    runFind();

    std::vector<double> quillo;
    std::vector<double> reference;
    // Each round times both searches back to back, ours first, after the untimed warm-up above.
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        runQuillo();
        quillo.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        runFind();
        reference.push_back(t.nsecsElapsed() / 1e6);
    }
    const qsizetype findCount = listed.count('\n');
    // A different count is only reported on stderr; the timings are still printed and the run
    // still returns 0.
    if (findCount != found)
        std::fprintf(stderr, "find-name: %lld found, find listed %lld\n",
                     static_cast<long long>(found), static_cast<long long>(findCount));
    const double q = median(quillo);
    const double r = median(reference);
    std::printf("find-name ratio=%.2f goal<=%.1f quillo=%.1fms reference=%.1fms matches=%lld\n",
                q / r, kGoal, q, r, static_cast<long long>(found));
    return 0;
}
