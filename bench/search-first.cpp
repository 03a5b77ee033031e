// The time to the first result of a search whose only match lies in the last 10% of the
// notes the walk reads, against the whole search's time, both with the text cache warm, on the
// generated store of 100,000 notes (searchstore.h). The walk's order: folders breadth first,
// each in the order the file system lists it.
#include "searchstore.h"

#include "platform/nativepath.h"
#include "search/textsearch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <deque>
#include <dirent.h>

namespace {

// The notes below `store` in the order the search takes them: folders breadth first, entries
// in the order of the listing.
QStringList walkOrder(const QString &store) {
    QStringList notes;
    std::deque<QByteArray> folders{NativePath(store)};
    while (!folders.empty()) {
        const QByteArray folder = folders.front();
        folders.pop_front();
        DIR *dir = ::opendir(folder.constData());
        if (!dir)
            continue;
        QStringList here;
        while (const dirent *e = ::readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            if (e->d_type == DT_DIR)
                folders.push_back(folder + e->d_name + '/');
            else
                here << PathFromNative(folder + e->d_name);
        }
        ::closedir(dir);
        notes << here;
    }
    return notes;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    constexpr double kGoal = 0.5;
    QTemporaryDir dir;
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    searchbench::generate();
    const QString store = UserFilesFolder();
    // A word of its own, planted in the note at 95% of the read order.
    const QString word = QStringLiteral("жаворонок");
    const QStringList order = walkOrder(store);
    const QString late = order.at(order.size() * 95 / 100);
    {
        QFile note(late);
        note.open(QIODevice::Append);
        note.write(late.endsWith(QLatin1String(".txt")) ? word.toUtf8()
                                                        : searchbench::escaped1251(word));
    }

    TextSearch search;
    std::vector<double> first;
    std::vector<double> whole;
    qsizetype found = 0;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer t;
        double firstMs = -1;
        QEventLoop loop;
        found = 0;
        const auto got = QObject::connect(&search, &TextSearch::matchesFound,
                                          [&](int, const QList<NoteMatches> &notes) {
                                              if (firstMs < 0)
                                                  firstMs = t.nsecsElapsed() / 1e6;
                                              found += notes.size();
                                          });
        const auto done =
            QObject::connect(&search, &TextSearch::finished, &loop, &QEventLoop::quit);
        t.start();
        search.start(store, word, SearchOptions{});
        loop.exec();
        const double wholeMs = t.nsecsElapsed() / 1e6;
        QObject::disconnect(got);
        QObject::disconnect(done);
        if (round < 2)
            continue; // the first round makes the text cache, the second reads it
        first.push_back(firstMs);
        whole.push_back(wholeMs);
    }
    const double f = searchbench::median(first);
    const double w = searchbench::median(whole);
    std::printf("search-first ratio=%.2f goal<=%.1f first=%.0fms whole=%.0fms found=%lld "
                "(the match at 95%% of the walk; text cache warm, fresh by a stat of each note)\n",
                f / w, kGoal, f, w, static_cast<long long>(found));
    std::fflush(stdout); // shown before the store is removed, which takes a while
    return 0;
}
