/*
 * Builds the font-template window and connects its controls to the template functions. The
 * constructor places two frames in twips through m_twips. For each template it creates an apply
 * picture, a checkable sample button in the template's font and an edit picture. It then reads
 * Preferences through AppSettings to fold frames, press the last applied button and fill
 * m_templates. Applying, saving and resetting go through AppSettings::change, and editing changes
 * m_templates through the session's font dialog object. showTemplate must follow each change of
 * m_templates so its button shows it, and applyLayout must follow each change of m_layout.
 */
#include "templates/ui/details.h"

#include "editor/fontcls.h"
#include "editor/ui/eventhook.h"
#include "settings/appsettings.h"
#include "settings/preferences.h"
#include "templates/templatesession.h"
#include "templates/ui/templatepictures.h"
#include "templates/ui/templatewidgets.h"
#include "widgets/glintbutton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

// Each caption is used twice: as its button's text, and together with its design size in twips as
// an argument to TemplateWindowScale.
const QString kReset = QStringLiteral("Сбросить");
const QString kSave = QStringLiteral("Сохранить изменения");
const QString kRemoveFormatting = QStringLiteral("Убрать все украшательства изтекста");

} // namespace

Details::Details(QTextEdit *editor, TemplateSession *session, AppSettings *settings,
                 QWidget *parent)
    : DropDownWindow(parent), m_editor(editor), m_session(session), m_settings(settings),
      m_twips(TemplateWindowScale(
          {{kReset, {1035, 285}}, {kSave, {2025, 285}}, {kRemoveFormatting, {4035, 375}}})) {
    setObjectName(QStringLiteral("Details"));
    setAccessibleName(QStringLiteral("Шаблоны шрифтов"));
    setAutoFillBackground(true);
    // The window's background takes the desktop's button-shadow colour, resolved against the
    // current palette; autoFillBackground makes the window paint it.
    QPalette shadow = palette();
    shadow.setColor(QPalette::Window, ResolveColor(SystemColor(SysButtonShadow), palette()));
    setPalette(shadow);

    m_frame1 = MakeTemplateFrame(this, QStringLiteral("Заготовленные шаблоны шрифтов"),
                                 QStringLiteral("Frame1"));
    m_check1 = new QCheckBox(m_frame1);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setAccessibleName(QStringLiteral("Заготовленные шаблоны шрифтов"));
    m_check1->setChecked(true);
    // The check box sits at the right end of the frame's caption row, and its state folds or opens
    // the frame.
    m_check1->setGeometry(m_twips(3915, 0, 225, 255));

    // In an exclusive group, checking one template button releases the one checked before, so at
    // most one shows as the last applied.
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    const QIcon apply = ApplyTemplatePicture();
    const QIcon edit = EditTemplatePicture();
    for (int i = 0; i < kFontTemplateCount; ++i) {
        const QString tip = QStringLiteral("<Ctl>+<%1>").arg(i + 1);
        auto *image1 = new QToolButton(m_frame1);
        image1->setObjectName(QStringLiteral("Image1(%1)").arg(i));
        image1->setAccessibleName(QStringLiteral("Применить шаблон %1").arg(i + 1));
        image1->setToolTip(tip);
        image1->setIcon(apply);
        image1->setAutoRaise(true);
        // The first apply picture is placed apart from the rest: top 300 and height 345 instead of
        // 270 + 450·i and 360. For example, the third picture's top is 270 + 900 = 1170.
        image1->setGeometry(m_twips(90, i == 0 ? 300 : 270 + 450 * i, 360, i == 0 ? 345 : 360));
        image1->setIconSize(image1->size() - QSize(4, 4));
        connect(image1, &QToolButton::clicked, this, [this, i] { Option1_Clickkksss(i); });
        m_image1[i] = image1;

        // The sample text is the same on every button; showTemplate gives it each template's font
        // and colour.
        auto *option = new QPushButton(QStringLiteral("ТестTest"), m_frame1);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        option->setAccessibleName(QStringLiteral("Шаблон %1").arg(i + 1));
        option->setToolTip(tip);
        option->setCheckable(true);
        option->setGeometry(m_twips(510, 270 + 450 * i, 3200, 435));
        group->addButton(option, i);
        // A template applies on the press of the left button; other buttons, and choosing one
        // with the keys, apply nothing.
        new EventHook(option, [this, i](QEvent *event) {
            if (event->type() != QEvent::MouseButtonPress &&
                event->type() != QEvent::MouseButtonDblClick)
                return false;
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                Option1_Clickkksss(i);
            // Every press or double click is consumed, whatever the button, so the button never
            // toggles itself and is checked only through Option1_Clickkksss. Other events return
            // false and reach the button normally.
            return true;
        });
        m_option1[i] = option;

        auto *image2 = new QToolButton(m_frame1);
        image2->setObjectName(QStringLiteral("Image2(%1)").arg(i));
        image2->setAccessibleName(QStringLiteral("Изменить шаблон %1").arg(i + 1));
        image2->setIcon(edit);
        image2->setAutoRaise(true);
        // Edit pictures step by 450 twips from 315 + 450·i, except the first, which sits at 3750
        // across and 300 down.
        image2->setGeometry(m_twips(i == 0 ? 3750 : 3735, i == 0 ? 300 : 315 + 450 * i, 360, 345));
        image2->setIconSize(image2->size() - QSize(4, 4));
        connect(image2, &QToolButton::clicked, this, [this, i] { EditTemplate(i); });
        m_image2[i] = image2;
    }
    m_command3 = MakeTemplateCommand(m_frame1, kReset, QStringLiteral("Command3"));
    m_command3->setGeometry(m_twips(570, 2580, 1035, 285));
    // Reset and save stay inside the first frame, below the five rows, at top 2580.
    connect(m_command3, &GlintButton::clicked, this, &Details::ResetTemplates);
    m_glintButton1 = MakeTemplateCommand(m_frame1, kSave, QStringLiteral("GlintButton1"));
    m_glintButton1->setGeometry(m_twips(1650, 2580, 2025, 285));
    connect(m_glintButton1, &GlintButton::clicked, this, &Details::SaveTemplates);

    m_frame2 = MakeTemplateFrame(this, QStringLiteral("Дополнительные"), QStringLiteral("Frame2"));
    m_check2 = new QCheckBox(m_frame2);
    m_check2->setObjectName(QStringLiteral("Check2"));
    m_check2->setAccessibleName(QStringLiteral("Дополнительные"));
    m_check2->setChecked(true);
    m_check2->setGeometry(m_twips(3915, 0, 225, 255));
    m_glintButton2 =
        MakeTemplateCommand(m_frame2, kRemoveFormatting, QStringLiteral("GlintButton2"));
    m_glintButton2->setGeometry(m_twips(120, 300, 4035, 375));
    connect(m_glintButton2, &GlintButton::clicked, this, &Details::RemoveFormatting);
    connect(m_check1, &QCheckBox::clicked, this, &Details::check1Click);
    connect(m_check2, &QCheckBox::clicked, this, &Details::check2Click);

    // Each load shows the settings as they are now (loaded first when no window did yet).
    m_settings->load();
    // A copy, so the writes that check1Click and check2Click make below through change() do not
    // alter the values read here.
    const Preferences prefs = m_settings->values();
    // A frame stored folded folds at once, as a click on its check box does.
    if (*prefs.fontTemplatesFrameOpen != 1) {
        m_check1->setChecked(false);
        check1Click();
    }
    if (*prefs.fontTemplatesExtraFrameOpen != 1) {
        m_check2->setChecked(false);
        check2Click();
    }
    // A stored index outside 0-4 leaves every button unchecked.
    const int last = *prefs.lastFontTemplate;
    if (last >= 0 && last < kFontTemplateCount)
        m_option1[last]->setChecked(true);
    // Loaded after the buttons exist, because showTemplate writes into them.
    m_templates = LoadFontTemplates(prefs);
    for (int i = 0; i < kFontTemplateCount; ++i)
        showTemplate(i);
    // Called even when no frame folded, since otherwise only check1Click and check2Click apply the
    // layout.
    applyLayout();
}

