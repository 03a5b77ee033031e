/*
 * Keeps at most one live Details and one Form3, each made on demand and sharing one
 * TemplateSession; the QPointers become empty when a window is deleted.
 */
#include "templates/ui/templatewindows.h"

#include "editor/ui/fontdialog.h"
#include "templates/ui/details.h"
#include "templates/ui/form3.h"

TemplateWindows::TemplateWindows(QTextEdit *editor, AppSettings *settings, QWidget *owner)
    : QObject(owner), m_editor(editor), m_settings(settings), m_owner(owner) {
    // Both dialog objects show the same font dialog.
    m_session.fontTemplatesDialog.setDialog(ShowFontDialog);
    m_session.separatorsDialog.setDialog(ShowFontDialog);
}

Details *TemplateWindows::details() const {
    // A closed window waits for deletion; counting it as gone lets the next load make a fresh one.
    return m_details && !m_details->isUnloading() ? m_details.data() : nullptr;
}

Form3 *TemplateWindows::form3() const {
    return m_form3 && !m_form3->isUnloading() ? m_form3.data() : nullptr;
}

Details *TemplateWindows::loadDetails() {
    if (!details())
        m_details = new Details(m_editor, &m_session, m_settings, m_owner);
    return m_details;
}

Form3 *TemplateWindows::loadForm3() {
    if (!form3())
        m_form3 = new Form3(m_editor, &m_session, m_settings, m_owner);
    return m_form3;
}
