// Switching between two open 5 MB notes in tabs, against opening the same note from the tree
// (and saving it, as tree-open does): a switch reads and writes nothing, so it should cost a
// small part of an open. Medians of rounds that alternate the two sides.

#include "app/form1.h"
#include "benchediting.h"
#include "benchopen.h"
#include "benchstore.h"
#include "benchtabs.h"
#include "store/recoverywriter.h"
#include "store/ui/treenodes.h"
#include "tabs/ui/documenttabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void clickNode(Form1 &form, const QString &path) {
    form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), path));
    form.OpenSelectedItem();
    WaitUntilShown(form, path);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    const QByteArray note = NoteOfSize(5 * 1024 * 1024);
    const QString first = UserFilesFolder() + QStringLiteral("first.rtf");
    const QString second = UserFilesFolder() + QStringLiteral("second.rtf");
    const QString opened = UserFilesFolder() + QStringLiteral("opened.rtf");
    const QString small = UserFilesFolder() + QStringLiteral("small.txt");
    for (const QString &path : {first, second, opened})
        BenchStore::writeFile(path, note);
    BenchStore::writeFile(small, "small");

    Form1 form;
    if (!StartMainWindow(form))
        return 1;
    // The first tab opens notes from the tree; the two others hold the 5 MB notes.
    DocumentTabs *tabs = form.documentTabs();
    clickNode(form, small);
    tabs->openInNewTab(first);
    WaitUntilShown(form, first);
    tabs->openInNewTab(second);
    WaitUntilShown(form, second);

    const int rounds = 9;
    std::vector<double> switchTimes;
    std::vector<double> openTimes;
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        // A switch, until the editor has shown the other note and handled what was posted.
        const int to = round % 2 == 0 ? 1 : 2;
        clock.start();
        tabs->setCurrent(to);
        form.TXT()->viewport()->repaint();
        RunPostedEvents(&form);
        switchTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        WaitUntilShown(form, to == 1 ? first : second);

        tabs->setCurrent(0);
        clickNode(form, small);
        form.recoveryWriter()->waitForIdle();
        clock.start();
        clickNode(form, opened);
        form.SaveCurrentDocument();
        openTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        form.recoveryWriter()->waitForIdle();
    }
    const double switching = MedianOf(switchTimes);
    const double opening = MedianOf(openTimes);
    std::printf("tab-switch ratio=%.3f goal<=0.05 switch=%.2fms open=%.1fms size=%lldbytes\n",
                switching / opening, switching, opening, static_cast<long long>(note.size()));
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
