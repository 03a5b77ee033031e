// Typing lost to a kill. A child process holds a 1 MB note as the program does (the document,
// its owner and the crash copy writer, without windows) and types into it at about 10
// characters a second, in stretches without a pause and in bursts of words with pauses
// between them, telling each character typed. The benchmark kills it with SIGKILL at a random
// moment, takes the copy a next start would offer, and compares it with what was typed: the
// copy must be the note with a beginning of the typing in its place (else it counts as
// damaged), and the typing it lacks is the stretch lost, from the first character missing to
// the kill. Each kill costs real seconds of typing, so the run makes 16 kills (an argument
// changes that) rather than 100.
#include "benchstore.h"
#include "rtfgen.h"
#include "store/documentio.h"
#include "store/opendocument.h"
#include "store/recoverycopies.h"
#include "store/recoverywriter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

// Where the typing goes, in the note's characters.
int typingPosition(const QTextDocument &doc) {
    return doc.findBlockByNumber(doc.blockCount() / 2).position();
}

// What the child types, and the pause before each character, from the seed: stretches of
// 100 ms a character, and bursts of words with pauses of 0.3 to 3 s between them.
struct Typing {
    QString text;
    std::vector<int> delaysMs;
};
Typing typingFor(quint32 seed) {
    QRandomGenerator random(seed);
    Typing typing;
    const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщыэюя");
    while (typing.text.size() < 2000) {
        const bool burst = random.bounded(2) == 1;
        const int words = 5 + random.bounded(20);
        for (int w = 0; w < words; ++w) {
            const int length = 2 + random.bounded(8);
            for (int i = 0; i <= length; ++i) {
                typing.text +=
                    i == length ? QChar(' ') : letters.at(random.bounded(letters.size()));
                const bool wordStart = i == 0 && burst;
                typing.delaysMs.push_back(wordStart ? 300 + random.bounded(2700)
                                                    : 80 + random.bounded(41));
            }
        }
    }
    return typing;
}

int child(const QString &path, quint32 seed) {
    QTextDocument doc;
    OpenDocument open;
    RecoveryWriter writer(&doc);
    open.setRecoveryWriter(&writer);
    open.setPath(path);
    if (!open.load(path, &doc))
        return 1;
    writer.waitForIdle();
    const Typing typing = typingFor(seed);
    QTextCursor cursor(&doc);
    cursor.setPosition(typingPosition(doc));
    std::printf("0\n");
    std::fflush(stdout);
    int typed = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        cursor.insertText(typing.text.at(typed));
        ++typed;
        std::printf("%d\n", typed);
        std::fflush(stdout);
        if (typed < typing.text.size())
            timer.start(typing.delaysMs[size_t(typed)]);
    });
    timer.start(typing.delaysMs[0]);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "child") == 0)
        return child(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());

    const int kills = argc >= 2 ? std::max(1, atoi(argv[1])) : 16;
    BenchStore store;
    const int per = int(GenerateBenchDocument(200).rtf.size() / 200) + 1;
    const QByteArray rtf = GenerateBenchDocument(1024 * 1024 / per).rtf;
    const QString path = UserFilesFolder() + QStringLiteral("note.rtf");
    QTextDocument original;
    DocumentFileState state;
    ReadDocumentContent(path, rtf, &original, &state);
    const QString originalText = original.toPlainText();
    const int position = typingPosition(original);

    QRandomGenerator random(30);
    double longestLostMs = 0;
    int damaged = 0;
    int offered = 0;
    qint64 typedTotal = 0;
    std::vector<double> losses;
    for (int kill = 0; kill < kills; ++kill) {
        QDir(RecoveryCopiesFolder()).removeRecursively();
        BenchStore::writeFile(path, rtf);
        const quint32 seed = random.generate();
        const Typing typing = typingFor(seed);

        QProcess process;
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("child"), path, QString::number(seed)});
        process.waitForStarted();
        // When each character was told typed, by this process's clock.
        std::vector<qint64> typedAt;
        QElapsedTimer clock;
        bool ready = false;
        const auto read = [&] {
            while (process.canReadLine()) {
                const int count = process.readLine().trimmed().toInt();
                if (!ready) {
                    ready = true;
                    clock.start();
                }
                while (int(typedAt.size()) < count)
                    typedAt.push_back(clock.elapsed());
            }
        };
        while (!ready && process.state() == QProcess::Running) {
            process.waitForReadyRead(100);
            read();
        }
        const qint64 killAt = 1000 + random.bounded(24000);
        while (clock.elapsed() < killAt && process.state() == QProcess::Running) {
            process.waitForReadyRead(int(std::max<qint64>(1, killAt - clock.elapsed())));
            read();
        }
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        const qint64 killedAt = clock.elapsed();
        read();
        const int typed = int(typedAt.size());
        typedTotal += typed;

        int restored = 0;
        const QList<RecoveryCopy> copies = ListRecoveryCopies();
        if (!copies.isEmpty()) {
            ++offered;
            QByteArray content;
            QTextDocument doc;
            DocumentFileState read;
            if (!ReadRecoveryCopyContent(copies.first(), &content) ||
                !ReadDocumentContent(path, content, &doc, &read)) {
                ++damaged;
                continue;
            }
            const QString text = doc.toPlainText();
            restored = int(text.size() - originalText.size());
            const QString expected = originalText.left(position) + typing.text.left(restored) +
                                     originalText.mid(position);
            if (restored < 0 || restored > typed || text != expected) {
                ++damaged;
                continue;
            }
        }
        const double lost = restored < typed ? double(killedAt - typedAt[size_t(restored)]) : 0;
        losses.push_back(lost);
        longestLostMs = std::max(longestLostMs, lost);
    }
    std::sort(losses.begin(), losses.end());
    std::printf("crash-loss ratio=%.2f goal<=1.0 longest-lost=%.0fms median-lost=%.0fms "
                "damaged=%d (must be 0) kills=%d offered=%d typed=%lld characters (the longest "
                "stretch of typing lost to a kill against 3 s; a 1 MB note)\n",
                longestLostMs / 3000.0, longestLostMs,
                losses.empty() ? 0.0 : losses[losses.size() / 2], damaged, kills, offered,
                static_cast<long long>(typedTotal));
    return 0;
}
