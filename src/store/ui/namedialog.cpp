/*
 * Asks the user for the name of a new item and, unless the caller turns the kind options off,
 * whether a document is plain or rich text, which becomes a ".txt" or ".rtf" ending.
 * FilterNameText cleans the entry on every change, and "Ok" stays off while the cleaned name is
 * empty. Every close, accepted or not, stores the chosen kind in the settings, and every
 * activation reloads it. Any close other than "Ok" leaves "*" as the result. InputBoXx presets,
 * centers and runs one such window, then returns its result.
 */
#include "store/ui/namedialog.h"

#include "settings/appsettings.h"
#include "settings/preferences.h"
#include "settings/ui/topmost.h"
#include "store/itemnames.h"
#include "widgets/glintbutton.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

namespace {

// Limits the typed characters through the entry's maximum length; the extension added on "Ok" does
// not count toward it.
constexpr int kNameLimit = 200;

} // namespace

Dialog::Dialog(AppSettings *settings, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_settings(settings) {
    setObjectName(QStringLiteral("Dialog"));
    setModal(true);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setMaxLength(kNameLimit);
    Text1->setMinimumWidth(220);

    Option2 = new QRadioButton(QStringLiteral("RichText"), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setToolTip(QStringLiteral("Текст с картинками и разными шрифтами"));
    // RichText is checked by default, and activate switches to Text only when the settings say so.
    Option2->setChecked(true);
    Option1 = new QRadioButton(QStringLiteral("Text"), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setToolTip(QStringLiteral("Просто текст"));

    cmdOk = new GlintButton(QStringLiteral("Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setButtonStyle(3);
    cmdOk->setDefault(true);
    cmdCancel = new GlintButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setButtonStyle(3);

    Label1 = new QLabel(ForbiddenNameCharacters(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->hide();

    auto *layout = new QGridLayout(this);
    layout->addWidget(Text1, 0, 0, 1, 2);
    layout->addWidget(Option2, 1, 0);
    layout->addWidget(Option1, 1, 1);
    layout->addWidget(cmdOk, 0, 2);
    layout->addWidget(cmdCancel, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    cmdOk->setEnabled(false); // until the entry holds a name
    // Runs on every change, including the preset text and filterName's own setText, which
    // m_filtering stops.
    connect(Text1, &QLineEdit::textChanged, this, [this] { filterName(); });
    connect(cmdOk, &GlintButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &GlintButton::clicked, this, &QDialog::reject);
    // Enter in the entry is "Ok".
    connect(Text1, &QLineEdit::returnPressed, this, [this] { cmdOk_Click(); });
}

bool Dialog::event(QEvent *e) {
    // The base handler runs first, so the window is already active when the entry takes the focus
    // and its selection.
    const bool handled = QDialog::event(e);
    // Every activation, also coming back from another window.
    if (e->type() == QEvent::WindowActivate)
        activate();
    return handled;
}

void Dialog::activate() {
    Text1->setFocus();
    // The selection runs from the caret, or from the start of an existing selection, to the end of
    // the text. For the preset "notes" with the caret at 0, all five characters are selected, so
    // typing replaces the whole name.
    const int caret = Text1->hasSelectedText() ? Text1->selectionStart() : Text1->cursorPosition();
    Text1->setSelection(caret, Text1->text().size() - caret);
    // The kind chosen at the last close of this window, looked at each activation: another
    // instance of the window may have stored it meanwhile.
    m_settings->load();
    // Only a stored true changes the choice; false leaves whatever option is checked now.
    if (*m_settings->values().nameDialogPlainText)
        Option1->setChecked(true);
}

void Dialog::filterName() {
    // Set while the text is replaced below, because setText emits textChanged again and would
    // re-enter this method.
    if (m_filtering)
        return;
    const FilteredName filtered = FilterNameText(Text1->text(), Text1->cursorPosition());
    // An empty name would make a document named only by its extension (hidden), or nothing.
    cmdOk->setEnabled(!filtered.text.isEmpty());
    // When the filter removed nothing, the entry and the user's caret are left alone.
    if (filtered.text == Text1->text())
        return;
    m_filtering = true;
    Text1->setText(filtered.text);
    // Puts back the caret that FilterNameText computed, because setText leaves the cursor at the
    // end.
    Text1->setCursorPosition(filtered.caret);
    m_filtering = false;
}

void Dialog::cmdOk_Click() {
    QString name = Text1->text();
    if (name.isEmpty())
        return;
    // InputBoXx disables both options for items without an extension. With the options disabled,
    // "Report" stays "Report"; with them enabled and Text checked, it becomes "Report.txt".
    if (Option1->isEnabled() && Option2->isEnabled())
        name += Option1->isChecked() ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    m_result = name;
    accept();
}

void Dialog::done(int r) {
    // Cancel, Escape and the close button all arrive here with a code other than Accepted, so
    // every way out except "Ok" yields "*".
    if (r != QDialog::Accepted) {
        m_result = QStringLiteral("*");
        Text1->clear();
    }
    // The kind is saved on every close, cancel included, so the next window starts with this
    // choice.
    m_settings->change([this](Preferences &p) { p.nameDialogPlainText = Option1->isChecked(); });
    QDialog::done(r);
}

QString InputBoXx(QWidget *parent, AppSettings *settings, const QString &caption,
                  bool EnabledOption, const QString &presetName) {
    Dialog dialog(settings, parent);
    dialog.Text1->setText(presetName);
    dialog.Text1->setCursorPosition(0); // the activation selects from here: the whole name
    if (EnabledOption) {
        dialog.Option1->setEnabled(false);
        dialog.Option2->setEnabled(false);
    }
    dialog.setWindowTitle(caption.isEmpty() ? QStringLiteral("Name") : caption);
    SetTopMost(&dialog, true);
    dialog.adjustSize();
    // Centers the window on its parent's screen, or on the primary screen when there is no parent.
    // A 300×120 window gets its top-left corner 150 left of and 60 above the screen's center.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    // Blocks until the window closes; the result is read before the dialog is destroyed when this
    // function returns.
    dialog.exec();
    return dialog.nameResult();
}
