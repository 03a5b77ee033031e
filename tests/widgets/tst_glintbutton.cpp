// GlintButton as a widget: its faces rendered to images, its input rules, the hover watch
// with a stubbed pointer position, sounds and links through stubbed hooks.

#include "widgets/glintbutton.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Colours set through setBackColor, setForeColor and setMaskColor are integers whose low byte is
// red, as the border check in style2HoverColourAndBorder shows: 0x0000FF draws as (255, 0, 0).
// White has all three bytes at 255, so byte order does not matter for it.
constexpr uint White = 0xFFFFFF;

// Grabs the widget's current rendering and converts it to RGB32, so pixelColor comparisons see
// opaque colours whatever format the grab produced.
QImage shot(QWidget &w) {
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Builds the event with both the local point and its global mapping, then delivers it
// synchronously with sendEvent. The button sees exactly the given button and held-buttons state,
// with no window system or event queue in between.
void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, QPoint pos,
               Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A press lists its own button as held, as a real press does.
void press(QWidget *w, Qt::MouseButton b, QPoint pos) {
    sendMouse(w, QEvent::MouseButtonPress, b, pos, b);
}
// A release reports nothing held, because the only button pressed has just come up.
void release(QWidget *w, Qt::MouseButton b, QPoint pos) {
    sendMouse(w, QEvent::MouseButtonRelease, b, pos, Qt::NoButton);
}
// Moves default to no button held; pressLeaveAndReturn passes LeftButton to drag with the button
// down.
void move(QWidget *w, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
    sendMouse(w, QEvent::MouseMove, Qt::NoButton, pos, held);
}

// Space carries the text " " as a real key event would. autoRepeat lets spaceHeldClicksOnce
// imitate a held key, which arrives as release and press pairs flagged as repeats.
void sendKey(QWidget *w, QEvent::Type type, Qt::Key key, bool autoRepeat) {
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent e(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The slots up to pictureSizes check drawing and properties; the rest check input, hover, sounds
// and links through the stubbed hooks installed in init.
class TestGlintButton : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before all tests, init before each test function and each data row,
    // and cleanup after each.
    void initTestCase();
    void init();
    void cleanup();

    void defaults();
    void style3Faces_data();
    void style3Faces();
    void style3CutCorners();
    void style2HoverColourAndBorder();
    void maskColourLeftOut();
    void pictureSizes();

    void mouseClicks_data();
    void mouseClicks();
    void doubleClickIsTwoClicks();
    void pressLeaveAndReturn();
    void hoverEndsThroughTimer();
    void spaceHeldClicksOnce();
    void accessKeyClicksWithoutSound();
    void disabledTakesNoInput();
    void linksOpenedSafely();
    void clickHandlerMayDeleteButton();
    void everyWayClicksAlike_data();
    void everyWayClicksAlike();
    void pressEndedWithoutClick_data();
    void pressEndedWithoutClick();

private:
    // A shown window with one 200 x 40 button at (10, 10).
    void makeButton(int style = 3);

    // host_ is the parent of button_, so deleting host_ in cleanup also deletes the button;
    // button_ is only a view and is never deleted on its own, except by the Click handler in
    // clickHandlerMayDeleteButton.
    QWidget *host_ = nullptr;
    GlintButton *button_ = nullptr;
    // Global position returned by the stubbed pointer source. Tests set it before sending a move,
    // so the hover watch and the move event agree on where the pointer is.
    QPoint pointer_;
    // Paths handed to the stubbed sound player, one entry per play, in order.
    QStringList sounds_;
    // URLs handed to the stubbed opener; an empty list means no link was opened.
    QList<QUrl> opened_;
    // Lives for the whole run, so the two empty sound files made in initTestCase stay on disk for
    // every test.
    QTemporaryDir soundDir_;
    QString overSound_;
    QString clickSound_;
};

// Creates two empty files so that the SoundOver and SoundClick paths set by makeButton name files
// that exist. The QVERIFYs abort the whole run if the folder or a file cannot be made.
void TestGlintButton::initTestCase() {
    QVERIFY(soundDir_.isValid());
    overSound_ = soundDir_.filePath("over.wav");
    clickSound_ = soundDir_.filePath("click.wav");
    for (const QString &path : {overSound_, clickSound_}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void TestGlintButton::init() {
    sounds_.clear();
    opened_.clear();
    // Far outside any window, so no button counts as hovered until a test moves this point over
    // it.
    pointer_ = QPoint(-1000, -1000);
    // The lambdas capture this, so they read and write the current fixture's members. cleanup
    // replaces them with empty functions before the next test.
    GlintButton::setPointerPositionSource([this] { return pointer_; });
    GlintButton::setSoundPlayer([this](const QString &path) { sounds_ << path; });
    GlintButton::setUrlOpener([this](const QUrl &url) { opened_ << url; });
}

void TestGlintButton::cleanup() {
    delete host_;
    host_ = nullptr;
    button_ = nullptr;
    // The hooks are reset only after host_ is deleted, so a button being destroyed can still reach
    // them.
    GlintButton::setPointerPositionSource({});
    GlintButton::setSoundPlayer({});
    GlintButton::setUrlOpener({});
}

void TestGlintButton::makeButton(int style) {
    host_ = new QWidget;
    host_->resize(220, 60);
    button_ = new GlintButton(host_);
    button_->setGeometry(10, 10, 200, 40);
    button_->setButtonStyle(style);
    button_->setSoundOver(overSound_);
    button_->setSoundClick(clickSound_);
    host_->show();
    // Waits until the window is really on screen, so grabs, focus and global mapping match what
    // the tests expect.
    QVERIFY(QTest::qWaitForWindowExposed(host_));
    button_->clearFocus(); // the shown window gave it the focus
}

void TestGlintButton::defaults() {
    // A new button looks like the desktop's own: its face and caption in the palette's
    // button colours, with the hand cursor.
    GlintButton shown;
    // The button is never shown; grab still renders it at this size.
    shown.resize(120, 30);
    shown.setCaption("W");
    const QImage face = shot(shown);
    // Compares RGB only: rgb() drops any alpha difference between the palette colour and the
    // grabbed pixel.
    QCOMPARE(face.pixelColor(10, 15), QColor(shown.palette().color(QPalette::Button).rgb()));
    // Scans the horizontal band x = 40 to 79 on every row for any pixel in the button-text colour.
    // A centred "W" on a 120-pixel face falls within it.
    bool captionInButtonText = false;
    const QColor text(shown.palette().color(QPalette::ButtonText).rgb());
    for (int y = 0; y < face.height() && !captionInButtonText; ++y)
        for (int x = 40; x < 80 && !captionInButtonText; ++x)
            captionInButtonText = face.pixelColor(x, y) == text;
    QVERIFY(captionInButtonText);
    QCOMPARE(shown.cursor().shape(), Qt::PointingHandCursor);

    // A second, separate button, used only for its properties.
    GlintButton b;
    // Without a caption of its own the button shows its name.
    b.setObjectName("GlintButton4");
    QCOMPARE(b.Caption(), QString("GlintButton4"));
    // After an explicit empty caption, renaming the button does not bring the name back as its
    // caption.
    b.setCaption("");
    b.setObjectName("Other");
    QCOMPARE(b.Caption(), QString());

    // Style 3 turns the transparent background off; invalid values change nothing.
    b.setTransparentBG(true);
    b.setButtonStyle(3);
    QVERIFY(!b.TransparentBG());
    // Out-of-range style 5 and picture position 4 are ignored, so the earlier style 3 and the
    // default position 1 remain.
    b.setButtonStyle(5);
    b.setPicturePosition(4);
    QCOMPARE(b.ButtonStyle(), 3);
    QCOMPARE(b.PicturePosition(), 1);
    // Writing through the property system does not replace the version text.
    b.setProperty("version", "x");
    QVERIFY(b.version().startsWith("GlintButton "));
}

void TestGlintButton::style3Faces_data() {
    // Each row names a state, a pixel in button coordinates and its colour. The rows match
    // ShadeColor in tst_glintlogic: the bottom edge is white shaded by -48 (255 - 48 = 207; blue
    // 255 * -48 / 192 = -63.75, truncated to -63, gives 192), the right edge by -36, disabled fill
    // by -24, hover bottom is the ring shaded by -40 and the focus top is the ring shaded by +65
    // with blue capped.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    // BackColor white: base (255, 255, 255). Focus ring (140, 170, 230), hover ring
    // (225, 153, 71).
    QTest::newRow("normal gradient, -22.5 to -22")
        << "normal" << QPoint(100, 36) << QColor(233, 233, 226);
    QTest::newRow("normal bottom edge") << "normal" << QPoint(100, 38) << QColor(207, 207, 192);
    QTest::newRow("normal top edge") << "normal" << QPoint(100, 1) << QColor(255, 255, 255);
    QTest::newRow("normal right edge") << "normal" << QPoint(198, 20) << QColor(219, 219, 208);
    // 140 + 65 = 205, 170 + 65 = 235, and blue 230 + 230 * 65 / 192 = 230 + 77 = 307, capped to
    // 255.
    QTest::newRow("focus ring top") << "focused" << QPoint(100, 1) << QColor(205, 235, 255);
    QTest::newRow("focus ring frame") << "focused" << QPoint(1, 20) << QColor(140, 170, 230);
    QTest::newRow("hover ring bottom") << "hovered" << QPoint(100, 38) << QColor(185, 113, 57);
    QTest::newRow("hover ring side") << "hovered" << QPoint(2, 20) << QColor(245, 173, 78);
    // Pressed: dark (223, 223, 213); row 20 is i = 20, -7.5 rounds to -8.
    QTest::newRow("pressed gradient") << "pressed" << QPoint(100, 20) << QColor(215, 215, 205);
    // The pressed dark base shaded by -32: 223 - 32 = 191, and blue 213 * -32 / 192 = -35.5,
    // truncated to -35, gives 178.
    QTest::newRow("pressed top edge") << "pressed" << QPoint(100, 1) << QColor(191, 191, 178);
    QTest::newRow("disabled fill") << "disabled" << QPoint(100, 20) << QColor(231, 231, 224);
    // White shaded by -84 for the frame and by -72 at the corner pixel: blue 255 * -84 / 192
    // truncates to -111, which gives 144.
    QTest::newRow("disabled frame") << "disabled" << QPoint(0, 20) << QColor(171, 171, 144);
    QTest::newRow("disabled corner") << "disabled" << QPoint(1, 1) << QColor(183, 183, 160);
}

void TestGlintButton::style3Faces() {
    QFETCH(QString, state);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    makeButton(3);
    // No caption, so no text covers the sampled pixels.
    button_->setCaption("");
    button_->setBackColor(White);
    if (state == "focused") {
        // The FocusIn event is sent straight to the button, so it draws the focus ring without any
        // real change of window focus.
        QFocusEvent fe(QEvent::FocusIn);
        QApplication::sendEvent(button_, &fe);
    } else if (state == "hovered") {
        // The stubbed pointer is placed first so the hover watch sees it over the button when the
        // move arrives.
        pointer_ = button_->mapToGlobal(QPoint(100, 20));
        move(button_, QPoint(100, 20));
        QVERIFY(button_->isHovered());
    } else if (state == "pressed") {
        // The left button stays down; the grab shows the pressed face.
        press(button_, Qt::LeftButton, QPoint(100, 20));
    } else if (state == "disabled") {
        button_->setEnabled(false);
    }
    const QImage img = shot(*button_);
    QCOMPARE(img.size(), QSize(200, 40));
    QCOMPARE(img.pixelColor(at), expected);
    // The outline is checked in every state except disabled, whose frame row gives its own colour.
    if (state != "disabled") {
        // The outline is the palette's 3D dark shadow.
        const QColor outline(button_->palette().color(QPalette::Active, QPalette::Shadow).rgb());
        QCOMPARE(img.pixelColor(100, 0), outline);
        QCOMPARE(img.pixelColor(1, 38), outline);
    }
}

// The three pixels at each corner are outside the button and show the container.
void TestGlintButton::style3CutCorners() {
    makeButton(3);
    // A red container background, filled automatically, shows through wherever the button's mask
    // leaves a pixel out.
    QPalette pal = host_->palette();
    pal.setColor(QPalette::Window, Qt::red);
    host_->setPalette(pal);
    host_->setAutoFillBackground(true);
    button_->setBackColor(White);
    const QImage img = shot(*host_);
    // Button corners in host coordinates: the button spans (10, 10) to (209, 49), and the first
    // three points are its top-left cut.
    for (const QPoint &corner : {QPoint(10, 10), QPoint(11, 10), QPoint(10, 11), QPoint(209, 10),
                                 QPoint(209, 49), QPoint(208, 49)})
        QCOMPARE(img.pixelColor(corner), QColor(Qt::red));
    QVERIFY(img.pixelColor(12, 10) != QColor(Qt::red));
    QVERIFY(img.pixelColor(11, 11) != QColor(Qt::red));
    // Bottom-right corner in button coordinates, (199, 39), is also outside the mask.
    QVERIFY(!button_->mask().contains(QPoint(199, 39)));

    // Style 2 drops the mask entirely.
    button_->setButtonStyle(2);
    QVERIFY(button_->mask().isEmpty());
    // The mask is rebuilt for the new 120 x 30 size on switching back to style 3: (119, 29) is
    // cut, while (117, 29) is kept because only three pixels per corner are cut.
    button_->resize(120, 30);
    button_->setButtonStyle(3);
    QVERIFY(!button_->mask().contains(QPoint(119, 29)));
    QVERIFY(button_->mask().contains(QPoint(117, 29)));
}

// Style 2 hovered: built-in hover colour from the highlight, border in ForeColor; the
// picture lifts by 3 and leaves a grey shadow.
void TestGlintButton::style2HoverColourAndBorder() {
    makeButton(2);
    QPalette pal = button_->palette();
    // Sets a known highlight, (0, 120, 200), from which the hover and pressed fills are derived.
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 120, 200));
    button_->setPalette(pal);
    button_->setCaption("");
    // In the integer's byte order this is red; the hovered border below is drawn in it.
    button_->setForeColor(0x0000FF);
    QPixmap pic(32, 32);
    pic.fill(QColor(0, 200, 0));
    // A 32 x 32 picture is centred in 200 x 40 at ((200 - 32) / 2, (40 - 32) / 2) = (84, 4).
    button_->setPicture(pic);

    QImage img = shot(*button_);
    QCOMPARE(img.pixelColor(0, 20), QColor(button_->palette().color(QPalette::Button).rgb()));
    QCOMPARE(img.pixelColor(84, 4), QColor(0, 200, 0)); // centred picture, no offset

    // The pointer is placed over the button before the move so the button becomes hovered.
    pointer_ = button_->mapToGlobal(QPoint(5, 5));
    move(button_, QPoint(5, 5));
    img = shot(*button_);
    QCOMPARE(img.pixelColor(100, 0), QColor(255, 0, 0));      // border
    // Highlight (0, 120, 200) plus (171, 154, 108) gives 171, 274 and 308, capped to (171, 255,
    // 255).
    QCOMPARE(img.pixelColor(5, 20), QColor(171, 255, 255));   // hover: +171, +154, +108 capped
    // Lifted by 3, the picture starts at (81, 1), whose top-left pixel is green.
    QCOMPARE(img.pixelColor(81, 1), QColor(0, 200, 0));       // lifted picture
    // (115, 35) lies in the picture's resting area (84 to 115, 4 to 35) but outside its lifted
    // area (81 to 112, 1 to 32), so it shows the grey shadow.
    QCOMPARE(img.pixelColor(115, 35), QColor(146, 146, 146)); // its shadow

    // 0 + 156 = 156, and 120 + 139 = 259 is capped to 255.
    press(button_, Qt::LeftButton, QPoint(5, 5));
    img = shot(*button_);
    QCOMPARE(img.pixelColor(5, 20), QColor(156, 255, 255)); // pressed: +156, +139, +108
    QCOMPARE(img.pixelColor(84, 4), QColor(0, 200, 0));     // no offset in style 2
}

void TestGlintButton::maskColourLeftOut() {
    // Style 4 is used to check mask colours on a plain fill.
    makeButton(4);
    button_->setCaption("");
    button_->setBackColor(0x00FF00);
    QImage bmp(16, 16, QImage::Format_RGB32);
    bmp.fill(QColor(200, 0, 0));
    // An 8 x 8 black square at (4, 4) inside a red 16 x 16 picture. Stretched by 2, it covers (92,
    // 12) to (107, 27) on the button, which contains (100, 20).
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            bmp.setPixelColor(x, y, Qt::black);
    button_->setPicture(QPixmap::fromImage(bmp)); // stretched to 32 x 32 at (84, 4)
    QImage img = shot(*button_);
    QCOMPARE(img.pixelColor(85, 5), QColor(200, 0, 0));
    // The mask colour still has its default here, and black pixels are not drawn, so the green
    // BackColor shows through.
    QCOMPARE(img.pixelColor(100, 20), QColor(0, 255, 0)); // black left out
    // The low byte is red, so this is (200, 0, 0): the red is now left out and the black square is
    // drawn.
    button_->setMaskColor(0x0000C8);                      // now the red is left out
    img = shot(*button_);
    QCOMPARE(img.pixelColor(85, 5), QColor(0, 255, 0));
    QCOMPARE(img.pixelColor(100, 20), QColor(0, 0, 0));
}

void TestGlintButton::pictureSizes() {
    GlintButton b;
    // Size 2 with no picture yet reports 32 x 32.
    b.setPictureSize(2);
    QCOMPARE(QSize(b.PictureWidth(), b.PictureHeight()), QSize(32, 32));
    // With a picture, size 2 reports the picture's own 48 x 20.
    b.setPicture(QPixmap(48, 20));
    QCOMPARE(QSize(b.PictureWidth(), b.PictureHeight()), QSize(48, 20));
    b.setPictureSize(0);
    QCOMPARE(QSize(b.PictureWidth(), b.PictureHeight()), QSize(16, 16));
    b.setPictureSize(1);
    QCOMPARE(QSize(b.PictureWidth(), b.PictureHeight()), QSize(32, 32));
    // Clearing the picture makes size 2 fall back to 32 x 32, which pictureOwnSize also reports.
    b.setPicture(QPixmap());
    b.setPictureSize(2);
    QCOMPARE(b.pictureOwnSize(), QSize(32, 32));
    QCOMPARE(QSize(b.PictureWidth(), b.PictureHeight()), QSize(32, 32));
}

void TestGlintButton::mouseClicks_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("showsPressed");
    QTest::addColumn<int>("clicks");
    // (199, 39) is the last pixel of the rectangle and lies outside the style-3 mask, yet it
    // counts as inside for the release.
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(199, 39) << true << 1;
    // (200, 20) is one pixel past the right edge, so the release is outside.
    QTest::newRow("left outside right") << int(Qt::LeftButton) << QPoint(200, 20) << true << 0;
    QTest::newRow("left outside above") << int(Qt::LeftButton) << QPoint(20, -1) << true << 0;
    // The right button neither draws pressed nor clicks; the middle button does both.
    QTest::newRow("right inside") << int(Qt::RightButton) << QPoint(20, 20) << false << 0;
    QTest::newRow("middle inside") << int(Qt::MiddleButton) << QPoint(20, 20) << true << 1;
}

// A click completes on a release inside; a release outside gives no sound, no Click and no
// link but still MouseUp. The right button never presses.
void TestGlintButton::mouseClicks() {
    QFETCH(int, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, showsPressed);
    QFETCH(int, clicks);
    makeButton(3);
    // Every completed click opens this link, so opened_ counts clicks.
    button_->setURL("https://example.org/");
    QSignalSpy click(button_, &GlintButton::Click);
    QSignalSpy qtClicked(button_, &QAbstractButton::clicked);
    QSignalSpy down(button_, &GlintButton::MouseDown);
    QSignalSpy up(button_, &GlintButton::MouseUp);
    const auto b = Qt::MouseButton(button);

    press(button_, b, QPoint(20, 20));
    QCOMPARE(button_->isDown(), showsPressed);
    QCOMPARE(down.count(), 1);
    release(button_, b, releaseAt);
    QVERIFY(!button_->isDown());
    QCOMPARE(click.count(), clicks);
    QCOMPARE(qtClicked.count(), clicks);
    QCOMPARE(opened_.size(), clicks);
    QCOMPARE(sounds_, clicks ? QStringList{clickSound_} : QStringList());
    QCOMPARE(up.count(), 1);
    // The third MouseUp argument carries the release x, so 199, 200 or 20 as in the row.
    QCOMPARE(up.at(0).at(2).toInt(), releaseAt.x());
}

void TestGlintButton::doubleClickIsTwoClicks() {
    makeButton(3);
    QSignalSpy click(button_, &GlintButton::Click);
    press(button_, Qt::LeftButton, QPoint(20, 20));
    release(button_, Qt::LeftButton, QPoint(20, 20));
    // Qt's order for a double click is press, release, double-click, release. The double-click
    // event presses the button again, so the second release clicks too.
    sendMouse(button_, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(20, 20), Qt::LeftButton);
    QVERIFY(button_->isDown());
    release(button_, Qt::LeftButton, QPoint(20, 20));
    QCOMPARE(click.count(), 2);
}

// Pressing, leaving with the button held and coming back: unpressed while outside, pressed
// again inside; the release inside clicks.
void TestGlintButton::pressLeaveAndReturn() {
    makeButton(3);
    button_->setCaption("");
    button_->setBackColor(White);
    const QPoint inside(100, 20);
    const QColor pressedFace(215, 215, 205);
    QSignalSpy click(button_, &GlintButton::Click);
    QSignalSpy out(button_, &GlintButton::MouseOut);

    // Hover starts first, so the later leave is a hover change as well as a drag.
    pointer_ = button_->mapToGlobal(inside);
    move(button_, inside);
    press(button_, Qt::LeftButton, inside);
    QCOMPARE(shot(*button_).pixelColor(inside), pressedFace);

    pointer_ = button_->mapToGlobal(QPoint(300, 20));
    // Dragging out with the button held. MouseOut arrives through the hover watch, so QTRY waits
    // for it.
    move(button_, QPoint(300, 20), Qt::LeftButton);
    QTRY_COMPARE(out.count(), 1);
    // The press is still held (isDown stays true) while the face is drawn normal.
    QVERIFY(button_->isDown());
    QCOMPARE(shot(*button_).pixelColor(inside),
             QColor(243, 243, 240)); // normal row 20, -12.5 to -12

    // Coming back with the button held draws the pressed face again, and the release there clicks.
    pointer_ = button_->mapToGlobal(inside);
    move(button_, inside, Qt::LeftButton);
    QCOMPARE(shot(*button_).pixelColor(inside), pressedFace);
    release(button_, Qt::LeftButton, inside);
    QCOMPARE(click.count(), 1);
}

// The hover starts on the first move inside and ends at the first OverTimer tick that finds
// the pointer elsewhere; the hover picture is shown meanwhile.
void TestGlintButton::hoverEndsThroughTimer() {
    makeButton(3);
    button_->setCaption("");
    button_->setBackColor(White);
    QPixmap normal(32, 32), hover(32, 32);
    normal.fill(QColor(1, 2, 3));
    hover.fill(QColor(4, 5, 6));
    button_->setPicture(normal);
    button_->setPictureHover(hover);
    QSignalSpy in(button_, &GlintButton::MouseIn);
    QSignalSpy out(button_, &GlintButton::MouseOut);
    QSignalSpy moved(button_, &GlintButton::MouseMove);

    // The pointer is placed inside before the moves; two moves give one MouseIn but two MouseMove.
    pointer_ = button_->mapToGlobal(QPoint(50, 20));
    move(button_, QPoint(50, 20));
    move(button_, QPoint(60, 20));
    QCOMPARE(in.count(), 1);
    QCOMPARE(moved.count(), 2);
    // The hover watch's timer runs while the button is hovered.
    QVERIFY(button_->isOverTimerActive());
    QCOMPARE(sounds_, QStringList{overSound_}); // SoundOver, once
    // (100, 20) lies in the centred picture at (84, 4) to (115, 35), which now shows the hover
    // picture.
    QCOMPARE(shot(*button_).pixelColor(100, 20), QColor(4, 5, 6));

    QTest::qWait(50); // several ticks with the pointer still over the button
    QVERIFY(button_->isHovered());
    QCOMPARE(out.count(), 0);

    // A pointer over the cut corner is over the container, not the button.
    pointer_ = host_->mapToGlobal(QPoint(10, 10));
    // No event is sent; only a timer tick can notice the pointer has left.
    QTRY_COMPARE(out.count(), 1);
    QVERIFY(!button_->isHovered());
    QVERIFY(!button_->isOverTimerActive());
    QCOMPARE(shot(*button_).pixelColor(100, 20), QColor(1, 2, 3));
    // Once the hover has ended and the timer has stopped, no further MouseOut comes.
    QTest::qWait(30);
    QCOMPARE(out.count(), 1);
}

// Holding Space presses once (key repeat changes nothing) and the release clicks once.
void TestGlintButton::spaceHeldClicksOnce() {
    makeButton(3);
    button_->setURL("www.example.org");
    QSignalSpy click(button_, &GlintButton::Click);
    QSignalSpy keyDown(button_, &GlintButton::KeyDown);
    QSignalSpy keyUp(button_, &GlintButton::KeyUp);
    QSignalSpy keyPress(button_, &GlintButton::KeyPress);

    // A first Space press shows the button down and also marks it hovered.
    sendKey(button_, QEvent::KeyPress, Qt::Key_Space, false);
    QVERIFY(button_->isDown());
    QVERIFY(button_->isHovered());
    // Each auto-repeated release and press pair leaves it down and clicks nothing.
    for (int i = 0; i < 3; ++i) {
        sendKey(button_, QEvent::KeyRelease, Qt::Key_Space, true);
        sendKey(button_, QEvent::KeyPress, Qt::Key_Space, true);
        QVERIFY(button_->isDown());
    }
    QCOMPARE(click.count(), 0);
    sendKey(button_, QEvent::KeyRelease, Qt::Key_Space, false);
    QVERIFY(!button_->isDown());
    QVERIFY(!button_->isHovered());
    QCOMPARE(click.count(), 1);
    QCOMPARE(opened_, QList<QUrl>{QUrl("http://www.example.org")});
    QCOMPARE(sounds_, QStringList{clickSound_});
    // Four KeyDown and four KeyPress (the first press plus three repeats), but one KeyUp: the
    // repeated releases emit none.
    QCOMPARE(keyDown.count(), 4);
    QCOMPARE(keyPress.count(), 4);
    QCOMPARE(keyUp.count(), 1);

    // Another key held first: Space then does not press, but its release still clicks.
    sendKey(button_, QEvent::KeyPress, Qt::Key_A, false);
    sendKey(button_, QEvent::KeyPress, Qt::Key_Space, false);
    QVERIFY(!button_->isDown());
    sendKey(button_, QEvent::KeyRelease, Qt::Key_Space, false);
    QCOMPARE(click.count(), 2);
}

void TestGlintButton::accessKeyClicksWithoutSound() {
    makeButton(3);
    // A relative path that is resolved against the folder named by QUILLO_HOME.
    button_->setSoundClick("./resources/click.wav");
    // The old value is saved so it can be put back at the end.
    const QByteArray oldHome = qgetenv("QUILLO_HOME");
    QTemporaryDir home;
    qputenv("QUILLO_HOME", home.path().toUtf8());
    QDir(home.path()).mkpath("resources");
    // An empty file makes the resolved path exist.
    QFile(home.filePath("resources/click.wav")).open(QIODevice::WriteOnly);

    // The first single & marks б; && is a literal ampersand and does not mark the x. The access
    // key is lower case, and the shortcut is Alt with the upper-case letter.
    button_->setCaption("Вы&бор && &x");
    QCOMPARE(button_->accessKey(), QChar(u'б'));
    QCOMPARE(button_->shortcut(), QKeySequence(Qt::ALT | Qt::Key(QChar(u'Б').unicode())));

    button_->setCaption("A && &Xyz");
    QSignalSpy click(button_, &GlintButton::Click);
    // The shortcut is only delivered to an active window.
    QApplication::setActiveWindow(host_);
    QVERIFY(QTest::qWaitForWindowActive(host_));
    // Alt+X triggers the &X of the caption.
    QTest::keyClick(host_, Qt::Key_X, Qt::AltModifier);
    QCOMPARE(click.count(), 1);
    // The access-key click leaves the button up and plays no sound.
    QVERIFY(!button_->isDown());
    QVERIFY(sounds_.isEmpty());

    // A mouse click plays the click sound found in the program folder.
    press(button_, Qt::LeftButton, QPoint(5, 5));
    release(button_, Qt::LeftButton, QPoint(5, 5));
    QCOMPARE(sounds_, QStringList{home.filePath("resources/click.wav")});

    // A caption with only && has no access key, and its shortcut is cleared.
    button_->setCaption("Save && close");
    QVERIFY(button_->accessKey().isNull());
    QVERIFY(button_->shortcut().isEmpty());
    qputenv("QUILLO_HOME", oldHome);
}

void TestGlintButton::disabledTakesNoInput() {
    makeButton(3);
    button_->setEnabled(false);
    QSignalSpy click(button_, &GlintButton::Click);
    QSignalSpy down(button_, &GlintButton::MouseDown);
    // A disabled button reacts to no press, release or move: no MouseDown, no Click and no hover.
    press(button_, Qt::LeftButton, QPoint(5, 5));
    release(button_, Qt::LeftButton, QPoint(5, 5));
    move(button_, QPoint(6, 6));
    QCOMPARE(down.count(), 0);
    QCOMPARE(click.count(), 0);
    QVERIFY(!button_->isDown() && !button_->isHovered());
}

void TestGlintButton::linksOpenedSafely() {
    makeButton(3);
    // Each pair is a URL and the text opened for it; an empty text means nothing is opened. Only
    // the mailto link is opened.
    const QList<QPair<QString, QString>> cases{
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"file:///etc/passwd", ""},
        {"", ""},
        {"javascript:alert(1)", ""},
    };
    for (const auto &[url, expected] : cases) {
        // Cleared per case so each comparison sees only this click.
        opened_.clear();
        button_->setURL(url);
        press(button_, Qt::LeftButton, QPoint(5, 5));
        release(button_, Qt::LeftButton, QPoint(5, 5));
        QCOMPARE(opened_.isEmpty() ? QString() : opened_.first().toString(), expected);
    }
}

