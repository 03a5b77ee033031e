// Typing into a 5 MB document with link detection on, against the same keystrokes with it
// off, in one run: the detection rechecks only the edited paragraph.
#include "editor/links.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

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

void key(QWidget *w, int k, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types a sentence with an address into the middle of a line and takes it out again; returns
// microseconds per keystroke.
double typeRound(QTextEdit &edit) {
    // A sentence with one address in it.
    const QString typed =
        QStringLiteral(" Встреча в пятницу в десять, подробности на www.a.ru/x, приходите.");
    QElapsedTimer t;
    t.start();
    for (QChar c : typed)
        key(&edit, c.unicode(), QString(c));
    for (qsizetype i = 0; i < typed.size(); ++i)
        key(&edit, Qt::Key_Backspace, QString());
    QApplication::processEvents();
    return t.nsecsElapsed() / 1000.0 / (2 * typed.size());
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTextEdit edit;
    edit.resize(800, 600);
    edit.setPlainText(bigText(5 * 1024 * 1024));
    LinkDetector detector;
    detector.attach(edit.document());
    edit.show();
    QApplication::processEvents();
    QTextCursor c(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    c.movePosition(QTextCursor::EndOfWord);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
    QApplication::processEvents();

    double on = 1e300;
    double off = 1e300;
    for (int round = 0; round < 15; ++round) {
        detector.setEnabled(false);
        off = std::min(off, typeRound(edit));
        detector.setEnabled(true);
        on = std::min(on, typeRound(edit));
    }
    std::printf("typing-links ratio=%.2f goal<=1.5 quillo=%.1fus reference=%.1fus "
                "(per keystroke, detection on / off, %lld characters)\n",
                on / off, on, off, static_cast<long long>(edit.document()->characterCount()));
    return 0;
}
