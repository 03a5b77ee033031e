// A start with 20 stored tabs of 1 MB notes, against a start with one of them: the tabs not
// shown are not read, so the start should cost about the same. From the window's creation
// until the current note is shown; medians of rounds that alternate the two sides.

#include "app/form1.h"
#include "benchediting.h"
#include "benchopen.h"
#include "benchstore.h"
#include "benchtabs.h"
#include "settings/inifile.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double startMs(const QString &current, const QStringList &tabs) {
    WriteIniValue(PrefIniPath(), QStringLiteral("Form"), QStringLiteral("NowDocPath"), current);
    WriteIniValue(PrefIniPath(), QStringLiteral("Tabs"), QStringLiteral("Notes"),
                  tabs.join(QLatin1Char('|')));
    WriteIniValue(PrefIniPath(), QStringLiteral("Tabs"), QStringLiteral("Current"),
                  QString::number(std::max(0, int(tabs.indexOf(current)))));
    QElapsedTimer clock;
    clock.start();
    double ms = 0;
    {
        Form1 form;
        if (!StartMainWindow(form))
            return -1;
        WaitUntilShown(form, current);
        ms = double(clock.nsecsElapsed()) / 1e6;
        form.close();
    }
    RunPostedEvents(qApp);
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    const QByteArray note = NoteOfSize(1000 * 1000);
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        paths << UserFilesFolder() + QStringLiteral("note %1.rtf").arg(i, 2, 10, QLatin1Char('0'));
        BenchStore::writeFile(paths.last(), note);
    }
    const QString current = paths.at(10);
    startMs(current, {}); // the first start makes what later starts find
    const int rounds = 7;
    std::vector<double> many;
    std::vector<double> one;
    for (int round = 0; round < rounds; ++round) {
        many.push_back(startMs(current, paths));
        one.push_back(startMs(current, {}));
    }
    const double manyMs = MedianOf(many);
    const double oneMs = MedianOf(one);
    std::printf("tab-restore ratio=%.2f goal<=1.2 tabs20=%.1fms tabs1=%.1fms size=%lldbytes\n",
                manyMs / oneMs, manyMs, oneMs, static_cast<long long>(note.size()));
    return 0;
}
