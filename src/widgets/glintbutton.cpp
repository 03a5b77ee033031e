#include "widgets/glintbutton.h"

#include "platform/installation.h"
#include "store/paths.h"
#include "version.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <utility>

#ifdef QUILLO_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#endif

namespace {

enum PictureKind { NormalPicture, GreyPicture, EmbossLightPicture, EmbossDarkPicture };

constexpr int OverTimerInterval = 10;
constexpr QColor FocusRingDefault(140, 170, 230);
constexpr QColor HoverRingDefault(225, 153, 71);
constexpr QColor SilhouetteGrey(146, 146, 146);
constexpr int CaptionFlags =
    Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

GlintButton::PointerPositionSource &pointerSource() {
    static GlintButton::PointerPositionSource source;
    return source;
}
GlintButton::SoundPlayer &soundPlayer() {
    static GlintButton::SoundPlayer player;
    return player;
}
GlintButton::UrlOpener &urlOpener() {
    static GlintButton::UrlOpener opener;
    return opener;
}

QPoint pointerPosition() {
    return pointerSource() ? pointerSource()() : QCursor::pos();
}

// Plays without waiting: QSoundEffect loads and plays on its own; nothing is heard when
// there is no audio output.
void playSoundFile(const QString &path) {
#ifdef QUILLO_HAVE_MULTIMEDIA
    if (QMediaDevices::audioOutputs().isEmpty() || !QCoreApplication::instance())
        return;
    static QHash<QString, QPointer<QSoundEffect>> effects;
    QPointer<QSoundEffect> &effect = effects[path];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->play();
#else
    Q_UNUSED(path);
#endif
}

} // namespace

QSize GlintButton::PictureSource::ownSize() const {
    if (!bitmap.isNull())
        return bitmap.size();
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QSize(32, 32) : sizes.first();
}

GlintButton::GlintButton(QWidget *parent) : QAbstractButton(parent) {
    init();
}

GlintButton::GlintButton(const QString &caption, QWidget *parent) : QAbstractButton(parent) {
    init();
    setCaption(caption);
}

GlintButton::~GlintButton() = default;

void GlintButton::init() {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    overTimer_.setInterval(OverTimerInterval);
    connect(&overTimer_, &QTimer::timeout, this, &GlintButton::overTimerTick);
    // Made first, so the Click and its link come before anyone else hears of the click.
    connect(this, &QAbstractButton::clicked, this, &GlintButton::clickDone);
    // A button without a caption of its own shows its name.
    connect(this, &QObject::objectNameChanged, this, [this](const QString &name) {
        if (captionSet_)
            return;
        setCaption(name);
        captionSet_ = false;
    });
    updateCursor();
    applyGeometry();
}

void GlintButton::setCaption(const QString &caption) {
    captionSet_ = true;
    setText(caption);
    // Our own access-key rule replaces the mnemonic QAbstractButton takes from the text.
    accessKey_ = AccessKeyOf(caption);
    if (accessKey_.isNull())
        setShortcut(QKeySequence());
    else
        setShortcut(QKeySequence(
            QKeyCombination(Qt::AltModifier, Qt::Key(accessKey_.toUpper().unicode()))));
    invalidateLayout();
    updateGeometry();
    changed();
}

void GlintButton::setButtonStyle(int style) {
    if (style < 0 || style > 4)
        return;
    style_ = style;
    if (style == 3)
        transparentBG_ = false;
    applyGeometry();
    changed();
}

QPixmap GlintButton::Picture() const {
    if (!normalPicture_.bitmap.isNull())
        return normalPicture_.bitmap;
    return normalPicture_.icon.isNull() ? QPixmap()
                                        : normalPicture_.icon.pixmap(normalPicture_.ownSize());
}

void GlintButton::setPicture(const QPixmap &bitmap) {
    applyPicture({bitmap, {}});
}
void GlintButton::setPicture(const QIcon &icon) {
    applyPicture({{}, icon});
}

void GlintButton::applyPicture(const PictureSource &picture) {
    normalPicture_ = picture;
    ownPictureSize_ = picture.isNull() ? QSize(32, 32) : picture.ownSize();
    if (pictureSizeMode_ == 2)
        pictureDrawSize_ = ownPictureSize_;
    invalidatePictures();
    changed();
}

