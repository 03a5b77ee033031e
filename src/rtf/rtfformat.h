#pragma once

#include <QByteArray>
#include <QTextFormat>

// Shared names of the RTF reader and writer.

// A picture's original RTF data, the whole "{\pict ...}" group as a QByteArray, kept on its
// QTextImageFormat when Qt cannot draw the picture (metafiles), so that saving writes it back
// unchanged.
inline constexpr int RtfOriginalPicture = QTextFormat::UserProperty + 100;

namespace rtf {

// The code page of a font's \fcharset, or 0 when the charset names none (default charset:
// the document's code page applies).
int CodePageOfCharset(int charset);

// The name Qt's string converters know a Windows code page by; empty when unknown.
QByteArray CodePageName(int codePage);

// True for code pages where a character may take more than one byte.
bool IsMultiByteCodePage(int codePage);

} // namespace rtf
