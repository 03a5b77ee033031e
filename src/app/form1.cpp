#include "app/form1.h"

#include "app/messages.h"
#include "platform/autostart.h"
#include "platform/instancelock.h"
#include "platform/nativepath.h"
#include "settings/inifile.h"
#include "settings/preferences.h"
#include "settings/twips.h"
#include "settings/ui/topmost.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/storetree.h"
#include "store/ui/treenodes.h"
#include "version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

// A status bar panel of a designed width that still lets the window grow narrower.
class StatusPanel : public QLabel {
public:
    StatusPanel(int designedWidth, int leastWidth, QWidget *parent)
        : QLabel(parent), m_width(designedWidth), m_least(leastWidth) {}
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {qMax(m_width, text.width()), text.height()};
    }
    // A negative least width keeps the whole text readable (the version panel).
    QSize minimumSizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {m_least < 0 ? text.width() : m_least, text.height()};
    }

private:
    int m_width;
    int m_least;
};

// The window's designed size, kept when a stored size cannot be read.
constexpr double kDesignedWidthTwips = 10575;
constexpr double kDesignedHeightTwips = 5805;

QAction *addItem(QMenu *menu, const char *name, const QString &caption) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption) {
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QMenu *addSubmenu(QMenu *parent, const char *name, const QString &caption) {
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

Form1::Form1(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillo Tree Note"));
    createMenus();
    createControls();
    createStatusBar();
    setupItemOperations();
    setupEditorCommands();
    setupDocuments();
    const double tpp = TwipsPerPixel();
    resize(TwipsToPixels(kDesignedWidthTwips, tpp), TwipsToPixels(kDesignedHeightTwips, tpp));
}

Form1::~Form1() = default;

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

    for (QAction *option : {m.mnuOnTop, m.mnuAlwaysShow, m.mnuAutoLoad, m.mnuVertInterf,
                            m.mnuGortInterf, m.mnuRFormat, m.mnuTFormat})
        option->setCheckable(true);

    // Entries whose commands are not built yet stay visible but disabled.
    for (QAction *pending :
         {m.mnuQPKManager, m.mnuCreateDoc, m.mnuCreateCat, m.mnuRefrTree, m.mnuFindDoc, m.mnuDelSmt,
          m.mnuExportThisTree, m.mnuExportAllTree, m.mnuSaveActiveDoc, m.mnuSaveDocAs, m.mnuRFormat,
          m.mnuTFormat, m.mnuAlwaysShow, m.mnuVertInterf, m.mnuGortInterf, m.mnuAbout})
        pending->setEnabled(false);

    connect(m.mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(m.mnuOnTop, &QAction::triggered, this, [this] { mnuOnTop_Click(); });
    connect(m.mnuAutoLoad, &QAction::triggered, this, [this] { mnuAutoLoad_Click(); });
}

void Form1::createControls() {
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));

    auto *treeSide = new QWidget(m_splitter);
    auto *treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    TreeView1 = new QTreeWidget(treeSide);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    treeLayout->addWidget(TreeView1);
    Picture1 = new QWidget(treeSide);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setLayout(new QHBoxLayout);
    Picture1->layout()->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(Picture1);

    auto *editorSide = new QWidget(m_splitter);
    auto *editorLayout = new QVBoxLayout(editorSide);
    editorLayout->setContentsMargins(2, 2, 2, 2);
    SepTop = new QLabel(editorSide);
    SepTop->setObjectName(QStringLiteral("SepTop"));
    SepTop->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont sepFont(QStringLiteral("Courier"), 15, QFont::Bold);
    SepTop->setFont(sepFont);
    SepTop->hide(); // shown only in the horizontal layout
    editorLayout->addWidget(SepTop);

    Frame1 = new QGroupBox(
        QStringLiteral("Редактирование ( дважды кликнуть сдесь для увеличения/уменьшения )"),
        editorSide);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setMinimumSize(1, 1); // the long caption must not hold the window wide
    QFont frameFont = Frame1->font();
    frameFont.setBold(true);
    Frame1->setFont(frameFont);
    auto *frameLayout = new QVBoxLayout(Frame1);
    Toolbar2 = new QToolBar(Frame1);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setIconSize(QSize(16, 16));
    frameLayout->addWidget(Toolbar2);
    tool_SaveOrNot = Toolbar2->addAction(QStringLiteral("Сохранять/неСохранять изменения"));
    tool_SaveOrNot->setObjectName(QStringLiteral("tool_SaveOrNot"));
    tool_SaveOrNot->setToolTip(QStringLiteral("Сохранять/неСохранять изменения"));
    tool_SaveOrNot->setCheckable(true);
    tool_SaveOrNot->setChecked(true);
    TXT = new QTextEdit(Frame1);
    TXT->setObjectName(QStringLiteral("TXT"));
    // The frame's caption is bold; the editor, toolbar and label inside it are not.
    QFont plainFont = QApplication::font();
    plainFont.setBold(false);
    TXT->setFont(plainFont);
    Toolbar2->setFont(plainFont);
    frameLayout->addWidget(TXT);
    Label3 = new QLabel(Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(plainFont);
    frameLayout->addWidget(Label3);
    editorLayout->addWidget(Frame1);

    m_splitter->addWidget(treeSide);
    m_splitter->addWidget(editorSide);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 3);
    setCentralWidget(m_splitter);

    m_tree = new StoreTree(TreeView1, this);
}

