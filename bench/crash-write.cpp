// What the crash copy writes to the disk while a user types without a pause into a 5 MB note:
// the bytes the process hands to write() (the journal's records, the whole copies and their
// descriptions) in each of two minutes of typing at 10 characters a second, against the note's
// size. Time is simulated: the copy writer runs on a clock the benchmark moves 100 ms per
// keystroke, and the copy thread is given the time to keep up every simulated second, as a
// real minute would give it.
#include "benchstore.h"
#include "rtfgen.h"
#include "store/opendocument.h"
#include "store/recoverywriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>

namespace {

// The bytes this process has written so far.
qint64 bytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    const int per = int(GenerateBenchDocument(200).rtf.size() / 200) + 1;
    const QByteArray rtf = GenerateBenchDocument(5 * 1024 * 1024 / per).rtf;
    const QString path = UserFilesFolder() + QStringLiteral("note.rtf");
    BenchStore::writeFile(path, rtf);

    qint64 nowMs = 0;
    const QDateTime start = QDateTime::currentDateTime();
    RecoveryWriter::Clock clock{[&nowMs] { return nowMs; },
                                [&nowMs, start] { return start.addMSecs(nowMs); }, [](qint64) {}};
    QTextDocument doc;
    OpenDocument open;
    RecoveryWriter writer(&doc, clock);
    open.setRecoveryWriter(&writer);
    open.setPath(path);
    open.load(path, &doc);
    writer.waitForIdle(); // the mirror has read the note

    QTextCursor cursor(doc.findBlockByNumber(doc.blockCount() / 2));
    const QString words = QStringLiteral("журнал правок пишется без пауз ");
    qint64 minutes[2] = {0, 0};
    QElapsedTimer real;
    real.start();
    for (qint64 &minute : minutes) {
        const qint64 before = bytesWritten();
        for (int key = 0; key < 600; ++key) {
            nowMs += 100;
            cursor.insertText(words.at(key % words.size()));
            writer.tick();
            if (key % 10 == 9)
                writer.waitForIdle();
        }
        writer.waitForIdle();
        minute = bytesWritten() - before;
    }
    const double worst = double(std::max(minutes[0], minutes[1])) / double(rtf.size());
    std::printf("crash-write ratio=%.2f goal<=2 first-minute=%lld bytes second-minute=%lld bytes "
                "note=%lld bytes (bytes written per minute of typing without a pause, the worse "
                "minute, against the note's size; 2 simulated minutes took %.1f s)\n",
                worst, static_cast<long long>(minutes[0]), static_cast<long long>(minutes[1]),
                static_cast<long long>(rtf.size()), real.elapsed() / 1000.0);
    return 0;
}
