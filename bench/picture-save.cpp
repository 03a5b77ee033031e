// Leaving an edited note that holds a 3000×2000 photo (PNG): the note's save, against writing
// the same picture bytes as RTF hex with nothing but the hex codec, through the same atomic
// writer. The picture goes back in its own bytes, never decoded and encoded again.
#include "benchediting.h"
#include "benchstore.h"
#include "editor/picturefit.h"
#include "platform/atomicfile.h"
#include "store/opendocument.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTextEdit>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// A photo's worth of PNG: smooth light with grain, as a camera gives.
QByteArray photoPng() {
    // 3000×2000 pixels with a fixed seed of 7, so every run produces the same PNG.
    QImage image(3000, 2000, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Brightness runs from 0 to 238 across the picture: at x=1500, y=1000 it is 80+40=120,
            // giving red near 120, green 100 and blue 140 before grain of ±6; clamp keeps each
            // channel within 0..255.
            const int light = (x * 160 / image.width() + y * 80 / image.height());
            line[x] = qRgb(std::clamp(light + grain(random), 0, 255),
                           std::clamp(light / 2 + 40 + grain(random), 0, 255),
                           std::clamp(200 - light / 2 + grain(random), 0, 255));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Two hex digits per byte, cut into lines of 128 digits (64 bytes) that each end in CRLF; the
// reserve allows one CRLF per 64 digits plus 2, e.g. 300 bytes make 600 digits in five lines, 610
// bytes, under the 611 reserved.
QByteArray hexLines(const QByteArray &bytes) {
    const QByteArray hex = bytes.toHex();
    QByteArray out;
    out.reserve(hex.size() + hex.size() / 64 + 2);
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out.append(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i));
        out.append("\r\n");
    }
    return out;
}

double elapsedMs(const QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    BenchStore store;
    const QByteArray png = photoPng();
    // The same picture header goes into both the note and the reference, so both sides write the
    // same hex.
    const QByteArray header =
        "{\\pict\\pngblip\\picw3000\\pich2000\\picwgoal45000\\pichgoal30000\r\n";
    const QString path = UserFilesFolder() + QStringLiteral("Фото.rtf");
    BenchStore::writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Отпуск\\par " + header +
                                    hexLines(png) + "}\\par Море\\par}");

    QTextEdit edit;
    FittedPictures::install(edit.document());
    OpenDocument open;
    open.setPath(path);
    // Without a loaded note there is nothing to time, so the bench exits with 1.
    if (!open.load(path, edit.document())) {
        std::fprintf(stderr, "picture-save: the note did not load\n");
        return 1;
    }
    ShowForTyping(edit);
    const QString reference = UserFilesFolder() + QStringLiteral("reference.rtf");

    std::vector<double> quillo, codec;
    const auto quilloRound = [&] {
        // A keystroke before each save gives it an edit to write, and processEvents lets the
        // editor handle it before the timer starts.
        PressKey(&edit, 'a', QStringLiteral("a"));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const SaveOutcome outcome = open.save(edit.document(), QDateTime::currentDateTime());
        quillo.push_back(elapsedMs(t));
        // A failed save is reported, but its time still counts in the median.
        if (outcome.status != SaveStatus::Saved)
            std::fprintf(stderr, "picture-save: the note was not saved\n");
    };
    // The reference builds the hex again each round, so its time covers encoding as well as the
    // atomic write.
    const auto codecRound = [&] {
        QElapsedTimer t;
        t.start();
        WriteFileAtomically(reference, "{\\rtf1 " + header + hexLines(png) + "}}");
        codec.push_back(elapsedMs(t));
    };
    // The order alternates over 11 rounds, and each median is the sixth time.
    for (int round = 0; round < 11; ++round) {
        if (round % 2) {
            codecRound();
            quilloRound();
        } else {
            quilloRound();
            codecRound();
        }
    }
    const double q = MedianOf(quillo);
    const double r = MedianOf(codec);
    std::printf("picture-save ratio=%.2f goal<=1.5 quillo=%.1fms reference=%.1fms (median save "
                "of the edited note / the picture's bytes as RTF hex; PNG %lld bytes, note %lld "
                "bytes)\n",
                q / r, q, r, static_cast<long long>(png.size()),
                static_cast<long long>(QFileInfo(path).size()));
    return 0;
}
