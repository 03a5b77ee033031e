#pragma once

#include "store/opendocument.h"

#include <QString>

class LinkHighlighter;
class QTextDocument;
class RecoveryWriter;

// What one tab keeps while another is shown: its document with its undo history, the open
// document's record (path, file stamp, save rules), the crash copy's writer, the link (and
// spelling) highlighter of its document, the caret, the scroll position and the save toggle.
// The tab shown keeps these in the editor and the window instead.
struct TabSession {
    OpenDocument document;
    QTextDocument *doc = nullptr;
    RecoveryWriter *writer = nullptr;
    LinkHighlighter *highlighter = nullptr;
    int anchor = 0;
    int position = 0;
    int scrollX = 0;
    int scrollY = 0;
    bool keepEdits = true; // the save toggle is pressed
    bool readOnly = false;
    bool acceptRichText = true;
    QString placeholder;
    // The note was read into the document (or found unreadable) since the tab was opened.
    bool shown = false;
};
