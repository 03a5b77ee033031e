#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;

// Clears doc and fills it from RTF data. Returns false with an error text when the data is not
// RTF at all; truncated or damaged RTF still loads what can be read and returns true. The
// document's undo/redo stays off while loading and is restored afterwards.
bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error = nullptr);

// Told now and then how many bytes of `total` were read; returning false stops the reading.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;
// As above, telling `progress` how far it got. False, with `doc` holding what was read so far,
// when `progress` stopped it.
bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error,
             const ReadProgress &progress);

// True when the data starts with "{\rtf" after optional white space and byte-order mark.
bool LooksLikeRtf(const QByteArray &data);
