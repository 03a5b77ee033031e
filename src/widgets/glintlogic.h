#pragma once

// The arithmetic of the skinned button GlintButton, kept apart from the widget so tests can
// call it directly: colour shading, the gradient rounding, access keys, the layout of caption
// and picture, link and sound path rules, and the pixel-exact drawing primitives of the button
// faces. Colour numbers are the core's (editor/colornumbers.h).

#include <QChar>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QPainter;

// red + d, green + d, blue + (blue * d) / 192 (truncated toward zero); each part held
// within 0..255. Alpha is not kept: the result is opaque.
QColor ShadeColor(const QColor &color, int d);

// num / den (den > 0) rounded to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(int num, int den);

// The shade of gradient line i of h: amount * i / h, rounded halves to even.
inline int GradientStep(int amount, int i, int h) {
    return RoundHalfEven(amount * i, h);
}

// The access key of a caption: the character after the first "&" that is not part of a
// "&&" pair, in lower case; a null QChar when there is none.
QChar AccessKeyOf(const QString &caption);

// Where caption and picture go inside a client area of `client` size.
struct ContentLayout {
    QRect text;    // the measured text block (width includes the 1-pixel side margins)
    QRect picture; // empty when there is no picture
};
enum PicturePositionValue { PictureAbove = 0, PictureLeft = 1, PictureRight = 2, PictureBelow = 3 };
constexpr int ContentInset = 4;   // the content box is the client less 4 pixels each side
constexpr int PictureTextGap = 4; // between picture and text block
constexpr int TextSideMargin = 1; // around the measured text, left and right

// The content box (4, 4)-(W - 4, H - 4).
QRect ContentBox(QSize client);
// The width a caption may wrap to inside the content box (at least 1).
int CaptionWrapWidth(QSize client);
// Centres the text block (and places the picture next to it by `position`, 4 pixels apart,
// the pair centred as one group) in the content box. Halves drop the remainder.
ContentLayout LayOutContent(QSize client, QSize textBlock, bool hasCaption, QSize picture,
                            bool hasPicture, int position);

// How far the picture moves: -3 when hovered, not pressed, in style 2; +1 when pressed in
// any style but 2; otherwise 0 (both axes).
int PictureOffset(int style, bool hovered, bool pressed);

// The drawn picture size of a PictureSize mode: 0 16x16, 1 32x32, 2 the picture's own size.
QSize DrawnPictureSize(int pictureSizeMode, QSize ownSize);

// The outline of a style 3 button: the full rectangle less three pixels at each corner.
QRegion Style3Outline(QSize size);

// The address GoToURL opens: "mailto:" addresses and web addresses (http://, https://, or a
// bare "www." host, taken as http). Anything else (empty, file:, javascript:, ...) gives an
// invalid QUrl and is not opened.
QUrl LinkToOpen(const QString &url);

// The file a sound path names: an absolute path as it is, a relative one ("./resources/x.wav",
// "\" accepted as separator) looked up in each folder in turn. Empty when no such file exists.
QString ResolveSoundPath(const QString &path, const QStringList &folders);

// The pointer shape of a MousePointer number (the window system's pointer numbers); -1 for 0
// (the default pointer) and for 99 (the custom pointer) and unknown numbers.
int CursorShapeOf(int mousePointer);

// Pixel-exact primitives. Rectangles and lines end before their second point: a frame
// (x1, y1)-(x2, y2) covers the edge pixels of [x1, x2) x [y1, y2); a line runs from the first
// point to the second, the second excluded.
void GlintFrame(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color);
void GlintLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &color);
void GlintPixel(QPainter &p, int x, int y, const QColor &color);

// The style 3 face of a button of `size`, including its outline.
struct Style3State {
    bool enabled = true;
    bool pressed = false;
    bool focused = false;
    bool hovered = false;
};
struct Style3Colors {
    QColor back;       // BackColor
    QColor darkShadow; // the system's 3D dark shadow: the outline
    QColor focusRing;  // (140, 170, 230) or XPColor_Pressed
    QColor hoverRing;  // (225, 153, 71) or XPColor_Hover
};
void PaintStyle3Face(QPainter &p, QSize size, const Style3State &state, const Style3Colors &c);

// Edges of styles 0 and 1.
struct EdgeColors {
    QColor back;      // the button's background, shaded for BEVEL above 1
    QColor shadow;    // the system's button shadow
    QColor highlight; // the system's 3D highlight
    QColor darkShadow;
};
enum class EdgeKind { Raised, Sunken, Default };
void PaintEdge(QPainter &p, QSize size, EdgeKind kind, int bevel, int bevelDepth,
               const EdgeColors &c);

// Style 2's built-in hover and pressed backgrounds from the highlight colour.
QColor XPDefaultHoverColor(const QColor &highlight);
QColor XPDefaultPressedColor(const QColor &highlight);

// A bitmap with every pixel of `maskColor` (alpha ignored) made transparent, or, with
// `toWhite`, made white.
QImage MaskedBitmap(const QImage &bitmap, const QColor &maskColor, bool toWhite = false);
// Every opaque pixel (alpha >= 128) in `color`, the rest transparent.
QImage Silhouette(const QImage &image, const QColor &color);
// The dark parts of a picture for the embossed disabled look: every opaque pixel that is not
// white in `color`, the rest transparent.
QImage EmbossShape(const QImage &image, const QColor &color);
