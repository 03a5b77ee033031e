/*
 * Turns the data of one {\pict} group at a time into an image resource of a QTextDocument. The
 * reader calls start when the group opens, applyWord and addHex or addBinary while it runs, and
 * finish when it closes; finish then resets the picture for the next one. PNG, JPEG, DIB and
 * one-bit Windows bitmaps are decoded within a byte budget shared by the whole document. A decoded
 * picture carries rebuilt RTF words and its bytes, while one that fails or does not fit shows a
 * placeholder and keeps its group's raw text for writing back.
 */
#include "rtfpictures.h"

#include "rtfformat.h"
#include "rtftokenizer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace rtf {

namespace {

// Display sizes of pictures are kept within this many pixels.
constexpr double MaxPictureExtent = 20000;

// The picture when its decoded size fits the budget, which it then takes from; else null.
QImage DecodeWithin(const QByteArray &bytes, const char *format, qint64 *budget) {
    // Data that is plainly not of its format is not handed to the decoder, which would only
    // complain about it.
    if ((qstrcmp(format, "PNG") == 0 && !bytes.startsWith("\x89PNG")) ||
        (qstrcmp(format, "JPEG") == 0 && !bytes.startsWith("\xFF\xD8")) ||
        (qstrcmp(format, "BMP") == 0 && !bytes.startsWith("BM")))
        return {};
    // The size the reader reports is checked before any pixels are read, at 4 bytes per pixel; a
    // 1000×800 picture costs 3,200,000 bytes. An invalid size, as from a format the reader cannot
    // handle, is rejected.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    const qint64 cost = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0) * 4;
    if (!size.isValid() || cost > *budget)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    *budget -= image.sizeInBytes();
    return image;
}

// A device-independent bitmap as a BMP file Qt can load.
QImage DibToImage(const QByteArray &dib, qint64 *budget) {
    // DIB data lacks the 14-byte file header of a BMP file, so this function prepends one. The
    // pixel offset is 14 plus the info header size plus 4 bytes per colour entry. For a 40-byte
    // header at 8 bits with no colour count given, that is 256 entries and an offset of 14 + 40 +
    // 1024 = 1078.
    if (dib.size() < 16)
        return {};
    auto le32 = [&dib](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 |
               quint32(uchar(dib[at + 2])) << 16 | quint32(uchar(dib[at + 3])) << 24;
    };
    const quint32 headerSize = le32(0);
    quint32 colors = 0;
    // The colour count is read only from headers of at least 40 bytes. A shorter header gets no
    // colour table in the offset.
    if (headerSize >= 40 && dib.size() >= 40) {
        const int bpp = uchar(dib[14]) | uchar(dib[15]) << 8;
        colors = le32(32);
        if (colors == 0 && bpp <= 8)
            colors = 1u << bpp;
        if (le32(16) == 3 && headerSize == 40) // BI_BITFIELDS masks follow the header
            colors = 3;
    }
    const quint32 offset = 14 + headerSize + colors * 4;
    QByteArray file;
    file.reserve(dib.size() + 14);
    file.append("BM");
    const quint32 size = quint32(dib.size() + 14);
    // Writes the file size, four reserved zero bytes and the pixel offset, each little-endian.
    for (quint32 v : {size, quint32(0), offset})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    file.append(dib);
    return DecodeWithin(file, "BMP", budget);
}

} // namespace

// Resets every field, so nothing from the previous picture carries over.
void PictureReader::start(qsizetype start) {
    pict_ = Picture{};
    pict_.start = start;
}

void PictureReader::applyWord(Kw kw, int p) {
    switch (kw) {
    case KwPngBlip:
        pict_.kind = Picture::Png;
        break;
    case KwJpegBlip:
        pict_.kind = Picture::Jpeg;
        break;
    case KwDib:
        pict_.kind = Picture::Dib;
        break;
    case KwWBitmap:
        pict_.kind = Picture::WBitmap;
        break;
    case KwMeta:
        pict_.kind = Picture::Meta;
        break;
    case KwPicW:
        // Sizes are clamped to 0..10,000,000. The scales have a floor of 1, so a picture never
        // ends up with a zero size.
        pict_.picw = std::clamp(p, 0, 10000000);
        break;
    case KwPicH:
        pict_.pich = std::clamp(p, 0, 10000000);
        break;
    case KwPicWGoal:
        pict_.goalw = std::clamp(p, 0, 10000000);
        break;
    case KwPicHGoal:
        pict_.goalh = std::clamp(p, 0, 10000000);
        break;
    case KwPicScaleX:
        pict_.scalex = std::clamp(p, 1, 10000);
        break;
    case KwPicScaleY:
        pict_.scaley = std::clamp(p, 1, 10000);
        break;
    case KwWbmBitsPixel:
        pict_.bitsPixel = std::clamp(p, 1, 32);
        break;
    case KwWbmWidthBytes:
        pict_.widthBytes = std::clamp(p, 0, 1 << 20);
        break;
    default:
        break;
    }
}

// Keeps only characters for which HexValue is not negative, so line breaks and spaces inside the
// hex data are dropped.
void PictureReader::addHex(const char *p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        if (HexValue(p[i]) >= 0)
            pict_.hex.append(p[i]);
    }
}

void PictureReader::addBinary(QByteArrayView bytes) {
    pict_.bin.append(bytes);
}

