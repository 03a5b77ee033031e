#pragma once

#include <QByteArray>

class QTextDocument;

// The document as RTF that the Windows rich-text control, WordPad, LibreOffice and ReadRtf read
// back with the same text and formatting: fonts, sizes, bold, italic, underline, strike-through,
// colours, alignment, indents, links as HYPERLINK fields, pictures (their kept original data,
// else PNG) and tables. Text is written in code page 1251 where it can be, \uN otherwise.
QByteArray WriteRtf(const QTextDocument *doc);
