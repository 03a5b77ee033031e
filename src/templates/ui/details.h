#pragma once

#include "templates/fonttemplates.h"
#include "templates/ui/templatewidgets.h"
#include "widgets/dropdownwindow.h"

#include <array>

class AppSettings;
class GlintButton;
class QCheckBox;
class QFrame;
class QPushButton;
class QTextEdit;
class QToolButton;
struct TemplateSession;

// The font-template window: five templates, each applied to the editor's selection by its
// button or its apply picture and changed through the font dialog by its edit picture; saving
// and resetting them; and removing all decoration from the note.
class Details : public DropDownWindow {
    Q_OBJECT
public:
    // Loads the window (without showing it): the templates and its frames from pref.ini.
    Details(QTextEdit *editor, TemplateSession *session, AppSettings *settings,
            QWidget *parent = nullptr);

    // Applies template `index` (0-4) to the editor's selection, or with nothing selected to
    // what is typed next, remembers it as the last one applied, presses its button and
    // closes the window.
    void Option1_Clickkksss(int index);
    // The edit picture of template `index`: the font dialog from the template; the template
    // takes what the dialog gives (after a cancel only its rounded size changes).
    void EditTemplate(int index);
    // "Сохранить изменения": the five templates into pref.ini; the window stays.
    void SaveTemplates();
    // "Сбросить": the window closes, and the built-in templates count from its next load.
    void ResetTemplates();
    // "Убрать все украшательства изтекста".
    void RemoveFormatting();

    const FontTemplates &templates() const { return m_templates; }
    const FontTemplateLayout &layoutTwips() const { return m_layout; }
    QPushButton *Option1(int index) const { return m_option1[index]; }
    QToolButton *Image1(int index) const { return m_image1[index]; }
    QToolButton *Image2(int index) const { return m_image2[index]; }
    QCheckBox *Check1() const { return m_check1; }
    QCheckBox *Check2() const { return m_check2; }
    GlintButton *Command3() const { return m_command3; }
    GlintButton *GlintButton1() const { return m_glintButton1; }
    GlintButton *GlintButton2() const { return m_glintButton2; }

private:
    void showTemplate(int index);
    void applyLayout();
    void check1Click();
    void check2Click();

    QTextEdit *m_editor;
    TemplateSession *m_session;
    AppSettings *m_settings;
    TwipsGrid m_twips;
    FontTemplates m_templates;
    FontTemplateLayout m_layout;
    QFrame *m_frame1 = nullptr;
    QFrame *m_frame2 = nullptr;
    QCheckBox *m_check1 = nullptr;
    QCheckBox *m_check2 = nullptr;
    std::array<QToolButton *, kFontTemplateCount> m_image1{};
    std::array<QPushButton *, kFontTemplateCount> m_option1{};
    std::array<QToolButton *, kFontTemplateCount> m_image2{};
    GlintButton *m_command3 = nullptr;
    GlintButton *m_glintButton1 = nullptr;
    GlintButton *m_glintButton2 = nullptr;
};