// Shows template `index` on its button. The font comes from TemplateQFont, and the colour is
// resolved against the button's palette as ButtonText over the desktop's window colour.
void Details::showTemplate(int index) {
    const FontTemplate &t = m_templates[index];
    QPushButton *option = m_option1[index];
    option->setFont(TemplateQFont(t));
    QPalette palette = option->palette();
    palette.setColor(QPalette::ButtonText, ResolveColor(t.colour, palette, QPalette::ButtonText));
    palette.setColor(QPalette::Button, ResolveColor(SystemColor(SysWindow), palette));
    option->setPalette(palette);
}

// Both frames keep width 4245 at left 45. Only the heights and the second frame's top come from
// m_layout, e.g. a window of 3020 + 795 + 50 = 3865 twips with both open, and setFixedSize stops
// the user resizing it.
void Details::applyLayout() {
    m_frame1->setGeometry(m_twips(45, 45, 4245, m_layout.frame1Height));
    m_frame2->setGeometry(m_twips(45, m_layout.frame2Top, 4245, m_layout.frame2Height));
    setFixedSize(m_twips(0, 0, 4335, m_layout.windowHeight).size());
}

void Details::check1Click() {
    const bool open = m_check1->isChecked();
    m_layout.setFrame1Open(open);
    applyLayout();
    // Stored so that the next load folds or opens the frame the same way.
    m_settings->change([open](Preferences &p) { p.fontTemplatesFrameOpen = open ? 1 : 0; });
}

