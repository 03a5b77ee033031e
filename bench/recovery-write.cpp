// The crash copy of a 5 MB note after one keystroke: the time the interface thread is blocked
// by the keystroke and the copy, against the same keystroke in the same note without copies.
// The copy itself (the RTF made from the mirror and written to disk) happens on the copy
// thread; its time is shown beside, not counted.
#include "benchediting.h"
#include "benchstore.h"
#include "rtfgen.h"
#include "store/opendocument.h"
#include "store/recoverywriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// An editor showing the note, laid out, its caret in the middle line.
void prepare(QTextEdit &edit, OpenDocument &open, const QString &path) {
    open.setPath(path);
    open.load(path, edit.document());
    ShowForTyping(edit);
}

double elapsedMs(const QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

// The processor time of the calling thread.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    // A note of about 5 MB in the style of the rich-text control.
    const int per = int(GenerateBenchDocument(200).rtf.size() / 200) + 1;
    const QByteArray rtf = GenerateBenchDocument(5 * 1024 * 1024 / per).rtf;
    const QString path = UserFilesFolder() + QStringLiteral("note.rtf");
    BenchStore::writeFile(path, rtf);

    QTextEdit withCopy;
    OpenDocument copied;
    RecoveryWriter writer(withCopy.document());
    copied.setRecoveryWriter(&writer);
    prepare(withCopy, copied, path);
    writer.waitForIdle(); // the mirror has read the note
    QTextEdit plain;
    OpenDocument alone;
    prepare(plain, alone, path);

    // Rounds alternate which editor goes first; each waits for the copy thread to finish
    // before the next, so its work never lands in a timed keystroke. Besides the time the
    // interface thread is blocked, its own processor time is taken: on a busy machine the
    // blocked time also holds what other programs took meanwhile.
    std::vector<double> blocked, reference, offThread, copyCpu, keyCpu;
    const auto copyRound = [&] {
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        t.start();
        PressKey(&withCopy, 'a', QStringLiteral("a"));
        QApplication::processEvents();
        const double cpu1 = threadCpuMs();
        writer.writeNow();
        blocked.push_back(elapsedMs(t));
        copyCpu.push_back(threadCpuMs() - cpu1);
        keyCpu.push_back(cpu1 - cpu0);
        t.start();
        writer.waitForIdle();
        offThread.push_back(elapsedMs(t));
    };
    const auto plainRound = [&] {
        QElapsedTimer t;
        t.start();
        PressKey(&plain, 'a', QStringLiteral("a"));
        QApplication::processEvents();
        reference.push_back(elapsedMs(t));
    };
    for (int round = 0; round < 21; ++round) {
        if (round % 2) {
            plainRound();
            copyRound();
        } else {
            copyRound();
            plainRound();
        }
    }
    const double q = MedianOf(blocked);
    const double r = MedianOf(reference);
    std::printf(
        "recovery-write ratio=%.2f goal<=1.5 quillo=%.2fms reference=%.2fms "
        "(median per keystroke: with the copy written / without copies; interface "
        "thread's processor time: keystroke %.2fms, copy %.3fms; the copy thread's "
        "write %.0fms; a note of %lld bytes of RTF, its copy %lld bytes, %s)\n",
        q / r, q, r, MedianOf(keyCpu), MedianOf(copyCpu), MedianOf(offThread),
        static_cast<long long>(rtf.size()),
        static_cast<long long>(QFileInfo(RecoveryContentPath(writer.copyId(), path)).size()),
        writer.isMirroring() ? "mirrored" : "not mirrored");
    return 0;
}
