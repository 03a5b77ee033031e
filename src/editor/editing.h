#pragma once

#include <QImage>
#include <QString>
#include <QTextCharFormat>

#include <functional>

class QTextCursor;

// Edits of the editor's selection that the toolbar and the keys make.

// Changes the letters of the selection to what transform makes of them, and nothing else: each
// character keeps its own format, each paragraph its format, and pictures and tables stay
// where they are. The transform sees the selected text whole (paragraph breaks as U+2029,
// pictures as U+FFFC), so words run on across changes of format; it must map every UTF-16
// code unit to one code unit, as the layout translation and the case transforms do, and a
// result of another length changes nothing. One undo step; the caret ends after the
// selection, nothing selected. An empty selection stays as it is.
void TransformSelectionLetters(QTextCursor &cursor, QString (*transform)(const QString &));

// Reverses the selection's characters within each stretch of a paragraph that lies between
// pictures (or between a picture and the selection's or the paragraph's ends): paragraphs,
// pictures and tables stay where they are, and every character takes its own format along.
// A selection within one stretch of text is reversed whole. One undo step; the caret ends
// after the selection, nothing selected.
void ReverseSelection(QTextCursor &cursor);

// Ends the line at the cursor as Enter does, in place of the selection: a new paragraph, or
// with withinParagraph a line break inside it. The new line starts plain: the break and
// whatever is typed or pasted next take PlainLineFormat() (over the caret's other
// properties), wherever the line was broken; text that moves to the new line keeps its own
// format. One undo step.
void BreakLinePlain(QTextCursor &cursor, bool withinParagraph);

// Bold, italic, underline: the three character switches of the toolbar.
enum class CharSwitch { Bold = 1, Italic = 2, Underline = 3 };

// Whether every character of the selection has the switch on; with no selection, whether
// the formatting typed at the caret has it.
bool SelectionHasThroughout(const QTextCursor &cursor, CharSwitch which);

// Calls `visit` with the format of each run of text the selection touches, in document order,
// until it returns false; false when it stopped early. Needs a selection.
bool VisitSelectedFormats(const QTextCursor &cursor,
                          const std::function<bool(const QTextCharFormat &)> &visit);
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
