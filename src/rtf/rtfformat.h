#pragma once

#include <QByteArray>
#include <QTextFormat>

// Shared names of the RTF reader and writer.

// A picture's original RTF data, the whole "{\pict ...}" group as a QByteArray, kept on its
// QTextImageFormat when Qt cannot draw the picture (metafiles), so that saving writes it back
// unchanged.
inline constexpr int RtfOriginalPicture = QTextFormat::UserProperty + 100;
// A picture that is shown keeps its file's bytes (QByteArray) and the words that give their
// kind and pixel size ("\jpegblip\picw640\pich480"), so that saving writes it as it was read,
// never re-encoded, at the size it is shown. A picture put in by the user has neither.
inline constexpr int RtfPictureData = QTextFormat::UserProperty + 106;
inline constexpr int RtfPictureWords = QTextFormat::UserProperty + 107;

// What the editor cannot show of a document read from RTF is kept as RTF and written back
// unchanged where it stood.
//
// In the text: a part (footnote, bookmark, annotation, a field without a result, a shape or
// object...) is the original RTF of its group, a QByteArray on the QTextImageFormat of a
// zero-size image at its place, or of the picture that shows its result. Deleting that
// character deletes the part.
inline constexpr int RtfKeptGroup = QTextFormat::UserProperty + 101;
// The \fN of the original document in effect where a kept part stood (int), so that the text
// inside the part is read in the same code page.
inline constexpr int RtfKeptFont = QTextFormat::UserProperty + 102;
// On the result text of a field: its RTF from "{\field" up to its result (QByteArray), and a
// number that tells apart fields standing side by side (int). Editing the result keeps them.
inline constexpr int RtfFieldPrefix = QTextFormat::UserProperty + 103;
inline constexpr int RtfFieldId = QTextFormat::UserProperty + 104;
// On a footnote's number in the text (\chftn): the number shown (QString). Writing gives back
// the automatic number when the text still starts with it.
inline constexpr int RtfAutoNumber = QTextFormat::UserProperty + 105;

// On the document's root frame, the parts that belong to the whole document: the groups and
// page-setup words before the text (QByteArray), the font table's entries as "index\tcharset\t
// code page\tname" (QStringList), the colour table (QVariantList of QColor, invalid for
// automatic), \deff (int, -1 for none) and \ansicpg (int). Kept parts name fonts and colours
// by index, so a document that has them is written with its tables extended, never renumbered.
inline constexpr int RtfKeptPrologue = QTextFormat::UserProperty + 110;
inline constexpr int RtfKeptFonts = QTextFormat::UserProperty + 112;
inline constexpr int RtfKeptColors = QTextFormat::UserProperty + 113;
inline constexpr int RtfKeptDefaultFont = QTextFormat::UserProperty + 114;
inline constexpr int RtfKeptCodePage = QTextFormat::UserProperty + 115;

namespace rtf {

// The code page of a font's \fcharset, or 0 when the charset names none (default charset:
// the document's code page applies).
int CodePageOfCharset(int charset);

// The name Qt's string converters know a Windows code page by; empty when unknown.
QByteArray CodePageName(int codePage);

// True for code pages where a character may take more than one byte.
bool IsMultiByteCodePage(int codePage);

} // namespace rtf
