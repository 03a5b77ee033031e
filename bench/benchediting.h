#pragma once

// Typing into a large note in a benchmark: a key pressed as the user presses it, an editor
// shown and laid out with its caret in the middle, and the median of a figure's runs.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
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

inline double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
