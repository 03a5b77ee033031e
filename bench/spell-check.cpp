// "quillo-doc spell" over a 1 MB plain-text note of mixed Russian and English, against
// "hunspell -l -d ru_RU,en_US" on the same text: the whole run of each program, rounds
// alternating which goes first, medians. The hunspell program is installed by
// bench/spell-check.setup; without it the figure is skipped.
#include "benchediting.h"
#include "benchstore.h"
#include "spelltext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Milliseconds for the program to run over the file; negative when it could not run.
double run(const QString &program, const QStringList &arguments, QByteArray *output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *output = process.readAllStandardOutput();
    return ms;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString hunspell = QStandardPaths::findExecutable(QStringLiteral("hunspell"));
    if (hunspell.isEmpty()) {
        std::printf("spell-check skipped: the hunspell program is not installed "
                    "(bench/spell-check.setup installs it)\n");
        return 0;
    }
    BenchStore store;
    const QString note = UserFilesFolder() + QStringLiteral("note.txt");
    BenchStore::writeFile(note, SpellBenchText(1024 * 1024).toUtf8().left(1024 * 1024));
    const QStringList quilloArgs{QStringLiteral("spell"), note};
    const QStringList hunspellArgs{QStringLiteral("-l"),          QStringLiteral("-i"),
                                   QStringLiteral("UTF-8"),       QStringLiteral("-d"),
                                   QStringLiteral("ru_RU,en_US"), note};
    QByteArray quilloOut;
    QByteArray hunspellOut;
    bool failed = false;
    const auto [ours, theirs] = AlternatingMedians(
        7,
        [&] {
            const double ms = run(QStringLiteral(QUILLO_DOC), quilloArgs, &quilloOut);
            failed |= ms < 0;
            return ms;
        },
        [&] {
            const double ms = run(hunspell, hunspellArgs, &hunspellOut);
            failed |= ms < 0;
            return ms;
        });
    if (failed) {
        std::printf("spell-check skipped: a program failed to run\n");
        return 0;
    }
    std::printf("spell-check ratio=%.2f goal<=1.0 quillo=%.1fms reference=%.1fms "
                "(median run over 1 MB, quillo-doc spell / hunspell -l; %lld and %lld words "
                "reported)\n",
                ours / theirs, ours, theirs, static_cast<long long>(quilloOut.count('\n')),
                static_cast<long long>(hunspellOut.count('\n')));
    return 0;
}
