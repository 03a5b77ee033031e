/*
 * Draws the toolbar's pictures and turns them into icons. Each picture number is painted onto a
 * 16x16 bitmap filled with magenta, and MagentaTransparent then turns every exact magenta pixel
 * transparent. The drawing is always made: ToolbarPicture uses it as the icon, or as the fallback
 * when the desktop theme has an icon under the name themeName gives. Small helpers draw the
 * letters, line blocks and curved arrows that several pictures share. SaveTogglePicture builds its
 * two-state icon from picture 6.
 */
#include "editor/ui/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The key colour for transparency. MagentaTransparent clears only pixels whose RGB equals it
// exactly, so the drawings must never use it.
const QColor kMagenta(255, 0, 255);

// Theme names for the pictures that desktops commonly have; the others are always drawn.
const char *themeName(int number) {
    // Numbers 8, 9, 13 and 14, and any number outside 1-17, give null, so ToolbarPicture shows
    // only the drawing for them.
    switch (number) {
    case 1:
        return "edit-cut";
    case 2:
        return "edit-copy";
    case 3:
        return "edit-paste";
    case 4:
        return "edit-find";
    case 5:
        return "edit-undo";
    case 6:
        return "document-save";
    case 7:
        return "edit-redo";
    case 10:
        return "format-text-bold";
    case 11:
        return "format-text-italic";
    case 12:
        return "format-text-underline";
    case 15:
        return "format-justify-left";
    case 16:
        return "format-justify-center";
    case 17:
        return "format-justify-right";
    default:
        return nullptr;
    }
}

// Centres one letter in the whole 16x16 square with the given style and colour; pictures 10-14 use
// it.
void drawLetter(QPainter &p, const QString &letter, bool bold, bool italic, bool underline,
                const QColor &colour) {
    QFont f(QStringLiteral("Serif"));
    // A pixel size keeps the letter at the same size in the bitmap whatever the screen's
    // resolution.
    f.setPixelSize(14);
    // Hard edges: a blended edge pixel would keep a magenta tint.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
}

// Five black lines at y = 2, 5, 8, 11 and 14 within columns 1-14. For the length 9: left gives x =
// 1 (columns 1-9), centred gives x = 1 + (14 - 9) / 2 = 3 (columns 3-11), right gives x = 15 - 9 =
// 6 (columns 6-14).
void drawLines(QPainter &p, Qt::Alignment align) {
    p.setPen(Qt::black);
    const int lengths[5] = {14, 9, 12, 8, 14};
    for (int i = 0; i < 5; ++i) {
        const int y = 2 + i * 3;
        const int len = lengths[i];
        int x = 1;
        if (align == Qt::AlignHCenter)
            x = 1 + (14 - len) / 2;
        else if (align == Qt::AlignRight)
            x = 15 - len;
        // The end point is x + len - 1 because drawLine includes both ends, so each line covers
        // exactly len pixels.
        p.drawLine(x, y, x + len - 1, y);
    }
}

// A curved stroke with a filled triangular head. The back arrow is the forward one mirrored by x
// -> 16 - x, with its head on the left.
void drawArrow(QPainter &p, bool back) {
    p.setPen(QPen(QColor(0, 0, 160), 2));
    QPainterPath path;
    if (back) {
        path.moveTo(13, 12);
        path.cubicTo(13, 4, 7, 3, 4, 6);
        p.drawPath(path);
        // The brush is set only after the curve is drawn, so the open path is stroked and not
        // filled in.
        p.setBrush(QColor(0, 0, 160));
        p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(6, 9), QPointF(1, 9)}));
    } else {
        path.moveTo(3, 12);
        path.cubicTo(3, 4, 9, 3, 12, 6);
        p.drawPath(path);
        p.setBrush(QColor(0, 0, 160));
        p.drawPolygon(QPolygonF({QPointF(15, 3), QPointF(10, 9), QPointF(15, 9)}));
    }
}

} // namespace

