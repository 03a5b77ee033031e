// The skinned button's arithmetic: shading, gradient rounding, access keys, layout, links,
// sound paths and the pixel-exact face drawing.

#include "widgets/glintlogic.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Tests the free functions behind the button directly, without a widget, except PaintStyle3Face,
// which draws into a plain image.
class TestGlintLogic : public QObject {
    Q_OBJECT
private slots:
    void shadeColor_data();
    void shadeColor();
    void roundHalfEven_data();
    void roundHalfEven();
    void style3LastGradientLineOfWhite();
    void accessKey_data();
    void accessKey();
    void layout_data();
    void layout();
    void pictureOffsetAndSize();
    void linkToOpen_data();
    void linkToOpen();
    void soundPath();
    void outlineCutsThreePixelsPerCorner();
    void pictureMasks();
    void shippedSoundsArePlainPcmWav_data();
    void shippedSoundsArePlainPcmWav();
};

void TestGlintLogic::shadeColor_data() {
    QTest::addColumn<QColor>("in");
    QTest::addColumn<int>("d");
    QTest::addColumn<QColor>("out");
    // Blue moves by its own share: blue * d / 192.
    QTest::newRow("blue scaled") << QColor(100, 100, 192) << 10 << QColor(110, 110, 202);
    // Zero blue stays zero: 0 * 30 / 192 = 0.
    QTest::newRow("blue zero stays") << QColor(0, 0, 0) << 30 << QColor(30, 30, 0);
    // 100 * -25 / 192 = -13.02: truncated toward zero, not floored to -14.
    QTest::newRow("truncation toward zero") << QColor(50, 50, 100) << -25 << QColor(25, 25, 87);
    // 100 * 25 / 192 = 13.02 truncates to 13, giving 113.
    QTest::newRow("positive truncation") << QColor(0, 0, 100) << 25 << QColor(25, 25, 113);
    // 250 + 48 and 240 + 48 cap at 255; blue 255 + 63 (255 * 48 / 192 = 63.75, truncated) also
    // caps.
    QTest::newRow("clamped high") << QColor(250, 240, 255) << 48 << QColor(255, 255, 255);
    // Red and green fall below zero and clamp to 0; blue 10 * -48 / 192 = -2.5 truncates to -2,
    // giving 8.
    QTest::newRow("clamped low") << QColor(10, 30, 10) << -48 << QColor(0, 0, 8);
    // 255 - 25 = 230; blue 255 * -25 / 192 = -33.2 truncates to -33, giving 222.
    QTest::newRow("white minus 25") << QColor(255, 255, 255) << -25 << QColor(230, 230, 222);
}

void TestGlintLogic::shadeColor() {
    QFETCH(QColor, in);
    QFETCH(int, d);
    QFETCH(QColor, out);
    QCOMPARE(ShadeColor(in, d), out);
}

void TestGlintLogic::roundHalfEven_data() {
    // Divides num by den, rounding exact halves to the even neighbour and other values to the
    // nearest integer.
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<int>("out");
    QTest::newRow("-22.5 to -22") << -900 << 40 << -22;
    QTest::newRow("-23.5 to -24") << -940 << 40 << -24;
    QTest::newRow("-7.5 to -8") << -300 << 40 << -8;
    QTest::newRow("2.5 to 2") << 5 << 2 << 2;
    QTest::newRow("3.5 to 4") << 7 << 2 << 4;
    // -0.5 goes to the even 0, not to -1.
    QTest::newRow("-0.5 to 0") << -1 << 2 << 0;
    // -975 / 40 = -24.375 is no half, so it goes to the nearest, -24.
    QTest::newRow("-24.375 to -24") << -975 << 40 << -24;
    QTest::newRow("-1.6 to -2") << -8 << 5 << -2;
    QTest::newRow("whole") << -25 << 1 << -25;
}

void TestGlintLogic::roundHalfEven() {
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(int, out);
    QCOMPARE(RoundHalfEven(num, den), out);
}