QPixmap GlintButton::PictureHover() const {
    if (!hoverPicture_.bitmap.isNull())
        return hoverPicture_.bitmap;
    return hoverPicture_.icon.isNull() ? QPixmap()
                                       : hoverPicture_.icon.pixmap(hoverPicture_.ownSize());
}

void GlintButton::setPictureHover(const QPixmap &bitmap) {
    hoverPicture_ = {bitmap, {}};
    invalidatePictures();
    changed();
}

void GlintButton::setPictureHover(const QIcon &icon) {
    hoverPicture_ = {{}, icon};
    invalidatePictures();
    changed();
}

void GlintButton::setPicturePosition(int position) {
    if (position < PictureAbove || position > PictureBelow)
        return;
    picturePosition_ = position;
    invalidateLayout();
    changed();
}

void GlintButton::setPictureSize(int mode) {
    if (mode < 0 || mode > 2)
        return;
    pictureSizeMode_ = mode;
    pictureDrawSize_ = DrawnPictureSize(mode, ownPictureSize_);
    invalidatePictures();
    changed();
}

void GlintButton::setPictureWidth(int width) {
    pictureDrawSize_.setWidth(width);
    invalidatePictures();
    changed();
}

void GlintButton::setPictureHeight(int height) {
    pictureDrawSize_.setHeight(height);
    invalidatePictures();
    changed();
}

void GlintButton::setMaskColor(uint color) {
    maskColor_ = color;
    invalidatePictures();
    changed();
}

void GlintButton::setTransparentBG(bool on) {
    transparentBG_ = on;
    changed();
}

void GlintButton::setBackColor(uint color) {
    backColor_ = color;
    changed();
}

void GlintButton::setForeColor(uint color) {
    foreColor_ = color;
    changed();
}

void GlintButton::setShowFocusRect(bool on) {
    showFocusRect_ = on;
    changed();
}

void GlintButton::setXPDefaultColors(bool on) {
    xpDefaultColors_ = on;
    changed();
}

void GlintButton::setXPColor_Hover(uint color) {
    xpColorHover_ = color;
    changed();
}

void GlintButton::setXPColor_Pressed(uint color) {
    xpColorPressed_ = color;
    changed();
}

void GlintButton::setXPShowBorderAlways(bool on) {
    xpShowBorderAlways_ = on;
    changed();
}

void GlintButton::setBEVEL(int bevel) {
    bevel_ = qint16(bevel);
    changed();
}

void GlintButton::setBEVELDEPTH(int depth) {
    bevelDepth_ = qint16(depth);
    changed();
}

void GlintButton::setDefCurHand(bool on) {
    defCurHand_ = on;
    updateCursor();
}

void GlintButton::setMousePointer(int pointer) {
    mousePointer_ = qint16(pointer);
    updateCursor();
}

void GlintButton::setMouseIcon(const QPixmap &icon) {
    mouseIcon_ = icon;
    updateCursor();
}

void GlintButton::setDefault(bool on) {
    default_ = on;
    changed();
}

QString GlintButton::version() const {
    return QStringLiteral("GlintButton %1.%2.%3")
        .arg(QUILLO_VERSION_MAJOR)
        .arg(QUILLO_VERSION_MINOR)
        .arg(QUILLO_VERSION_REVISION);
}

void GlintButton::updateCursor() {
    if (mousePointer_ == 99 && !mouseIcon_.isNull()) {
        setCursor(QCursor(mouseIcon_));
    } else if ((mousePointer_ == 0 || mousePointer_ == 99) && defCurHand_) {
        setCursor(Qt::PointingHandCursor);
    } else if (const int shape = CursorShapeOf(mousePointer_); shape >= 0) {
        setCursor(Qt::CursorShape(shape));
    } else {
        unsetCursor();
    }
}

void GlintButton::GoToURL() {
    const QUrl link = LinkToOpen(url_);
    if (!link.isValid())
        return;
    if (urlOpener())
        urlOpener()(link);
    else
        QDesktopServices::openUrl(link);
}

void GlintButton::setPointerPositionSource(PointerPositionSource source) {
    pointerSource() = std::move(source);
}
void GlintButton::setSoundPlayer(SoundPlayer player) {
    soundPlayer() = std::move(player);
}
void GlintButton::setUrlOpener(UrlOpener opener) {
    urlOpener() = std::move(opener);
}

