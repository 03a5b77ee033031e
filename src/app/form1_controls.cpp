/*
 * Builds the main window's menu bar, the controls of its client area and its five-panel status
 * bar. createMenus names each menu and entry after its Menus field, so the entry can be found by
 * that name, marks the option, layout and format entries as checkable, and sends Exit through the
 * window's close. createControls places the tree, the two splitter bars, the button strip and the
 * editor frame straight on a client widget with no layout, so creation order decides which control
 * lies above which. It ends by making the StoreTree over the finished tree view. createStatusBar
 * turns designed widths in twips into pixels and gives each panel its least width.
 */
#include "app/form1.h"

#include "layout/ui/splitterbar.h"
#include "settings/twips.h"
#include "store/ui/storetree.h"
#include "store/ui/storetreeview.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

// The main window's menu bar, controls and status bar, as they are made once.

namespace {

// A status bar panel of a designed width that still lets the window grow narrower.
class StatusPanel : public QLabel {
public:
    // designedWidth is the width the panel asks for; leastWidth is how far it may shrink, and a
    // negative value means never narrower than its text.
    StatusPanel(int designedWidth, int leastWidth, QWidget *parent)
        : QLabel(parent), m_width(designedWidth), m_least(leastWidth) {}
    // The designed width gives way only to longer text: a designed 133 px with text needing 160 px
    // asks for 160 px.
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {qMax(m_width, text.width()), text.height()};
    }
    // A negative least width keeps the whole text readable (the version panel).
    QSize minimumSizeHint() const override {
        // This takes the width from the label's size hint, not its minimum size hint, so a
        // negative least width holds the full width of the text.
        const QSize text = QLabel::sizeHint();
        return {m_least < 0 ? text.width() : m_least, text.height()};
    }

private:
    int m_width;
    int m_least;
};

