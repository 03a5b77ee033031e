// Typing a sentence with an address into a 5 MB document whose addresses are shown as links,
// against the same keystrokes in the same document without them: showing links must cost next
// to nothing per keystroke, inside an address as outside one.
#include "benchediting.h"
#include "editor/links.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString bigText(qsizetype bytes) {
    QString s;
    s.reserve(bytes + 200);
    int line = 0;
    while (s.size() < bytes) {
        if (line % 10 == 0)
            s += QStringLiteral("См. www.example%1.ru и http://site.org/page?%1 — ").arg(line);
        s += QStringLiteral("Строка %1 обычного текста заметки, без адресов, для набора.\n")
                 .arg(line);
        ++line;
    }
    return s;
}

// Types a sentence with an address into the middle of a line and takes it out again; returns
// microseconds per keystroke.
double typeRound(QTextEdit &edit) {
    return TypeAndTakeBack(
        edit, QStringLiteral(" Встреча в пятницу в десять, подробности на www.a.ru/x, приходите."));
}

// An editor with the document, its caret after the first word of the middle line.
void prepare(QTextEdit &edit, const QString &text) {
    edit.setPlainText(text);
    ShowForTyping(edit);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString text = bigText(5 * 1024 * 1024);
    QTextEdit withLinks;
    LinkHighlighter highlighter(withLinks.document());
    prepare(withLinks, text);
    QTextEdit plain;
    prepare(plain, text);

    // Medians keep one slow round from moving the ratio.
    const auto [onUs, offUs] = AlternatingMedians(
        15, [&] { return typeRound(withLinks); }, [&] { return typeRound(plain); });
    std::printf("typing-links ratio=%.2f goal<=1.2 quillo=%.1fus reference=%.1fus "
                "(median per keystroke, links shown / not shown, "
                "%lld characters)\n",
                onUs / offUs, onUs, offUs,
                static_cast<long long>(withLinks.document()->characterCount()));
    return 0;
}
