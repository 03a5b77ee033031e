// RTF reading and writing against Qt's own HTML import and export of the same content.
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
#include "rtfgen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

// Heap accounting: every allocation of the process, Qt's included, goes through these.
extern "C" {
// glibc's own allocator entry points, declared so the replacements below reach the real allocator
// instead of calling themselves.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {

// Bytes held now and the highest total since the last reset, both counted by usable block size,
// which can exceed the size asked for.
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

// The loop raises the peak only while the new total exceeds it; a failed exchange reloads the
// peak, so racing threads never lower it.
void Count(long long delta) {
    const long long now = heapNow.fetch_add(delta, std::memory_order_relaxed) + delta;
    long long peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// A null result, meaning a failed allocation, is not counted.
void *Track(void *p) {
    if (p)
        Count(static_cast<long long>(malloc_usable_size(p)));
    return p;
}

} // namespace

extern "C" {
void *malloc(size_t n) {
    return Track(__libc_malloc(n));
}
void *calloc(size_t n, size_t m) {
    return Track(__libc_calloc(n, m));
}
// The old block is subtracted first; if the reallocation fails for a nonzero size the old block
// stays allocated, so its size is added back, e.g. a 64-byte block that fails to grow leaves the
// total unchanged.
void *realloc(void *p, size_t n) {
    if (p)
        Count(-static_cast<long long>(malloc_usable_size(p)));
    void *q = __libc_realloc(p, n);
    if (!q && p && n)
        Count(static_cast<long long>(malloc_usable_size(p))); // the old block stays
    return Track(q);
}
void free(void *p) {
    if (p)
        Count(-static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}
void *memalign(size_t a, size_t n) {
    return Track(__libc_memalign(a, n));
}
void *aligned_alloc(size_t a, size_t n) {
    return Track(__libc_memalign(a, n));
}
// On failure 12 is returned and *out is left untouched.
int posix_memalign(void **out, size_t a, size_t n) {
    void *p = Track(__libc_memalign(a, n));
    if (!p)
        return 12; // ENOMEM
    *out = p;
    return 0;
}
}

namespace {

struct Measure {
    double ms = 0;
    long long peakGrowth = 0;
};

// One timed run and the peak heap growth during it.
template <typename Prepare, typename Run> Measure Once(Prepare prepare, Run run) {
    // prepare runs before the base is read, so setup allocations are not counted; the peak is
    // reset to the current total, so growth is measured from this point.
    auto state = prepare();
    const long long base = heapNow.load();
    heapPeak.store(base);
    QElapsedTimer timer;
    timer.start();
    run(*state);
    Measure m;
    m.ms = timer.nsecsElapsed() / 1e6;
    m.peakGrowth = heapPeak.load() - base;
    return m;
}

// Upper middle for even counts; with 5 runs it is the third smallest.
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Quillo and the reference in alternating rounds, so that a machine busy with other work slows
// both alike: the median ratio of the rounds, the median times and the largest heap growths.
struct Comparison {
    double ratio = 0;
    Measure quillo, reference;
};
template <typename PrepareA, typename RunA, typename PrepareB, typename RunB>
Comparison Alternate(int rounds, PrepareA prepareA, RunA runA, PrepareB prepareB, RunB runB) {
    std::vector<double> ratios, a, b;
    Comparison c;
    for (int i = 0; i < rounds; ++i) {
        const Measure ma = Once(prepareA, runA);
        const Measure mb = Once(prepareB, runB);
        ratios.push_back(ma.ms / std::max(mb.ms, 1e-6));
        a.push_back(ma.ms);
        b.push_back(mb.ms);
        c.quillo.peakGrowth = std::max(c.quillo.peakGrowth, ma.peakGrowth);
        c.reference.peakGrowth = std::max(c.reference.peakGrowth, mb.peakGrowth);
    }
    c.ratio = MedianOf(ratios);
    c.quillo.ms = MedianOf(a);
    c.reference.ms = MedianOf(b);
    return c;
}

void Print(const char *name, double ratio, double goal, const QString &quillo,
           const QString &reference) {
    std::printf("%s ratio=%.2f goal<=%.1f quillo=%s reference=%s\n", name, ratio, goal,
                qPrintable(quillo), qPrintable(reference));
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const BenchDocument bench = GenerateBenchDocument(20000, true);
    const int runs = 5;

    auto freshDoc = [&bench]() {
        auto doc = std::make_unique<QTextDocument>();
        doc->setUndoRedoEnabled(false);
        return doc;
    };
    // Pictures are registered as resources under their URLs before timing, so setHtml can find
    // them without the registration being counted.
    auto htmlDoc = [&bench]() {
        auto doc = std::make_unique<QTextDocument>();
        doc->setUndoRedoEnabled(false);
        for (const auto &image : bench.images)
            doc->addResource(QTextDocument::ImageResource, QUrl(image.first), image.second);
        return doc;
    };
    const Comparison read = Alternate(
        runs, freshDoc, [&bench](QTextDocument &doc) { ReadRtf(bench.rtf, &doc); }, htmlDoc,
        [&bench](QTextDocument &doc) { doc.setHtml(bench.html); });

    // Read once without timing; both writers then serialize this same document.
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    ReadRtf(bench.rtf, &doc);
    QByteArray rtfOut;
    QString htmlOut;
    // The writers need no fresh state, so a dummy int satisfies Once's pairing of prepare and run.
    auto none = []() { return std::make_unique<int>(0); };
    const Comparison write = Alternate(
        runs, none, [&](int &) { rtfOut = WriteRtf(&doc); }, none,
        [&](int &) { htmlOut = doc.toHtml(); });

    std::fprintf(stderr, "document: %.1f MB RTF, %.1f MB HTML, %d paragraphs\n",
                 bench.rtf.size() / 1048576.0, bench.html.size() * 2 / 1048576.0, doc.blockCount());
    auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral("ms"); };
    auto mb = [](long long v) {
        return QString::number(v / 1048576.0, 'f', 1) + QStringLiteral("MB");
    };
    Print("rtf-read", read.ratio, 0.2, ms(read.quillo.ms), ms(read.reference.ms));
    Print("rtf-write", write.ratio, 0.3, ms(write.quillo.ms), ms(write.reference.ms));
    // Memory is compared for reading only, with the denominator at least one byte.
    Print("rtf-memory",
          double(read.quillo.peakGrowth) / double(std::max(1LL, read.reference.peakGrowth)), 0.1,
          mb(read.quillo.peakGrowth), mb(read.reference.peakGrowth));
    return 0;
}
