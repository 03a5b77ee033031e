#pragma once

#include "editor/fontcls.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QFontDialog;

// The font dialog: Qt's font dialog (name, style, size, strike-through, underline) with the
// choice of a colour beside it, in one window, with OK and Cancel.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget *parent = nullptr);

    void setChoice(const FontChoice &start);
    // What the dialog shows now: the stored name while the user kept the starting face (a
    // name such as "Arial" stays as it is, whatever face the desktop draws it with; no name
    // when it started without one), the size in tenths of a point (0 while a start without a
    // size was kept), the starting colour number while its colour was kept.
    FontChoice choice() const;

    QFontDialog *fontPart() const { return m_font; }
    QComboBox *colourBox() const { return m_colour; }

private:
    QFontDialog *m_font;
    QComboBox *m_colour;
    FontChoice m_start;
    QString m_startFamily;
    double m_startPoints = 0;
    int m_startColourIndex = -1;
};

// Shows the font dialog modal to `owner` (a widget, or none) from `start`; the confirmed
// choice, or nothing when cancelled. Fit for FontCls::setDialog.
std::optional<FontChoice> ShowFontDialog(QObject *owner, const FontChoice &start);
