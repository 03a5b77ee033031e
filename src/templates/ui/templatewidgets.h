#pragma once

#include <QFont>
#include <QRect>
#include <QString>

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

// Window geometry in twips, placed in pixels of the screen's resolution.
class TwipsGrid {
public:
    TwipsGrid();
    QRect operator()(int left, int top, int width, int height) const;

private:
    double m_twipsPerPixel;
};

// Edits a template's font through the window's font dialog object: the edit picture is framed
// and the window held open while the dialog is up; the template then takes the dialog's
// properties (after a cancel they are the template's own, the size rounded to whole points).
void EditTemplateFont(DropDownWindow *window, QToolButton *picture, FontCls &dialog,
                      FontTemplate &font);