void GlintButton::PlaySound(const QString &path) {
    // The program folder first, so a user's own sounds there win over the shipped ones.
    const QStringList folders = QStringList{ProgramFolder()} + ShippedFileFolders();
    const QString file = ResolveSoundPath(path, folders);
    if (file.isEmpty())
        return;
    if (soundPlayer())
        soundPlayer()(file);
    else
        playSoundFile(file);
}

QSize GlintButton::sizeHint() const {
    const QFontMetrics fm(font());
    const bool hasCaption = !text().isEmpty();
    const QSize t = hasCaption ? fm.size(Qt::TextShowMnemonic, text()) : QSize();
    int w = t.width() + 2 * (ContentInset + TextSideMargin) + 8;
    int h = t.height() + 2 * ContentInset + 4;
    if (!normalPicture_.isNull()) {
        const QSize p = pictureDrawSize_;
        const int gap = hasCaption ? PictureTextGap : 0;
        if (picturePosition_ == PictureAbove || picturePosition_ == PictureBelow) {
            h += p.height() + gap;
            w = std::max(w, p.width() + 2 * ContentInset + 4);
        } else {
            w += p.width() + gap;
            h = std::max(h, p.height() + 2 * ContentInset + 4);
        }
    }
    return QSize(std::max(w, 75), std::max(h, 23));
}

QSize GlintButton::minimumSizeHint() const {
    return QSize(10, 10);
}

// ---- Input ----------------------------------------------------------------------------
//
// Presses, releases and clicks are QAbstractButton's own, so every way of clicking (mouse,
// Space, click(), animateClick(), accessibility) gives the same clicked(); the Click with its
// sound and link follows from that one signal.

// Every clicked(), whichever way it came, is a Click: the sound, then Click, then the link.
void GlintButton::clickDone() {
    QPointer<GlintButton> self(this);
    if (!std::exchange(silentClick_, false))
        PlaySound(soundClick_);
    emit Click();
    if (self)
        GoToURL();
}

bool GlintButton::event(QEvent *e) {
    if (e->type() == QEvent::Shortcut) {
        // The access key clicks at once (not animated) and without a sound.
        if (isEnabled()) {
            QPointer<GlintButton> self(this);
            silentClick_ = true;
            click();
            if (self)
                silentClick_ = false;
        }
        return true;
    }
    return QAbstractButton::event(e);
}

// QAbstractButton presses with the left button only; here every button but the right one
// presses, so the others are handed to it as the left one.
void GlintButton::passAsLeftButton(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers shift) {
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent e(type, QPointF(pos), QPointF(mapToGlobal(pos)), Qt::LeftButton,
                  release ? Qt::NoButton : Qt::LeftButton, shift);
    if (release)
        QAbstractButton::mouseReleaseEvent(&e);
    else
        QAbstractButton::mousePressEvent(&e);
}

void GlintButton::mousePressEvent(QMouseEvent *e) {
    handlePress(e->button(), e->modifiers(), e->position().toPoint());
    e->accept();
}

void GlintButton::mouseDoubleClickEvent(QMouseEvent *e) {
    // The second press of a double-click is a press like the first, so its release clicks
    // again.
    handlePress(lastButton_, lastShift_, lastPos_);
    e->accept();
}

void GlintButton::handlePress(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos) {
    lastButton_ = button;
    lastShift_ = shift;
    lastPos_ = pos;
    QPointer<GlintButton> self(this);
    if (button != Qt::RightButton) {
        pressedAway_ = false;
        // Down, drawn pressed and pressed().
        passAsLeftButton(QEvent::MouseButtonPress, pos, shift);
        if (!self)
            return;
    }
    emit MouseDown(button, shift, pos.x(), pos.y());
}

void GlintButton::mouseReleaseEvent(QMouseEvent *e) {
    const Qt::MouseButton button = e->button();
    const Qt::KeyboardModifiers shift = e->modifiers();
    const QPoint pos = e->position().toPoint();
    e->accept();
    QPointer<GlintButton> self(this);
    pressedAway_ = false;
    if (button != Qt::RightButton) {
        // Inside: released(), clicked() and with it the Click; outside: just no longer down.
        passAsLeftButton(QEvent::MouseButtonRelease, pos, shift);
        if (!self)
            return;
    }
    emit MouseUp(button, shift, pos.x(), pos.y());
}

