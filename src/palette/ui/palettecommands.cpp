#include "palette/ui/palettecommands.h"

#include "editor/placement.h"
#include "editor/ui/editortoolbar.h"
#include "palette/ui/form4.h"
#include "settings/appsettings.h"
#include "settings/twips.h"
#include "store/ui/drophighlight.h"
#include "widgets/glintbutton.h"

#include <QAction>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>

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

PaletteCommands::PaletteCommands(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("PaletteCommands"));
    if (auto *button = m_host.strip->findChild<GlintButton *>(QStringLiteral("GlintButton5"))) {
        button->setPicture(paletteButtonPicture());
        button->setEnabled(true);
        connect(button, &GlintButton::clicked, this, &PaletteCommands::GlintButton5_Click);
    }
    setPaletteTarget(PaletteTarget::Text);
    // The colour button: its main part gives the last colour, its arrow opens the palette.
    connect(m_host.toolbar->action("tool_Color"), &QAction::triggered, this,
            &PaletteCommands::applyLastColour);
    connect(m_host.toolbar->windowButton("tool_Color"), &DropDownToolButton::arrowClicked, this,
            &PaletteCommands::ShowPalette);
}

QWidget *PaletteCommands::colourButton() const {
    return m_host.strip->findChild<QWidget *>(QStringLiteral("GlintButton5"));
}

Form4 *PaletteCommands::palette() const {
    return m_form4;
}

void PaletteCommands::setPaletteTarget(PaletteTarget target) {
    m_paletteTarget = target;
    if (QWidget *button = colourButton())
        button->setToolTip(PaletteButtonTip(target));
}

void PaletteCommands::ShowPalette() {
    // The target stays as it is: the text, unless a tree item's opening is still pending.
    m_host.toolbar->placeDropDownWindow(loadPalette(), "tool_Color");
    m_form4->activateWindow();
}

void PaletteCommands::GlintButton5_Click() {
    Form4 *window = loadPalette();
    QWidget *button = colourButton();
    // Under the button, overlapping its lower edge a little, or leftwards / upwards at the
    // screen's edges.
    const double tpp = TwipsPerPixel(m_host.window->screen());
    const QPoint at =
        button ? button->mapToGlobal(QPoint(0, button->height())) : m_host.window->pos();
    const QScreen *screen = button ? button->screen() : m_host.window->screen();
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

Form4 *PaletteCommands::loadPalette() {
    // Each opening loads the palette anew; an open one goes first.
    if (m_form4)
        m_form4->close();
    auto *window = new Form4(*m_host.settings->values().paletteHidesItself != 0, m_host.window);
    m_form4 = window;
    connect(window, &Form4::picked, this, &PaletteCommands::Picture1_Pick);
    connect(window, &Form4::lostForeground, this,
            [this] { setPaletteTarget(PaletteTarget::Text); });
    connect(window, &Form4::unloading, this, [this](bool hidesItself) {
        m_host.settings->values().paletteHidesItself = hidesItself ? 1 : 0;
        // At the close it goes with the close's one write of the settings.
        if (!m_host.closing())
            m_host.settings->save();
    });
    return window;
}

void PaletteCommands::Picture1_Pick(ColorNumber colour) {
    if (m_paletteTarget == PaletteTarget::TreeItem) {
        // The open document's item, until the tree is built anew. Without a marked item nothing
        // changes, and the target stays until the palette loses the foreground.
        QTreeWidgetItem *node = DropHighlight(m_host.tree);
        if (!node)
            return;
        node->setForeground(0, ResolveColor(colour, m_host.tree->palette(), QPalette::Text));
        setPaletteTarget(PaletteTarget::Text);
        return;
    }
    m_host.editor->setTextColor(ResolveColor(colour, m_host.editor->palette(), QPalette::Text));
    // The colour button's main part applies it from now on.
    m_lastColour = colour;
}

void PaletteCommands::applyLastColour() {
    m_host.editor->setTextColor(
        ResolveColor(m_lastColour, m_host.editor->palette(), QPalette::Text));
}

void PaletteCommands::closePalette() {
    // It closes by its own close, which writes its settings (the check box).
    if (m_form4)
        m_form4->close();
}
