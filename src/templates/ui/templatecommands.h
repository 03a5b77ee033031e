#pragma once

#include "editor/fontcls.h"

#include <QObject>

class AppSettings;
class EditorToolbar;
class QTextEdit;
class QWidget;
class TemplateWindows;

// The font dialog over the editor's selection (tool_Font) and the two template windows under
// their buttons' arrows: the font templates (Details) and the separator templates (Form3).
class TemplateCommands : public QObject {
    Q_OBJECT

public:
    // `window` owns the dialog and the template windows; the toolbar's font button and the
    // arrows of the font and separator buttons open them.
    TemplateCommands(QWidget *window, QTextEdit *editor, EditorToolbar *toolbar,
                     AppSettings *settings, QObject *parent = nullptr);

    void ChangeSelectionFont();
    void ShowSeparatorTemplates();
    void ShowFontTemplates();
    // Apply font template 0-4 / insert separator 0-3 (the editor's keys), loading the
    // templates first when they are not loaded.
    void InsertSeparatorTemplate(int number);
    void ApplyFontTemplate(int number);
    TemplateWindows *templateWindows();
    // The font dialog's values, kept from one use to the next.
    FontCls &fontCls() { return m_fontCls; }

private:
    QWidget *m_window;
    QTextEdit *m_editor;
    EditorToolbar *m_toolbar;
    AppSettings *m_settings;
    FontCls m_fontCls;
    TemplateWindows *m_templateWindows = nullptr;
};