// With a white BackColor the base stays white (every part capped) and the last gradient
// line, one below the button, is (230, 230, 222). A canvas one row taller shows it.
void TestGlintLogic::style3LastGradientLineOfWhite() {
    // 255 + 255 * 48 / 192 caps to 255 in every part.
    QCOMPARE(ShadeColor(Qt::white, 48), QColor(Qt::white));
    const QSize size(60, 40);
    // One extra row below the face, filled black, so the gradient line drawn there can be read.
    QImage img(size + QSize(0, 1), QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        PaintStyle3Face(p, size, {}, {Qt::white, Qt::black, Qt::blue, Qt::red});
    }
    // Row 40 of a 40-row face: -25 * 40 / 40 = -25 gives (230, 230, 222), as in shadeColor.
    QCOMPARE(img.pixelColor(30, 40), QColor(230, 230, 222));
    // Row 36: -25 * 36 / 40 = -22.5, rounded to even -22.
    QCOMPARE(img.pixelColor(30, 36), QColor(233, 233, 226));
    // Row 3 of the middle: -1.875 rounds to -2.
    QCOMPARE(img.pixelColor(30, 3), QColor(253, 253, 253));
}

void TestGlintLogic::accessKey_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    QTest::newRow("first letter") << "&Ok"
                                  << "o";
    QTest::newRow("pair then single") << "A&&B &Cancel"
                                      << "c";
    QTest::newRow("only a pair") << "Save && close"
                                 << "";
    // The && pair is skipped, then &x marks x.
    QTest::newRow("triple") << "&&&x"
                            << "x";
    QTest::newRow("first single wins") << "&a&b"
                                       << "a";
    QTest::newRow("cyrillic lower-cased") << "&Файл"
                                          << "ф";
    QTest::newRow("no mark") << "Ok"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // A lone & or a trailing & has no character after it, so there is no access key.
    QTest::newRow("one character") << "&"
                                   << "";
    QTest::newRow("trailing mark") << "ab&"
                                   << "";
}

void TestGlintLogic::accessKey() {
    QFETCH(QString, caption);
    QFETCH(QString, key);
    const QChar got = AccessKeyOf(caption);
    // A null QChar maps to an empty string so it can be compared with the empty rows.
    QCOMPARE(got.isNull() ? QString() : QString(got), key);
}

void TestGlintLogic::layout_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("text");
    QTest::addColumn<bool>("hasCaption");
    QTest::addColumn<bool>("hasPicture");
    QTest::addColumn<int>("position");
    QTest::addColumn<QRect>("textRect");
    QTest::addColumn<QRect>("pictureRect");
    // Content box (4, 4)-(196, 36): 192 x 32. Picture 32 x 32 unless said.
    const QSize c(200, 40);
    // (192 - 51) / 2 = 70 gives x 74, and (32 - 15) / 2 = 8 gives y 12.
    QTest::newRow("caption only") << c << QSize(51, 15) << true << false << 1
                                  << QRect(74, 12, 51, 15) << QRect();
    // Without a caption the text rect is empty at the centre (100, 20).
    QTest::newRow("picture only") << c << QSize() << false << true << 1 << QRect(100, 20, 0, 0)
                                  << QRect(84, 4, 32, 32);
    // Group 32 + 4 + 50 = 86 wide: left = 4 + (192 - 86) / 2 = 57.
    QTest::newRow("left") << c << QSize(50, 15) << true << true << 1 << QRect(93, 12, 50, 15)
                          << QRect(57, 4, 32, 32);
    // The text goes first at 57, and the picture at 57 + 50 + 4 = 111.
    QTest::newRow("right") << c << QSize(50, 15) << true << true << 2 << QRect(57, 12, 50, 15)
                           << QRect(111, 4, 32, 32);
    // Group 32 + 4 + 15 = 51 high in a 32 high box: top = 4 + (32 - 51) / 2 = -5.
    QTest::newRow("above") << c << QSize(50, 15) << true << true << 0 << QRect(75, 31, 50, 15)
                           << QRect(84, -5, 32, 32);
    // Box 92 x 92: the group's top is 4 + (92 - 51) / 2 = 24. The picture goes below the text at
    // 24 + 15 + 4 = 43, and across at 4 + (92 - 32) / 2 = 34.
    QTest::newRow("below") << QSize(100, 100) << QSize(50, 15) << true << true << 3
                           << QRect(25, 24, 50, 15) << QRect(34, 43, 32, 32);
    // Odd remainders are dropped: (92 - 51) / 2 = 20 and (23 - 14) / 2 = 4.
    QTest::newRow("odd halves") << QSize(100, 31) << QSize(51, 14) << true << false << 1
                                << QRect(24, 8, 51, 14) << QRect();
}

