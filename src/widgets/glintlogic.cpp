/*
 * Supplies the drawing and decision helpers a custom push button uses: colour shading and
 * rounding, access-key parsing, centring of caption and picture, picture offsets and sizes, link
 * and sound-path checks, cursor mapping, and the painting of its faces and bevelled edges. Drawing
 * goes through fillSpan, so every frame, line and pixel is a filled, half-open rectangle in
 * integer coordinates. Each face painter layers its colours in order: later calls overwrite
 * earlier pixels, so reordering calls changes the look. The bitmap helpers convert images to
 * 32-bit ARGB before touching scan lines and compare colours with alpha ignored.
 */
#include "widgets/glintlogic.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

int clampPart(int v) {
    return std::clamp(v, 0, 255);
}

// Draws nothing for an empty or inverted span, so callers may pass sizes that shrink to zero
// without checks.
void fillSpan(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color) {
    if (x2 > x1 && y2 > y1)
        p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color);
}

// One pixel's colour with alpha stripped, for comparisons with colour numbers.
QRgb opaque(QRgb px) {
    return px | 0xff000000u;
}

} // namespace

// Red and green move by d, while blue moves in proportion to itself: blue 96 with d = 48 gains 96
// * 48 / 192 = 24 and becomes 120; each part is clamped to 0..255.
QColor ShadeColor(const QColor &color, int d) {
    const int blue = color.blue();
    return QColor(clampPart(color.red() + d), clampPart(color.green() + d),
                  clampPart(blue + blue * d / 192));
}

// Assumes den > 0. Ties go to the even quotient: 5/2 gives 2, 7/2 gives 4, and -3/2 (q -1, r -1
// adjusted to q -2, r 1) gives -2.
int RoundHalfEven(int num, int den) {
    // Floor division first, so the remainder is never negative.
    int q = num / den;
    int r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return q;
}

// For "&&x&Y" the "&&" pair is skipped and "Y" yields 'y'; a lone "&" at the very end is never
// returned, since the loop stops one short of the last character.
QChar AccessKeyOf(const QString &caption) {
    if (caption.size() < 2)
        return {};
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i; // "&&" is a literal "&"
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

// Both corners are inclusive, so the box is client.width() - 2 * ContentInset wide.
QRect ContentBox(QSize client) {
    return QRect(QPoint(ContentInset, ContentInset),
                 QPoint(client.width() - ContentInset - 1, client.height() - ContentInset - 1));
}

int CaptionWrapWidth(QSize client) {
    // Kept at least 1 so a very narrow button still gives a usable wrap width.
    return std::max(1, ContentBox(client).width() - 2 * TextSideMargin);
}

// Each part is centred in the content box with integer division: a 100-wide box and a 40-wide
// caption put the caption 30 pixels in.
ContentLayout LayOutContent(QSize client, QSize textBlock, bool hasCaption, QSize picture,
                            bool hasPicture, int position) {
    const QRect box = ContentBox(client);
    const int cx = box.x(), cy = box.y(), cw = box.width(), ch = box.height();
    const int tw = hasCaption ? textBlock.width() : 0;
    const int th = hasCaption ? textBlock.height() : 0;
    const int pw = picture.width(), ph = picture.height();

    ContentLayout out;
    out.text = QRect(cx + (cw - tw) / 2, cy + (ch - th) / 2, tw, th);
    if (!hasPicture)
        return out;
    // A picture without a caption is centred on its own.
    if (!hasCaption) {
        out.picture = QRect(cx + (cw - pw) / 2, cy + (ch - ph) / 2, pw, ph);
        return out;
    }
    // For above/below the caption keeps its horizontal centring and only its top moves; for
    // left/right it keeps its vertical centring and only its left moves. An unknown position
    // leaves the picture rectangle untouched.
    switch (position) {
    case PictureAbove:
    case PictureBelow: {
        // The picture, the gap and the caption are centred as one stack.
        const int top = cy + (ch - (ph + PictureTextGap + th)) / 2;
        const int px = cx + (cw - pw) / 2;
        if (position == PictureAbove) {
            out.picture = QRect(px, top, pw, ph);
            out.text.moveTop(top + ph + PictureTextGap);
        } else {
            out.text.moveTop(top);
            out.picture = QRect(px, top + th + PictureTextGap, pw, ph);
        }
        break;
    }
    case PictureLeft:
    case PictureRight: {
        const int left = cx + (cw - (pw + PictureTextGap + tw)) / 2;
        const int py = cy + (ch - ph) / 2;
        if (position == PictureLeft) {
            out.picture = QRect(left, py, pw, ph);
            out.text.moveLeft(left + pw + PictureTextGap);
        } else {
            out.text.moveLeft(left);
            out.picture = QRect(left + tw + PictureTextGap, py, pw, ph);
        }
        break;
    }
    default:
        break;
    }
    return out;
}

// Style 2 returns -3 while hovered and not pressed, and 0 when pressed; the other styles return 1
// when pressed and 0 otherwise.
int PictureOffset(int style, bool hovered, bool pressed) {
    if (style == 2)
        return hovered && !pressed ? -3 : 0;
    return pressed ? 1 : 0;
}

// Mode 1 and any unknown mode give 32x32.
QSize DrawnPictureSize(int pictureSizeMode, QSize ownSize) {
    switch (pictureSizeMode) {
    case 0:
        return QSize(16, 16);
    case 2:
        return ownSize;
    default:
        return QSize(32, 32);
    }
}

// Removes three pixels at each of the four corners. On very small sizes the cuts overlap, which is
// harmless because subtracting a pixel twice leaves the same region.
QRegion Style3Outline(QSize size) {
    const int w = size.width(), h = size.height();
    QRegion r(0, 0, w, h);
    const auto cut = [&](int x, int y) { r -= QRegion(x, y, 1, 1); };
    // (0, 0), (1, 0) and (0, 1) at each corner, mirrored.
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        cut(x, y);
        cut(w - 1 - x, y);
        cut(x, h - 1 - y);
        cut(w - 1 - x, h - 1 - y);
    }
    return r;
}

