#include "app/form1.h"

#include "app/messages.h"
#include "history/ui/historycommands.h"
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "store/itemnames.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/findwindow.h"
#include "store/ui/namedialog.h"
#include "store/ui/storetree.h"
#include "store/ui/treebuilder.h"
#include "tabs/ui/documenttabs.h"
#include "widgets/glintbutton.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

// In-place label editing of TreeView1 with the main window's before and after handling.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    explicit LabelEditDelegate(Form1 *form)
        : QStyledItemDelegate(form->TreeView1()), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        if (!m_form->TreeView1_BeforeLabelEdit(m_form->TreeView1()->itemFromIndex(index)))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override {
        auto *line = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *node = m_form->TreeView1()->itemFromIndex(index);
        // The node shows the new label only when the item got the name on disk.
        if (line && node)
            m_form->TreeView1_AfterLabelEdit(node, line->text());
    }

private:
    Form1 *m_form;
};

// The tree's mouse and keys, on top of the tree's own handling.
class TreeInput : public QObject {
public:
    explicit TreeInput(Form1 *form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        QTreeWidget *tree = m_form->TreeView1();
        if (watched == tree && event->type() == QEvent::KeyRelease)
            keyReleased(static_cast<QKeyEvent *>(event));
        else if (watched == tree->viewport() && event->type() == QEvent::MouseButtonPress)
            mousePressed(static_cast<QMouseEvent *>(event));
        else if (watched == tree->viewport() && event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            contextMenu(static_cast<QMouseEvent *>(event));
        return false;
    }

private:
    void keyReleased(QKeyEvent *e) {
        if (e->isAutoRepeat())
            return;
        switch (e->key()) {
        case Qt::Key_Delete:
            m_form->DeleteSelectedItem();
            break;
        case Qt::Key_F5:
            m_form->RefreshTree();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            m_form->OpenSelectedItem();
            break;
        default:
            break;
        }
    }

    // Any button selects the node under the pointer, so the context menu acts on it. The
    // left button is left to the tree: selecting before it would make the first click on a
    // node look like a click on the selected node, which starts editing its label.
    void mousePressed(QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            return;
        if (QTreeWidgetItem *node = m_form->TreeView1()->itemAt(e->position().toPoint()))
            m_form->TreeView1()->setCurrentItem(node);
    }

    // The context menu is the "Дерево" menu itself: the chosen entry runs its own command,
    // once. Only "Удалить активный" acts differently here: it deletes only when the button
    // was released over a node other than the root, so a click on empty space or on the root
    // never deletes what was selected before.
    void contextMenu(QMouseEvent *e) {
        const Form1::Menus &m = m_form->menus();
        const QTreeWidgetItem *node = m_form->TreeView1()->itemAt(e->position().toPoint());
        const QSignalBlocker deleteOnlyOverNode(node && node->parent() ? nullptr : m.mnuDelSmt);
        m.mnuTreeOperations->exec(e->globalPosition().toPoint());
    }

    Form1 *m_form;
};

GlintButton *addStripButton(QWidget *strip, const char *name, const QString &tip,
                            QStyle::StandardPixmap picture) {
    auto *button = new GlintButton(QString(), strip);
    button->setObjectName(QLatin1String(name));
    button->setButtonStyle(3);
    button->setToolTip(tip);
    button->setPictureSize(0); // 16x16
    button->setPicture(strip->style()->standardIcon(picture));
    button->setFixedSize(24, 24);
    strip->layout()->addWidget(button);
    return button;
}

} // namespace

void Form1::setupItemOperations() {
    m_treeView1->setItemDelegate(new LabelEditDelegate(this));
    m_treeView1->setEditTriggers(QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    // Every node's label can be edited; the before handling refuses the root.
    connect(m_treeView1->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                QTreeWidgetItem *p = m_treeView1->itemFromIndex(parent);
                for (int row = first; row <= last; ++row) {
                    QTreeWidgetItem *node = p ? p->child(row) : m_treeView1->topLevelItem(row);
                    if (node && !(node->flags() & Qt::ItemIsEditable))
                        node->setFlags(node->flags() | Qt::ItemIsEditable);
                }
            });
    m_treeView1->setContextMenuPolicy(Qt::PreventContextMenu);
    auto *input = new TreeInput(this);
    m_treeView1->installEventFilter(input);
    m_treeView1->viewport()->installEventFilter(input);

    // The button strip under the tree, left to right.
    auto *strip = m_picture1->layout();
    strip->setSpacing(1);
    GlintButton *del = addStripButton(m_picture1, "GlintButton4",
                                      QStringLiteral("Удалить выделенный"), QStyle::SP_TrashIcon);
    GlintButton *refresh = addStripButton(
        m_picture1, "GlintButton3", QStringLiteral("Обновить дерево"), QStyle::SP_BrowserReload);
    GlintButton *newFolder =
        addStripButton(m_picture1, "GlintButton2", QStringLiteral("Создать новый каталог"),
                       QStyle::SP_FileDialogNewFolder);
    GlintButton *newDoc = addStripButton(
        m_picture1, "GlintButton1", QStringLiteral("Создать новый документ"), QStyle::SP_FileIcon);
    auto *line = new QFrame(m_picture1);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    strip->addWidget(line);
    // The palette for the open document's tree item (PaletteCommands).
    addStripButton(m_picture1, "GlintButton5", QStringLiteral("Изменить цвет"),
                   QStyle::SP_DesktopIcon);
    static_cast<QHBoxLayout *>(strip)->addStretch();

    connect(newDoc, &GlintButton::clicked, this, [this] { CreateDocument(); });
    connect(newFolder, &GlintButton::clicked, this, [this] { CreateFolder(); });
    connect(refresh, &GlintButton::clicked, this, [this] { RefreshTree(); });
    connect(del, &GlintButton::clicked, this, [this] { DeleteSelectedItem(); });

    // The "Дерево" menu.
    connect(m.mnuCreateDoc, &QAction::triggered, this, [this] { CreateDocument(); });
    connect(m.mnuCreateCat, &QAction::triggered, this, [this] { CreateFolder(); });
    connect(m.mnuFindDoc, &QAction::triggered, this, [this] { mnuFindDoc_Click(); });
    connect(m.mnuDelSmt, &QAction::triggered, this, [this] { DeleteSelectedItem(); });

    setupDragDrop();
}

