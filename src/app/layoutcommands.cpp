#include "app/layoutcommands.h"

#include "app/form1.h"
#include "editor/ui/eventhook.h"
#include "layout/toolbarflow.h"
#include "layout/ui/splitterbar.h"
#include "layout/ui/trayicon.h"
#include "platform/autostart.h"
#include "settings/appsettings.h"
#include "settings/twips.h"
#include "settings/ui/topmost.h"
#include "tabs/ui/documenttabs.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

qint64 steadyMilliseconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

QRect pixelsOf(const TwipsRect &r, double tpp) {
    return {TwipsToPixels(r.left, tpp), TwipsToPixels(r.top, tpp), TwipsToPixels(r.width, tpp),
            TwipsToPixels(r.height, tpp)};
}

} // namespace

LayoutCommands::LayoutCommands(Form1 *form)
    : QObject(form), m_form(form), m_clock(steadyMilliseconds) {
    setObjectName(QStringLiteral("LayoutCommands"));
    connectBars();

    new EventHook(m_form->Frame1(), [this](QEvent *event) {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Frame1_DblClick();
        return false;
    });
    new EventHook(m_form->centralWidget(), [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            LayoutMainWindow();
        return false;
    });
    placeStripButtons();

    // "Интерфейс": one of the two layouts is always ticked; the ticked one does nothing.
    const Form1::Menus &m = m_form->menus();
    auto *layouts = new QActionGroup(this);
    layouts->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *item : {m.mnuVertInterf, m.mnuGortInterf}) {
        layouts->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] {
            const bool wantsVertical = item == m_form->menus().mnuVertInterf;
            if (wantsVertical != (m_layout.layout == InterfaceLayout::Vertical))
                SwitchInterface();
        });
    }
    connect(m.mnuAlwaysShow, &QAction::triggered, this, &LayoutCommands::mnuAlwaysShow_Click);
    connect(m.mnuOnTop, &QAction::triggered, this, &LayoutCommands::mnuOnTop_Click);
    connect(m.mnuAutoLoad, &QAction::triggered, this, &LayoutCommands::mnuAutoLoad_Click);
}

double LayoutCommands::twipsPerPixel() const {
    return TwipsPerPixel(m_form->screen());
}

void LayoutCommands::connectBars() {
    auto *sepLeft = static_cast<SplitterBar *>(m_form->SepLeft());
    auto *sepTop = static_cast<SplitterBar *>(m_form->SepTop());
    for (SplitterBar *bar : {sepLeft, sepTop}) {
        const bool vertical = bar == sepLeft;
        connect(bar, &SplitterBar::leftPressed, this, [this, vertical](QPointF at) {
            m_grabOffset = (vertical ? at.x() : at.y()) * twipsPerPixel();
            m_barDragged = false;
        });
        connect(bar, &SplitterBar::leftDragged, this, [this, vertical](QPointF at) {
            const double tpp = twipsPerPixel();
            refreshLayoutInputs();
            finishLayout(vertical ? DragSepLeft(m_layout, at.x() * tpp, m_grabOffset)
                                  : DragSepTop(m_layout, at.y() * tpp, m_grabOffset));
            m_barDragged = true;
        });
        // Only a drag is stored, when the button is released; a click, a double-click and the
        // far edge are forgotten at the close.
        connect(bar, &SplitterBar::leftReleased, this, [this, vertical] {
            if (!m_barDragged)
                return;
            m_barDragged = false;
            Preferences &prefs = m_form->settings()->values();
            if (vertical)
                prefs.sepLeftTwips = m_layout.sepLeft.left;
            else
                prefs.sepTopTwips = m_layout.sepTop.top;
            m_form->settings()->save();
        });
        connect(bar, &SplitterBar::rightPressed, this, [this] { m_rightClicks.press(m_clock()); });
        connect(bar, &SplitterBar::rightReleased, this, [this] {
            if (!m_rightClicks.release(m_clock()))
                return;
            refreshLayoutInputs();
            finishLayout(SendBarToFarEdge(m_layout));
        });
        connect(bar, &SplitterBar::doubleClicked, this, [this] {
            if (m_rightClicks.counting(m_clock()))
                return;
            refreshLayoutInputs();
            finishLayout(DoubleClickBar(m_layout));
        });
    }
}

