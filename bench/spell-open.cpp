// Opening a 5 MB note from the tree of the shown main window with the spell check on, against
// the same with it off: the time until the window answered a key posted with the click and the
// note is laid out. The note's words are checked after that, those on the screen first, the
// rest while the program is idle; printed beside the figure: how long that took and the
// longest the window went without answering meanwhile, and how long reading the dictionaries
// takes (on a thread of their own, while the window starts).
//   SPELL_OPEN_SCALE=0.1 bench_spell-open   the note at a tenth of its size

#include "app/form1.h"
#include "benchediting.h"
#include "benchopen.h"
#include "benchstore.h"
#include "spelling/spellchecker.h"
#include "spelling/ui/spellcommands.h"
#include "spelling/ui/spellmarks.h"
#include "spelltext.h"
#include "store/recoverywriter.h"
#include "store/ui/treenodes.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Checking {
    double doneMs = 0;    // from the note laid out until every paragraph was checked
    double longestMs = 0; // the longest the window went without answering meanwhile
};

// Keeps the event loop going as an idle window's does until the check has nothing waiting,
// posting an event at a time and noting the longest wait for one.
Checking waitForChecks(SpellMarks *marks) {
    Checking result;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    while (marks->isPending() && clock.elapsed() < 600000) {
        bool tick = false;
        QTimer::singleShot(0, marks, [&] { tick = true; });
        while (!tick)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 now = clock.nsecsElapsed();
        result.longestMs = std::max(result.longestMs, double(now - last) / 1e6);
        last = now;
    }
    result.doneMs = double(clock.nsecsElapsed()) / 1e6;
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QElapsedTimer dictionaryClock;
    dictionaryClock.start();
    if (!SpellDictionaries::Load().russian) {
        std::printf("spell-open skipped: the Hunspell dictionaries are not installed\n");
        return 0;
    }
    const double dictionaryMs = double(dictionaryClock.nsecsElapsed()) / 1e6;

    BenchStore store;
    const QString note = UserFilesFolder() + QStringLiteral("note.txt");
    const QString small = UserFilesFolder() + QStringLiteral("small.txt");
    // About 5 MB of UTF-8: two thirds of the characters are Cyrillic letters, of two bytes.
    const double scale = qEnvironmentVariableIsSet("SPELL_OPEN_SCALE")
                             ? qEnvironmentVariable("SPELL_OPEN_SCALE").toDouble()
                             : 1.0;
    BenchStore::writeFile(note,
                          SpellBenchText(qsizetype(scale * 5 * 1024 * 1024 * 2 / 3)).toUtf8());
    BenchStore::writeFile(small, "small");

    Form1 form;
    QElapsedTimer startClock;
    startClock.start();
    if (!StartMainWindow(form))
        return 1;
    const double startMs = double(startClock.nsecsElapsed()) / 1e6;
    SpellCommands *spell = form.spellCommands();
    while (spell->isLoadingDictionaries())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double readyMs = double(startClock.nsecsElapsed()) / 1e6;

    std::vector<double> checkedMs, longestMs;
    const auto openWith = [&](bool checking) {
        form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), small));
        form.OpenSelectedItem();
        QApplication::processEvents();
        spell->mnuSpellCheck_Click(checking);
        form.recoveryWriter()->waitForIdle();
        const Opening opened = OpenFromTree(form, note);
        if (checking) {
            const Checking checked = waitForChecks(spell->marks());
            checkedMs.push_back(checked.doneMs);
            longestMs.push_back(std::max(opened.longestMs, checked.longestMs));
        }
        form.recoveryWriter()->waitForIdle();
        std::fprintf(stderr, "spell-open: %s %.1f ms\n", checking ? "on" : "off", opened.loadedMs);
        return opened.loadedMs;
    };
    const auto [onMs, offMs] = AlternatingMedians(
        5, [&] { return openWith(true); }, [&] { return openWith(false); });
    std::printf("spell-open ratio=%.2f goal<=1.1 quillo=%.1fms reference=%.1fms "
                "(median until answering and laid out, spell check on / off, %lld bytes); "
                "all words checked %.0fms later, longest stall %.1fms; dictionaries read in "
                "%.0fms, window up in %.0fms, check ready %.0fms after the start\n",
                onMs / offMs, onMs, offMs, static_cast<long long>(QFileInfo(note).size()),
                MedianOf(checkedMs), MedianOf(longestMs), dictionaryMs, startMs, readyMs);
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
