/*
 * Builds the separator-template window and connects it to the separator functions. For each of
 * four separators it creates an insert picture, a display box in the separator's font, a source
 * box whose edits are copied into the display box, and an edit picture. Moving the pointer over a
 * source box widens it over its display box and narrows the others; moving over the display box
 * narrows it again and copies the source text back. Fonts live in m_fonts and texts in the boxes:
 * insertion uses the display text, and saving uses the source text.
 */
#include "templates/ui/form3.h"

#include "editor/fontcls.h"
#include "editor/ui/eventhook.h"
#include "settings/appsettings.h"
#include "settings/preferences.h"
#include "templates/templatesession.h"
#include "templates/ui/templatepictures.h"
#include "templates/ui/templatewidgets.h"
#include "widgets/glintbutton.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A widened source box takes half this width: 3255 / 2 = 1627 twips in integer division.
constexpr int kDisplayWidth = 3255;
// Each source box's top lies 90 twips below its display box's top, e.g. 450 against 360.
constexpr int kSourceTops[] = {450, 990, 1485, 2025};
constexpr int kDisplayTops[] = {360, 900, 1395, 1935};
const QString kReset = QStringLiteral("Сбросить");
const QString kSave = QStringLiteral("Сохранить изменения");

} // namespace

Form3::Form3(QTextEdit *editor, TemplateSession *session, AppSettings *settings, QWidget *parent)
    : DropDownWindow(parent), m_editor(editor), m_session(session), m_settings(settings),
      m_twips(TemplateWindowScale({{kReset, {1035, 285}}, {kSave, {2085, 285}}})) {
    setObjectName(QStringLiteral("Form3"));
    setAccessibleName(QStringLiteral("Шаблоны разделителей"));
    setAutoFillBackground(true);
    QPalette shadow = palette();
    shadow.setColor(QPalette::Window, ResolveColor(SystemColor(SysButtonShadow), palette()));
    setPalette(shadow);

    m_frame1 = MakeTemplateFrame(this, QStringLiteral("Заготовленные шаблоны разделителей"),
                                 QStringLiteral("Frame1"));
    m_check1 = new QCheckBox(m_frame1);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setAccessibleName(QStringLiteral("Заготовленные шаблоны разделителей"));
    m_check1->setChecked(true);
    // The check box sits in the frame's caption row at its right end, and its state folds the
    // frame.
    m_check1->setGeometry(m_twips(4275, 0, 195, 240));
    connect(m_check1, &QCheckBox::clicked, this, &Form3::check1Click);

    const QIcon insert = ApplyTemplatePicture();
    const QIcon edit = EditTemplatePicture();
    for (int i = 0; i < kSeparatorTemplateCount; ++i) {
        const QString tip = QStringLiteral("<Alt>+<%1>").arg(i + 1);
        auto *image1 = new QToolButton(m_frame1);
        image1->setObjectName(QStringLiteral("Image1(%1)").arg(i));
        image1->setAccessibleName(QStringLiteral("Вставить разделитель %1").arg(i + 1));
        image1->setToolTip(tip);
        image1->setIcon(insert);
        image1->setAutoRaise(true);
        const int imageTops[] = {390, 945, 1440, 1980};
        // The first picture sits at left 120 and is 345 high; the others sit at left 90 and are
        // 360 high.
        image1->setGeometry(m_twips(i == 0 ? 120 : 90, imageTops[i], 360, i == 0 ? 345 : 360));
        image1->setIconSize(image1->size() - QSize(4, 4));
        connect(image1, &QToolButton::clicked, this, [this, i] { Image1_Click(i); });
        m_image1[i] = image1;

        auto *text2 = new QLineEdit(m_frame1);
        text2->setObjectName(QStringLiteral("Text2(%1)").arg(i));
        text2->setAccessibleName(QStringLiteral("Разделитель %1").arg(i + 1));
        text2->setGeometry(m_twips(765, kDisplayTops[i], kDisplayWidth, 510));
        text2->setToolTip(tip);
        // Mouse tracking delivers MouseMove without a pressed button, which the hooks below need
        // in order to widen and narrow the boxes.
        text2->setMouseTracking(true);
        m_text2[i] = text2;

        // The source box lies over the display box when it is widened.
        auto *text1 = new QLineEdit(m_frame1);
        text1->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        text1->setAccessibleName(QStringLiteral("Текст разделителя %1").arg(i + 1));
        // A narrow source box spans 540 to 690, so it ends before the display box starts at 765.
        text1->setGeometry(m_twips(540, kSourceTops[i], kNarrowSourceWidth, 285));
        text1->setMouseTracking(true);
        // Each change of the source text, including the one at load, overwrites the display box.
        // Text typed into the display box stays until the next change or until narrowSource copies
        // the source back.
        connect(text1, &QLineEdit::textChanged, text2, &QLineEdit::setText);
        // Moving over the source widens it, and moving over an uncovered part of the display box
        // narrows it. Both hooks return false, so the boxes still handle the moves themselves.
        new EventHook(text1, [this, i](QEvent *event) {
            if (event->type() == QEvent::MouseMove)
                widenSource(i);
            return false;
        });
        new EventHook(text2, [this, i](QEvent *event) {
            if (event->type() == QEvent::MouseMove)
                narrowSource(i);
            return false;
        });
        m_text1[i] = text1;

        auto *image2 = new QToolButton(m_frame1);
        image2->setObjectName(QStringLiteral("Image2(%1)").arg(i));
        image2->setAccessibleName(QStringLiteral("Изменить разделитель %1").arg(i + 1));
        image2->setIcon(edit);
        image2->setAutoRaise(true);
        // The last edit picture shares its top with the last insert picture, not with its source
        // box.
        const int editTops[] = {450, 990, 1485, 1980};
        image2->setGeometry(m_twips(i == 0 ? 4110 : 4095, editTops[i], 360, 345));
        image2->setIconSize(image2->size() - QSize(4, 4));
        connect(image2, &QToolButton::clicked, this, [this, i] { EditTemplate(i); });
        m_image2[i] = image2;
    }

    m_command3 = MakeTemplateCommand(m_frame1, kReset, QStringLiteral("Command3"));
    m_glintButton1 = MakeTemplateCommand(m_frame1, kSave, QStringLiteral("GlintButton1"));
    m_command3->setGeometry(m_twips(780, 2520, 1035, 285));
    m_glintButton1->setGeometry(m_twips(1920, 2520, 2085, 285));
    // Reset and save stay inside the frame, below the four rows, at top 2520.
    connect(m_command3, &GlintButton::clicked, this, &Form3::ResetTemplates);
    connect(m_glintButton1, &GlintButton::clicked, this, &Form3::SaveTemplates);

    // Each load shows the settings as they are now (loaded first when no window did yet).
    m_settings->load();
    const Preferences prefs = m_settings->values();
    if (*prefs.separatorTemplatesFrameOpen != 1) {
        m_check1->setChecked(false);
        // Folds through check1Click, which also applies the layout and writes the 0 back.
        check1Click();
    }
    // Both boxes start with the stored text, and m_wide stays false, matching the narrow source
    // boxes.
    const SeparatorTemplates templates = LoadSeparatorTemplates(prefs);
    for (int i = 0; i < kSeparatorTemplateCount; ++i) {
        m_fonts[i] = templates[i].font;
        showFont(i);
        m_text1[i]->setText(templates[i].text);
        m_text2[i]->setText(templates[i].text);
    }
    applyLayout();
}

