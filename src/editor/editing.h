#pragma once

#include <QImage>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;

// Edits of the editor's selection that the toolbar and the keys make.

// Replaces the selected text with text, as plain text in the formatting of the selection's
// first character. An empty selection stays as it is. Paragraph breaks in text (U+2029 or
// "\n") start new paragraphs.
void ReplaceSelectionText(QTextCursor &cursor, const QString &text);

// Bold, italic, underline: the three character switches of the toolbar.
enum class CharSwitch { Bold = 1, Italic = 2, Underline = 3 };

// Whether every character of the selection has the switch on; with no selection, whether
// the formatting typed at the caret has it.
bool SelectionHasThroughout(const QTextCursor &cursor, CharSwitch which);
// The format that sets the switch on or off.
QTextCharFormat SwitchFormat(CharSwitch which, bool on);

// The formatting a new line starts with: "Ms Sans Serif", 8 points, black, no bold, italic,
// underline, strike-through, and not a link.
QTextCharFormat PlainLineFormat();

// A picture file read into an image; a null image when the file is no picture, is damaged
// or would need more memory than a picture is allowed.
QImage LoadPictureFile(const QString &path);

// Inserts the picture in place of the selection, embedded in the document under a name of
// its own, at its own size in pixels. Returns the resource name.
QString InsertPicture(QTextCursor &cursor, const QImage &image);