// A Click handler may delete the button: nothing after it touches the button.
void TestGlintButton::clickHandlerMayDeleteButton() {
    makeButton(3);
    button_->setURL("https://example.org/");
    // The handler deletes the button during Click; button_ is set to null so cleanup does not
    // touch it.
    connect(button_, &GlintButton::Click, this, [this] {
        delete button_;
        button_ = nullptr;
    });
    press(button_, Qt::LeftButton, QPoint(5, 5));
    release(button_, Qt::LeftButton, QPoint(5, 5));
    QVERIFY(!button_);
    // The link is not opened once the handler has deleted the button.
    QVERIFY(opened_.isEmpty());
}

// The ways a click can be started in everyWayClicksAlike.
enum class Way { Mouse, ClickCall, AnimateClick, Space, Accessibility, AccessKey };

void TestGlintButton::everyWayClicksAlike_data() {
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("sound");
    const struct {
        const char *name;
        Way way;
        bool sound;
    } ways[] = {
        {"mouse", Way::Mouse, true},
        {"click()", Way::ClickCall, true},
        {"animateClick()", Way::AnimateClick, true},
        {"Space", Way::Space, true},
        {"accessibility press", Way::Accessibility, true},
        {"access key", Way::AccessKey, false}, // the one click without the sound
    };
    // Each way runs once plain and once checkable, except accessibility when checkable.
    for (const auto &w : ways)
        for (const bool checkable : {false, true}) {
            // Accessibility offers a checkable button "toggle", which is not a click.
            if (checkable && w.way == Way::Accessibility)
                continue;
            QTest::addRow("%s%s", w.name, checkable ? ", checkable" : "")
                << w.way << checkable << w.sound;
        }
}

