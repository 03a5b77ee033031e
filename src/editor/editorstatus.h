#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

class QTextCursor;

// The caret and selection panels of the status bar, and the time separator line.

// Column of the caret: the characters between the start of its paragraph and the caret.
int CaretColumn(const QTextCursor &cursor);
// Line of the caret counted from 1 as the editor shows lines: a paragraph wrapped over
// several lines counts each of them.
int CaretLine(const QTextCursor &cursor);

// "X:" column "  Y:" line, plain decimal.
QString CaretPanelText(int column, int line);
// The selection length with digit groups, then " Selected ".
QString SelectionPanelText(qint64 length, const QLocale &locale = QLocale::system());

// The line the time separator inserts, between two line breaks: " (" time ") " and 30 ">".
// The time is in the locale's long time format without a time zone.
QString TimeSeparatorText(const QTime &time, const QLocale &locale = QLocale::system());
