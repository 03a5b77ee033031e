#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <initializer_list>
#include <utility>

class DropDownWindow;
class FontCls;
class GlintButton;
class QFrame;
class QToolButton;
class QWidget;
struct FontTemplate;

// Pieces the two template windows share.

// A frame of a template window: a panel with its title in white bold over its top edge.
QFrame *MakeTemplateFrame(QWidget *parent, const QString &title, const QString &name);
// A command button of a template window ("Сбросить", "Сохранить изменения", ...).
GlintButton *MakeTemplateCommand(QWidget *parent, const QString &caption, const QString &name);
// The font a template is shown in.
QFont TemplateQFont(const FontTemplate &font);

// How much a template window's designed geometry grows so that each command's caption fits its
// button on one line, in the font this desktop draws the windows' small font with (its faces
// are taller and wider than the ones the windows were laid out for). Each command: its caption
// and its laid-out size in twips. 1 where the laid-out sizes hold.
double TemplateWindowScale(std::initializer_list<std::pair<QString, QSize>> commands);

// Window geometry in twips, placed in pixels of the screen's resolution, every length grown by
// `scale` (the laid-out proportions kept).
class TwipsGrid {
public:
    explicit TwipsGrid(double scale = 1.0);
    QRect operator()(int left, int top, int width, int height) const;

private:
    double m_twipsPerPixel;
};

// Edits a template's font through the window's font dialog object: the edit picture is framed
// and the window held open while the dialog is up; the template then takes the dialog's
// properties (after a cancel they are the template's own, the size rounded to whole points).
void EditTemplateFont(DropDownWindow *window, QToolButton *picture, FontCls &dialog,
                      FontTemplate &font);