QAction *addItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Both the popup and its entry on the bar get the name, so either one answers to it.
QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption) {
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// Named the same way as a top-level menu, but hung under a parent menu.
QMenu *addSubmenu(QMenu *parent, const char *name, const QString &caption) {
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

void Form1::createMenus() {
    QMenuBar *bar = menuBar();
    m.mnuFile = addMenu(bar, "mnuFile", QStringLiteral("Файл"));
    m.mnuQPKManager = addItem(m.mnuFile, "mnuQPKManager", QStringLiteral("Менеджер QPK'ов"));
    m.mnuFile->addSeparator();
    m.mnuExit = addItem(m.mnuFile, "mnuExit", QStringLiteral("Выход"));

    m.mnuTreeOperations = addMenu(bar, "mnuTreeOperations", QStringLiteral("Дерево"));
    m.mnuCreateDoc =
        addItem(m.mnuTreeOperations, "mnuCreateDoc", QStringLiteral("Создать документ"));
    m.mnuCreateCat =
        addItem(m.mnuTreeOperations, "mnuCreateCat", QStringLiteral("Создать каталог"));
    m.mnuRefrTree = addItem(m.mnuTreeOperations, "mnuRefrTree", QStringLiteral("Обновить дерево"));
    m.mnuTreeOperations->addSeparator();
    m.mnuFindDoc = addItem(m.mnuTreeOperations, "mnuFindDoc", QStringLiteral("Найти документ"));
    m.mnuFindText =
        addItem(m.mnuTreeOperations, "mnuFindText", QStringLiteral("Поиск по тексту документов…"));
    m.mnuTreeOperations->addSeparator();
    m.mnuDelSmt = addItem(m.mnuTreeOperations, "mnuDelSmt", QStringLiteral("Удалить активный"));
    m.mnuTreeOperations->addSeparator();
    m.mnuExportThisTree = addItem(m.mnuTreeOperations, "mnuExportThisTree",
                                  QStringLiteral("Экспортировать активный"));
    m.mnuExportAllTree = addItem(m.mnuTreeOperations, "mnuExportAllTree",
                                 QStringLiteral("Экспортировать все дерево"));

    m.mnuDocc = addMenu(bar, "mnuDocc", QStringLiteral("Документ"));
    m.mnuSaveActiveDoc =
        addItem(m.mnuDocc, "mnuSaveActiveDoc", QStringLiteral("Сохранить документ"));
    m.mnuSaveDocAs = addItem(m.mnuDocc, "mnuSaveDocAs", QStringLiteral("Сохранить докумет как"));
    m.mnuDocc->addSeparator();
    m.mnuDoc_Format = addSubmenu(m.mnuDocc, "mnuDoc_Format", QStringLiteral("Изменить формат"));
    m.mnuRFormat = addItem(m.mnuDoc_Format, "mnuRFormat", QStringLiteral("RichText"));
    m.mnuTFormat = addItem(m.mnuDoc_Format, "mnuTFormat", QStringLiteral("Text"));

    m.mnuOpt = addMenu(bar, "mnuOpt", QStringLiteral("Опции"));
    m.mnuOnTop = addItem(m.mnuOpt, "mnuOnTop", QStringLiteral("Поверх всех"));
    m.mnuAlwaysShow =
        addItem(m.mnuOpt, "mnuAlwaysShow", QStringLiteral("Всегда показывать тулбар"));
    m.mnuAutoLoad = addItem(m.mnuOpt, "mnuAutoLoad", QStringLiteral("Автозагрузка"));
    m.mnuOpt->addSeparator();
    m.mnuInterf = addSubmenu(m.mnuOpt, "mnuInterf", QStringLiteral("Интерфейс"));
    m.mnuVertInterf = addItem(m.mnuInterf, "mnuVertInterf", QStringLiteral("Вертикальный"));
    m.mnuGortInterf = addItem(m.mnuInterf, "mnuGortInterf", QStringLiteral("Горизонтальный"));

    m.mnuHelp = addMenu(bar, "mnuHelp", QStringLiteral("Помощь"));
    m.mnuAbout = addItem(m.mnuHelp, "mnuAbout", QStringLiteral("Об авторе"));

    // Only these seven entries show a mark; mnuDocc_Click sets the format pair's marks from the
    // open document's kind.
    for (QAction *option : {m.mnuOnTop, m.mnuAlwaysShow, m.mnuAutoLoad, m.mnuVertInterf,
                            m.mnuGortInterf, m.mnuRFormat, m.mnuTFormat})
        option->setCheckable(true);

    // Exit goes through close(), so closeEvent runs just as it does for any other way of closing
    // the window.
    connect(m.mnuExit, &QAction::triggered, this, &QWidget::close);
}

void Form1::createControls() {
    // The client area: every control is placed by the layout pass (LayoutCommands) where the
    // layout arithmetic puts it, so it holds no Qt layout. Later controls lie above earlier
    // ones: the enlarged editor frame covers the tree, the bars and the strip.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    // With its header hidden and one column, each tree node shows only its name.
    m_treeView1 = new StoreTreeView(client);
    m_treeView1->setObjectName(QStringLiteral("TreeView1"));
    m_treeView1->setAccessibleName(QStringLiteral("Дерево документов"));
    m_treeView1->setHeaderHidden(true);
    m_treeView1->setColumnCount(1);

    m_sepLeft = new SplitterBar(Qt::Vertical, client);
    m_sepLeft->setObjectName(QStringLiteral("SepLeft"));
    m_sepLeft->setAccessibleName(QStringLiteral("Граница дерева и редактора"));
    m_sepLeft->setAutoFillBackground(true);
    // The bar is painted in the palette's dark colour, so it shows as a shadow line between tree
    // and editor.
    QPalette shadow = m_sepLeft->palette();
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Dark));
    m_sepLeft->setPalette(shadow);

    // The SplitterBar pointer is kept here but stored as the QLabel that SepTop() returns, where
    // it shows the open document's file name, right-aligned.
    auto *sepTop = new SplitterBar(Qt::Horizontal, client);
    m_sepTop = sepTop;
    m_sepTop->setObjectName(QStringLiteral("SepTop"));
    m_sepTop->setAccessibleName(QStringLiteral("Граница дерева и редактора"));
    m_sepTop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont sepFont(QStringLiteral("Courier"), 15, QFont::Bold);
    m_sepTop->setFont(sepFont);
    m_sepTop->hide(); // shown only in the horizontal layout

    // The tree's button strip; its buttons go to their designed places once they are made.
    m_picture1 = new QWidget(client);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setAccessibleName(QStringLiteral("Кнопки дерева"));
    // With no margins, the buttons reach the edges of the strip.
    m_picture1->setLayout(new QHBoxLayout);
    m_picture1->layout()->setContentsMargins(0, 0, 0, 0);

    m_frame1 = new QGroupBox(
        QStringLiteral("Редактирование ( дважды кликнуть сдесь для увеличения/уменьшения )"),
        client);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    // The enlarged editor lies over the tree: its own background hides what is below.
    m_frame1->setAutoFillBackground(true);
    QFont frameFont = m_frame1->font();
    frameFont.setBold(true);
    m_frame1->setFont(frameFont);
    // The toolbar, editor and Label3 are children of Frame1, so they move and hide along with it.
    m_toolbar2 = new QToolBar(m_frame1);
    m_toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar2->setIconSize(QSize(16, 16));
    m_toolSaveOrNot = m_toolbar2->addAction(QStringLiteral("Сохранять/неСохранять изменения"));
    m_toolSaveOrNot->setObjectName(QStringLiteral("tool_SaveOrNot"));
    m_toolSaveOrNot->setToolTip(QStringLiteral("Сохранять/неСохранять изменения"));
    // The save toggle starts pressed, so edits are written back until the user releases it.
    m_toolSaveOrNot->setCheckable(true);
    m_toolSaveOrNot->setChecked(true);
    m_txt = new QTextEdit(m_frame1);
    m_txt->setObjectName(QStringLiteral("TXT"));
    // The frame's caption is bold; the editor, toolbar and label inside it are not.
    QFont plainFont = QApplication::font();
    plainFont.setBold(false);
    m_txt->setFont(plainFont);
    m_toolbar2->setFont(plainFont);
    m_label3 = new QLabel(m_frame1);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setFont(plainFont);

    // The StoreTree can only be made now, once the tree view it works over exists.
    m_tree = new StoreTree(m_treeView1, this);
}

