#pragma once

#include "editor/colornumbers.h"
#include "widgets/glintlogic.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include <functional>

// The program's own push button, drawn entirely by itself: five drawing styles (0 raised
// edge, 1 flat with edge on hover, 2 flat with hover colours and a lifting picture, 3 the
// gradient face with cut corners used by every command button, 4 no border), hover and press
// feedback, an optional picture with a second picture while hovered, sounds when the pointer
// enters and on a click, an access key from the caption and an optional link opened after a
// click.
//
// Colours are colour numbers (red + 256 * green + 65536 * blue); a number with the highest
// bit set names a system colour and is drawn as the current palette colour.
//
// It is a QAbstractButton through and through: pressed(), released(), clicked(), isDown(),
// checkable buttons, click(), animateClick(), the keyboard and accessibility all work as for
// any Qt button. Its own events (Click, MouseDown, ...) come on top; every clicked() is also a
// Click with the click sound (not for the access key) and the link opened.
class GlintButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ButtonStyle READ ButtonStyle WRITE setButtonStyle)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(QPixmap PictureHover READ PictureHover WRITE setPictureHover)
    Q_PROPERTY(int PicturePosition READ PicturePosition WRITE setPicturePosition)
    Q_PROPERTY(int PictureSize READ PictureSize WRITE setPictureSize)
    Q_PROPERTY(int PictureWidth READ PictureWidth WRITE setPictureWidth)
    Q_PROPERTY(int PictureHeight READ PictureHeight WRITE setPictureHeight)
    Q_PROPERTY(uint MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(bool TransparentBG READ TransparentBG WRITE setTransparentBG)
    Q_PROPERTY(uint BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE setShowFocusRect)
    Q_PROPERTY(bool XPDefaultColors READ XPDefaultColors WRITE setXPDefaultColors)
    Q_PROPERTY(uint XPColor_Hover READ XPColor_Hover WRITE setXPColor_Hover)
    Q_PROPERTY(uint XPColor_Pressed READ XPColor_Pressed WRITE setXPColor_Pressed)
    Q_PROPERTY(bool XPShowBorderAlways READ XPShowBorderAlways WRITE setXPShowBorderAlways)
    Q_PROPERTY(int BEVEL READ BEVEL WRITE setBEVEL)
    Q_PROPERTY(int BEVELDEPTH READ BEVELDEPTH WRITE setBEVELDEPTH)
    Q_PROPERTY(QString SoundOver READ SoundOver WRITE setSoundOver)
    Q_PROPERTY(QString SoundClick READ SoundClick WRITE setSoundClick)
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(bool DefCurHand READ DefCurHand WRITE setDefCurHand)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QPixmap MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(QString version READ version WRITE setVersion)
    Q_PROPERTY(bool defaultButton READ isDefault WRITE setDefault)

public:
    explicit GlintButton(QWidget *parent = nullptr);
    GlintButton(const QString &caption, QWidget *parent = nullptr);
    ~GlintButton() override;

    // The caption; until one is set it follows the button's objectName. Also sets the access
    // key: Alt with the letter after the first single "&" ("&&" is a literal "&").
    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    QChar accessKey() const { return accessKey_; }

    int ButtonStyle() const { return style_; }
    void setButtonStyle(int style); // 0..4; style 3 also turns TransparentBG off

    // A bitmap picture (MaskColor pixels are left out) or an icon; it is the normal picture,
    // shown when the pointer is not over the button.
    QPixmap Picture() const;
    void setPicture(const QPixmap &bitmap);
    void setPicture(const QIcon &icon);
    QPixmap PictureHover() const;
    void setPictureHover(const QPixmap &bitmap);
    void setPictureHover(const QIcon &icon);
    QSize pictureOwnSize() const { return ownPictureSize_; }

    int PicturePosition() const { return picturePosition_; }
    void setPicturePosition(int position); // 0 above, 1 left, 2 right, 3 below
    int PictureSize() const { return pictureSizeMode_; }
    void setPictureSize(int mode); // 0 16x16, 1 32x32, 2 the picture's own size
    int PictureWidth() const { return pictureDrawSize_.width(); }
    void setPictureWidth(int width);
    int PictureHeight() const { return pictureDrawSize_.height(); }
    void setPictureHeight(int height);

    uint MaskColor() const { return maskColor_; }
    void setMaskColor(uint color);
    bool TransparentBG() const { return transparentBG_; }
    void setTransparentBG(bool on);
    uint BackColor() const { return backColor_; }
    void setBackColor(uint color);
    uint ForeColor() const { return foreColor_; }
    void setForeColor(uint color);
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool on);
    bool XPDefaultColors() const { return xpDefaultColors_; }
    void setXPDefaultColors(bool on);
    uint XPColor_Hover() const { return xpColorHover_; }
    void setXPColor_Hover(uint color);
    uint XPColor_Pressed() const { return xpColorPressed_; }
    void setXPColor_Pressed(uint color);
    bool XPShowBorderAlways() const { return xpShowBorderAlways_; }
    void setXPShowBorderAlways(bool on);
    int BEVEL() const { return bevel_; }
    void setBEVEL(int bevel);
    int BEVELDEPTH() const { return bevelDepth_; }
    void setBEVELDEPTH(int depth);

    QString SoundOver() const { return soundOver_; }
    void setSoundOver(const QString &path) { soundOver_ = path; }
    QString SoundClick() const { return soundClick_; }
    void setSoundClick(const QString &path) { soundClick_ = path; }
    QString URL() const { return url_; }
    void setURL(const QString &url) { url_ = url; }

    bool DefCurHand() const { return defCurHand_; }
    void setDefCurHand(bool on);
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QPixmap &icon);

    QString version() const;
    void setVersion(const QString &) {} // a fixed label: assigning changes nothing

    // Marked by its container as the default button (styles 0 and 1 draw the default frame).
    bool isDefault() const { return default_; }
    void setDefault(bool on);

    // Run-time state; the press is QAbstractButton::isDown().
    bool isHovered() const { return hovered_; }
    bool isOverTimerActive() const { return overTimer_.isActive(); }

    void Refresh() { update(); }
    // Opens URL: mailto: and web addresses only; anything else is passed over.
    void GoToURL();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Hooks for the places where the button meets the desktop; tests replace them. Empty
    // functions restore the defaults (QCursor::pos(), Qt Multimedia, QDesktopServices).
    using PointerPositionSource = std::function<QPoint()>;
    using SoundPlayer = std::function<void(const QString &resolvedPath)>;
    using UrlOpener = std::function<void(const QUrl &)>;
    static void setPointerPositionSource(PointerPositionSource source);
    static void setSoundPlayer(SoundPlayer player);
    static void setUrlOpener(UrlOpener opener);

    // Plays a sound path as the button does: a relative path is looked up beside the program
    // (the program folder, then the executable's folder); a missing file plays nothing.
    static void PlaySound(const QString &path);