// No QAbstractButton::mouseMoveEvent: there a press ends the moment the pointer leaves. Here
// it lasts until the release, drawn as not pressed once the hover watch finds the pointer
// gone, and a release outside still clicks nothing.
void GlintButton::mouseMoveEvent(QMouseEvent *e) {
    const QPoint pos = e->position().toPoint();
    if (rect().contains(pos) && !hovered_)
        startHover(e->modifiers());
    emit MouseMove(e->buttons(), e->modifiers(), pos.x(), pos.y());
}

void GlintButton::startHover(Qt::KeyboardModifiers shift) {
    overTimer_.start();
    hovered_ = true;
    pressedAway_ = false; // a press that went on outside shows again
    if (!hoverPicture_.isNull())
        showHoverPicture_ = true;
    invalidateLayout();
    QPointer<GlintButton> self(this);
    emit MouseIn(shift);
    if (!self)
        return;
    update();
    PlaySound(soundOver_);
}

// OverTimer: the hover ends at the first tick that finds the pointer over another window.
void GlintButton::overTimerTick() {
    if (QApplication::widgetAt(pointerPosition()) == this)
        return;
    overTimer_.stop();
    hovered_ = false;
    showHoverPicture_ = false;
    invalidateLayout();
    // A press goes on while the pointer is away, but is drawn as not pressed.
    if (isDown())
        pressedAway_ = true;
    QPointer<GlintButton> self(this);
    emit MouseOut(lastShift_);
    if (self)
        update();
}

void GlintButton::keyPressEvent(QKeyEvent *e) {
    const bool space = e->key() == Qt::Key_Space;
    QPointer<GlintButton> self(this);
    if (space && !e->isAutoRepeat())
        spacePressSeen_ = true;
    // Any key already held (Space repeating, or another key) keeps Space from pressing again.
    if (space && !keyHeld_ && !e->isAutoRepeat()) {
        hovered_ = true;
        pressedAway_ = false;
        QAbstractButton::keyPressEvent(e); // down, drawn pressed and pressed()
        if (!self)
            return;
    }
    keyHeld_ = true;
    emit KeyDown(e->key(), e->modifiers());
    for (const QChar ch : e->text()) {
        if (!self)
            return;
        emit KeyPress(ch);
    }
    // Keys the button does not use go on to the window (Enter, Escape, shortcuts).
    if (self)
        e->setAccepted(space);
}

void GlintButton::keyReleaseEvent(QKeyEvent *e) {
    // Auto-repeat sends release/press pairs while the key stays down: not a release.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    const bool space = e->key() == Qt::Key_Space;
    QPointer<GlintButton> self(this);
    if (space) {
        hovered_ = false;
        update();
        // The release of a Space whose press came to this button clicks, even when another
        // held key kept it from showing pressed; one pressed elsewhere does not.
        if (std::exchange(spacePressSeen_, false)) {
            if (isDown())
                QAbstractButton::keyReleaseEvent(e); // released(), clicked()
            else
                click();
            if (!self)
                return;
        }
        // Space stands for a left-button release at the top-left corner.
        emit MouseUp(Qt::LeftButton, e->modifiers(), 0, 0);
        if (!self)
            return;
    }
    keyHeld_ = false;
    emit KeyUp(e->key(), e->modifiers());
    if (self)
        e->setAccepted(space);
}

void GlintButton::focusInEvent(QFocusEvent *e) {
    focused_ = true;
    update();
    QAbstractButton::focusInEvent(e);
}

void GlintButton::focusOutEvent(QFocusEvent *e) {
    focused_ = false;
    pressedAway_ = false;
    // The key's release goes to the new focus; without this the next Space would not press.
    keyHeld_ = false;
    spacePressSeen_ = false;
    QPointer<GlintButton> self(this);
    QAbstractButton::focusOutEvent(e); // ends the press with released(), but not for a popup
    if (!self)
        return;
    // The press ends with every loss of focus, a popup's too.
    if (isDown()) {
        setDown(false);
        emit released();
        if (!self)
            return;
    }
    update();
}

// ---- Geometry -------------------------------------------------------------------------

void GlintButton::resizeEvent(QResizeEvent *e) {
    QAbstractButton::resizeEvent(e);
    applyGeometry();
}

void GlintButton::applyGeometry() {
    // A button too small to use (a fresh one drawn as a dot) is given a usable size.
    if (width() < 10 || height() < 10) {
        resize(width() < 10 ? 100 : width(), height() < 10 ? 100 : height());
        if (width() < 10 || height() < 10)
            return;
    }
    if (style_ == 3)
        setMask(Style3Outline(size()));
    else
        clearMask();
    invalidateLayout();
    changed();
}

