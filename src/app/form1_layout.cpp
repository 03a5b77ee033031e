#include "app/form1.h"

#include "editor/ui/eventhook.h"
#include "layout/toolbarflow.h"
#include "layout/ui/splitterbar.h"
#include "layout/ui/trayicon.h"
#include "settings/appsettings.h"
#include "settings/twips.h"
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

// The main window's layout: the two layouts, the splitter bars and their gestures, the enlarged
// editor and the toolbar's rows. The arithmetic is layout/mainlayout.h; this file feeds it the
// window's sizes and applies what it places.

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

double Form1::layoutTwipsPerPixel() const {
    return TwipsPerPixel(screen());
}

void Form1::setupLayout() {
    m_clock = steadyMilliseconds;
    auto *sepTop = static_cast<SplitterBar *>(m_sepTop);
    for (SplitterBar *bar : {m_sepLeft, sepTop}) {
        const bool vertical = bar == m_sepLeft;
        connect(bar, &SplitterBar::leftPressed, this, [this, vertical](QPointF at) {
            m_grabOffset = (vertical ? at.x() : at.y()) * layoutTwipsPerPixel();
            m_barDragged = false;
        });
        connect(bar, &SplitterBar::leftDragged, this, [this, vertical](QPointF at) {
            const double tpp = layoutTwipsPerPixel();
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
            if (vertical)
                m_prefs.sepLeftTwips = m_layout.sepLeft.left;
            else
                m_prefs.sepTopTwips = m_layout.sepTop.top;
            m_settings->save();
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

    new EventHook(m_frame1, [this](QEvent *event) {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Frame1_DblClick();
        return false;
    });
    new EventHook(centralWidget(), [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            LayoutMainWindow();
        return false;
    });

    // The tree's button strip: each button at its designed place.
    m_picture1->layout()->setEnabled(false);
    const double tpp = layoutTwipsPerPixel();
    const int side = TwipsToPixels(Designed::StripHeight, tpp);
    const std::pair<const char *, double> places[] = {
        {"GlintButton4", Designed::StripButtonLefts[0]},
        {"GlintButton3", Designed::StripButtonLefts[1]},
        {"GlintButton2", Designed::StripButtonLefts[2]},
        {"GlintButton1", Designed::StripButtonLefts[3]},
        {"GlintButton5", Designed::StripColourLeft},
    };
    for (const auto &[name, left] : places) {
        if (auto *button = m_picture1->findChild<QWidget *>(QLatin1String(name))) {
            button->setGeometry(TwipsToPixels(left, tpp), 0, side, side);
            // Picture-only buttons: screen readers name them by what their tooltips say.
            button->setAccessibleName(button->toolTip());
        }
    }
    if (auto *line = m_picture1->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
        line->setGeometry(TwipsToPixels(Designed::StripLineLeft, tpp), 0, 4, side);

    // "Интерфейс": one of the two layouts is always ticked; the ticked one does nothing.
    auto *layouts = new QActionGroup(this);
    layouts->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *item : {m.mnuVertInterf, m.mnuGortInterf}) {
        layouts->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] {
            const bool wantsVertical = item == m.mnuVertInterf;
            if (wantsVertical != (m_layout.layout == InterfaceLayout::Vertical))
                SwitchInterface();
        });
    }
    connect(m.mnuAlwaysShow, &QAction::triggered, this, [this] { mnuAlwaysShow_Click(); });
}

void Form1::setClock(std::function<qint64()> clock) {
    m_clock = clock ? std::move(clock) : steadyMilliseconds;
}

void Form1::restoreLayout() {
    // Defaults: the horizontal bar at a third of the window's height, the vertical one at a
    // quarter of its width.
    const double tpp = layoutTwipsPerPixel();
    const double windowWidth = PixelsToTwips(width(), tpp);
    const double windowHeight = PixelsToTwips(height(), tpp);
    m_layout.sepTop.top = m_prefs.sepTopTwips.valueOr(windowHeight / 3).value_or(windowHeight / 3);
    m_layout.sepLeft.left = m_prefs.sepLeftTwips.valueOr(windowWidth / 4).value_or(windowWidth / 4);
    // The switch goes from the other layout to the stored one, and writes it back at once, so
    // the first start leaves the vertical layout on record.
    m_layout.layout =
        *m_prefs.horizontalLayout ? InterfaceLayout::Vertical : InterfaceLayout::Horizontal;
    m_layoutReady = true;
    SwitchInterface();
}

void Form1::SwitchInterface() {
    refreshLayoutInputs();
    finishLayout(::SwitchInterface(m_layout));
    const bool horizontal = m_layout.layout == InterfaceLayout::Horizontal;
    m.mnuVertInterf->setChecked(!horizontal);
    m.mnuGortInterf->setChecked(horizontal);
    m_prefs.horizontalLayout = horizontal;
    m_settings->save();
}

void Form1::LayoutMainWindow() {
    if (!m_layoutReady)
        return;
    refreshLayoutInputs();
    finishLayout(::LayoutMainWindow(m_layout));
}

void Form1::Frame1_DblClick() {
    refreshLayoutInputs();
    finishLayout(DoubleClickFrame(m_layout));
}

void Form1::mnuAlwaysShow_Click() {
    // The action has toggled its mark already.
    m_wrapToolbar = m.mnuAlwaysShow->isChecked();
    if (!m_wrapToolbar) {
        // Back to one row: Qt's own toolbar layout takes over again, with its overflow button.
        m_toolbar2->layout()->setEnabled(true);
        m_toolbar2->layout()->invalidate();
    }
    LayoutMainWindow();
}

void Form1::refreshLayoutInputs() {
    const double tpp = layoutTwipsPerPixel();
    const QWidget *client = centralWidget();
    const int statusHeight = statusBar()->isVisible() ? statusBar()->height() : 0;
    m_layout.minimized = isMinimized();
    m_layout.clientWidth = PixelsToTwips(client->width(), tpp);
    m_layout.clientHeight = PixelsToTwips(client->height() + statusHeight, tpp);
    m_layout.statusBarHeight = PixelsToTwips(statusHeight, tpp);
    m_layout.pathLabelHeight = PixelsToTwips(m_label3->sizeHint().height(), tpp);
}

void Form1::finishLayout(LayoutOutcome outcome) {
    if (outcome == LayoutOutcome::HideWindow) {
        // Minimized into the tray; a desktop without a tray keeps the window minimized, where
        // the task bar still reaches it. Hidden once the minimizing is done: showMinimized()
        // shows the window after its state changed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && TrayIcon::isAvailable())
                    hide();
            },
            Qt::QueuedConnection);
        return;
    }
    const double tpp = layoutTwipsPerPixel();
    // The toolbar is as high as its rows at the width it was given; the editor follows it.
    const double toolbarHeight =
        PixelsToTwips(placeToolbarItems(TwipsToPixels(m_layout.toolbar.width, tpp)), tpp);
    if (toolbarHeight != m_layout.toolbar.height) {
        m_layout.toolbar.height = toolbarHeight;
        LayoutFrameInside(m_layout);
    }

    m_treeView1->setGeometry(pixelsOf(m_layout.tree, tpp));
    m_sepLeft->setGeometry(pixelsOf(m_layout.sepLeft, tpp));
    m_sepLeft->setVisible(m_layout.sepLeftShown());
    m_sepTop->setGeometry(pixelsOf(m_layout.sepTop, tpp));
    m_sepTop->setVisible(m_layout.sepTopShown());
    m_picture1->setGeometry(pixelsOf(m_layout.strip, tpp));
    m_frame1->setGeometry(pixelsOf(m_layout.frame, tpp));
    m_toolbar2->setGeometry(pixelsOf(m_layout.toolbar, tpp));
    m_txt->setGeometry(m_tabs->placeBar(pixelsOf(m_layout.editor, tpp)));
    m_label3->setGeometry(pixelsOf(m_layout.pathLabel, tpp));
    if (m_wrapToolbar)
        placeToolbarItems(m_toolbar2->width());
}

int Form1::placeToolbarItems(int width) {
    if (!m_wrapToolbar)
        return m_toolbar2->sizeHint().height();
    // Every button on a row of its own width: Qt's toolbar layout, which keeps one row and
    // hides what does not fit, stands aside while the rows are on.
    m_toolbar2->layout()->setEnabled(false);
    if (auto *more = m_toolbar2->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->hide();
    QList<QWidget *> items;
    QList<QSize> sizes;
    for (QAction *action : m_toolbar2->actions()) {
        QWidget *item = m_toolbar2->widgetForAction(action);
        if (!item || !action->isVisible())
            continue;
        items.append(item);
        sizes.append(item->sizeHint());
    }
    const int spacing = m_toolbar2->layout()->spacing();
    const QMargins margins =
        m_toolbar2->contentsMargins() + m_toolbar2->layout()->contentsMargins();
    const ToolbarFlow flow =
        FlowToolbarItems(sizes, width - margins.left() - margins.right(), qMax(0, spacing));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i]->setGeometry(flow.places[i].translated(margins.left(), margins.top()));
        items[i]->show();
    }
    return flow.height + margins.top() + margins.bottom();
}

QLabel *Form1::SepLeft() const {
    return m_sepLeft;
}