void Form1::createStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The twips-per-pixel ratio is read once and used for every panel.
    const double tpp = TwipsPerPixel();
    // At 15 twips per pixel these are about 133, 96, 100, 285 and 67 pixels.
    const int widthsTwips[5] = {2000, 1440, 1500, 4280, 1000};
    // Least widths: panel 4 gets 2000 twips (about 133 px at 15 twips per pixel), panel 5 keeps
    // its whole text, and the rest may shrink to 8 px.
    for (int i = 0; i < 5; ++i) {
        // Panel 4 is never narrower than 2000 twips; the others give way in a narrow window.
        auto *panel = new StatusPanel(TwipsToPixels(widthsTwips[i], tpp),
                                      i == 3   ? TwipsToPixels(2000, tpp)
                                      : i == 4 ? -1
                                               : 8,
                                      bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Permanent widgets sit at the right of the bar; only panel 4 stretches, so it takes
        // whatever width is left over.
        bar->addPermanentWidget(panel, i == 3 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
    m_statusPanels[3]->setToolTip(
        QStringLiteral("посетите мой сат, там вы найдете много полезных программ"));
}

// Defined here rather than inline because the header only forward-declares SplitterBar, and
// turning it into a QLabel pointer needs the full type.
QLabel *Form1::SepLeft() const {
    return m_sepLeft;
}
