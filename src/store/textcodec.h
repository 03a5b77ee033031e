#pragma once

#include <QByteArray>
#include <QString>

// Plain-text documents are UTF-8 (with or without a byte-order mark) or, for old notes that are
// not valid UTF-8, Windows-1251. A document is written back in the form it was read in.
struct PlainText {
    QString text;
    QByteArray encoding; // "UTF-8" or "windows-1251"
    bool bom = false;
};

// UTF-8 when the bytes start with its byte-order mark (dropped and remembered) or are valid
// UTF-8; Windows-1251 otherwise.
PlainText DecodePlainText(const QByteArray &bytes);

// The text in the given encoding, with a UTF-8 byte-order mark when bom is set. Text that
// Windows-1251 cannot hold whole is written as UTF-8 instead, so no character is lost.
QByteArray EncodePlainText(const QString &text, const QByteArray &encoding, bool bom);
