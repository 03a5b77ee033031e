/*
 * Routes the font and template commands of the main window. A TemplateWindows made on first use
 * supplies the separator and font template windows, which either open under their toolbar buttons
 * or apply a numbered template directly.
 */
#include "app/form1.h"

#include "editor/fontcls.h"
#include "editor/ui/fontdialog.h"
#include "templates/ui/details.h"
#include "templates/ui/form3.h"
#include "templates/ui/templatewindows.h"

#include <QTextEdit>

// The font dialog over the editor's selection and the two template windows.

TemplateWindows *Form1::templateWindows() {
    if (!m_templateWindows)
        m_templateWindows = new TemplateWindows(m_txt, m_settings, this);
    return m_templateWindows;
}

void Form1::ChangeSelectionFont() {
    m_fontCls.setHOwner(this);
    // The dialog is set only once; later calls keep the one already given.
    if (!m_fontCls.hasDialog())
        m_fontCls.setDialog(ShowFontDialog);
    QTextCursor cursor = m_txt->textCursor();
    // When the change returns false, the editor's cursor stays untouched.
    if (::ChangeSelectionFont(cursor, m_fontCls, m_txt->palette()))
        m_txt->setTextCursor(cursor);
}

void Form1::ShowSeparatorTemplates() {
    Form3 *window = templateWindows()->loadForm3();
    PlaceDropDownWindow(window, "tool_Separarator");
    window->showActive();
}

void Form1::ShowFontTemplates() {
    Details *window = templateWindows()->loadDetails();
    PlaceDropDownWindow(window, "tool_Font");
    window->showActive();
}

void Form1::InsertSeparatorTemplate(int number) {
    templateWindows()->loadForm3()->Image1_Click(number);
}

void Form1::ApplyFontTemplate(int number) {
    templateWindows()->loadDetails()->Option1_Clickkksss(number);
}