void Form1::CreateDocument() {
    createItem(false);
}

void Form1::CreateFolder() {
    createItem(true);
}

void Form1::createItem(bool folder) {
    QTreeWidgetItem *target = m_tree->targetFolder(m_treeView1->currentItem());
    const QString name = InputBoXx(
        this, m_settings, target ? ShownPath(m_tree->treePathOf(target)) : QString(), folder,
        folder ? QStringLiteral("Новая папка") : QStringLiteral("Новый документ"));
    if (name == QStringLiteral("*") || name.isEmpty() || !target)
        return;
    m_tree->prepareForNewItem(target);
    const QString folderPath = ProgramFolder() + m_tree->treePathOf(target) + QLatin1Char('/');
    QString path;
    if (folder) {
        if (CreateEmptyFolder(folderPath, name, &path))
            m_tree->addCreatedItem(path + QLatin1Char('/'));
        return;
    }
    if (!CreateEmptyDocument(folderPath, name, &path))
        return;
    QTreeWidgetItem *node = m_tree->addCreatedItem(path);
    activateWindow();
    m_treeView1->setFocus();
    m_treeView1->setCurrentItem(node);
}

void Form1::DeleteSelectedItem() {
    QTreeWidgetItem *node = m_treeView1->currentItem();
    // No node, the root, or a placeholder (whose path would be its folder's).
    if (!m_tree->isItemNode(node))
        return;
    // The question shows the names decoded; the delete takes their exact bytes.
    const QString treePath = m_tree->treePathOf(node);
    if (ShowMessage(this, QMessageBox::Question, QStringLiteral("Удалить ") + ShownPath(treePath),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // The item goes into the history, from where "Удалённые…" can bring it back.
    const HistoryCommands::Deletion deletion = m_history->deleteItem(ProgramFolder() + treePath);
    if (deletion == HistoryCommands::Deletion::Cancelled)
        return;
    if (deletion == HistoryCommands::Deletion::Failed) {
        ShowMessage(
            this, QMessageBox::Critical,
            QStringLiteral("Ошибка файловых операций\nПопробуйте перезагрузить дерево файлов"),
            QMessageBox::Ok, QStringLiteral("Error"));
        return;
    }
    m_tree->removeNode(node);
    m_tabs->itemDeleted(ProgramFolder() + treePath);
}

bool Form1::TreeView1_BeforeLabelEdit(const QTreeWidgetItem *node) const {
    return m_tree->isItemNode(node);
}

bool Form1::TreeView1_AfterLabelEdit(QTreeWidgetItem *node, const QString &label) {
    if (!TreeView1_BeforeLabelEdit(node))
        return false;
    QString name = TrimLabelSpaces(label);
    // The label as it was shown: the item keeps its exact name, which may not be UTF-8.
    if (name == node->text(0))
        return true;
    // A name with "/" would move the item into another folder; one starting with "." would
    // hide it (and "." and ".." name folders).
    if (!IsAcceptableItemName(name))
        return false;
    // The old path takes the exact names; the typed name is text.
    const QString treePath = m_tree->treePathOf(node);
    if (!IsFolderKey(m_tree->pathOf(node))) {
        const DocumentRename plan = PlanDocumentRename(LastPathPart(treePath), name);
        if (!confirmRenameKindChange(plan.kindChange))
            return false;
        name = plan.name;
        if (name == LastPathPart(treePath))
            return true;
    }
    const QString oldPath = ProgramFolder() + treePath;
    const QString newPath = ProgramFolder() + ParentPath(treePath) + name;
    if (ShellFileOperation(oldPath, newPath, FO_RENAME) != 0)
        return false;
    m_tree->renameNode(node, name);
    followItemMove(oldPath, newPath);
    return true;
}

bool Form1::confirmRenameKindChange(RenameKindChange change) {
    QString question;
    switch (change) {
    case RenameKindChange::None:
        return true;
    case RenameKindChange::RichToPlain:
        question = QStringLiteral("Документ станет простым текстом: форматирование и картинки "
                                  "будут потеряны. Переименовать?");
        break;
    case RenameKindChange::PlainToRich:
        question = QStringLiteral("Документ станет документом RichText, но его текст записан не "
                                  "в формате RTF, и открыть его будет нельзя. Переименовать?");
        break;
    }
    return ShowMessage(this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                       QStringLiteral("Quillo"), QMessageBox::No) == QMessageBox::Yes;
}

void Form1::mnuFindDoc_Click() {
    auto *window = findChild<Form2 *>(QStringLiteral("Form2"), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new Form2(this);
        window->setAttribute(Qt::WA_DeleteOnClose); // closing drops the results
        connect(window, &Form2::resultChosen, this, &Form1::OpenFoundItem);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void Form1::OpenFoundItem(const QString &displayPath) {
    const QString path = ProgramFolder() + displayPath;
    if (m_tabs->showOpen(path))
        return;
    // After a failed save the editor holds the only copy of the text.
    if (!SaveCurrentDocument())
        return;
    m_document.setPath(path);
    ExpandThisTree(path);
    LoadFileNow(path, true);
    m_tree->highlight(path);
}
