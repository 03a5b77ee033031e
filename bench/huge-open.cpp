// Opening huge notes from the tree: the time until the window answers input again, against
// reading the same file into a document and taking its text (what "quillo-doc text" does).
// Three notes: a 50 MB plain text of one line, a 100 MB RTF of 9,469 paragraphs and a 3 MB
// RTF of 500,000 one-letter paragraphs. Also printed: the longest the window went without
// answering while the note went on loading and being laid out.
//   HUGE_OPEN_SCALE=0.1 bench_huge-open   the notes at a tenth of their size

#include "app/form1.h"
#include "app/messages.h"
#include "benchediting.h"
#include "benchopen.h"
#include "benchstore.h"
#include "rtf/rtfreader.h"
#include "store/recoverywriter.h"
#include "store/textcodec.h"
#include "store/ui/treenodes.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

const char *const kWords[] = {"notes",   "meeting", "project", "report", "Quillo",
                              "draft",   "review",  "the",     "of",     "a",
                              "idea",    "заметка", "Москва",  "работа", "проект",
                              "встреча", "завтра",  "отчёт",   "важно",  "документ"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

struct Random {
    quint32 seed = 12345;
    int next(int n) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(n));
    }
};

const QByteArray kRtfHead = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 "
                            "Arial;}}\r\n\\pard\\f0\\fs20 ";

// Words separated by spaces, UTF-8, no line break at all.
QByteArray singleLine(qint64 bytes) {
    Random random;
    QByteArray text;
    text.reserve(bytes + 32);
    while (text.size() < bytes) {
        text += kWords[random.next(kWordCount)];
        text += ' ';
    }
    return text;
}

// Paragraphs of words in code page 1251, some of them bold or italic.
QByteArray longParagraphs(qint64 bytes, int paragraphs) {
    Random random;
    QByteArray rtf = kRtfHead;
    rtf.reserve(bytes + 4096);
    const qint64 each = bytes / paragraphs;
    for (int p = 0; p < paragraphs; ++p) {
        const qint64 end = rtf.size() + each;
        while (rtf.size() < end) {
            // Cyrillic as the code page's escapes: А-я are 0xC0-0xFF, ё is 0xB8.
            QByteArray escaped;
            for (const QChar ch : QString::fromUtf8(kWords[random.next(kWordCount)])) {
                const char16_t u = ch.unicode();
                if (u < 128)
                    escaped += char(u);
                else if (u >= 0x410 && u <= 0x44F)
                    escaped += "\\'" + QByteArray::number(u - 0x410 + 0xC0, 16);
                else
                    escaped += "\\'b8";
            }
            switch (random.next(8)) {
            case 0:
                rtf += "{\\b " + escaped + "} ";
                break;
            case 1:
                rtf += "{\\i " + escaped + "} ";
                break;
            default:
                rtf += escaped + ' ';
            }
        }
        rtf += "\\par\r\n";
    }
    rtf += '}';
    return rtf;
}

// One letter per paragraph.
QByteArray letterParagraphs(int paragraphs) {
    QByteArray rtf = kRtfHead;
    rtf.reserve(paragraphs * 8 + 256);
    for (int i = 0; i < paragraphs; ++i) {
        rtf += char('a' + i % 26);
        rtf += "\\par\r\n";
    }
    rtf += '}';
    return rtf;
}

// What "quillo-doc text" does with the file.
double referenceMs(const QString &path) {
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    if (LooksLikeRtf(bytes)) {
        ReadRtf(bytes, &doc);
    } else {
        PlainText plain = DecodePlainText(bytes);
        doc.setPlainText(WithLineFeeds(plain.text));
    }
    const QByteArray out = doc.toPlainText().toUtf8();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return out.isEmpty() ? -1 : ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    const double scale = qEnvironmentVariableIsSet("HUGE_OPEN_SCALE")
                             ? qEnvironmentVariable("HUGE_OPEN_SCALE").toDouble()
                             : 1.0;
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"line-50MB", UserFilesFolder() + QStringLiteral("line.txt")},
        {"paragraphs-100MB", UserFilesFolder() + QStringLiteral("paragraphs.rtf")},
        {"letters-3MB", UserFilesFolder() + QStringLiteral("letters.rtf")},
    };
    BenchStore::writeFile(cases[0].path, singleLine(qint64(50e6 * scale)));
    BenchStore::writeFile(cases[1].path, longParagraphs(qint64(100e6 * scale), 9469));
    BenchStore::writeFile(cases[2].path, letterParagraphs(int(500000 * scale)));
    const QString small = UserFilesFolder() + QStringLiteral("small.txt");
    BenchStore::writeFile(small, "small");

    // The note of one line opens for reading only, which a message says.
    Form1 form;
    if (!StartMainWindow(form))
        return 1;
    const QString only = qEnvironmentVariable("HUGE_OPEN_CASE");
    double worst = 0;
    QString figures;
    for (const Case &c : cases) {
        if (!only.isEmpty() && only != QLatin1String(c.name))
            continue;
        // Each side once: the notes are too large for rounds within a sensible time.
        form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), small));
        form.OpenSelectedItem();
        QApplication::processEvents();
        form.recoveryWriter()->waitForIdle();
        const Opening quillo = OpenFromTree(form, c.path);
        form.recoveryWriter()->waitForIdle();
        const double reference = referenceMs(c.path);
        const double ratio = quillo.answerMs / reference;
        worst = std::max(worst, ratio);
        figures += QStringLiteral(" %1: answer=%2ms reference=%3ms longest-stall=%4ms "
                                  "loaded=%5ms")
                       .arg(QLatin1String(c.name))
                       .arg(quillo.answerMs, 0, 'f', 1)
                       .arg(reference, 0, 'f', 1)
                       .arg(quillo.longestMs, 0, 'f', 1)
                       .arg(quillo.loadedMs, 0, 'f', 1);
        std::fprintf(stderr, "%s\n", qPrintable(figures.section(QLatin1Char(':'), -6)));
    }
    std::printf("huge-open ratio=%.2f goal<=1.5%s\n", worst, qPrintable(figures));
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