void TestGlintLogic::layout() {
    QFETCH(QSize, client);
    QFETCH(QSize, text);
    QFETCH(bool, hasCaption);
    QFETCH(bool, hasPicture);
    QFETCH(int, position);
    QFETCH(QRect, textRect);
    QFETCH(QRect, pictureRect);
    const ContentLayout l =
        LayOutContent(client, text, hasCaption, QSize(32, 32), hasPicture, position);
    // The text rect is only checked when there is a caption.
    if (hasCaption)
        QCOMPARE(l.text, textRect);
    QCOMPARE(l.picture, pictureRect);
}

void TestGlintLogic::pictureOffsetAndSize() {
    // -3 matches the style-2 hover lift checked in tst_glintbutton; a style-3 case gives 1.
    QCOMPARE(PictureOffset(2, true, false), -3);
    QCOMPARE(PictureOffset(2, true, true), 0);
    QCOMPARE(PictureOffset(3, false, true), 1);
    QCOMPARE(PictureOffset(3, true, false), 0);
    // Size 0 forces 16 x 16 and 1 forces 32 x 32, while 2 keeps the picture's own size.
    QCOMPARE(DrawnPictureSize(0, QSize(48, 20)), QSize(16, 16));
    QCOMPARE(DrawnPictureSize(1, QSize(48, 20)), QSize(32, 32));
    QCOMPARE(DrawnPictureSize(2, QSize(48, 20)), QSize(48, 20));
}

void TestGlintLogic::linkToOpen_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("mailto") << "mailto:author@example.org"
                            << "mailto:author@example.org";
    QTest::newRow("https") << "https://example.org/a?b=1"
                           << "https://example.org/a?b=1";
    // Scheme and host are lower-cased.
    QTest::newRow("http upper") << "HTTP://Example.org/"
                                << "http://example.org/";
    QTest::newRow("www") << "www.example.org"
                         << "http://www.example.org";
    QTest::newRow("empty") << ""
                           << "";
    // Only mailto with an address and http or https with a host are opened; everything else gives
    // an invalid URL.
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("program path") << "/usr/bin/xterm"
                                  << "";
    QTest::newRow("bare word") << "example"
                               << "";
    QTest::newRow("mailto empty") << "mailto:"
                                  << "";
    QTest::newRow("http without host") << "http://"
                                       << "";
}

void TestGlintLogic::linkToOpen() {
    QFETCH(QString, url);
    QFETCH(QString, opened);
    const QUrl link = LinkToOpen(url);
    // An invalid URL maps to an empty string, matching the empty rows.
    QCOMPARE(link.isValid() ? link.toString() : QString(), opened);
}

void TestGlintLogic::soundPath() {
    QTemporaryDir programDir, exeDir;
    QVERIFY(programDir.isValid() && exeDir.isValid());
    QDir(programDir.path()).mkpath("resources");
    QDir(exeDir.path()).mkpath("resources");
    const auto touch = [](const QString &path) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    };
    touch(exeDir.filePath("resources/click.wav"));
    touch(exeDir.filePath("resources/over.wav"));
    touch(programDir.filePath("resources/over.wav"));
    // The program folder comes first and ends in a slash; the expected path still has a single
    // one.
    const QStringList folders{programDir.path() + "/", exeDir.path()};

    // The program folder is asked first, then the executable's folder.
    QCOMPARE(ResolveSoundPath("./resources/over.wav", folders),
             programDir.filePath("resources/over.wav"));
    QCOMPARE(ResolveSoundPath("./resources/click.wav", folders),
             exeDir.filePath("resources/click.wav"));
    // Backslash separators resolve the same way.
    QCOMPARE(ResolveSoundPath(".\\resources\\click.wav", folders),
             exeDir.filePath("resources/click.wav"));
    // An absolute existing path is returned as it is, even with no folders.
    QCOMPARE(ResolveSoundPath(exeDir.filePath("resources/click.wav"), {}),
             exeDir.filePath("resources/click.wav"));
    QCOMPARE(ResolveSoundPath("./resources/missing.wav", folders), QString());
    QCOMPARE(ResolveSoundPath("./resources", folders), QString()); // a folder is no sound
    QCOMPARE(ResolveSoundPath("", folders), QString());
}

