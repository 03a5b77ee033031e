// 1,000 saves of a 100 KB RTF note, each changing one word: the disk space the history takes
// (allocated blocks, every file of .history/ counted) against 1,000 times the note's size.
#include "benchhistory.h"
#include "benchstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    const QString path = UserFilesFolder() + QStringLiteral("note.rtf");
    NoteHistory history(ProgramFolder());
    const int saves = 1000;
    QElapsedTimer t;
    t.start();
    BuildBenchHistory(&history, path, 100 * 1024, saves);
    const double buildMs = t.nsecsElapsed() / 1e6;
    const qint64 noteBytes = QFileInfo(path).size();
    const qint64 historyBytes = history.diskSize();
    const double reference = double(noteBytes) * saves;
    std::printf("history-size ratio=%.4f goal<=0.02 quillo=%lldB reference=%.0fB (the history "
                "on disk after %d saves of a %lld-byte RTF note, one word changed each; %d "
                "versions kept; the saves took %.0fms in all)\n",
                historyBytes / reference, static_cast<long long>(historyBytes), reference, saves,
                static_cast<long long>(noteBytes), int(history.versions(path).size()), buildMs);
    return 0;
}
