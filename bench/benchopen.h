#pragma once

// Opening a note from the main window's tree in a benchmark, timed as the user waits for it.

#include "app/form1.h"
#include "app/messages.h"
#include "benchediting.h"
#include "store/ui/treenodes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

// Starts the main window as the user sees it, messages answered at once (nobody is there to).
inline bool StartMainWindow(Form1 &form) {
    SetMessageHandler([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                         QMessageBox::StandardButtons) { return QMessageBox::Ok; });
    if (!form.Form_Load())
        return false;
    form.resize(1000, 700);
    form.show();
    return true;
}

struct Opening {
    double answerMs = 0;  // from the click until a key posted with it was handled
    double longestMs = 0; // the longest stall until the note was loaded and laid out
    double loadedMs = 0;  // until then
};

// Opens the note from the tree and posts a key press to the editor at once: the time until
// the editor got it. Then keeps posting events until the note is in the editor and laid out,
// noting the longest wait for one.
inline Opening OpenFromTree(Form1 &form, const QString &path) {
    Opening result;
    QElapsedTimer clock;
    clock.start();
    form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), path));
    form.OpenSelectedItem();
    bool answered = false;
    QTimer::singleShot(0, &form, [&] {
        PressKey(form.TXT(), Qt::Key_Down, QString());
        answered = true;
    });
    while (!answered)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.answerMs = double(clock.nsecsElapsed()) / 1e6;
    const qint64 size = QFileInfo(path).size();
    qint64 last = clock.nsecsElapsed();
    for (;;) {
        bool tick = false;
        QTimer::singleShot(0, &form, [&] { tick = true; });
        while (!tick)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 now = clock.nsecsElapsed();
        result.longestMs = std::max(result.longestMs, double(now - last) / 1e6);
        last = now;
        QTextDocument *doc = form.TXT()->document();
        // Asked without making the layout reach the last paragraph.
        const QTextLayout *last = doc->lastBlock().layout();
        const bool laidOut = doc->characterCount() > 1 && last && last->lineCount() > 0;
        if ((laidOut && form.currentDocumentPath() == path) || now > 600 * qint64(1e9) ||
            (size == 0))
            break;
    }
    result.loadedMs = double(clock.nsecsElapsed()) / 1e6;
    return result;
}
