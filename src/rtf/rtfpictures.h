#pragma once

#include "rtfkeywords.h"

#include <QByteArray>
#include <QImage>
#include <QTextImageFormat>

class QTextDocument;

namespace rtf {

// Reads {\pict} groups into images of the document. Pictures Qt cannot draw (metafiles, damaged
// or too large data) are shown as a placeholder of their size and keep their group as it stands,
// so that saving writes them back unchanged.
class PictureReader {
public:
    // A new picture whose group starts at offset start of the data.
    void start(qsizetype start);
    // Sets what a picture-property word (IsPictureWord) says.
    void applyWord(Kw kw, int param);
    // Hex digits of the picture's data; anything else in the group's text is passed over.
    void addHex(const char *p, qsizetype n);
    // The raw bytes of \bin.
    void addBinary(QByteArrayView bytes);
    // Ends the picture whose group closed just before offset end of data: adds its image to doc
    // and returns the format that shows it.
    QTextImageFormat finish(QTextDocument *doc, const QByteArray &data, qsizetype end);

private:
    struct Picture {
        qsizetype start = 0;
        enum Kind { None, Png, Jpeg, Dib, WBitmap, Meta } kind = None;
        int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
        int bitsPixel = 1, widthBytes = 0;
        QByteArray hex;
        QByteArray bin;
    };

    QImage decode(const QByteArray &bytes);
    const QImage &placeholder();

    Picture pict_;
    int count_ = 0;
    QImage placeholder_;
    // Decoded pictures of one document share this many bytes; pictures beyond it are kept
    // undecoded, so a small file cannot claim unbounded memory.
    qint64 pixelBudget_ = qint64(1) << 30;
};

} // namespace rtf