void GlintButton::changeEvent(QEvent *e) {
    switch (e->type()) {
    case QEvent::FontChange:
        invalidateLayout();
        updateGeometry();
        changed();
        break;
    case QEvent::PaletteChange:
        invalidatePictures();
        changed();
        break;
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    QAbstractButton::changeEvent(e);
}

void GlintButton::invalidateLayout() {
    layoutValid_ = false;
}

void GlintButton::changed() {
    ++faceVersion_;
    update();
}

void GlintButton::invalidatePictures() {
    pictureCache_.clear();
    invalidateLayout();
}

// ---- Painting -------------------------------------------------------------------------

// The face is painted off-screen and shown in one step. The last face is kept, so a repaint
// with nothing changed is a single copy.
void GlintButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (transparentBG_ && style_ != 3) {
        // The container shows through: nothing to keep.
        paintButton(p);
        return;
    }
    const FaceKey key{
        faceVersion_, size(),      devicePixelRatioF(), drawnPressed(),       hovered_,
        focused_,     isEnabled(), showHoverPicture_,   palette().cacheKey(), text()};
    if (face_.isNull() || !(key == faceKey_)) {
        face_ = QPixmap(size() * key.dpr);
        face_.setDevicePixelRatio(key.dpr);
        QPainter fp(&face_);
        paintButton(fp);
        faceKey_ = key;
    }
    p.drawPixmap(0, 0, face_);
}

void GlintButton::paintButton(QPainter &p) {
    const bool pressed = drawnPressed();
    paintBackground(p, pressed);
    if (style_ != 4)
        paintBorder(p, pressed);
    paintPicture(p, pressed);
    if (focused_ && showFocusRect_ && style_ != 3)
        paintFocusRect(p);
    paintCaption(p, pressed);
}

void GlintButton::paintBackground(QPainter &p, bool pressed) {
    if (style_ == 3)
        return; // the face is the border
    if (style_ == 2 && (pressed || hovered_)) {
        const QColor highlight = color(SystemColor(SysHighlight));
        QColor c;
        if (pressed)
            c = xpDefaultColors_ ? XPDefaultPressedColor(highlight) : color(xpColorPressed_);
        else
            c = xpDefaultColors_ ? XPDefaultHoverColor(highlight) : color(xpColorHover_);
        p.fillRect(rect(), c);
        return;
    }
    // A transparent background leaves the container's own background showing.
    if (!transparentBG_)
        p.fillRect(rect(), color(backColor_));
}

void GlintButton::paintBorder(QPainter &p, bool pressed) {
    const QSize s = size();
    switch (style_) {
    case 0:
    case 1: {
        const EdgeColors c{color(backColor_), color(SystemColor(SysButtonShadow)),
                           color(SystemColor(Sys3DHighlight)), color(SystemColor(Sys3DDarkShadow))};
        if (pressed)
            PaintEdge(p, s, EdgeKind::Sunken, bevel_, bevelDepth_, c);
        else if (style_ == 0 && (focused_ || default_))
            PaintEdge(p, s, EdgeKind::Default, bevel_, bevelDepth_, c);
        else if (style_ == 0 || hovered_)
            PaintEdge(p, s, EdgeKind::Raised, bevel_, bevelDepth_, c);
        else if (default_)
            PaintEdge(p, s, EdgeKind::Default, bevel_, bevelDepth_, c);
        break;
    }
    case 2:
        if (hovered_ || xpShowBorderAlways_)
            GlintFrame(p, 0, 0, s.width(), s.height(), color(foreColor_));
        break;
    case 3: {
        const Style3State state{isEnabled(), pressed, focused_, hovered_ && !pressed};
        const Style3Colors c{color(backColor_), color(SystemColor(Sys3DDarkShadow)),
                             xpDefaultColors_ ? FocusRingDefault : color(xpColorPressed_),
                             xpDefaultColors_ ? HoverRingDefault : color(xpColorHover_)};
        PaintStyle3Face(p, s, state, c);
        break;
    }
    default:
        break;
    }
}

