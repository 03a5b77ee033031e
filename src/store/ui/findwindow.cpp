/*
 * Builds a non-modal search window and fills its list with the paths that FindItemsByName returns
 * for the typed text under the user files folder. Each list entry shows a readable form of a found
 * path from ShownPath and keeps the path itself in ExactDisplayPathRole. A click sends that stored
 * path out through resultChosen, so the receiver never has to turn the shown text back into a
 * path.
 */
#include "store/ui/findwindow.h"

#include "platform/nativepath.h"
#include "store/findfiles.h"
#include "store/paths.h"
#include "widgets/glintbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

Form2::Form2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Найти документ"));
    // Non-modal, so the main window stays usable while results from the list are opened.
    setModal(false);

    Label2 = new QLabel(QStringLiteral("Имя документа:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    QFont bold = Text1->font();
    bold.setBold(true);
    Text1->setFont(bold);
    Command1 = new GlintButton(QStringLiteral("Найти"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setButtonStyle(3);
    Command1->setDefault(true);
    Command2 = new GlintButton(QStringLiteral("Отменить"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setButtonStyle(3);
    Label1 = new QLabel(QStringLiteral("Найденные документы :"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumSize(420, 220);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0, 1, 2);
    layout->addWidget(Text1, 1, 0);
    layout->addWidget(Command1, 1, 1);
    layout->addWidget(Label1, 2, 0, 1, 2);
    layout->addWidget(List1, 3, 0, 1, 2);
    layout->addWidget(Command2, 4, 1);
    // The window keeps the size its layout asks for, and the list's minimum size decides most of
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &GlintButton::clicked, this, &Form2::Command1_Click);
    // Enter in the entry runs the same search as the button.
    connect(Text1, &QLineEdit::returnPressed, this, &Form2::Command1_Click);
    connect(Command2, &GlintButton::clicked, this, &QWidget::close);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // The path is taken from the role, not from the item's text, because the text is only a
        // readable form of it.
        emit resultChosen(item->data(ExactDisplayPathRole).toString());
    });
}

void Form2::Command1_Click() {
    const QString text = Text1->text();
    if (text.isEmpty())
        return;
    // Results of an earlier search are dropped before the new ones are added, so the list never
    // mixes two searches.
    List1->clear();
    Text1->setEnabled(false);
    // Each result shows its decoded text and keeps its exact form for opening.
    for (const QString &found : FindItemsByName(UserFilesFolder(), text)) {
        auto *item = new QListWidgetItem(ShownPath(found), List1);
        item->setData(ExactDisplayPathRole, found);
    }
    Text1->setEnabled(true);
}
