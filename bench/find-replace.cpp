// Replace All of a 4-letter word with 100,000 occurrences in a 5 MB note of 20,000 paragraphs,
// against replacing the word in the note's plain text and loading the result; and 1,000 Find
// Next presses through a 5 MB note with a match every 5 KB, against the document's own find of
// the same matches.
#include "editor/findreplace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The median of several runs of `work`, in milliseconds; `prepare` runs before each, untimed.
double medianMs(int runs, const std::function<void()> &work, const std::function<void()> &prepare) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The medians of several rounds of `quillo` and `reference`, in milliseconds, run one after
// the other in each round and taking turns at going first, so that a machine busy for a while
// slows both alike; each `prepare` runs untimed before its own work.
std::pair<double, double> alternatingMediansMs(int rounds, const std::function<void()> &quillo,
                                               const std::function<void()> &prepareQuillo,
                                               const std::function<void()> &reference,
                                               const std::function<void()> &prepareReference) {
    std::vector<double> q;
    std::vector<double> r;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2) {
            r.push_back(medianMs(1, reference, prepareReference));
            q.push_back(medianMs(1, quillo, prepareQuillo));
        } else {
            q.push_back(medianMs(1, quillo, prepareQuillo));
            r.push_back(medianMs(1, reference, prepareReference));
        }
    }
    std::sort(q.begin(), q.end());
    std::sort(r.begin(), r.end());
    return {q[q.size() / 2], r[r.size() / 2]};
}

// 20,000 paragraphs of about 250 characters, each holding the word five times.
QString replaceNote() {
    const QString filler = QStringLiteral("Строка заметки с текстом, mixed words here; ");
    QString text;
    text.reserve(5 * 1024 * 1024);
    for (int p = 0; p < 20000; ++p) {
        for (int i = 0; i < 5; ++i)
            text += filler + QStringLiteral("kiwi ");
        text += QLatin1Char('\n');
    }
    return text;
}

// About 5 MB with "mango" once every 5,120 characters.
QString findNote() {
    const QString line = QStringLiteral("Обычная строка заметки без искомого слова, plain text.\n");
    QString block;
    while (block.size() < 5120 - 6)
        block += line;
    block.truncate(5120 - 6);
    block += QStringLiteral("mango ");
    QString text;
    for (int i = 0; i < 1024; ++i)
        text += block;
    return text;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const int runs = 5;

    {
        const QString text = replaceNote();
        QTextDocument note;
        note.setPlainText(text);
        std::unique_ptr<QTextDocument> doc;
        int count = 0;
        QTextDocument target;
        const auto [quillo, reference] = alternatingMediansMs(
            runs,
            [&] {
                QTextCursor cursor(doc.get());
                count = ReplaceAll(cursor, QStringLiteral("kiwi"), QStringLiteral("pear"),
                                   FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE);
            },
            [&] { doc.reset(note.clone()); },
            [&] {
                QString plain = note.toPlainText();
                plain.replace(QStringLiteral("kiwi"), QStringLiteral("pear"));
                target.setPlainText(plain);
            },
            [&] { target.clear(); });
        std::printf("replace-all ratio=%.2f goal<=2.0 quillo=%.1fms reference=%.1fms "
                    "replacements=%d size=%lldchars\n",
                    quillo / reference, quillo, reference, count,
                    static_cast<long long>(text.size()));
    }

    {
        QTextDocument note;
        note.setPlainText(findNote());
        const QString word = QStringLiteral("mango");
        int found = 0;
        int reference_found = 0;
        const auto [quillo, reference] = alternatingMediansMs(
            runs,
            [&] {
                QTextCursor cursor(&note);
                for (int i = 0; i < 1000; ++i)
                    found += FindForward(cursor, word, FR_DOWN);
            },
            [&] { found = 0; },
            [&] {
                QTextCursor cursor(&note);
                for (int i = 0; i < 1000; ++i) {
                    cursor = note.find(word, cursor);
                    reference_found += !cursor.isNull();
                }
            },
            [&] { reference_found = 0; });
        std::printf("find-next ratio=%.2f goal<=1.2 quillo=%.2fms reference=%.2fms found=%d/%d\n",
                    quillo / reference, quillo, reference, found, reference_found);
    }
    return 0;
}
