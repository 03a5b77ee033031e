/*
 * Builds the Find or the Replace dialog: a grid of text fields, the whole-word and match-case
 * boxes, a direction group in the Find dialog only, and a column of buttons. Each action button
 * calls request, which adds optionFlags to its action flag and emits requested with the field
 * texts. updateButtons keeps the action buttons disabled while the search field is empty. Widgets
 * that one mode lacks stay nullptr, and optionFlags, request and updateButtons each test for that.
 */
#include "editor/ui/findreplacedialog.h"

#include "editor/findreplace.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLineEdit *textField(QWidget *parent, const char *name, const QString &accessible) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessible);
    // Typed text is capped at the same limit that preset text is cut to.
    field->setMaxLength(kFindTextLimit);
    field->setMinimumWidth(220);
    return field;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not take over Enter, so Enter stays with Find
    // Next.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(bool replaceMode, const QString &searchText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_replaceMode(replaceMode) {
    setObjectName(replaceMode ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
    setWindowTitle(replaceMode ? QStringLiteral("Заменить") : QStringLiteral("Найти"));
    // Modeless, so the user can keep editing while the dialog is open.
    setModal(false);

    auto *fields = new QGridLayout;
    m_search = textField(this, "FindWhat", QStringLiteral("Что"));
    // Cut again so the field never starts with more text than its own maximum length.
    m_search->setText(searchText.left(kFindTextLimit));
    // Selecting the preset text lets the first keystroke replace it.
    m_search->selectAll();
    auto *what = new QLabel(QStringLiteral("&Что:"), this);
    // The & in the label gives a shortcut key, and the buddy sends focus to the field when that
    // key is pressed.
    what->setBuddy(m_search);
    fields->addWidget(what, 0, 0);
    fields->addWidget(m_search, 0, 1);
    if (replaceMode) {
        m_replacement = textField(this, "ReplaceWith", QStringLiteral("Чем"));
        auto *with = new QLabel(QStringLiteral("Ч&ем:"), this);
        with->setBuddy(m_replacement);
        fields->addWidget(with, 1, 0);
        fields->addWidget(m_replacement, 1, 1);
    }

    m_wholeWord = new QCheckBox(QStringLiteral("Только слово &целиком"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
    m_matchCase = new QCheckBox(QStringLiteral("С &учетом регистра"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    auto *boxes = new QVBoxLayout;
    boxes->addWidget(m_wholeWord);
    boxes->addWidget(m_matchCase);
    auto *options = new QHBoxLayout;
    options->addLayout(boxes);
    // Only the Find dialog gets direction buttons. m_up stays nullptr in the Replace dialog, and
    // optionFlags then always reports FR_DOWN.
    if (!replaceMode) {
        auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
        direction->setObjectName(QStringLiteral("Direction"));
        m_up = new QRadioButton(QStringLiteral("&Вверх"), direction);
        m_up->setObjectName(QStringLiteral("Up"));
        m_down = new QRadioButton(QStringLiteral("Вн&из"), direction);
        m_down->setObjectName(QStringLiteral("Down"));
        m_down->setChecked(true);
        auto *row = new QHBoxLayout(direction);
        row->addWidget(m_up);
        row->addWidget(m_down);
        options->addWidget(direction);
    }

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();

    m_findNext = button(this, "FindNext", QStringLiteral("&Найти далее"));
    // As the default button, Find Next runs on Enter.
    m_findNext->setDefault(true);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    if (replaceMode) {
        m_replace = button(this, "Replace", QStringLiteral("&Заменить"));
        m_replaceAll = button(this, "ReplaceAll", QStringLiteral("Заменить &все"));
        buttons->addWidget(m_replace);
        buttons->addWidget(m_replaceAll);
    }
    m_cancel = button(this, "Cancel", QStringLiteral("Отмена"));
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    // The window takes the fixed size its layout needs, so the Find dialog is smaller than the
    // Replace dialog and neither can be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findNext, &QPushButton::clicked, this, [this] { request(FR_FINDNEXT); });
    if (replaceMode) {
        connect(m_replace, &QPushButton::clicked, this, [this] { request(FR_REPLACE); });
        connect(m_replaceAll, &QPushButton::clicked, this, [this] { request(FR_REPLACEALL); });
    }
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // Run once at the start, so a dialog opened without a selection begins with its action buttons
    // disabled.
    updateButtons();
}

int FindReplaceDialog::optionFlags() const {
    int flags = 0;
    // In the Find dialog, Up checked with Match case gives FR_MATCHCASE alone; Down gives
    // FR_DOWN|FR_MATCHCASE. The Replace dialog always gets FR_DOWN.
    if (!m_up || !m_up->isChecked())
        flags |= FR_DOWN;
    if (m_wholeWord->isChecked())
        flags |= FR_WHOLEWORD;
    if (m_matchCase->isChecked())
        flags |= FR_MATCHCASE;
    return flags;
}

void FindReplaceDialog::request(int action) {
    // Refuses an empty search even if a request arrives while the buttons are disabled.
    if (m_search->text().isEmpty())
        return;
    // The Find dialog has no replacement field and sends an empty string in its place.
    emit requested(action | optionFlags(), m_search->text(),
                   m_replacement ? m_replacement->text() : QString());
}

// Nothing can be searched for without a text.
void FindReplaceDialog::updateButtons() {
    const bool any = !m_search->text().isEmpty();
    // The Find dialog's missing replace buttons are skipped. Cancel is not in the list and stays
    // enabled.
    for (QPushButton *b : {m_findNext, m_replace, m_replaceAll}) {
        if (b)
            b->setEnabled(any);
    }
}
