// Opening a 5 MB note from the tree with the spell check on, against the same with it off:
// the time until the window answers a key again and the note is laid out. The check of the
// note's words waits for the idle time after that, those on the screen first.
#include "app/form1.h"
#include "app/messages.h"
#include "benchediting.h"
#include "benchopen.h"
#include "benchstore.h"
#include "spelling/ui/spellcommands.h"
#include "spelltext.h"
#include "store/recoverywriter.h"
#include "store/ui/treenodes.h"

#include <QAction>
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

// Opens the note with the check on or off, from another note: milliseconds until the window
// answered a key posted with the click and the note is laid out.
double openWith(Form1 &form, bool checking, const QString &small, const QString &note) {
    form.spellCommands()->mnuSpellCheck_Click(checking);
    form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), small));
    form.OpenSelectedItem();
    QApplication::processEvents();
    form.recoveryWriter()->waitForIdle();
    const double ms = OpenFromTree(form, note).loadedMs;
    form.recoveryWriter()->waitForIdle();
    std::fprintf(stderr, "spell-open: %s %.1f ms\n", checking ? "on" : "off", ms);
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    const QString note = UserFilesFolder() + QStringLiteral("note.txt");
    const QString small = UserFilesFolder() + QStringLiteral("small.txt");
    BenchStore::writeFile(note, SpellBenchText(5 * 1024 * 1024 / 2).toUtf8());
    BenchStore::writeFile(small, "small");
    Form1 form;
    if (!StartMainWindow(form))
        return 1;
    SpellCommands *spell = form.spellCommands();
    if (!spell->mnuSpellCheck()->isEnabled()) {
        std::printf("spell-open skipped: the Hunspell dictionaries are not installed\n");
        return 0;
    }
    const auto [onMs, offMs] = AlternatingMedians(
        3, [&] { return openWith(form, true, small, note); },
        [&] { return openWith(form, false, small, note); });
    std::printf("spell-open ratio=%.2f goal<=1.1 quillo=%.1fms reference=%.1fms "
                "(median until answering and laid out, spell check on / off, %lld bytes)\n",
                onMs / offMs, onMs, offMs, static_cast<long long>(QFileInfo(note).size()));
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