signals:
    void Click();
    void KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void KeyPress(QChar keyAscii);
    void KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseIn(Qt::KeyboardModifiers shift);
    void MouseOut(Qt::KeyboardModifiers shift);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    struct PictureSource {
        QPixmap bitmap;
        QIcon icon;
        bool isNull() const { return bitmap.isNull() && icon.isNull(); }
        QSize ownSize() const;
        qint64 key() const { return bitmap.isNull() ? icon.cacheKey() : bitmap.cacheKey(); }
    };

    void init();
    void handlePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    void passAsLeftButton(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers shift);
    void startHover(Qt::KeyboardModifiers shift);
    void overTimerTick();
    void clickDone();
    void applyGeometry();
    void applyPicture(const PictureSource &picture);
    void updateCursor();
    void invalidateLayout();
    void changed(); // a property changed: the kept face is stale
    void invalidatePictures();
    bool drawnPressed() const { return isDown() && !pressedAway_; }
    QColor color(ColorNumber c) const { return ResolveColor(c, palette()); }

    void paintButton(QPainter &p);
    void paintBackground(QPainter &p, bool pressed);
    void paintBorder(QPainter &p, bool pressed);
    void paintPicture(QPainter &p, bool pressed);
    void paintFocusRect(QPainter &p);
    void paintCaption(QPainter &p, bool pressed);
    const ContentLayout &contentLayout() const;
    QPixmap preparedPicture(const PictureSource &picture, int kind) const;

    // Properties.
    int style_ = 2;
    PictureSource normalPicture_;
    PictureSource hoverPicture_;
    QSize ownPictureSize_{32, 32};
    QSize pictureDrawSize_{32, 32};
    int picturePosition_ = PictureLeft;
    int pictureSizeMode_ = 1;
    ColorNumber maskColor_ = 0;
    bool transparentBG_ = false;
    ColorNumber backColor_ = SystemColor(SysButtonFace);
    ColorNumber foreColor_ = SystemColor(SysButtonText);
    bool showFocusRect_ = true;
    bool xpDefaultColors_ = true;
    ColorNumber xpColorHover_ = SystemColor(Sys3DLight);
    ColorNumber xpColorPressed_ = SystemColor(Sys3DHighlight);
    bool xpShowBorderAlways_ = false;
    qint16 bevel_ = 1;
    qint16 bevelDepth_ = 8;
    QString soundOver_ = QStringLiteral("./resources/over.wav");
    QString soundClick_ = QStringLiteral("./resources/click.wav");
    QString url_;
    bool defCurHand_ = true;
    int mousePointer_ = 0;
    QPixmap mouseIcon_;
    bool default_ = false;
    bool captionSet_ = false;
    QChar accessKey_;

    // Run-time state.
    bool pressedAway_ = false; // pressed, but the pointer left: drawn as not pressed
    bool hovered_ = false;
    bool showHoverPicture_ = false;
    bool focused_ = false;
    bool keyHeld_ = false;
    bool spacePressSeen_ = false; // only the release of a Space pressed here clicks
    bool silentClick_ = false;    // the access key clicks without the click sound
    Qt::MouseButton lastButton_ = Qt::NoButton;
    Qt::KeyboardModifiers lastShift_;
    QPoint lastPos_;
    QTimer overTimer_; // OverTimer: 10 ms while hovered

    // The last painted face and what it was painted from.
    struct FaceKey {
        quint64 version = 0;
        QSize size;
        qreal dpr = 1;
        bool pressed = false, hovered = false, focused = false, enabled = true,
             hoverPicture = false;
        qint64 palette = 0;
        QString caption; // QAbstractButton::setText() bypasses setCaption()
        bool operator==(const FaceKey &) const = default;
    };
    quint64 faceVersion_ = 0;
    QPixmap face_;
    FaceKey faceKey_;

    mutable bool layoutValid_ = false;
    mutable QString layoutCaption_;
    mutable ContentLayout layout_;
    mutable QHash<QString, QPixmap> pictureCache_;
};