// Metafiles, and pictures whose kind was never given, yield a null image. finish then keeps their
// original group.
QImage PictureReader::decode(const QByteArray &bytes) {
    switch (pict_.kind) {
    case Picture::Png:
        return DecodeWithin(bytes, "PNG", &pixelBudget_);
    case Picture::Jpeg:
        return DecodeWithin(bytes, "JPEG", &pixelBudget_);
    case Picture::Dib:
        return DibToImage(bytes, &pixelBudget_);
    case Picture::WBitmap: {
        // Only 1-bit bitmaps are decoded, and only up to 16384 pixels on each side.
        if (pict_.bitsPixel != 1 || pict_.picw <= 0 || pict_.pich <= 0 || pict_.picw > 16384 ||
            pict_.pich > 16384)
            return {};
        // Without \wbmwidthbytes, a row is rounded up to whole 16-bit words: picw 100 gives (115 /
        // 16) × 2 = 14 bytes.
        const int stride = pict_.widthBytes > 0 ? pict_.widthBytes : (pict_.picw + 15) / 16 * 2;
        const qint64 cost = qint64(stride) * pict_.pich;
        // The data must cover every row, and a row must hold at least picw bits. The cost is the
        // raw data size, taken from the same budget as the other kinds.
        if (cost > bytes.size() || stride * 8 < pict_.picw || cost > pixelBudget_)
            return {};
        pixelBudget_ -= cost;
        QImage image(pict_.picw, pict_.pich, QImage::Format_Mono);
        // Bit 0 draws black and bit 1 draws white.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < pict_.pich; ++y)
            memcpy(image.scanLine(y), bytes.constData() + qint64(y) * stride,
                   std::min(stride, int(image.bytesPerLine())));
        return image;
    }
    default:
        return {};
    }
}

// All placeholders share one small image, drawn at each picture's size.
const QImage &PictureReader::placeholder() {
    // Drawn once per reader on first need and reused for every undecodable picture.
    if (placeholder_.isNull()) {
        placeholder_ = QImage(64, 48, QImage::Format_RGB32);
        placeholder_.fill(QColor(0xEE, 0xEE, 0xEE));
        QPainter painter(&placeholder_);
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.drawRect(placeholder_.rect().adjusted(0, 0, -1, -1));
        painter.drawLine(placeholder_.rect().topLeft(), placeholder_.rect().bottomRight());
        painter.drawLine(placeholder_.rect().topRight(), placeholder_.rect().bottomLeft());
    }
    return placeholder_;
}

QTextImageFormat PictureReader::finish(QTextDocument *doc, const QByteArray &data, qsizetype end) {
    // Binary data from \bin is used over hex when both are present. The hex is cleared at once to
    // free its memory.
    const QByteArray bytes = pict_.bin.isEmpty() ? QByteArray::fromHex(pict_.hex) : pict_.bin;
    pict_.hex.clear();
    QImage image = decode(bytes);
    // Decided before the placeholder replaces a null image, so it reflects whether decoding
    // failed.
    const bool keepOriginal = image.isNull();
    // Display size in pixels at 96 dpi: the goal size in twips when given, else the picture's
    // own size (pixels for bitmaps, hundredths of a millimetre for metafiles).
    double w = pict_.goalw / 15.0;
    // Goal sizes are in twips: 1440 gives 96 px.
    double h = pict_.goalh / 15.0;
    if (w <= 0)
        w = !image.isNull()
                ? image.width()
                : (pict_.kind == Picture::Meta ? pict_.picw * 96.0 / 2540.0 : pict_.picw);
    if (h <= 0)
        h = !image.isNull()
                ? image.height()
                : (pict_.kind == Picture::Meta ? pict_.pich * 96.0 / 2540.0 : pict_.pich);
    // Scales are percentages: 50 applied to 96 px gives 48 px. The result is then kept within
    // 1..MaxPictureExtent.
    w = std::clamp(w * pict_.scalex / 100.0, 1.0, MaxPictureExtent);
    h = std::clamp(h * pict_.scaley / 100.0, 1.0, MaxPictureExtent);
    if (image.isNull())
        image = placeholder();
    // Each picture gets its own numbered resource name within this reader.
    const QString name = QStringLiteral("rtfpict:%1").arg(++count_);
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    if (!keepOriginal) {
        QByteArray words;
        switch (pict_.kind) {
        case Picture::Png:
            words = "\\pngblip";
            break;
        case Picture::Jpeg:
            words = "\\jpegblip";
            break;
        case Picture::Dib:
            words = "\\dibitmap0";
            break;
        // After the checks in decode, only a decoded WBitmap reaches this branch.
        default:
            words = "\\wbitmap0\\wbmbitspixel" + QByteArray::number(pict_.bitsPixel) +
                    "\\wbmplanes1\\wbmwidthbytes" +
                    QByteArray::number(pict_.widthBytes > 0 ? pict_.widthBytes
                                                            : (pict_.picw + 15) / 16 * 2);
            break;
        }
        // Without a given picw or pich, the decoded image's own size is written.
        words += "\\picw" + QByteArray::number(pict_.picw > 0 ? pict_.picw : image.width());
        words += "\\pich" + QByteArray::number(pict_.pich > 0 ? pict_.pich : image.height());
        f.setProperty(RtfPictureWords, words);
        f.setProperty(RtfPictureData, bytes);
    } else {
        // The group's raw text from its start to end, with end held within the data.
        QByteArray original = data.mid(pict_.start, std::min(end, data.size()) - pict_.start);
        if (!original.endsWith('}'))
            original.append('}'); // the file ended inside the picture
        f.setProperty(RtfOriginalPicture, original);
    }
    pict_ = Picture{};
    return f;
}

} // namespace rtf
