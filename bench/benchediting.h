#pragma once

// Typing into a large note in a benchmark: a key pressed as the user presses it, an editor
// shown and laid out with its caret in the middle, and the median of a figure's runs.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <utility>
#include <vector>

inline void PressKey(QWidget *w, int k, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Shows the editor with its document, its caret after the first word of the middle line.
inline void ShowForTyping(QTextEdit &edit) {
    edit.resize(800, 600);
    edit.show();
    // The whole document laid out before the clock starts: the layout of the rest of the text
    // would otherwise go on between the rounds and be timed with whichever editor ran then.
    edit.document()->documentLayout()->documentSize();
    QApplication::processEvents();
    QTextCursor c(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    c.movePosition(QTextCursor::EndOfWord);
    edit.setTextCursor(c);
    edit.ensureCursorVisible();
    QApplication::processEvents();
}

// Types `typed` at the caret key by key and takes it out again with Backspace; microseconds
// per keystroke, until the editor has handled them all.
inline double TypeAndTakeBack(QTextEdit &edit, const QString &typed) {
    QElapsedTimer t;
    t.start();
    for (QChar c : typed)
        PressKey(&edit, c.unicode(), QString(c));
    for (qsizetype i = 0; i < typed.size(); ++i)
        PressKey(&edit, Qt::Key_Backspace, QString());
    QApplication::processEvents();
    return t.nsecsElapsed() / 1000.0 / (2 * typed.size());
}

inline double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times `ours` and `reference` for `rounds` rounds, each going first in every other round so
// neither always runs on a warmer (or busier) machine; the medians of both.
template <typename Ours, typename Reference>
std::pair<double, double> AlternatingMedians(int rounds, Ours ours, Reference reference) {
    std::vector<double> a;
    std::vector<double> b;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            b.push_back(reference());
            a.push_back(ours());
        } else {
            a.push_back(ours());
            b.push_back(reference());
        }
    }
    return {MedianOf(a), MedianOf(b)};
}
