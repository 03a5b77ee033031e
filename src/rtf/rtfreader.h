#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Clears doc and fills it from RTF data. Returns false with an error text when the data is not
// RTF at all; truncated or damaged RTF still loads what can be read and returns true. The
// document's undo/redo stays off while loading and is restored afterwards.
bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error = nullptr);

// True when the data starts with "{\rtf" after optional white space and byte-order mark.
bool LooksLikeRtf(const QByteArray &data);
