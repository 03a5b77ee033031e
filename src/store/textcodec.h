#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Plain-text documents are UTF-8 (with or without a byte-order mark), UTF-16 or UTF-32 when
// they start with their byte-order mark, or, for old notes that are not valid UTF-8,
// Windows-1251. A document is written back in the form it was read in.
struct PlainText {
    QString text;
    QByteArray encoding; // "UTF-8", "windows-1251", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"
    bool bom = false;
};

// UTF-16 or UTF-32 when the bytes start with their byte-order mark; UTF-8 when they start
// with its mark (dropped and remembered) or are valid UTF-8; Windows-1251 otherwise.
PlainText DecodePlainText(const QByteArray &bytes);

// The text in the given encoding, with its byte-order mark when bom is set (UTF-16 and UTF-32
// always carry theirs). Text that Windows-1251 cannot hold whole is written as UTF-8
// instead, so no character is lost.
QByteArray EncodePlainText(const QString &text, const QByteArray &encoding, bool bom);

// True for the start of a file that is plainly not text: a NUL byte (in a file that does not
// start with a UTF-16 or UTF-32 byte-order mark) or the signature of a common binary format.
// Such a file is no document: showing it as text and writing it back would destroy it.
bool LooksBinary(QByteArrayView head);

// How much of a file's start LooksBinary needs.
inline constexpr qsizetype kBinaryCheckLength = 8192;

// The line ending a text uses most: "\r\n", "\n" or "\r" ("\n" when it has none; on a tie the
// one that comes first in that order).
QByteArray DominantLineEnding(QStringView text);

// Every CR LF and lone CR turned into LF.
QString WithLineFeeds(QString text);