// Only the display box takes the separator's font and colour; the source box keeps its default
// look.
void Form3::showFont(int index) {
    const FontTemplate &t = m_fonts[index];
    QLineEdit *display = m_text2[index];
    display->setFont(TemplateQFont(t));
    QPalette palette = display->palette();
    palette.setColor(QPalette::Text, ResolveColor(t.colour, palette, QPalette::Text));
    display->setPalette(palette);
}

// A width past the narrow one raises the box so it covers its display box. A narrow box is not
// lowered, since it no longer overlaps.
void Form3::setSourceWidth(int index, int widthTwips) {
    QLineEdit *source = m_text1[index];
    source->setGeometry(m_twips(540, kSourceTops[index], widthTwips, 285));
    if (widthTwips > kNarrowSourceWidth)
        source->raise();
}

// Widens `index` to 1627 twips, ending at 2167 over the display box, and narrows every other
// source, so at most one is wide. Further moves over an already wide box do nothing.
void Form3::widenSource(int index) {
    // The widths are compared as the window keeps them, in whole twips, not as the screen
    // rounds them to pixels.
    if (m_wide[index])
        return;
    m_wide[index] = true;
    setSourceWidth(index, kDisplayWidth / 2);
    for (int other = 0; other < kSeparatorTemplateCount; ++other) {
        if (other != index) {
            m_wide[other] = false;
            setSourceWidth(other, kNarrowSourceWidth);
        }
    }
}

// Runs on each move over the display box. While the source is already narrow it returns at once,
// so text typed into the display box is kept until the source has been widened again.
void Form3::narrowSource(int index) {
    if (!m_wide[index])
        return;
    m_wide[index] = false;
    setSourceWidth(index, kNarrowSourceWidth);
    // Text typed straight into the display box gives way to the source text.
    m_text2[index]->setText(m_text1[index]->text());
}

// The frame is 4560 wide at left 45, and the window height comes from m_layout, 2985 twips before
// any folding.
void Form3::applyLayout() {
    m_frame1->setGeometry(m_twips(45, 45, 4560, m_layout.frameHeight));
    setFixedSize(m_twips(0, 0, 4650, m_layout.windowHeight).size());
}

void Form3::check1Click() {
    const bool open = m_check1->isChecked();
    m_layout.setFrameOpen(open);
    applyLayout();
    // Stored so the next load folds or opens the frame the same way.
    m_settings->change([open](Preferences &p) { p.separatorTemplatesFrameOpen = open ? 1 : 0; });
}

void Form3::Image1_Click(int index) {
    if (index < 0 || index >= kSeparatorTemplateCount)
        return;
    if (m_editor) {
        QTextCursor cursor = m_editor->textCursor();
        // Inserts the display box's text, which differs from the source text when something was
        // typed into the display box.
        InsertSeparator(cursor, m_fonts[index], m_text2[index]->text(), m_editor->palette());
        m_editor->setTextCursor(cursor);
    }
    // The window closes even when no editor is attached.
    close();
}

void Form3::EditTemplate(int index) {
    if (index < 0 || index >= kSeparatorTemplateCount)
        return;
    // Uses the session's separator dialog object, which stays apart from the font-template
    // window's own.
    EditTemplateFont(this, m_image2[index], m_session->separatorsDialog, m_fonts[index]);
    showFont(index);
}

void Form3::SaveTemplates() {
    // Saves the source texts, not the display boxes, with the fonts from m_fonts.
    SeparatorTemplates templates;
    for (int i = 0; i < kSeparatorTemplateCount; ++i)
        templates[i] = {m_fonts[i], m_text1[i]->text()};
    m_settings->change([&](Preferences &p) {
        StoreSeparatorTemplates(p, templates, m_session->separatorTemplatesReset);
    });
}

// Only the saved flag is cleared. The session flag keeps later saves in this run from setting it
// again.
void Form3::ResetTemplates() {
    close();
    m_settings->change([](Preferences &p) { p.separatorTemplatesSaved = 0; });
    m_session->separatorTemplatesReset = true;
}
