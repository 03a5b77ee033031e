#include "app/form1.h"

#include "app/messages.h"
#include "platform/autostart.h"
#include "platform/instancelock.h"
#include "platform/nativepath.h"
#include "settings/inifile.h"
#include "settings/twips.h"
#include "settings/ui/topmost.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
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

double readReal(const QString &section, const QString &key, const QString &def, bool *ok) {
    return IniToReal(ReadIniValue(PrefIniPath(), section, key, def), ok);
}

void writePref(const QString &section, const QString &key, const QString &value) {
    WriteIniValue(PrefIniPath(), section, key, value);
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

    connect(TreeView1, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *node) { FillFolderOnExpand(node); });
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
    // 1-2. The store and the package folder.
    QDir().mkpath(ProgramFolder() + QStringLiteral("UserFiles"));
    QDir().mkpath(ProgramFolder() + QStringLiteral("QPK"));

    // 3. One instance per program folder; a refused start writes nothing.
    m_instanceLock = std::make_unique<InstanceLock>(ProgramFolder());
    if (!m_instanceLock->acquire()) {
        ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("Программа уже запущена"),
                    QMessageBox::Ok, QStringLiteral("Error"));
        return false;
    }
    m_loaded = true;

    // 4. Version.
    statusPanels[4]->setText(QStringLiteral("Ver. %1.%2.%3")
                                 .arg(QUILLO_VERSION_MAJOR)
                                 .arg(QUILLO_VERSION_MINOR)
                                 .arg(QUILLO_VERSION_REVISION));
    // 5. Tree indentation.
    TreeView1->setIndentation(19);

    // 7. Colour, size, position, state.
    bool ok = false;
    const qint64 colour = IniToInt(ReadIniValue(PrefIniPath(), QStringLiteral("Form"),
                                                QStringLiteral("LasSelColor"), QStringLiteral("0")),
                                   &ok);
    if (ok)
        m_lastColour = static_cast<quint32>(colour);
    applyStoredGeometry();
    const qint64 state = IniToInt(ReadIniValue(PrefIniPath(), QStringLiteral("Form"),
                                               QStringLiteral("MinOrNorm"), QStringLiteral("0")),
                                  &ok);

    // 8. Show, in the stored state.
    if (ok && state == 1)
        showMinimized();
    else if (ok && state == 2)
        showMaximized();
    else
        show();

    // 9. "Visible" = "False" would leave only the tray icon; without a tray icon the window
    // could never be reached again, so it stays visible.

    // 12. The stored layout; written back at once.
    const bool horizontal =
        IniToBool(ReadIniValue(PrefIniPath(), QStringLiteral("Form"), QStringLiteral("Interface"),
                               QStringLiteral("False")),
                  &ok) &&
        ok;
    // The tree takes the stored share of the width (a quarter at first start).
    const double windowWidthTwips = PixelsToTwips(width(), TwipsPerPixel());
    const double sepLeft = readReal(QStringLiteral("SepLeft"), QStringLiteral("Left"),
                                    RealToIni(windowWidthTwips / 4), &ok);
    if (ok) {
        const int treeWidth = qBound(40, TwipsToPixels(sepLeft, TwipsPerPixel()), width() - 40);
        m_splitter->setSizes({treeWidth, width() - treeWidth});
    }

    m.mnuVertInterf->setChecked(horizontal);
    m.mnuGortInterf->setChecked(!horizontal);
    SwitchInterface();

    // 13. Always on top.
    const bool topMost = IniToBool(ReadIniValue(PrefIniPath(), QStringLiteral("Form"),
                                                QStringLiteral("TopMost"), QStringLiteral("False")),
                                   &ok);
    if (ok && topMost)
        m.mnuOnTop->trigger();

    // 14. The autostart mark shows the real state.
    m.mnuAutoLoad->setChecked(IsAutostartOn());

    // 15. Web addresses in the editor become links.
    EnableLinkDetection();

    // 16. The last document's path.
    CurrentDocumentPath = ReadIniValue(PrefIniPath(), QStringLiteral("Form"),
                                       QStringLiteral("NowDocPath"), QString());

    // 16. The last document, when its file exists (by its exact bytes: the name need not be
    // UTF-8).
    struct stat lastDocument {};
    if (::stat(NativePath(CurrentDocumentPath).constData(), &lastDocument) == 0 &&
        S_ISREG(lastDocument.st_mode))
        LoadFileNow(CurrentDocumentPath, true);

    // 18. The tree; 19. opened down to the current document; 20. the folders expanded at
    // the last close; 21. the open document stays marked.
    BuildTree();
    ExpandThisTree(CurrentDocumentPath);
    RestoreExpandedList();
    SetDropHighlight(TreeView1, TreeView1->currentItem());
    return true;
}

