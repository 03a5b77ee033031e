#pragma once

#include "layout/mainlayout.h"

#include <QObject>

#include <functional>

class Form1;

// The main window's layout: the two layouts and "Интерфейс", the splitter bars and their
// gestures, the enlarged editor, the toolbar's rows ("Всегда показывать тулбар") and the other
// window options ("Поверх всех", "Автозагрузка"). The arithmetic is layout/mainlayout.h; this
// object feeds it the window's sizes and applies what it places.
class LayoutCommands : public QObject {
    Q_OBJECT

public:
    explicit LayoutCommands(Form1 *form);

    // Start-up: the bars at their stored places, then the stored layout.
    void restoreLayout();
    // Layout switch: the tree beside the editor (vertical) or above it (horizontal).
    void SwitchInterface();
    // The layout pass; nothing before the start-up placed the window.
    void LayoutMainWindow();
    const MainLayoutState &layoutState() const { return m_layout; }
    void Frame1_DblClick();
    void mnuAlwaysShow_Click();
    // "Поверх всех" and "Автозагрузка", after their action toggled its check mark.
    void mnuOnTop_Click();
    void mnuAutoLoad_Click();
    // The clock of the bars' right double-click, in milliseconds; an empty function restores
    // the steady clock (tests).
    void setClock(std::function<qint64()> clock);

private:
    void connectBars();
    void placeStripButtons();
    double twipsPerPixel() const;
    void refreshLayoutInputs();
    void finishLayout(LayoutOutcome outcome);
    // Lays the toolbar's buttons out in rows of `width` pixels when they wrap; its height.
    int placeToolbarItems(int width);

    Form1 *m_form;
    MainLayoutState m_layout;
    bool m_layoutReady = false; // placed by the layout pass from the start-up on
    RightDoubleClick m_rightClicks;
    std::function<qint64()> m_clock;
    double m_grabOffset = 0; // twips
    bool m_barDragged = false;
    bool m_wrapToolbar = false;
};
