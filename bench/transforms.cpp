// Layout translation and the case transforms of a 32,000-character selection, each against a
// plain copy-and-map loop over the same text (one table lookup per character).
#include "editor/transforms.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every result lands here, so no loop can be optimised away.
QString g_sink;

QString sampleText(qsizetype length) {
    const QString words = QStringLiteral("Ghbdtn, vbh! Привет, мир. Hello WORLD 12345 $^ ёЁ\r\n");
    QString s;
    while (s.size() < length)
        s += words;
    s.truncate(length);
    return s;
}

// Best of several runs of many calls, in microseconds per call.
double measure(const std::function<QString()> &run) {
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        constexpr int calls = 200;
        for (int i = 0; i < calls; ++i)
            g_sink = run();
        best = std::min(best, t.nsecsElapsed() / 1000.0 / calls);
    }
    return best;
}

} // namespace

int main() {
    const QString text = sampleText(kTranslateLimit);
    static std::array<char16_t, 65536> table;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = char16_t(i ^ 1);
    const auto reference = [&] {
        QString r(text.size(), Qt::Uninitialized);
        QChar *out = r.data();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = QChar(table[text.at(i).unicode()]);
        return r;
    };
    struct Figure {
        const char *name;
        QString (*fn)(const QString &);
    };
    const Figure figures[] = {{"transforms-translate", TranslateLayout},
                              {"transforms-reverse", ReverseText},
                              {"transforms-upper", UpperText},
                              {"transforms-lower", LowerText},
                              {"transforms-capitalise", CapitalizeWords}};
    for (const Figure &f : figures) {
        const double ref = measure(reference);
        const double ours = measure([&] { return f.fn(text); });
        std::printf("%s ratio=%.2f goal<=2 quillo=%.1fus reference=%.1fus chars=%lld\n", f.name,
                    ours / ref, ours, ref, static_cast<long long>(text.size()));
    }
    return 0;
}
