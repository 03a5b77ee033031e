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
constexpr double Goal = 1.5;

double repaintMs(QWidget &w) {
    for (int i = 0; i < 200; ++i) // warm caches and the backing store
        w.repaint();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Repaints; ++i)
        w.repaint();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("Создать документ");

    GlintButton glint(caption);
    glint.setButtonStyle(3);
    glint.resize(200, 40);
    glint.show();

    QPushButton push(caption);
    push.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    push.resize(200, 40);
    push.show();
    QApplication::processEvents();

    // Alternate the two so neither profits from running second.
    double quillo = 0, reference = 0;
    for (int round = 0; round < 2; ++round) {
        quillo += repaintMs(glint);
        reference += repaintMs(push);
    }
    quillo /= 2;
    reference /= 2;
    std::printf("button-paint ratio=%.2f goal<=%.1f quillo=%.1fms reference=%.1fms\n",
                quillo / reference, Goal, quillo, reference);
    return 0;
}