void Details::check2Click() {
    const bool open = m_check2->isChecked();
    m_layout.setFrame2Open(open);
    applyLayout();
    m_settings->change([open](Preferences &p) { p.fontTemplatesExtraFrameOpen = open ? 1 : 0; });
}

void Details::Option1_Clickkksss(int index) {
    if (index < 0 || index >= kFontTemplateCount)
        return;
    // The index is remembered as the last applied even when no editor is attached.
    m_settings->change([index](Preferences &p) { p.lastFontTemplate = index; });
    if (m_editor) {
        // The method works on a copy of the editor's cursor and sets it back, so the editor takes
        // the new format and cursor position.
        QTextCursor cursor = m_editor->textCursor();
        ApplyFontTemplate(cursor, m_templates[index], m_editor->palette());
        m_editor->setTextCursor(cursor);
    }
    // The button is checked here too, so an apply-picture click or an outside call shows the same
    // pressed button as a button press does.
    m_option1[index]->setChecked(true);
    close();
}

void Details::EditTemplate(int index) {
    if (index < 0 || index >= kFontTemplateCount)
        return;
    // The session's dialog object lasts for the whole run, so each edit of these templates starts
    // from the dialog state the previous one left.
    EditTemplateFont(this, m_image2[index], m_session->fontTemplatesDialog, m_templates[index]);
    // Refreshes the button, whatever the dialog returned.
    showTemplate(index);
}

void Details::SaveTemplates() {
    m_settings->change([this](Preferences &p) {
        // The session's reset flag decides whether the saved flag is set. After a reset in this
        // run the values are written, but the built-in set stays in force.
        StoreFontTemplates(p, m_templates, m_session->fontTemplatesReset);
    });
}

// Only the saved flag is cleared and the stored values stay. m_templates keeps the current
// templates until the window is loaded again.
void Details::ResetTemplates() {
    close();
    m_settings->change([](Preferences &p) { p.fontTemplatesSaved = 0; });
    m_session->fontTemplatesReset = true;
}

void Details::RemoveFormatting() {
    close();
    // Without an editor the window still closes and nothing else happens.
    if (!m_editor)
        return;
    QTextCursor cursor = m_editor->textCursor();
    RemoveAllFormatting(cursor);
    // Focus returns to the editor before it takes the cursor that RemoveAllFormatting left at the
    // start.
    m_editor->setFocus();
    m_editor->setTextCursor(cursor);
}
