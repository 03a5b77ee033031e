// Saving an edited 5 MB note with the history on, against the same save without it: the time
// the interface thread spends in the save. The history reads and packs the replaced content
// on its own thread; that time is shown beside, not counted.
#include "benchediting.h"
#include "benchhistory.h"
#include "benchstore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    const QByteArray rtf = BenchRtfOfSize(5 * 1024 * 1024);
    const QString withPath = UserFilesFolder() + QStringLiteral("with.rtf");
    const QString withoutPath = UserFilesFolder() + QStringLiteral("without.rtf");
    BenchStore::writeFile(withPath, rtf);
    BenchStore::writeFile(withoutPath, rtf);

    NoteHistory history(ProgramFolder());
    OpenDocument with, without;
    // Only this document gets the history as keeper of the content it replaces, so the two saves
    // differ in that alone.
    with.setReplacedContentKeeper(&history);
    QTextDocument withDoc, withoutDoc;
    // Undo is off in both documents, so neither keeps an undo stack that grows over the rounds.
    withDoc.setUndoRedoEnabled(false);
    withoutDoc.setUndoRedoEnabled(false);
    with.setPath(withPath);
    without.setPath(withoutPath);
    with.load(withPath, &withDoc);
    without.load(withoutPath, &withoutDoc);

    std::vector<double> timed, reference, background;
    // Both documents share this counter: each save edits at offset word*37 with its own word, so
    // the third save overall writes "слово2" at offset 74, and no save repeats an earlier text.
    int word = 0;
    const auto save = [&](OpenDocument &document, QTextDocument &doc, std::vector<double> &out) {
        ChangeOneWord(&doc, word * 37, QStringLiteral("слово%1").arg(word));
        ++word;
        QElapsedTimer t;
        t.start();
        document.save(&doc, QDateTime::currentDateTime());
        out.push_back(t.nsecsElapsed() / 1e6);
    };
    const auto withRound = [&] {
        save(with, withDoc, timed);
        QElapsedTimer t;
        t.start();
        // Waiting here, after the timed save, keeps the history thread's packing out of the next
        // timed save; the wait is recorded on its own.
        history.waitForIdle();
        background.push_back(t.nsecsElapsed() / 1e6);
    };
    // Rounds alternate which document saves first, so a busy machine slows both sides alike; with
    // 11 rounds each median is the sixth time.
    for (int round = 0; round < 11; ++round) {
        if (round % 2) {
            save(without, withoutDoc, reference);
            withRound();
        } else {
            withRound();
            save(without, withoutDoc, reference);
        }
    }
    const double q = MedianOf(timed);
    const double r = MedianOf(reference);
    std::printf("history-save ratio=%.2f goal<=1.2 quillo=%.1fms reference=%.1fms (median save "
                "of a %lld-byte RTF note with the history on / off; the history's own thread "
                "then took %.1fms; %d versions kept)\n",
                q / r, q, r, static_cast<long long>(rtf.size()), MedianOf(background),
                int(history.versions(withPath).size()));
    return 0;
}
