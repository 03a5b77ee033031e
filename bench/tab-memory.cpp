// Ten 1 MB notes open in tabs, against ten documents holding the same content: the peak heap
// each side takes, measured in this process (one malloc arena, so the threads' allocations
// count too).

#include "app/form1.h"
#include "benchopen.h"
#include "benchstore.h"
#include "benchtabs.h"
#include "rtf/rtfreader.h"
#include "tabs/ui/documenttabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The most heap in use above `base` while the event loop runs for `ms` milliseconds.
qint64 peakWhileRunning(qint64 base, int ms) {
    qint64 peak = heapInUse() - base;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        peak = std::max(peak, heapInUse() - base);
    }
    return peak;
}

} // namespace

int main(int argc, char *argv[]) {
    mallopt(M_ARENA_MAX, 1);
    QApplication app(argc, argv);
    BenchStore store;
    const int count = 10;
    const QByteArray note = NoteOfSize(1000 * 1000);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths << UserFilesFolder() + QStringLiteral("note %1.rtf").arg(i);
        BenchStore::writeFile(paths.last(), note);
    }

    // The reference: ten documents, each read from its note.
    qint64 reference = 0;
    {
        malloc_trim(0);
        const qint64 base = heapInUse();
        std::vector<std::unique_ptr<QTextDocument>> docs;
        for (int i = 0; i < count; ++i) {
            docs.push_back(std::make_unique<QTextDocument>());
            ReadRtf(note, docs.back().get());
            reference = std::max(reference, heapInUse() - base);
        }
        reference = std::max(reference, peakWhileRunning(base, 200));
    }

    Form1 form;
    if (!StartMainWindow(form))
        return 1;
    malloc_trim(0);
    RunPostedEvents(&form);
    const qint64 base = heapInUse();
    qint64 quillo = 0;
    DocumentTabs *tabs = form.documentTabs();
    for (const QString &path : paths) {
        tabs->openInNewTab(path);
        WaitUntilShown(form, path);
        quillo = std::max(quillo, heapInUse() - base);
    }
    // The crash copies' threads settle what they were given.
    quillo = std::max(quillo, peakWhileRunning(base, 3000));
    std::printf(
        "tab-memory ratio=%.2f goal<=1.3 quillo=%.1fMB reference=%.1fMB notes=%dx%lldbytes\n",
        double(quillo) / double(reference), double(quillo) / 1e6, double(reference) / 1e6, count,
        static_cast<long long>(note.size()));
    form.close();
    return 0;
}