// A number without a drawing leaves a plain magenta square, which becomes fully transparent.
QImage DrawnToolbarBitmap(int number) {
    // RGB32 has no alpha channel, so transparency can come only from the later magenta pass.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter p(&image);
    switch (number) {
    case 1: // scissors
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(5, 1, 9, 10);
        p.drawLine(10, 1, 6, 10);
        p.setPen(QPen(QColor(0, 0, 160), 1));
        p.drawEllipse(2, 10, 4, 4);
        p.drawEllipse(9, 10, 4, 4);
        break;
    case 2: // two sheets
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 4, 8, 10);
        break;
    case 3: // clipboard
        p.setPen(Qt::black);
        p.setBrush(QColor(160, 110, 50));
        p.drawRect(2, 2, 11, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 4, 7, 9);
        p.setBrush(Qt::gray);
        p.drawRect(5, 1, 5, 2);
        break;
    case 4: // magnifier
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 8, 8));
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(9, 9), QPointF(14.5, 14.5));
        break;
    case 5: // arrow turning back
        drawArrow(p, true);
        break;
    case 6: // floppy disk
        p.setPen(Qt::black);
        p.setBrush(QColor(40, 40, 140));
        p.drawRect(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(Qt::lightGray);
        p.drawRect(4, 9, 8, 6);
        break;
    case 7: // arrow turning forward
        drawArrow(p, false);
        break;
    case 8: // a row of green dots
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        // Four dots, at x = 1, 5, 9 and 13; the last one ends at column 15.
        for (int x = 1; x < 16; x += 4)
            p.drawEllipse(x, 6, 3, 3);
        break;
    case 9: { // letters with up and down arrows
        QFont f(QStringLiteral("Sans"));
        f.setPixelSize(9);
        // No antialiasing, for the same reason as in drawLetter: blended edges would keep a
        // magenta tint.
        f.setStyleStrategy(QFont::NoAntialias);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::black);
        // The letters take the left 10 columns, and the double arrow takes columns 10-14.
        p.drawText(QRect(0, 0, 10, 16), Qt::AlignCenter, QStringLiteral("Aa"));
        p.setPen(QColor(0, 0, 200));
        p.drawLine(12, 1, 12, 14);
        p.drawLine(10, 3, 12, 1);
        p.drawLine(14, 3, 12, 1);
        p.drawLine(10, 12, 12, 14);
        p.drawLine(14, 12, 12, 14);
        break;
    }
    case 10:
        drawLetter(p, QStringLiteral("B"), true, false, false, Qt::black);
        break;
    case 11:
        drawLetter(p, QStringLiteral("I"), false, true, false, Qt::black);
        break;
    case 12:
        drawLetter(p, QStringLiteral("U"), false, false, true, Qt::black);
        break;
    case 13: // letter A with a pen
        drawLetter(p, QStringLiteral("A"), true, false, false, Qt::black);
        p.setPen(QPen(QColor(200, 120, 0), 2));
        p.drawLine(9, 14, 15, 8);
        break;
    case 14: // a coloured letter a
        drawLetter(p, QStringLiteral("a"), true, false, false, QColor(200, 0, 0));
        // A bar in the letter's colour across rows 13-15, under the letter.
        p.fillRect(1, 13, 14, 3, QColor(200, 0, 0));
        break;
    case 15:
        drawLines(p, Qt::AlignLeft);
        break;
    case 16:
        drawLines(p, Qt::AlignHCenter);
        break;
    case 17:
        drawLines(p, Qt::AlignRight);
        break;
    default:
        break;
    }
    // The painter is ended before the image is returned, so all painting is finished in it.
    p.end();
    return image;
}

QImage MagentaTransparent(const QImage &bitmap) {
    // ARGB32 gives every pixel a 32-bit QRgb with an alpha byte that can be written.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = kMagenta.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only the low 24 bits (RGB) are compared, because the alpha byte of the converted
            // RGB32 pixels is opaque. Matching pixels become fully transparent; all other pixels
            // keep their colour.
            if ((line[x] & 0xFFFFFF) == (magenta & 0xFFFFFF))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

QIcon ToolbarPicture(int number) {
    // The drawing is made even when a theme icon exists, because fromTheme needs it as the
    // fallback.
    const QIcon drawn(QPixmap::fromImage(MagentaTransparent(DrawnToolbarBitmap(number))));
    const char *name = themeName(number);
    if (!name)
        return drawn;
    return QIcon::fromTheme(QLatin1String(name), drawn);
}

QIcon SaveTogglePicture() {
    const QIcon disk = ToolbarPicture(6);
    QIcon icon;
    // The pressed toggle shows the disk; the released one shows it struck through in red, so
    // a toggle that no longer saves cannot be taken for a save button.
    for (const int size : {16, 24, 32, 48}) {
        // The disk may come from the theme or be the scaled drawing, whichever ToolbarPicture
        // chose.
        const QPixmap pressed = disk.pixmap(size, size);
        icon.addPixmap(pressed, QIcon::Normal, QIcon::On);
        // Painting on this copy detaches it, so the pixmap already added as On stays unstruck.
        QPixmap struck = pressed;
        QPainter p(&struck);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen width is an eighth of the size, and the lines stop w from each edge, so the
        // round caps stay inside the pixmap. For 16: the pen is 2 wide, the line runs
        // (2,2)-(14,14), and the caps reach from 1 to 15.
        const qreal w = size / 8.0;
        p.setPen(QPen(QColor(200, 0, 0), w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(w, w), QPointF(size - w, size - w));
        p.drawLine(QPointF(size - w, w), QPointF(w, size - w));
        p.end();
        icon.addPixmap(struck, QIcon::Normal, QIcon::Off);
    }
    return icon;
}