const ContentLayout &GlintButton::contentLayout() const {
    if (layoutValid_ && layoutCaption_ == text())
        return layout_;
    layoutCaption_ = text();
    const bool hasCaption = !text().isEmpty();
    QSize block;
    if (hasCaption) {
        const int wrap = CaptionWrapWidth(size());
        const QRect r =
            QFontMetrics(font()).boundingRect(QRect(0, 0, wrap, 1 << 20), CaptionFlags, text());
        block = QSize(r.width() + 2 * TextSideMargin, r.height());
    }
    const bool hasPicture = !(showHoverPicture_ ? hoverPicture_.isNull() : normalPicture_.isNull());
    layout_ =
        LayOutContent(size(), block, hasCaption, pictureDrawSize_, hasPicture, picturePosition_);
    layoutValid_ = true;
    return layout_;
}

QPixmap GlintButton::preparedPicture(const PictureSource &picture, int kind) const {
    const QSize size = pictureDrawSize_;
    if (size.isEmpty())
        return {};
    QColor ink;
    if (kind == GreyPicture)
        ink = SilhouetteGrey;
    else if (kind == EmbossLightPicture)
        ink = color(SystemColor(Sys3DHighlight));
    else if (kind == EmbossDarkPicture)
        ink = color(SystemColor(SysButtonShadow));
    const QColor mask = color(maskColor_);
    const QString key = QStringLiteral("%1/%2x%3/%4/%5/%6")
                            .arg(picture.key())
                            .arg(size.width())
                            .arg(size.height())
                            .arg(mask.rgb())
                            .arg(kind)
                            .arg(ink.rgb());
    if (const auto it = pictureCache_.constFind(key); it != pictureCache_.cend())
        return it.value();

    const bool emboss = kind == EmbossLightPicture || kind == EmbossDarkPicture;
    QImage img;
    if (!picture.bitmap.isNull()) {
        // A bitmap loses its mask colour (or, for the disabled look, has it made white) and
        // is stretched from its own size.
        img = MaskedBitmap(picture.bitmap.toImage(), mask, emboss)
                  .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        img = picture.icon.pixmap(size, 1.0).toImage();
        if (img.size() != size)
            img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (kind == GreyPicture)
        img = Silhouette(img, ink);
    else if (emboss)
        img = EmbossShape(img, ink);
    const QPixmap pm = QPixmap::fromImage(img);
    pictureCache_.insert(key, pm);
    return pm;
}

void GlintButton::paintPicture(QPainter &p, bool pressed) {
    const PictureSource &picture =
        showHoverPicture_ && !hoverPicture_.isNull() ? hoverPicture_ : normalPicture_;
    if (picture.isNull())
        return;
    const QRect place = contentLayout().picture;
    if (place.isEmpty())
        return;
    const int off = PictureOffset(style_, hovered_, pressed);
    const QPoint at = place.topLeft() + QPoint(off, off);
    if (!isEnabled()) {
        p.drawPixmap(at + QPoint(1, 1), preparedPicture(picture, EmbossLightPicture));
        p.drawPixmap(at, preparedPicture(picture, EmbossDarkPicture));
        return;
    }
    // Style 2 lifts the picture on hover and leaves its grey shadow behind.
    if (style_ == 2 && hovered_ && !pressed)
        p.drawPixmap(place.topLeft(), preparedPicture(picture, GreyPicture));
    p.drawPixmap(at, preparedPicture(picture, NormalPicture));
}

void GlintButton::paintFocusRect(QPainter &p) {
    const QRect r = QRect(QPoint(4, 4), QPoint(width() - 5, height() - 5));
    if (r.isEmpty())
        return;
    const QBrush dots(color(foreColor_), Qt::Dense4Pattern);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), dots);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dots);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), dots);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dots);
}

void GlintButton::paintCaption(QPainter &p, bool pressed) {
    if (text().isEmpty())
        return;
    const QRect block = contentLayout().text;
    // Drawn in the full wrap width around the block's centre so the lines break exactly as
    // they were measured.
    const int wrap = CaptionWrapWidth(size());
    QRect r(block.x() + (block.width() - wrap) / 2, block.y(), wrap, block.height());
    if (pressed && style_ != 2)
        r.translate(1, 1);
    p.setFont(font());
    if (!isEnabled()) {
        p.setPen(color(SystemColor(Sys3DHighlight)));
        p.drawText(r.translated(1, 1), CaptionFlags, text());
        p.setPen(color(SystemColor(SysButtonShadow)));
        p.drawText(r, CaptionFlags, text());
        return;
    }
    p.setPen(color(foreColor_));
    p.drawText(r, CaptionFlags, text());
}
