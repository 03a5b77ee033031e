#pragma once

#include "editor/colornumbers.h"
#include "palette/swatches.h"

#include <QObject>
#include <QPointer>

#include <functional>

class AppSettings;
class EditorToolbar;
class Form4;
class QTextEdit;
class QTreeWidget;
class QWidget;

// The colour palette: opened by the colour button's arrow for the editor's selection, or by the
// tree strip's colour button (GlintButton5) for the open document's item in the tree. Keeps the
// last colour given to the text, which the colour button's main part applies.
class PaletteCommands : public QObject {
    Q_OBJECT

public:
    // What the palette works on. `closing` is true once the main window's close began: the
    // palette's check box then goes with the close's own write of the settings.
    struct Host {
        QWidget *window = nullptr; // the palette's owner
        QWidget *strip = nullptr;  // the tree's button strip, holding GlintButton5
        QTreeWidget *tree = nullptr;
        QTextEdit *editor = nullptr;
        EditorToolbar *toolbar = nullptr;
        AppSettings *settings = nullptr;
        std::function<bool()> closing;
    };
    explicit PaletteCommands(Host host, QObject *parent = nullptr);

    // The palette under tool_Color, for the text.
    void ShowPalette();
    // The palette under the strip's colour button, for the open document's tree item.
    void GlintButton5_Click();
    void Picture1_Pick(ColorNumber colour);
    // The open palette, or nullptr; what a pick colours.
    Form4 *palette() const;
    PaletteTarget paletteTarget() const { return m_paletteTarget; }
    // The colour the colour button's main part gives the text.
    quint32 lastChosenColour() const { return m_lastColour; }
    void setLastChosenColour(quint32 colour) { m_lastColour = colour; }
    // The colour button's main part: the last chosen colour to the selection.
    void applyLastColour();
    // Closes the palette at the main window's close.
    void closePalette();

private:
    Form4 *loadPalette();
    void setPaletteTarget(PaletteTarget target);
    QWidget *colourButton() const;

    Host m_host;
    QPointer<Form4> m_form4;
    PaletteTarget m_paletteTarget = PaletteTarget::Text;
    quint32 m_lastColour = 0;
};
