#include "app/form1.h"

#include "editor/placement.h"
#include "palette/ui/form4.h"
#include "settings/appsettings.h"
#include "settings/twips.h"
#include "store/ui/drophighlight.h"
#include "widgets/glintbutton.h"

#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>

// The colour palette: opened by the colour button's arrow for the editor's selection, or by the
// tree strip's colour button for the open document's item in the tree.

namespace {

// The strip's colour button shows a few of the palette's colours.
QPixmap paletteButtonPicture() {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                              QColor(255, 255, 0)};
    for (int i = 0; i < 4; ++i)
        p.fillRect((i % 2) * 8, (i / 2) * 8, 8, 8, colours[i]);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 15);
    return picture;
}

} // namespace

void Form1::setupPalette() {
    if (auto *button = m_picture1->findChild<GlintButton *>(QStringLiteral("GlintButton5"))) {
        button->setPicture(paletteButtonPicture());
        button->setEnabled(true);
        connect(button, &GlintButton::clicked, this, [this] { GlintButton5_Click(); });
    }
    setPaletteTarget(PaletteTarget::Text);
}

Form4 *Form1::palette() const {
    return m_form4;
}

void Form1::setPaletteTarget(PaletteTarget target) {
    m_paletteTarget = target;
    if (auto *button = m_picture1->findChild<GlintButton *>(QStringLiteral("GlintButton5")))
        button->setToolTip(PaletteButtonTip(target));
}

void Form1::ShowPalette() {
    // The target stays as it is: the text, unless a tree item's opening is still pending.
    PlaceDropDownWindow(loadPalette(), "tool_Color");
    m_form4->activateWindow();
}

void Form1::GlintButton5_Click() {
    Form4 *window = loadPalette();
    auto *button = m_picture1->findChild<QWidget *>(QStringLiteral("GlintButton5"));
    // Under the button, overlapping its lower edge a little, or leftwards / upwards at the
    // screen's edges.
    const double tpp = layoutTwipsPerPixel();
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : pos();
    const QScreen *screen = button ? button->screen() : this->screen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const DropDownPlace place = PlaceDropDown(
        PixelsToTwips(at.x(), tpp), PixelsToTwips(at.y(), tpp) - kDropDownOverlapTwips,
        PixelsToTwips(window->width(), tpp), PixelsToTwips(window->height(), tpp),
        PixelsToTwips(area.x() + area.width(), tpp), PixelsToTwips(area.y() + area.height(), tpp));
    window->move(TwipsToPixels(double(place.left), tpp), TwipsToPixels(double(place.top), tpp));
    setPaletteTarget(PaletteTarget::TreeItem);
    window->show();
    window->raise();
    window->activateWindow();
}

Form4 *Form1::loadPalette() {
    // Each opening loads the palette anew; an open one goes first.
    if (m_form4)
        m_form4->close();
    auto *window = new Form4(*m_prefs.paletteHidesItself != 0, this);
    m_form4 = window;
    connect(window, &Form4::picked, this, &Form1::Picture1_Pick);
    connect(window, &Form4::lostForeground, this,
            [this] { setPaletteTarget(PaletteTarget::Text); });
    connect(window, &Form4::unloading, this, [this](bool hidesItself) {
        m_prefs.paletteHidesItself = hidesItself ? 1 : 0;
        // At the close it goes with the close's one write of the settings.
        if (!m_unloaded)
            m_settings->save();
    });
    return window;
}

void Form1::Picture1_Pick(ColorNumber colour) {
    if (m_paletteTarget == PaletteTarget::TreeItem) {
        // The open document's item, until the tree is built anew. Without a marked item nothing
        // changes, and the target stays until the palette loses the foreground.
        QTreeWidgetItem *node = DropHighlight(m_treeView1);
        if (!node)
            return;
        node->setForeground(0, ResolveColor(colour, m_treeView1->palette(), QPalette::Text));
        setPaletteTarget(PaletteTarget::Text);
        return;
    }
    m_txt->setTextColor(ResolveColor(colour, m_txt->palette(), QPalette::Text));
    // The colour button's main part applies it from now on.
    m_lastColour = colour;
}