void LayoutCommands::placeStripButtons() {
    // The tree's button strip: each button at its designed place.
    QWidget *strip = m_form->Picture1();
    strip->layout()->setEnabled(false);
    const double tpp = twipsPerPixel();
    const int side = TwipsToPixels(Designed::StripHeight, tpp);
    const std::pair<const char *, double> places[] = {
        {"GlintButton4", Designed::StripButtonLefts[0]},
        {"GlintButton3", Designed::StripButtonLefts[1]},
        {"GlintButton2", Designed::StripButtonLefts[2]},
        {"GlintButton1", Designed::StripButtonLefts[3]},
        {"GlintButton5", Designed::StripColourLeft},
    };
    for (const auto &[name, left] : places) {
        if (auto *button = strip->findChild<QWidget *>(QLatin1String(name))) {
            button->setGeometry(TwipsToPixels(left, tpp), 0, side, side);
            // Picture-only buttons: screen readers name them by what their tooltips say.
            button->setAccessibleName(button->toolTip());
        }
    }
    if (auto *line = strip->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
        line->setGeometry(TwipsToPixels(Designed::StripLineLeft, tpp), 0, 4, side);
}

void LayoutCommands::setClock(std::function<qint64()> clock) {
    m_clock = clock ? std::move(clock) : steadyMilliseconds;
}

void LayoutCommands::restoreLayout() {
    // Defaults: the horizontal bar at a third of the window's height, the vertical one at a
    // quarter of its width.
    const Preferences &prefs = m_form->settings()->values();
    const double tpp = twipsPerPixel();
    const double windowWidth = PixelsToTwips(m_form->width(), tpp);
    const double windowHeight = PixelsToTwips(m_form->height(), tpp);
    m_layout.sepTop.top = prefs.sepTopTwips.valueOr(windowHeight / 3).value_or(windowHeight / 3);
    m_layout.sepLeft.left = prefs.sepLeftTwips.valueOr(windowWidth / 4).value_or(windowWidth / 4);
    // The switch goes from the other layout to the stored one, and writes it back at once, so
    // the first start leaves the vertical layout on record.
    m_layout.layout =
        *prefs.horizontalLayout ? InterfaceLayout::Vertical : InterfaceLayout::Horizontal;
    m_layoutReady = true;
    SwitchInterface();
}

void LayoutCommands::SwitchInterface() {
    refreshLayoutInputs();
    finishLayout(::SwitchInterface(m_layout));
    const bool horizontal = m_layout.layout == InterfaceLayout::Horizontal;
    m_form->menus().mnuVertInterf->setChecked(!horizontal);
    m_form->menus().mnuGortInterf->setChecked(horizontal);
    m_form->settings()->values().horizontalLayout = horizontal;
    m_form->settings()->save();
}

void LayoutCommands::LayoutMainWindow() {
    if (!m_layoutReady)
        return;
    refreshLayoutInputs();
    finishLayout(::LayoutMainWindow(m_layout));
}

void LayoutCommands::Frame1_DblClick() {
    refreshLayoutInputs();
    finishLayout(DoubleClickFrame(m_layout));
}

void LayoutCommands::mnuAlwaysShow_Click() {
    // The action has toggled its mark already.
    m_wrapToolbar = m_form->menus().mnuAlwaysShow->isChecked();
    if (!m_wrapToolbar) {
        // Back to one row: Qt's own toolbar layout takes over again, with its overflow button.
        m_form->Toolbar2()->layout()->setEnabled(true);
        m_form->Toolbar2()->layout()->invalidate();
    }
    LayoutMainWindow();
}

void LayoutCommands::mnuOnTop_Click() {
    // The action has toggled its mark already (menu click or trigger()).
    const bool onTop = m_form->menus().mnuOnTop->isChecked();
    SetTopMost(m_form, onTop);
    m_form->settings()->values().topMost = onTop;
    m_form->settings()->save();
}

void LayoutCommands::mnuAutoLoad_Click() {
    // The action has toggled its mark already; the mark follows the command even when the
    // entry cannot be written.
    if (m_form->menus().mnuAutoLoad->isChecked())
        EnableAutostart();
    else
        DisableAutostart();
}

void LayoutCommands::refreshLayoutInputs() {
    const double tpp = twipsPerPixel();
    const QWidget *client = m_form->centralWidget();
    const QStatusBar *status = m_form->statusBar();
    const int statusHeight = status->isVisible() ? status->height() : 0;
    m_layout.minimized = m_form->isMinimized();
    m_layout.clientWidth = PixelsToTwips(client->width(), tpp);
    m_layout.clientHeight = PixelsToTwips(client->height() + statusHeight, tpp);
    m_layout.statusBarHeight = PixelsToTwips(statusHeight, tpp);
    m_layout.pathLabelHeight = PixelsToTwips(m_form->Label3()->sizeHint().height(), tpp);
}

void LayoutCommands::finishLayout(LayoutOutcome outcome) {
    if (outcome == LayoutOutcome::HideWindow) {
        // Minimized into the tray; a desktop without a tray keeps the window minimized, where
        // the task bar still reaches it. Hidden once the minimizing is done: showMinimized()
        // shows the window after its state changed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_form->isMinimized() && TrayIcon::isAvailable())
                    m_form->hide();
            },
            Qt::QueuedConnection);
        return;
    }
    const double tpp = twipsPerPixel();
    // The toolbar is as high as its rows at the width it was given; the editor follows it.
    const double toolbarHeight =
        PixelsToTwips(placeToolbarItems(TwipsToPixels(m_layout.toolbar.width, tpp)), tpp);
    if (toolbarHeight != m_layout.toolbar.height) {
        m_layout.toolbar.height = toolbarHeight;
        LayoutFrameInside(m_layout);
    }

    m_form->TreeView1()->setGeometry(pixelsOf(m_layout.tree, tpp));
    m_form->SepLeft()->setGeometry(pixelsOf(m_layout.sepLeft, tpp));
    m_form->SepLeft()->setVisible(m_layout.sepLeftShown());
    m_form->SepTop()->setGeometry(pixelsOf(m_layout.sepTop, tpp));
    m_form->SepTop()->setVisible(m_layout.sepTopShown());
    m_form->Picture1()->setGeometry(pixelsOf(m_layout.strip, tpp));
    m_form->Frame1()->setGeometry(pixelsOf(m_layout.frame, tpp));
    m_form->Toolbar2()->setGeometry(pixelsOf(m_layout.toolbar, tpp));
    m_form->TXT()->setGeometry(m_form->documentTabs()->placeBar(pixelsOf(m_layout.editor, tpp)));
    m_form->Label3()->setGeometry(pixelsOf(m_layout.pathLabel, tpp));
    if (m_wrapToolbar)
        placeToolbarItems(m_form->Toolbar2()->width());
}

int LayoutCommands::placeToolbarItems(int width) {
    QToolBar *toolbar = m_form->Toolbar2();
    if (!m_wrapToolbar)
        return toolbar->sizeHint().height();
    // Every button on a row of its own width: Qt's toolbar layout, which keeps one row and
    // hides what does not fit, stands aside while the rows are on.
    toolbar->layout()->setEnabled(false);
    if (auto *more = toolbar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->hide();
    QList<QWidget *> items;
    QList<QSize> sizes;
    for (QAction *action : toolbar->actions()) {
        QWidget *item = toolbar->widgetForAction(action);
        if (!item || !action->isVisible())
            continue;
        items.append(item);
        sizes.append(item->sizeHint());
    }
    const int spacing = toolbar->layout()->spacing();
    const QMargins margins = toolbar->contentsMargins() + toolbar->layout()->contentsMargins();
    const ToolbarFlow flow =
        FlowToolbarItems(sizes, width - margins.left() - margins.right(), qMax(0, spacing));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setGeometry(flow.places[i].translated(margins.left(), margins.top()));
        items[i]->show();
    }
    return flow.height + margins.top() + margins.bottom();
}