void Form1::applyStoredGeometry() {
    const double tpp = TwipsPerPixel();
    bool ok = false;
    double widthTwips = kDesignedWidthTwips;
    double heightTwips = kDesignedHeightTwips;
    const double w =
        readReal(QStringLiteral("Form"), QStringLiteral("X"), QStringLiteral("8000"), &ok);
    if (ok && w > 0)
        widthTwips = w;
    const double h =
        readReal(QStringLiteral("Form"), QStringLiteral("Y"), QStringLiteral("7000"), &ok);
    if (ok && h > 0)
        heightTwips = h;
    resize(TwipsToPixels(widthTwips, tpp), TwipsToPixels(heightTwips, tpp));

    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double screenW = PixelsToTwips(screenRect.width(), tpp);
    const double screenH = PixelsToTwips(screenRect.height(), tpp);
    const double top = readReal(QStringLiteral("FormPos"), QStringLiteral("Y"),
                                RealToIni(screenH / 2 - heightTwips / 2), &ok);
    const bool topOk = ok;
    const double left = readReal(QStringLiteral("FormPos"), QStringLiteral("X"),
                                 RealToIni(screenW / 2 - widthTwips / 2), &ok);
    if (!ok || !topOk)
        return; // placed where the window system puts new windows
    QPoint pos(TwipsToPixels(left, tpp), TwipsToPixels(top, tpp));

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
    writePref(QStringLiteral("Form"), QStringLiteral("Interface"),
              BoolToIni(m.mnuGortInterf->isChecked()));
}

void Form1::mnuOnTop_Click() {
    // The action has toggled its mark already (menu click or trigger()).
    SetTopMost(this, m.mnuOnTop->isChecked());
    writePref(QStringLiteral("Form"), QStringLiteral("TopMost"),
              BoolToIni(m.mnuOnTop->isChecked()));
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
    ::BuildTree(TreeView1);
}

void Form1::RestoreExpandedList() {
    const QString list = ExpandedListPath();
    bool ok = false;
    const qint64 count = IniToInt(ReadIniValue(list, QStringLiteral("Expanded"),
                                               QStringLiteral("Count"), QStringLiteral("1")),
                                  &ok);
    if (!ok)
        return;

    // Keys to nodes, kept current as folders get listed: entries come parents first, so
    // each lookup is one hash probe however large the tree or the list.
    QHash<QString, QTreeWidgetItem *> nodes;
    const auto index = [&nodes](QTreeWidgetItem *parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            nodes.insert(NodeKey(parent->child(i)), parent->child(i));
    };
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        nodes.insert(NodeKey(*it), *it);

    const QString programFolder = ProgramFolder();
    const qint64 limit = qMin<qint64>(count, 1000000); // a damaged count stays bounded
    for (qint64 i = 1; i <= limit; ++i) {
        const QString entry =
            ReadIniValue(list, QStringLiteral("Expanded"), QString::number(i), QStringLiteral("1"));
        // Lists of old versions separate with "\"; a folder whose own name holds a "\" is
        // still found by its exact path.
        QTreeWidgetItem *node = nodes.value(programFolder + entry);
        if (!node)
            node = nodes.value(programFolder + NormalizeSeparators(entry));
        if (!node || !IsFolderNode(node))
            continue;
        node->setExpanded(true);
        index(node);
    }
}

void Form1::WriteExpandedList() {
    // The whole list is one new file, written at once: the old list stays until the new one
    // is complete.
    const QString section = QStringLiteral("Expanded");
    QList<IniEntry> entries;
    int n = 0;
    QTreeWidgetItemIterator it(TreeView1);
    if (*it)
        ++it; // the root is not stored
    for (; *it; ++it) {
        QTreeWidgetItem *node = *it;
        if (!IsFolderNode(node) || !node->isExpanded())
            continue;
        ++n;
        entries.append({section, QString::number(n), TreePath(node) + QLatin1Char('/')});
    }
    entries.append({section, QStringLiteral("Count"), QString::number(n)});
    ReplaceIniFile(ExpandedListPath(), entries);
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

    // 1. The open document, when the save toggle is pressed and its file exists.
    if (!m_documentSettled)
        SaveCurrentDocument();

    // 2-4. The expanded folders.
    WriteExpandedList();

    // 5. State, visibility, colour, current document; 7. position and size only in the
    // normal state. All in one write of pref.ini, in this order.
    const QString form = QStringLiteral("Form");
    const QString formPos = QStringLiteral("FormPos");
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    QList<IniEntry> values = {
        {form, QStringLiteral("MinOrNorm"), QString::number(state)},
        {form, QStringLiteral("Visible"), BoolToIni(isVisible())},
        {form, QStringLiteral("LasSelColor"), QString::number(m_lastColour)},
        {form, QStringLiteral("NowDocPath"), CurrentDocumentPath},
    };
    if (state == 0) {
        const double tpp = TwipsPerPixel();
        values.append({formPos, QStringLiteral("X"), RealToIni(PixelsToTwips(x(), tpp))});
        values.append({formPos, QStringLiteral("Y"), RealToIni(PixelsToTwips(y(), tpp))});
        values.append({form, QStringLiteral("X"), RealToIni(PixelsToTwips(width(), tpp))});
        values.append({form, QStringLiteral("Y"), RealToIni(PixelsToTwips(height(), tpp))});
    }
    WriteIniValues(PrefIniPath(), values);
}
