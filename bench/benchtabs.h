#pragma once

// Notes in tabs in a benchmark: notes of a given size, and waiting until the editor shows one.

#include "app/form1.h"
#include "rtfgen.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

// An RTF note of at least `bytes` bytes, in the style of the benchmark's document.
inline QByteArray NoteOfSize(qsizetype bytes) {
    int paragraphs = 500;
    QByteArray rtf = GenerateBenchDocument(paragraphs).rtf;
    while (rtf.size() < bytes) {
        paragraphs = int(double(paragraphs) * double(bytes) / double(rtf.size()) * 1.02) + 1;
        rtf = GenerateBenchDocument(paragraphs).rtf;
    }
    return rtf;
}

// Lets the event loop run once: whatever was posted so far is handled.
inline void RunPostedEvents(QObject *context) {
    bool tick = false;
    QTimer::singleShot(0, context, [&] { tick = true; });
    while (!tick)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs the event loop until the editor holds `path`'s note, read and laid out to its end.
inline void WaitUntilShown(Form1 &form, const QString &path) {
    for (;;) {
        RunPostedEvents(&form);
        const QTextDocument *doc = form.TXT()->document();
        const QTextLayout *last = doc->lastBlock().layout();
        if (!form.isLoadingDocument() && form.currentDocumentPath() == path &&
            doc->characterCount() > 1 && last && last->lineCount() > 0)
            return;
    }
}