void Form1::createStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const double tpp = TwipsPerPixel();
    const int widthsTwips[5] = {2000, 1440, 1500, 4280, 1000};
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
        bar->addPermanentWidget(panel, i == 3 ? 1 : 0);
        statusPanels[i] = panel;
    }
    statusPanels[3]->setToolTip(
        QStringLiteral("посетите мой сат, там вы найдете много полезных программ"));
}

bool Form1::Form_Load() {
    // The store and the package folder; one that cannot be made leaves an empty tree.
    QDir().mkpath(ProgramFolder() + QStringLiteral("UserFiles"));
    QDir().mkpath(ProgramFolder() + QStringLiteral("QPK"));

    // One instance per program folder. A refused start writes nothing: the running
    // instance owns the settings and the open document.
    m_instanceLock = std::make_unique<InstanceLock>(ProgramFolder());
    if (!m_instanceLock->acquire()) {
        ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("Программа уже запущена"),
                    QMessageBox::Ok, QStringLiteral("Error"));
        return false;
    }
    m_loaded = true;

    statusPanels[4]->setText(QStringLiteral("Ver. %1.%2.%3")
                                 .arg(QUILLO_VERSION_MAJOR)
                                 .arg(QUILLO_VERSION_MINOR)
                                 .arg(QUILLO_VERSION_REVISION));
    TreeView1->setIndentation(19);

    // Size and position are set before the window is shown, so it never appears elsewhere
    // first.
    m_prefs = Preferences::Load(PrefIniPath());
    m_lastColour = *m_prefs.lastChosenColour;
    applyStoredGeometry();
    if (*m_prefs.windowState == WindowState::Minimized)
        showMinimized();
    else if (*m_prefs.windowState == WindowState::Maximized)
        showMaximized();
    else
        show();

    // A window stored as hidden would leave only the tray icon; without a tray icon it could
    // never be reached again, so it stays visible.

    // The tree takes the stored share of the width (a quarter at first start).
    const double windowWidthTwips = PixelsToTwips(width(), TwipsPerPixel());
    if (const std::optional<double> sepLeft = m_prefs.sepLeftTwips.valueOr(windowWidthTwips / 4)) {
        const int treeWidth = qBound(40, TwipsToPixels(*sepLeft, TwipsPerPixel()), width() - 40);
        m_splitter->setSizes({treeWidth, width() - treeWidth});
    }

    // The stored layout: the switch goes from the other one, and writes the layout back at
    // once, so the first start leaves the vertical layout on record.
    m.mnuVertInterf->setChecked(*m_prefs.horizontalLayout);
    m.mnuGortInterf->setChecked(!*m_prefs.horizontalLayout);
    SwitchInterface();

    // Through the command, so its menu mark follows.
    if (*m_prefs.topMost)
        m.mnuOnTop->trigger();

    // The autostart mark shows whether the entry is really there, not what was last chosen.
    m.mnuAutoLoad->setChecked(IsAutostartOn());

    EnableLinkDetection();

    // The last document is reopened when its file still exists (by its exact bytes: the name
    // need not be UTF-8); otherwise its path stays current and is written back at the close.
    m_document.setPath(*m_prefs.lastDocument);
    struct stat lastDocument {};
    if (::stat(NativePath(m_document.path()).constData(), &lastDocument) == 0 &&
        S_ISREG(lastDocument.st_mode))
        LoadFileNow(m_document.path(), true);

    // The tree, opened down to the current document and at the folders expanded at the last
    // close; the open document stays marked while the tree has no focus.
    BuildTree();
    ExpandThisTree(m_document.path());
    RestoreExpandedList();
    m_tree->highlight(m_tree->pathOf(TreeView1->currentItem()));
    return true;
}

