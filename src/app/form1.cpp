#include "app/form1.h"

#include "app/form1_export.h"
#include "app/form1_packages.h"
#include "app/form1_search.h"
#include "app/layoutcommands.h"
#include "app/messages.h"
#include "app/traycommands.h"
#include "editor/ui/editorcommands.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/findreplacecommands.h"
#include "history/notehistory.h"
#include "history/ui/historycommands.h"
#include "layout/ui/trayicon.h"
#include "palette/ui/palettecommands.h"
#include "platform/atomicfile.h"
#include "platform/autostart.h"
#include "platform/instancelock.h"
#include "platform/instancewake.h"
#include "platform/nativepath.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/preferences.h"
#include "settings/twips.h"
#include "spelling/personaldictionary.h"
#include "spelling/ui/spellcommands.h"
#include "store/paths.h"
#include "store/ui/storetree.h"
#include "tabs/storedtabs.h"
#include "tabs/ui/documenttabs.h"
#include "templates/ui/templatecommands.h"
#include "version.h"
#include "widgets/qttranslation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// The window's designed size, kept when a stored size cannot be read.
constexpr double kDesignedWidthTwips = 10575;
constexpr double kDesignedHeightTwips = 5805;

} // namespace

Form1::Form1(AppSettings *settings, QWidget *parent)
    : QMainWindow(parent),
      m_ownSettings(settings ? nullptr : std::make_unique<AppSettings>(PrefIniPath())),
      m_settings(settings ? settings : m_ownSettings.get()), m_prefs(m_settings->values()) {
    // Before any of the program's texts and message boxes are made.
    InstallQtTranslation();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillo Tree Note"));
    createMenus();
    createControls();
    createStatusBar();
    setupItemOperations();
    setupEditorCommands();
    setupDocuments();
    m_layoutCommands = new LayoutCommands(this);
    m_trayCommands = new TrayCommands(this);
    setupPalette();
    setupRecovery();
    SetupPackageCommands(this);
    SetupSearchCommands(this);
    setupHistory();
    SetupExportCommands(this);
    const double tpp = TwipsPerPixel();
    resize(TwipsToPixels(kDesignedWidthTwips, tpp), TwipsToPixels(kDesignedHeightTwips, tpp));
}

Form1::~Form1() {
    // Every tab's document was laid out for the editor: they go while it still stands, so no
    // highlighter that follows one lays it out for an editor already gone.
    m_txt->setDocument(nullptr);
    delete m_tabs;
    m_tabs = nullptr;
}

void Form1::setupEditorCommands() {
    m_editorToolbar = new EditorToolbar(m_toolbar2, m_toolSaveOrNot, this);
    m_findReplaceCommands = new FindReplaceCommands(this, m_txt, m_editorToolbar, this);
    m_templateCommands = new TemplateCommands(this, m_txt, m_editorToolbar, m_settings, this);
    EditorCommands::Host host;
    host.window = this;
    host.editor = m_txt;
    host.toolbar = m_editorToolbar;
    host.statusBar = statusBar();
    host.caretPanel = m_statusPanels[1];
    host.selectionPanel = m_statusPanels[2];
    host.saveDocument = m.mnuSaveActiveDoc;
    host.find = m_findReplaceCommands;
    host.templates = m_templateCommands;
    host.saveOpenDocument = [this] { return SaveCurrentDocument(); };
    host.reloadOpenDocument = [this] { LoadFileNow(m_document.path(), true); };
    m_editorCommands = new EditorCommands(std::move(host), this);
}

void Form1::setupPalette() {
    PaletteCommands::Host host;
    host.window = this;
    host.strip = m_picture1;
    host.tree = m_treeView1;
    host.editor = m_txt;
    host.toolbar = m_editorToolbar;
    host.settings = m_settings;
    // From the close on, the settings are written once, by the close.
    host.closing = [this] { return m_unloaded; };
    m_paletteCommands = new PaletteCommands(std::move(host), this);
}