QUrl LinkToOpen(const QString &url) {
    const QString s = url.trimmed();
    if (s.isEmpty())
        return {};
    QUrl u;
    if (s.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        u = QUrl(QStringLiteral("http://") + s, QUrl::TolerantMode);
    else
        u = QUrl(s, QUrl::TolerantMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid())
        return {};
    if (scheme == QLatin1String("mailto"))
        return u.path().isEmpty() ? QUrl() : u;
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !u.host().isEmpty())
        return u;
    return {};
}

// Backslashes become slashes first. An absolute path counts only when it names an existing file; a
// relative one is tried against each non-empty folder in order, and the first existing file wins.
QString ResolveSoundPath(const QString &path, const QStringList &folders) {
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return {};
    if (QDir::isAbsolutePath(p))
        return QFileInfo(p).isFile() ? QDir::cleanPath(p) : QString();
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + p);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

// Returns -1 for 0 and for any unlisted value; 5 and 15 share a shape.
int CursorShapeOf(int mousePointer) {
    switch (mousePointer) {
    case 1:
        return Qt::ArrowCursor;
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 4:
        return Qt::ArrowCursor; // "icon": no such shape here
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    default:
        return -1;
    }
}

// Outlines the half-open rectangle [x1, x2) x [y1, y2) one pixel thick: GlintFrame(0, 0, 4, 3)
// covers rows 0 and 2 and columns 0 and 3.
void GlintFrame(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color) {
    if (x2 <= x1 || y2 <= y1)
        return;
    fillSpan(p, x1, y1, x2, y1 + 1, color);
    fillSpan(p, x1, y2 - 1, x2, y2, color);
    fillSpan(p, x1, y1, x1 + 1, y2, color);
    fillSpan(p, x2 - 1, y1, x2, y2, color);
}

// Handles only horizontal and vertical lines; anything else draws nothing. The end point is
// excluded either way: from x1 = 5 to x2 = 2 it fills x 3..5.
void GlintLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color) {
    if (y1 == y2) {
        if (x2 >= x1)
            fillSpan(p, x1, y1, x2, y1 + 1, color);
        else
            fillSpan(p, x2 + 1, y1, x1 + 1, y1 + 1, color);
    } else if (x1 == x2) {
        if (y2 >= y1)
            fillSpan(p, x1, y1, x1 + 1, y2, color);
        else
            fillSpan(p, x1, y2 + 1, x1 + 1, y1 + 1, color);
    }
}

void GlintPixel(QPainter &p, int x, int y, const QColor &color) {
    fillSpan(p, x, y, x + 1, y + 1, color);
}

