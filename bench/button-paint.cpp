// Repaints a 200 x 40 style-3 GlintButton 10,000 times and, as the reference, a QPushButton
// of the same size and caption in the Fusion style the same number of times, in one run.

#include "widgets/glintbutton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStyleFactory>

#include <cstdio>

namespace {

constexpr int Repaints = 10000;
constexpr double Goal = 0.5;

double repaintMs(QWidget &w) {
    for (int i = 0; i < 200; ++i) // warm caches and the backing store
        w.repaint();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Repaints; ++i)
        w.repaint();
    return t.nsecsElapsed() / 1e6;
}

// Every repaint with a changed colour: the whole face is drawn again each time.
double redrawMs(GlintButton &b) {
    const uint colours[2] = {SystemColor(SysButtonFace), 0xE0E0E0};
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Repaints; ++i) {
        b.setBackColor(colours[i & 1]);
        b.repaint();
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("Создать документ");

    // Each button sits in its own window, as command buttons do.
    QWidget glintHost, pushHost;
    GlintButton glint(caption, &glintHost);
    glint.setButtonStyle(3);
    glint.setGeometry(0, 0, 200, 40);
    QPushButton push(caption, &pushHost);
    push.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    push.setGeometry(0, 0, 200, 40);
    for (QWidget *host : {&glintHost, &pushHost}) {
        host->resize(200, 40);
        host->show();
    }
    QApplication::processEvents();

    // Alternate the two so neither profits from running second.
    double quillo = 0, reference = 0;
    for (int round = 0; round < 2; ++round) {
        quillo += repaintMs(glint);
        reference += repaintMs(push);
    }
    quillo /= 2;
    reference /= 2;
    const double redrawn = redrawMs(glint);
    std::printf("button-paint ratio=%.2f goal<=%.1f quillo=%.1fms reference=%.1fms "
                "quillo-redrawn-each-time=%.1fms\n",
                quillo / reference, Goal, quillo, reference, redrawn);
    return 0;
}