void TestGlintLogic::outlineCutsThreePixelsPerCorner() {
    // Cuts the same three pixels at each corner as the button's style-3 mask.
    const QRegion r = Style3Outline(QSize(20, 10));
    const QList<QPoint> cut{{0, 0}, {1, 0}, {0, 1}, {19, 0}, {18, 0}, {19, 1},
                            {0, 9}, {1, 9}, {0, 8}, {19, 9}, {18, 9}, {19, 8}};
    for (const QPoint &pt : cut)
        QVERIFY2(!r.contains(pt), qPrintable(QString("%1,%2").arg(pt.x()).arg(pt.y())));
    const QList<QPoint> kept{{2, 0}, {1, 1}, {0, 2}, {17, 0}, {18, 1}, {10, 5}, {18, 8}};
    for (const QPoint &pt : kept)
        QVERIFY2(r.contains(pt), qPrintable(QString("%1,%2").arg(pt.x()).arg(pt.y())));
}

void TestGlintLogic::pictureMasks() {
    QImage img(3, 1, QImage::Format_RGB32);
    img.setPixelColor(0, 0, Qt::black);
    img.setPixelColor(1, 0, Qt::white);
    img.setPixelColor(2, 0, QColor(200, 10, 10));

    // Pixels in the mask colour become fully transparent; the others keep their colour.
    const QImage masked = MaskedBitmap(img, Qt::black);
    QCOMPARE(qAlpha(masked.pixel(0, 0)), 0);
    QCOMPARE(masked.pixelColor(2, 0), QColor(200, 10, 10));
    // With the third argument true, the mask colour becomes white instead of transparent.
    QCOMPARE(MaskedBitmap(img, Qt::black, true).pixelColor(0, 0), QColor(Qt::white));

    // The silhouette keeps every opaque pixel; the embossed shape drops the white ones.
    const QImage grey = Silhouette(masked, QColor(146, 146, 146));
    QCOMPARE(qAlpha(grey.pixel(0, 0)), 0);
    QCOMPARE(grey.pixelColor(1, 0), QColor(146, 146, 146));
    QCOMPARE(grey.pixelColor(2, 0), QColor(146, 146, 146));
    // Built from the white-filled version, so pixel 0 (the mask colour turned white) and pixel 1
    // (white) are both dropped, and the rest takes the given colour.
    const QImage shape = EmbossShape(MaskedBitmap(img, Qt::black, true), Qt::darkGray);
    QCOMPARE(qAlpha(shape.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shape.pixel(1, 0)), 0);
    QCOMPARE(shape.pixelColor(2, 0), QColor(Qt::darkGray));
}

void TestGlintLogic::shippedSoundsArePlainPcmWav_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("over") << "over.wav";
    QTest::newRow("click") << "click.wav";
}

// The sound back end plays plain PCM WAV only.
void TestGlintLogic::shippedSoundsArePlainPcmWav() {
    QFETCH(QString, name);
    // QUILLO_TEST_DATA comes from the build; the shipped sounds sit in resources beside it.
    QFile f(QStringLiteral(QUILLO_TEST_DATA "/../resources/") + name);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    // The offsets below assume the 44-byte canonical header: a 16-byte fmt chunk followed directly
    // by the data chunk.
    const QByteArray head = f.read(44);
    QCOMPARE(head.size(), 44);
    QCOMPARE(head.mid(0, 4), QByteArray("RIFF"));
    QCOMPARE(head.mid(8, 8), QByteArray("WAVEfmt "));
    // The format tag at byte 20 is 1 for PCM, and the data size sits at byte 40, little-endian.
    QCOMPARE(qFromLittleEndian<quint16>(head.constData() + 20), quint16(1)); // PCM
    const quint32 dataBytes = qFromLittleEndian<quint32>(head.constData() + 40);
    QVERIFY(dataBytes > 0 && dataBytes < 100000); // short clicks
}

// QTEST_MAIN supplies main and the application object.
QTEST_MAIN(TestGlintLogic)
#include "tst_glintlogic.moc"