bool Form1::Form_Load() {
    // The store and the package folder; one that cannot be made leaves an empty tree.
    QDir().mkpath(ProgramFolder() + QStringLiteral("UserFiles"));
    QDir().mkpath(ProgramFolder() + QStringLiteral("QPK"));

    // One instance per program folder. A refused start writes nothing: the running
    // instance owns the settings and the open document.
    m_instanceLock = std::make_unique<InstanceLock>(ProgramFolder());
    if (!m_instanceLock->acquire()) {
        // The running window comes to the front as well, where the user looks for it.
        InstanceWake::wakeRunning(ProgramFolder());
        ShowMessage(nullptr, QMessageBox::Critical, QStringLiteral("Программа уже запущена"),
                    QMessageBox::Ok, QStringLiteral("Error"));
        return false;
    }
    m_loaded = true;
    auto *wake = new InstanceWake(ProgramFolder(), this);
    connect(wake, &InstanceWake::wakeRequested, this, &Form1::bringToFront);
    wake->listen();
    // A run that was killed may have left a write it had not finished.
    if (m_instanceLock->previousRunEndedAbruptly()) {
        RemoveLeftoverWrites(ProgramFolder(), false);
        for (const char *folder : {"UserFiles", "QPK", ".recovery"})
            RemoveLeftoverWrites(ProgramFolder() + QLatin1String(folder));
    }

    m_statusPanels[4]->setText(QStringLiteral("Ver. %1.%2.%3")
                                   .arg(QUILLO_VERSION_MAJOR)
                                   .arg(QUILLO_VERSION_MINOR)
                                   .arg(QUILLO_VERSION_REVISION));
    m_treeView1->setIndentation(19);

    // Size and position are set before the window is shown, so it never appears elsewhere
    // first.
    m_settings->load();
    m_history->history()->setSizeLimit(qint64(*m_prefs.historyLimitMegabytes) << 20);
    m_paletteCommands->setLastChosenColour(*m_prefs.lastChosenColour);
    applyStoredGeometry();
    if (*m_prefs.windowState == WindowState::Minimized)
        showMinimized();
    else if (*m_prefs.windowState == WindowState::Maximized)
        showMaximized();
    else
        show();

    // A window stored as hidden leaves only the tray icon; where the desktop has no tray it
    // could never be reached again, so it stays visible.
    if (!*m_prefs.visible && TrayIcon::isAvailable())
        hide();

    // The bars at their stored places, then the stored layout.
    m_layoutCommands->restoreLayout();

    // Through the command, so its menu mark follows.
    if (*m_prefs.topMost)
        m.mnuOnTop->trigger();

    // The autostart mark shows whether the entry is really there, not what was last chosen.
    m.mnuAutoLoad->setChecked(IsAutostartOn());

    m_editorCommands->EnableLinkDetection();
    m_spellCommands = new SpellCommands(m_txt, m_editorCommands->linkHighlighter(), m.mnuOpt,
                                        m_settings, PersonalDictionaryPath());

    // The last document is reopened when its file still exists (by its exact bytes: the name
    // need not be UTF-8); otherwise its path stays current and is written back at the close.
    // The tabs open at the close come back around it, each read when first shown.
    const StoredTabs tabs = RestorableTabs(
        m_prefs, [](const QString &path) { return TypeOfPath(path) == PathType::File; });
    m_tabs->restore(tabs);
    m_document.setPath(tabs.isEmpty() ? *m_prefs.lastDocument : tabs.paths.at(tabs.current));
    m_tabs->currentPathChanged(m_document.path());
    if (TypeOfPath(m_document.path()) == PathType::File)
        LoadFileNow(m_document.path(), true);

    m_trayCommands->AddTrayIcon();

    // The tree, opened down to the current document and at the folders expanded at the last
    // close; the open document stays marked while the tree has no focus.
    BuildTree();
    ExpandThisTree(m_document.path());
    RestoreExpandedList();
    m_tree->highlight(m_tree->pathOf(m_treeView1->currentItem()));
    reportSetAsideSettings();
    checkRecoveryCopies();
    return true;
}

void Form1::reportSetAsideSettings() {
    // A settings file too large to be one (damaged) was set aside and the defaults used:
    // said once, when the window is up.
    for (const SetAsideIniFile &file : TakeSetAsideIniFiles()) {
        QTimer::singleShot(0, this, [this, file] {
            ShowMessage(this, QMessageBox::Warning,
                        QStringLiteral("Файл настроек \"%1\" больше 4 МБ и, видимо, повреждён: "
                                       "он не прочитан, настройки из него сброшены. Прежний "
                                       "файл сохранён как \"%2\".")
                            .arg(ShownPath(file.file), ShownPath(file.aside)));
        });
    }
}