// However the button is clicked, Qt's signals come in Qt's order, down from pressed() until
// released(), and the click is one Click with its sound and link; a checkable button checks.
void TestGlintButton::everyWayClicksAlike() {
    QFETCH(Way, way);
    QFETCH(bool, checkable);
    QFETCH(bool, sound);
    makeButton(3);
    button_->setCaption("&Xyz");
    button_->setURL("https://example.org/");
    button_->setCheckable(checkable);
    QStringList seen;
    // Reads isDown when each signal fires, so the log shows whether the button was down at that
    // moment.
    const auto down = [this] { return button_->isDown() ? " down" : " up"; };
    connect(button_, &QAbstractButton::pressed, this, [&] { seen << QString("pressed") + down(); });
    connect(button_, &QAbstractButton::released, this,
            [&] { seen << QString("released") + down(); });
    connect(button_, &QAbstractButton::toggled, this,
            [&](bool on) { seen << QString("toggled %1").arg(on); });
    connect(button_, &GlintButton::Click, this, [&] { seen << "Click"; });
    connect(button_, &QAbstractButton::clicked, this,
            [&](bool on) { seen << QString("clicked %1").arg(on); });

    switch (way) {
    case Way::Mouse:
        QTest::mouseClick(button_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        break;
    case Way::ClickCall:
        button_->click();
        break;
    case Way::AnimateClick:
        // animateClick shows the button down at once and finishes later; QTRY_VERIFY below waits
        // for the Click.
        button_->animateClick();
        QVERIFY(button_->isDown());
        break;
    case Way::Space:
        QTest::keyClick(button_, Qt::Key_Space);
        break;
    case Way::Accessibility: {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button_);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    case Way::AccessKey:
        QApplication::setActiveWindow(host_);
        QVERIFY(QTest::qWaitForWindowActive(host_));
        QTest::keyClick(host_, Qt::Key_X, Qt::AltModifier);
        break;
    }
    QTRY_VERIFY(seen.contains("Click"));

    // The expected order is pressed while down, toggled if checkable, released while up, then
    // Click, then clicked carrying the checked state.
    QStringList expected{"pressed down"};
    if (checkable)
        expected << "toggled 1";
    expected << "released up"
             << "Click" << QString("clicked %1").arg(checkable);
    QCOMPARE(seen, expected);
    QVERIFY(!button_->isDown());
    QCOMPARE(button_->isChecked(), checkable);
    // Every way plays the click sound except the access key, and every way opens the link once.
    QCOMPARE(sounds_, sound ? QStringList{clickSound_} : QStringList());
    QCOMPARE(opened_, QList<QUrl>{QUrl("https://example.org/")});
}

// Ways a press ends without a click in pressEndedWithoutClick.
enum class PressEnd { FocusLost, FocusLostToPopup, SpaceFromElsewhere };

void TestGlintButton::pressEndedWithoutClick_data() {
    QTest::addColumn<PressEnd>("end");
    QTest::addColumn<int>("releases");
    QTest::newRow("focus lost while the mouse is down") << PressEnd::FocusLost << 1;
    QTest::newRow("focus lost to a popup") << PressEnd::FocusLostToPopup << 1;
    // A Space release whose press went elsewhere: no press happened here, so no released().
    QTest::newRow("Space pressed elsewhere, released here") << PressEnd::SpaceFromElsewhere << 0;
}

// A press that ended before its release (released() once, drawn up) and a Space release whose
// press went to another widget click nothing.
void TestGlintButton::pressEndedWithoutClick() {
    QFETCH(PressEnd, end);
    QFETCH(int, releases);
    makeButton(3);
    button_->setURL("https://example.org/");
    QSignalSpy click(button_, &GlintButton::Click);
    QSignalSpy released(button_, &QAbstractButton::released);
    QSignalSpy up(button_, &GlintButton::MouseUp);

    if (end == PressEnd::SpaceFromElsewhere) {
        // Only the release reaches the button.
        sendKey(button_, QEvent::KeyRelease, Qt::Key_Space, false);
    } else {
        press(button_, Qt::LeftButton, QPoint(20, 20));
        QVERIFY(button_->isDown());
        // Both focus reasons end the press, whether or not focus went to a popup.
        QFocusEvent out(QEvent::FocusOut, end == PressEnd::FocusLostToPopup ? Qt::PopupFocusReason
                                                                            : Qt::OtherFocusReason);
        QApplication::sendEvent(button_, &out);
        // Losing focus ends the press at once, with one released().
        QVERIFY(!button_->isDown());
        // The later mouse release still emits MouseUp but clicks nothing.
        release(button_, Qt::LeftButton, QPoint(20, 20));
        QCOMPARE(up.count(), 1);
    }
    QCOMPARE(released.count(), releases);
    QCOMPARE(click.count(), 0);
    QVERIFY(sounds_.isEmpty());
    QVERIFY(opened_.isEmpty());
}

// QTEST_MAIN supplies main and the application object the widgets need.
QTEST_MAIN(TestGlintButton)
#include "tst_glintbutton.moc"
