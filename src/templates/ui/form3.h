#pragma once

#include "templates/separatortemplates.h"
#include "templates/ui/templatewidgets.h"
#include "widgets/dropdownwindow.h"

#include <array>

class AppSettings;
class GlintButton;
class QCheckBox;
class QFrame;
class QLineEdit;
class QTextEdit;
class QToolButton;
struct TemplateSession;

// The separator-template window: four separator lines, each with a narrow source box (the
// text that is saved) and a wide display box (the text that is inserted, in the separator's
// font and colour); inserting them, editing their font, saving and resetting them.
class Form3 : public DropDownWindow {
    Q_OBJECT
public:
    // Loads the window (without showing it): the separators and its frame from pref.ini.
    Form3(QTextEdit *editor, TemplateSession *session, AppSettings *settings,
          QWidget *parent = nullptr);

    // Inserts separator `index` (0-3) in place of the editor's selection and closes the
    // window; typing goes on in the selection's former format.
    void Image1_Click(int index);
    // The edit picture: the font dialog from the display box's font.
    void EditTemplate(int index);
    void SaveTemplates();
    void ResetTemplates();

    // The font of each display box.
    const FontTemplate &displayFont(int index) const { return m_fonts[index]; }
    // Whether a source box is widened over its display box.
    bool isSourceWide(int index) const { return m_wide[index]; }
    int frameHeightTwips() const { return m_layout.frameHeight; }

    QLineEdit *Text1(int index) const { return m_text1[index]; }
    QLineEdit *Text2(int index) const { return m_text2[index]; }
    QToolButton *Image1(int index) const { return m_image1[index]; }
    QToolButton *Image2(int index) const { return m_image2[index]; }
    QCheckBox *Check1() const { return m_check1; }
    GlintButton *Command3() const { return m_command3; }
    GlintButton *GlintButton1() const { return m_glintButton1; }

private:
    void showFont(int index);
    void widenSource(int index);
    void narrowSource(int index);
    void setSourceWidth(int index, int widthTwips);
    void applyLayout();
    void check1Click();

    QTextEdit *m_editor;
    TemplateSession *m_session;
    AppSettings *m_settings;
    TwipsGrid m_twips;
    std::array<FontTemplate, kSeparatorTemplateCount> m_fonts;
    std::array<bool, kSeparatorTemplateCount> m_wide{};
    SeparatorLayout m_layout;
    QFrame *m_frame1 = nullptr;
    QCheckBox *m_check1 = nullptr;
    std::array<QToolButton *, kSeparatorTemplateCount> m_image1{};
    std::array<QLineEdit *, kSeparatorTemplateCount> m_text1{};
    std::array<QLineEdit *, kSeparatorTemplateCount> m_text2{};
    std::array<QToolButton *, kSeparatorTemplateCount> m_image2{};
    GlintButton *m_command3 = nullptr;
    GlintButton *m_glintButton1 = nullptr;
};
