/*
 * Builds what the two template windows share: titled frames, command buttons in one fixed small
 * font, the font a template is shown in, and the twips-to-pixels placement. TemplateWindowScale
 * measures captions in that same command font, so its result matches the buttons. TwipsGrid
 * applies the scale by lowering the twips per pixel. EditTemplateFont keeps the drop-down window
 * held open for as long as the font dialog runs.
 */
#include "templates/ui/templatewidgets.h"

#include "editor/fontcls.h"
#include "settings/twips.h"
#include "templates/fonttemplates.h"
#include "widgets/dropdownwindow.h"
#include "widgets/glintbutton.h"
#include "widgets/glintlogic.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

QFrame *MakeTemplateFrame(QWidget *parent, const QString &title, const QString &name) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAccessibleName(title);
    auto *label = new QLabel(title, frame);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->move(6, 0);
    label->adjustSize();
    return frame;
}

namespace {

// The windows' own small font for their commands.
QFont commandFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

GlintButton *MakeTemplateCommand(QWidget *parent, const QString &caption, const QString &name) {
    auto *button = new GlintButton(caption, parent);
    button->setObjectName(name);
    // Style 3 makes the button opaque and clips it to its outline.
    button->setButtonStyle(3);
    button->setAccessibleName(caption);
    button->setFont(commandFont());
    return button;
}

double TemplateWindowScale(std::initializer_list<std::pair<QString, QSize>> commands) {
    const QFontMetrics metrics(commandFont());
    const double twipsPerPixel = TwipsPerPixel();
    // Starting at 1 means the windows only ever grow; an empty list leaves them as laid out.
    double scale = 1.0;
    for (const auto &[caption, twips] : commands) {
        // One line within the button's content box, and its height within the button's edges;
        // one pixel more each way against the grid's rounding.
        const QSize text = metrics.size(Qt::TextShowMnemonic, caption);
        const double width = text.width() + 2 * (ContentInset + TextSideMargin) + 1;
        const double height = text.height() + 2 * 2 + 1;
        // For example, with 15 twips per pixel a caption needing 80 px wants 1200 twips; in a
        // 1000-twip button that gives 1.2, and the largest ratio over all commands, width or
        // height, wins.
        scale = std::max({scale, width * twipsPerPixel / twips.width(),
                          height * twipsPerPixel / twips.height()});
    }
    return scale;
}

QFont TemplateQFont(const FontTemplate &t) {
    QFont font(t.name);
    font.setPointSizeF(t.points);
    font.setBold(t.bold);
    font.setItalic(t.italic);
    font.setUnderline(t.underline);
    font.setStrikeOut(t.strikeThru);
    return font;
}

// With scale 1.2 and 15 twips per pixel, lengths are converted at 12.5 twips per pixel, so each
// comes out larger.
TwipsGrid::TwipsGrid(double scale) : m_twipsPerPixel(TwipsPerPixel() / scale) {}

QRect TwipsGrid::operator()(int left, int top, int width, int height) const {
    return {TwipsToPixels(left, m_twipsPerPixel), TwipsToPixels(top, m_twipsPerPixel),
            TwipsToPixels(width, m_twipsPerPixel), TwipsToPixels(height, m_twipsPerPixel)};
}

void EditTemplateFont(DropDownWindow *window, QToolButton *picture, FontCls &dialog,
                      FontTemplate &font) {
    picture->setAutoRaise(false); // framed while the edit lasts
    // Held before the dialog comes up, since another window becoming active would otherwise close
    // and delete this one.
    window->holdOpen(true);
    dialog.setHOwner(window);
    PrepareFontCls(dialog, font);
    dialog.ShowFont();
    // Released before the template takes the values; the release makes the window take the focus
    // back.
    window->holdOpen(false);
    TakeFontCls(font, dialog);
    picture->setAutoRaise(true);
}