void Form1::applyStoredGeometry() {
    const double tpp = TwipsPerPixel();
    double widthTwips =
        *m_prefs.windowWidthTwips > 0 ? *m_prefs.windowWidthTwips : kDesignedWidthTwips;
    const double heightTwips =
        *m_prefs.windowHeightTwips > 0 ? *m_prefs.windowHeightTwips : kDesignedHeightTwips;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Without a stored width (a first run) the window opens wide enough for the whole editor
    // toolbar, so no button hides behind its overflow arrow, within the screen.
    if (!m_prefs.windowWidthTwips.isStored()) {
        const QRect available = screen ? screen->availableGeometry() : screenRect;
        const double wanted =
            FirstRunClientWidth(PixelsToTwips(m_toolbar2->sizeHint().width(), tpp), widthTwips,
                                PixelsToTwips(available.width(), tpp));
        widthTwips = PixelsToTwips(TwipsToPixels(wanted, tpp), tpp); // whole pixels
    }
    resize(TwipsToPixels(widthTwips, tpp), TwipsToPixels(heightTwips, tpp));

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

void Form1::bringToFront() {
    // Hidden to the tray or minimized: shown again in the state it had before.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Form1::BuildTree() {
    // Refresh, import and a change of kind read the tree again; the folders that were open
    // stay open.
    m_tree->rebuild();
}

void Form1::RestoreExpandedList() {
    m_tree->expandFolders(LoadExpandedList(ExpandedListPath()));
}

std::future<bool> Form1::WriteExpandedList() {
    // The whole list is one new file, written at once: the old list stays until the new one
    // is complete.
    return StartSavingExpandedList(ExpandedListPath(), m_tree->expandedFolders());
}

void Form1::closeEvent(QCloseEvent *event) {
    if (!confirmCloseWithDocument()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void Form1::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Minimizing hides the window into the tray (the layout pass decides).
    if (event->type() == QEvent::WindowStateChange)
        m_layoutCommands->LayoutMainWindow();
}

void Form1::Form_Unload() {
    if (!m_loaded || m_unloaded)
        return;
    m_unloaded = true;
    // A note still being read is left as it is: nothing of it is in the editor to save.
    m_loader->cancel();

    // The open documents are written first (when the save toggle is pressed and the file
    // exists), unless the close already saved them or gave them up.
    if (!m_documentSettled)
        m_tabs->settleAll([this] {
            SaveCurrentDocument();
            return true;
        });

    // The list goes to the disk while the settings below are gathered and written: the two
    // files wait for the disk together rather than one after the other.
    std::future<bool> expandedList = WriteExpandedList();

    // The palette and the About window close first; the palette's check box goes with the
    // settings below.
    m_paletteCommands->closePalette();
    m_trayCommands->closeAbout();

    // The window's state, the last colour and the current document (also when there is
    // none), in one write. Position and size only in the normal state: a minimized or
    // maximized window keeps the normal geometry stored before.
    m_prefs.windowState = isMinimized()   ? WindowState::Minimized
                          : isMaximized() ? WindowState::Maximized
                                          : WindowState::Normal;
    m_prefs.visible = isVisible();
    m_prefs.lastChosenColour = m_paletteCommands->lastChosenColour();
    m_prefs.lastDocument = m_document.path();
    StoreTabs(m_prefs, m_tabs->paths(), m_tabs->currentIndex());
    if (*m_prefs.windowState == WindowState::Normal) {
        const double tpp = TwipsPerPixel();
        m_prefs.windowLeftTwips = PixelsToTwips(x(), tpp);
        m_prefs.windowTopTwips = PixelsToTwips(y(), tpp);
        m_prefs.windowWidthTwips = PixelsToTwips(width(), tpp);
        m_prefs.windowHeightTwips = PixelsToTwips(height(), tpp);
    }
    m_settings->save();
    expandedList.wait();
}