void Form1::applyStoredGeometry() {
    const double tpp = TwipsPerPixel();
    const double widthTwips =
        *m_prefs.windowWidthTwips > 0 ? *m_prefs.windowWidthTwips : kDesignedWidthTwips;
    const double heightTwips =
        *m_prefs.windowHeightTwips > 0 ? *m_prefs.windowHeightTwips : kDesignedHeightTwips;
    resize(TwipsToPixels(widthTwips, tpp), TwipsToPixels(heightTwips, tpp));

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double screenW = PixelsToTwips(screenRect.width(), tpp);
    const double screenH = PixelsToTwips(screenRect.height(), tpp);
    // Centred on the screen when no position is stored.
    const std::optional<double> top = m_prefs.windowTopTwips.valueOr(screenH / 2 - heightTwips / 2);
    const std::optional<double> left =
        m_prefs.windowLeftTwips.valueOr(screenW / 2 - widthTwips / 2);
    if (!top || !left)
        return; // placed where the window system puts new windows
    QPoint pos(TwipsToPixels(*left, tpp), TwipsToPixels(*top, tpp));

    // A position stored off every screen (a monitor since removed) comes back on screen.
    const QRect wanted(pos, size());
    bool visibleSomewhere = false;
    for (const QScreen *s : QGuiApplication::screens())
        visibleSomewhere = visibleSomewhere || s->availableGeometry().intersects(wanted);
    if (!visibleSomewhere && screen) {
        const QRect avail = screen->availableGeometry();
        pos = QPoint(avail.x() + qMax(0, (avail.width() - width()) / 2),
                     avail.y() + qMax(0, (avail.height() - height()) / 2));
    }
    move(pos);
}

void Form1::SwitchInterface() {
    if (m.mnuVertInterf->isChecked()) {
        // To the horizontal layout: the tree above the editor.
        m.mnuVertInterf->setChecked(false);
        m.mnuGortInterf->setChecked(true);
        m_splitter->setOrientation(Qt::Vertical);
        SepTop->show();
    } else {
        m.mnuVertInterf->setChecked(true);
        m.mnuGortInterf->setChecked(false);
        m_splitter->setOrientation(Qt::Horizontal);
        SepTop->hide();
    }
    m_prefs.horizontalLayout = m.mnuGortInterf->isChecked();
    m_prefs.Save(PrefIniPath());
}

void Form1::mnuOnTop_Click() {
    // The action has toggled its mark already (menu click or trigger()).
    SetTopMost(this, m.mnuOnTop->isChecked());
    m_prefs.topMost = m.mnuOnTop->isChecked();
    m_prefs.Save(PrefIniPath());
}

void Form1::mnuAutoLoad_Click() {
    // The action has toggled its mark already; the mark follows the command even when the
    // entry cannot be written.
    if (m.mnuAutoLoad->isChecked())
        EnableAutostart();
    else
        DisableAutostart();
}

void Form1::BuildTree() {
    m_tree->build();
}

void Form1::RestoreExpandedList() {
    m_tree->expandFolders(LoadExpandedList(ExpandedListPath()));
}

void Form1::WriteExpandedList() {
    // The whole list is one new file, written at once: the old list stays until the new one
    // is complete.
    SaveExpandedList(ExpandedListPath(), m_tree->expandedFolders());
}

void Form1::closeEvent(QCloseEvent *event) {
    if (!confirmCloseWithDocument()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload() {
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;

    // The open document is written first (when the save toggle is pressed and its file
    // exists), unless the close already saved it or gave it up.
    if (!m_documentSettled)
        SaveCurrentDocument();

    WriteExpandedList();

    // The window's state, the last colour and the current document (also when there is
    // none), in one write. Position and size only in the normal state: a minimized or
    // maximized window keeps the normal geometry stored before.
    m_prefs.windowState = isMinimized()   ? WindowState::Minimized
                          : isMaximized() ? WindowState::Maximized
                                          : WindowState::Normal;
    m_prefs.visible = isVisible();
    m_prefs.lastChosenColour = m_lastColour;
    m_prefs.lastDocument = m_document.path();
    if (*m_prefs.windowState == WindowState::Normal) {
        const double tpp = TwipsPerPixel();
        m_prefs.windowLeftTwips = PixelsToTwips(x(), tpp);
        m_prefs.windowTopTwips = PixelsToTwips(y(), tpp);
        m_prefs.windowWidthTwips = PixelsToTwips(width(), tpp);
        m_prefs.windowHeightTwips = PixelsToTwips(height(), tpp);
    }
    m_prefs.Save(PrefIniPath());
}
