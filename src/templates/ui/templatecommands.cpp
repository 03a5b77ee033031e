/*
 * Connects the toolbar's font action to a font dialog over the editor's selection. It also
 * connects the arrows of the separator and font buttons to the two template windows dropped down
 * under them. The TemplateWindows object is made on first use and then reused. Each window is
 * loaded through it before use, so the numbered commands work whether or not that window was ever
 * shown. The dialog's FontCls is a member, so its values carry over between uses.
 */
#include "templates/ui/templatecommands.h"

#include "editor/ui/editortoolbar.h"
#include "editor/ui/fontdialog.h"
#include "templates/ui/details.h"
#include "templates/ui/form3.h"
#include "templates/ui/templatewindows.h"

#include <QAction>
#include <QTextEdit>

TemplateCommands::TemplateCommands(QWidget *window, QTextEdit *editor, EditorToolbar *toolbar,
                                   AppSettings *settings, QObject *parent)
    : QObject(parent), m_window(window), m_editor(editor), m_toolbar(toolbar),
      m_settings(settings) {
    setObjectName(QStringLiteral("TemplateCommands"));
    connect(m_toolbar->action("tool_Font"), &QAction::triggered, this,
            &TemplateCommands::ChangeSelectionFont);
    // The arrows of these buttons open a window below the button instead of a menu.
    connect(m_toolbar->windowButton("tool_Separarator"), &DropDownToolButton::arrowClicked, this,
            &TemplateCommands::ShowSeparatorTemplates);
    connect(m_toolbar->windowButton("tool_Font"), &DropDownToolButton::arrowClicked, this,
            &TemplateCommands::ShowFontTemplates);
}

TemplateWindows *TemplateCommands::templateWindows() {
    // Parented to m_window, so it is deleted with that window.
    if (!m_templateWindows)
        m_templateWindows = new TemplateWindows(m_editor, m_settings, m_window);
    return m_templateWindows;
}

void TemplateCommands::ChangeSelectionFont() {
    m_fontCls.setHOwner(m_window);
    // Installed only once; a dialog already set on the object is kept.
    if (!m_fontCls.hasDialog())
        m_fontCls.setDialog(ShowFontDialog);
    QTextCursor cursor = m_editor->textCursor();
    // Qualified with :: to reach the free function rather than this member; the cursor is written
    // back only when the call returns true.
    if (::ChangeSelectionFont(cursor, m_fontCls, m_editor->palette()))
        m_editor->setTextCursor(cursor);
}

void TemplateCommands::ShowSeparatorTemplates() {
    Form3 *window = templateWindows()->loadForm3();
    // Placed before it is shown, so it first appears under its button.
    m_toolbar->placeDropDownWindow(window, "tool_Separarator");
    window->showActive();
}

void TemplateCommands::ShowFontTemplates() {
    Details *window = templateWindows()->loadDetails();
    m_toolbar->placeDropDownWindow(window, "tool_Font");
    window->showActive();
}

void TemplateCommands::InsertSeparatorTemplate(int number) {
    templateWindows()->loadForm3()->Image1_Click(number);
}

void TemplateCommands::ApplyFontTemplate(int number) {
    templateWindows()->loadDetails()->Option1_Clickkksss(number);
}