namespace {

// Sets the pixel diagonally inside each corner, one step in from the frame.
void cornerPixels(QPainter &p, int w, int h, const QColor &color) {
    GlintPixel(p, 1, 1, color);
    GlintPixel(p, 1, h - 2, color);
    GlintPixel(p, w - 2, 1, color);
    GlintPixel(p, w - 2, h - 2, color);
}

// The highlight ring drawn for focus and hover: frame, then lighter top, darker bottom and
// the two inner side lines.
void ring(QPainter &p, int w, int h, const QColor &c, int bottom, int top, int second, int sides) {
    // The frame spans rows 2..h-3, so the top and second lines drawn next sit at rows 1 and 2.
    GlintFrame(p, 1, 2, w - 1, h - 2, c);
    GlintLine(p, 2, h - 2, w - 2, h - 2, ShadeColor(c, bottom));
    GlintLine(p, 2, 1, w - 2, 1, ShadeColor(c, top));
    GlintLine(p, 1, 2, w - 1, 2, ShadeColor(c, second));
    GlintLine(p, 2, 3, 2, h - 3, ShadeColor(c, sides));
    GlintLine(p, w - 3, 3, w - 3, h - 3, ShadeColor(c, sides));
}

} // namespace

void PaintStyle3Face(QPainter &p, QSize size, const Style3State &state, const Style3Colors &c) {
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return;
    // The face colours derive from base, the back colour lightened by 48; the first fill paints
    // the full rectangle in the plain back colour.
    const QColor base = ShadeColor(c.back, 48);
    fillSpan(p, 0, 0, w, h, c.back);

    // A disabled face is flat: no gradient, no rings.
    if (!state.enabled) {
        fillSpan(p, 0, 0, w, h, ShadeColor(base, -24));
        GlintFrame(p, 0, 0, w, h, ShadeColor(base, -84));
        cornerPixels(p, w, h, ShadeColor(base, -72));
        return;
    }

    if (state.pressed) {
        const QColor dark = ShadeColor(base, -32);
        // The pressed gradient runs from the bottom row upward, row h - i for step i, ending at
        // row 0.
        for (int i = 1; i <= h; ++i)
            GlintLine(p, 0, h - i, w, h - i, ShadeColor(dark, GradientStep(-15, i, h)));
        GlintFrame(p, 0, 0, w, h, c.darkShadow);
        cornerPixels(p, w, h, c.darkShadow);
        GlintLine(p, 2, h - 2, w - 2, h - 2, ShadeColor(dark, 16));
        GlintLine(p, 1, h - 3, w - 2, h - 3, ShadeColor(dark, 10));
        GlintLine(p, w - 2, 2, w - 2, h - 2, ShadeColor(dark, 5));
        GlintLine(p, w - 3, 3, w - 3, h - 3, dark);
        GlintLine(p, 2, 1, w - 2, 1, ShadeColor(dark, -32));
        GlintLine(p, 1, 2, w - 2, 2, ShadeColor(dark, -24));
        GlintLine(p, 1, 2, 1, h - 2, ShadeColor(dark, -32));
        GlintLine(p, 2, 2, 2, h - 2, ShadeColor(dark, -22));
        return;
    }

    for (int i = 1; i <= h; ++i)
        GlintLine(p, 0, i, w, i, ShadeColor(base, GradientStep(-25, i, h)));
    GlintFrame(p, 0, 0, w, h, c.darkShadow);
    cornerPixels(p, w, h, c.darkShadow);
    // With focus the focus ring replaces the plain edge lines; the hover ring is drawn last, so it
    // covers focus where they meet.
    if (state.focused) {
        ring(p, w, h, c.focusRing, -33, 65, 50, 31);
    } else {
        GlintLine(p, 2, h - 2, w - 2, h - 2, ShadeColor(base, -48));
        GlintLine(p, 1, h - 3, w - 2, h - 3, ShadeColor(base, -32));
        GlintLine(p, w - 2, 2, w - 2, h - 2, ShadeColor(base, -36));
        GlintLine(p, w - 3, 3, w - 3, h - 3, ShadeColor(base, -24));
        GlintLine(p, 2, 1, w - 2, 1, ShadeColor(base, 16));
        GlintLine(p, 1, 2, w - 2, 2, ShadeColor(base, 10));
        GlintLine(p, 1, 2, 1, h - 2, ShadeColor(base, -5));
        GlintLine(p, 2, 3, 2, h - 3, ShadeColor(base, -10));
    }
    if (state.hovered)
        ring(p, w, h, c.hoverRing, -40, 90, 35, 20);
}

