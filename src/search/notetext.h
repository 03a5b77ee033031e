#pragma once

#include <QByteArrayView>
#include <QString>

// The text a reader sees in a note, for searching: paragraphs end with "\n".

// The visible text of RTF bytes: control words, the font, colour and style tables, document
// information, pictures, field instructions, hidden text and every "\*" group are left out;
// "\'hh" is read in the code page of its font (or the document's), "\uN" honours "\ucN", and a
// word split by formatting ("wo{\b rd}") comes out whole. Appends to `out`.
void AppendVisibleRtfText(QByteArrayView rtf, QString &out);

// What kind of content a note's bytes hold.
enum class NoteContent { Rtf, PlainText, Binary };
NoteContent NoteContentOf(QByteArrayView bytes);

// The searchable text of a note's bytes, in `out` (replaced); false for a file that is no
// text (a picture, an archive), which is never searched. Plain text is decoded as the editor
// decodes it (UTF-8, UTF-16 or UTF-32 with their marks, else Windows-1251), with its line
// ends made "\n".
bool NoteText(QByteArrayView bytes, QString &out);