namespace {

// Only the upper limit is capped, and blue moves by d like the other parts, unlike ShadeColor.
QColor addToParts(const QColor &c, int d) {
    return QColor(std::min(c.red() + d, 255), std::min(c.green() + d, 255),
                  std::min(c.blue() + d, 255));
}

// BEVEL + 1 rings: frames darkening outward, then light top and left lines.
void bevelRings(QPainter &p, int w, int h, int bevel, int depth, const QColor &back, bool raised) {
    // Shading accumulates ring by ring from the inside out: raised with depth 8 and bevel 2
    // darkens red and green by 8, 16 and 24 for rings 2, 1 and 0, so the outer ring is darkest.
    QColor c = back;
    for (int k = bevel; k >= 0; --k) {
        c = raised ? ShadeColor(c, -depth) : addToParts(c, depth);
        GlintFrame(p, k, k, w - k, h - k, c);
    }
    c = back;
    // The top and left lines then overwrite those sides, lightening cumulatively outward for
    // raised edges and darkening for sunken ones.
    for (int k = bevel; k >= 0; --k) {
        c = raised ? addToParts(c, depth) : ShadeColor(c, -depth);
        GlintLine(p, k, k, w - k - 1, k, c);
        GlintLine(p, k, k, k, h - k - 1, c);
    }
}

} // namespace

void PaintEdge(QPainter &p, QSize size, EdgeKind kind, int bevel, int bevelDepth,
               const EdgeColors &c) {
    const int w = size.width(), h = size.height();
    // Bevels above 1 use the ring painter; the default edge is a raised edge 3 steps deeper.
    if (bevel > 1) {
        switch (kind) {
        case EdgeKind::Raised:
            bevelRings(p, w, h, bevel, bevelDepth, c.back, true);
            break;
        case EdgeKind::Sunken:
            bevelRings(p, w, h, bevel, bevelDepth, c.back, false);
            break;
        case EdgeKind::Default:
            bevelRings(p, w, h, bevel, bevelDepth + 3, c.back, true);
            break;
        }
        return;
    }
    switch (kind) {
    case EdgeKind::Raised:
        // The second frame's right and bottom sides fall at x = w and y = h, outside a w x h
        // surface, so only its top and left overwrite the first frame.
        GlintFrame(p, 0, 0, w, h, c.shadow);
        GlintFrame(p, 0, 0, w + 1, h + 1, c.highlight);
        break;
    case EdgeKind::Sunken:
        GlintFrame(p, 0, 0, w, h, c.highlight);
        GlintFrame(p, 0, 0, w + 1, h + 1, c.shadow);
        break;
    case EdgeKind::Default:
        GlintFrame(p, 0, 0, w - 1, h - 1, c.shadow);
        GlintFrame(p, 0, 0, w + 1, h + 1, c.highlight);
        GlintFrame(p, -1, -1, w + 1, h + 1, c.darkShadow);
        break;
    }
}

// Each part gets a fixed amount added and is capped at 255.
QColor XPDefaultHoverColor(const QColor &highlight) {
    return QColor(std::min(highlight.red() + 171, 255), std::min(highlight.green() + 154, 255),
                  std::min(highlight.blue() + 108, 255));
}

QColor XPDefaultPressedColor(const QColor &highlight) {
    return QColor(std::min(highlight.red() + 156, 255), std::min(highlight.green() + 139, 255),
                  std::min(highlight.blue() + 108, 255));
}

// The mask colour is matched with alpha ignored; matches become opaque white when toWhite is set
// and fully transparent otherwise.
QImage MaskedBitmap(const QImage &bitmap, const QColor &maskColor, bool toWhite) {
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = opaque(maskColor.rgb());
    const QRgb replacement = toWhite ? 0xffffffffu : 0u;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (opaque(line[x]) == key)
                line[x] = replacement;
    }
    return img;
}

namespace {

// A pixel takes the opaque ink only when its alpha is at least 128 and keep accepts it; every
// other pixel stays transparent. Opaque ink is identical in premultiplied form.
template <typename Keep> QImage shapeOf(const QImage &image, const QColor &color, Keep keep) {
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const QRgb ink = opaque(color.rgb());
    for (int y = 0; y < src.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
            if (qAlpha(in[x]) >= 128 && keep(in[x]))
                o[x] = ink;
    }
    return out;
}

} // namespace

QImage Silhouette(const QImage &image, const QColor &color) {
    return shapeOf(image, color, [](QRgb) { return true; });
}

// Pure white pixels, such as those MaskedBitmap whitened, are left out of the shape.
QImage EmbossShape(const QImage &image, const QColor &color) {
    return shapeOf(image, color, [](QRgb px) { return opaque(px) != 0xffffffffu; });
}
