#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include "settings/preferences.h"
#include "store/documentio.h"
#include "store/documentloader.h"
#include "store/documentsave.h"
#include "store/itemnames.h"
#include "store/opendocument.h"

#include <memory>

class AppSettings;
class EditorCommands;
class DocumentTabs;
class EditorToolbar;
class FindReplaceCommands;
class HistoryCommands;
class LayoutCommands;
class PaletteCommands;
class SpellCommands;
class SplitterBar;
class TemplateCommands;
class TrayCommands;
class InstanceLock;
class RecoveryWriter;
class StoreTree;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The main window: the tree, the editor frame and the status bar, with the start-up and
// shut-down sequences.
class Form1 : public QMainWindow {
    Q_OBJECT

public:
    // The window keeps its settings in `settings` (the application's), or in its own when
    // none is given.
    explicit Form1(AppSettings *settings = nullptr, QWidget *parent = nullptr);
    ~Form1() override;
    AppSettings *settings() const { return m_settings; }

    // Start-up. False when another instance runs: the refusal was shown and nothing was
    // written; the caller ends the program.
    bool Form_Load();
    // Shut-down; runs once, whichever way the window is closed.
    void Form_Unload();
    // Shows the window, restored when minimized or hidden, in front of the others (a second
    // start asks this of the running instance).
    void bringToFront();

    // Menu entries, by their names.
    struct Menus {
        QMenu *mnuFile = nullptr;
        QAction *mnuQPKManager = nullptr;
        QAction *mnuExit = nullptr;
        QMenu *mnuTreeOperations = nullptr;
        QAction *mnuCreateDoc = nullptr;
        QAction *mnuCreateCat = nullptr;
        QAction *mnuRefrTree = nullptr;
        QAction *mnuFindDoc = nullptr;
        QAction *mnuFindText = nullptr;
        QAction *mnuDelSmt = nullptr;
        QAction *mnuExportThisTree = nullptr;
        QAction *mnuExportAllTree = nullptr;
        QMenu *mnuDocc = nullptr;
        QAction *mnuSaveActiveDoc = nullptr;
        QAction *mnuSaveDocAs = nullptr;
        QMenu *mnuDoc_Format = nullptr;
        QAction *mnuRFormat = nullptr;
        QAction *mnuTFormat = nullptr;
        QAction *mnuRecoverUnsaved = nullptr;
        QMenu *mnuOpt = nullptr;
        QAction *mnuOnTop = nullptr;
        QAction *mnuAlwaysShow = nullptr;
        QAction *mnuAutoLoad = nullptr;
        QMenu *mnuInterf = nullptr;
        QAction *mnuVertInterf = nullptr;
        QAction *mnuGortInterf = nullptr;
        QMenu *mnuHelp = nullptr;
        QAction *mnuAbout = nullptr;
    };
    const Menus &menus() const { return m; }

    // Controls, by their names. The window creates and owns them; callers look, they do not
    // replace them.
    QTreeWidget *TreeView1() const { return m_treeView1; }
    QWidget *Picture1() const { return m_picture1; } // the button strip under the tree
    QGroupBox *Frame1() const { return m_frame1; }
    QToolBar *Toolbar2() const { return m_toolbar2; }
    QTextEdit *TXT() const { return m_txt; }
    QLabel *Label3() const { return m_label3; }
    QLabel *SepTop() const { return m_sepTop; } // shows the open document's file name
    QLabel *SepLeft() const;
    QLabel *statusPanel(int index) const { return m_statusPanels[index]; }
    // The editor toolbar's commands, each an action named by its key.
    EditorToolbar *editorToolbar() const { return m_editorToolbar; }

    // The open document's full path; empty before any was opened.
    const QString &currentDocumentPath() const { return m_document.path(); }
    // Names the open document without reading it, as the start-up does with the last one.
    void setCurrentDocumentPath(const QString &path) { m_document.setPath(path); }

    // The editor toolbar's save toggle: edits are written back only while it is pressed.
    QAction *tool_SaveOrNot() const { return m_toolSaveOrNot; }

    // Documents: opening, saving, expanding down to them (form1_documents.cpp).
    void OpenSelectedItem();
    bool LoadFileNow(const QString &NowDoc, bool WriteToList);
    // True when the editor's content may now be replaced: it was saved, it needed no save,
    // or it went into a copy. False after a failed save (the message was shown): the step
    // that would discard the editor's content must not run.
    bool SaveCurrentDocument();
    void ExpandThisTree(const QString &TreePath);
    void RefreshTree();

    // Documents: the "Документ" menu and the file dialog (form1_documents.cpp).
    void SaveDocumentAs();
    void ChangeDocumentKind();
    void mnuDocc_Click();
    // Mode 1 or 3 open, 2 save; the chosen full path, or empty when cancelled.
    QString ShowFileDialog(QWidget *owner, int mode);
    // What is known about the file the editor shows (its encoding, its state on disk).
    const DocumentFileState &documentFileState() const { return m_document.fileState(); }
    // Notes of at least this many bytes are read on a thread of their own while the window
    // goes on answering (form1_loading.cpp); tests lower it.
    void setBackgroundLoadSize(qint64 bytes) { m_backgroundLoadSize = bytes; }
    // True while a note is read in the background: the editor is empty and read-only.
    bool isLoadingDocument() const { return m_loader && m_loader->isLoading(); }

    // The notes open in tabs over the editor (form1_tabs.cpp).
    DocumentTabs *documentTabs() const { return m_tabs; }

    // Every saved version and every deleted item kept (form1_history.cpp).
    HistoryCommands *historyCommands() const { return m_history; }

    // Unsaved edits kept against a crash (form1_recovery.cpp): the copy of the open note's,
    // and the window offering those an earlier run left behind.
    RecoveryWriter *recoveryWriter() const { return m_recoveryWriter; }
    void mnuRecoverUnsaved_Click();
    void offerRecoveryCopies();

    // The tree.
    void BuildTree();
    // Writes "ExpandedList": every expanded folder below the root, in node order. The folders
    // are collected at once; the file is complete when the result is ready.
    std::future<bool> WriteExpandedList();
    // Re-expands the folders stored in "ExpandedList".
    void RestoreExpandedList();

    // Each feature's commands and state, wired to the controls above.
    LayoutCommands *layoutCommands() const { return m_layoutCommands; }
    TrayCommands *trayCommands() const { return m_trayCommands; }
    PaletteCommands *paletteCommands() const { return m_paletteCommands; }
    TemplateCommands *templateCommands() const { return m_templateCommands; }
    FindReplaceCommands *findReplaceCommands() const { return m_findReplaceCommands; }
    EditorCommands *editorCommands() const { return m_editorCommands; }
    // The spell check of TXT, from the start-up on (src/spelling/ui/spellcommands.h).
    SpellCommands *spellCommands() const { return m_spellCommands; }

    // Items: creating, renaming, deleting and finding them, and the tree's mouse, keys,
    // context menu and button strip (form1_items.cpp).
    void CreateDocument();
    void CreateFolder();
    void DeleteSelectedItem();
    void mnuFindDoc_Click();
    // A result of the find window, by its display path: saved, made current, shown, loaded.
    void OpenFoundItem(const QString &displayPath);
    // In-place label editing: false refuses the edit (the root); false after the edit undoes it.
    bool TreeView1_BeforeLabelEdit(const QTreeWidgetItem *node) const;
    bool TreeView1_AfterLabelEdit(QTreeWidgetItem *node, const QString &label);
    // A drop on the tree chose to move (FO_MOVE) or copy (FO_COPY) the item at `source` into
    // the folder `target` (form1_dragdrop.cpp).
    void TreeView1_OLEDragDrop(const QString &source, QTreeWidgetItem *target, int operation);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QTreeWidget *m_treeView1 = nullptr;
    QWidget *m_picture1 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    QTextEdit *m_txt = nullptr;
    QLabel *m_label3 = nullptr;
    QLabel *m_sepTop = nullptr;
    QLabel *m_statusPanels[5] = {};
    QAction *m_toolSaveOrNot = nullptr;

    void createMenus();
    void createControls();
    void createStatusBar();
    void applyStoredGeometry();
    void setupItemOperations();
    void createItem(bool folder);
    // A rename that would change a document's kind goes ahead only when the user agrees.
    bool confirmRenameKindChange(RenameKindChange change);
    void setupDragDrop();
    // The open document, Label3 and SepTop follow an item that was renamed or moved.
    void followItemMove(const QString &oldPath, const QString &newPath);

    // The controllers, made and wired once the controls exist.
    void setupEditorCommands();
    void setupPalette();
    EditorToolbar *m_editorToolbar = nullptr;
    SplitterBar *m_sepLeft = nullptr;
    LayoutCommands *m_layoutCommands = nullptr;
    TrayCommands *m_trayCommands = nullptr;
    PaletteCommands *m_paletteCommands = nullptr;
    TemplateCommands *m_templateCommands = nullptr;
    FindReplaceCommands *m_findReplaceCommands = nullptr;
    EditorCommands *m_editorCommands = nullptr;
    SpellCommands *m_spellCommands = nullptr;

    // Documents (form1_documents.cpp).
    void setupDocuments();
    void reportDocumentProblem(QMessageBox::Icon icon, const QString &text);
    bool saveCurrentDocument(SaveMode mode, bool reportFailure);
    void followConflictCopy(const QString &copy);
    // Label3, SepTop and the size panel for the file the open document was read from or
    // written to last.
    void showDocumentLabels();
    // The editor takes rich text (or only text, for a plain-text note) and typing only for a
    // note that was read; a note that was not is shown read-only with the reason.
    void showDocumentEditable(bool loaded, const QString &reason);
    void reselectCurrentDocument();
    // Closing: saves every tab's document, or asks whether to close without saving when that
    // failed (for the document shown: confirmCloseCurrentDocument).
    bool confirmCloseWithDocument();
    bool confirmCloseCurrentDocument();
    // Tabs (form1_tabs.cpp): the window's parts of the tab shown, and the labels, the tree and
    // the editor's state following it.
    void setupTabs();
    void openInNewTab(const QString &path);
    void showCurrentTab();
    DocumentTabs *m_tabs = nullptr;
    OpenDocument m_document;
    // Reading large notes in the background (form1_loading.cpp).
    void setupDocumentLoading();
    bool loadInBackground(const QString &path);
    void takeLoadedDocument(const std::shared_ptr<DocumentLoader::Result> &result);
    // The editor takes edits unless its note is shown for reading only, which is said once.
    void showEditorAccess();
    DocumentLoader *m_loader = nullptr;
    qint64 m_backgroundLoadSize = 1024 * 1024;
    StoreTree *m_tree = nullptr; // asked for every node of TreeView1
    void setupRecovery();
    void reportCopyFailures();
    // The status bar's notice of crash copies that could not be written, for one tab's writer.
    void watchRecoveryCopies(RecoveryWriter *writer, QTextDocument *doc);
    // The crash copies this run keeps (every tab's), left out of those offered.
    QStringList ownCopyIds() const;
    QLabel *m_copyNotice = nullptr;
    bool m_copyFailureReported = false;
    void reportSetAsideSettings();
    void checkRecoveryCopies(); // at the end of the start-up
    RecoveryWriter *m_recoveryWriter = nullptr;
    void setupHistory();
    HistoryCommands *m_history = nullptr;
    QString m_lastSaveFailure;
    bool m_documentSettled = false; // the close already saved the document or gave it up

    Menus m;

    std::unique_ptr<InstanceLock> m_instanceLock;
    std::unique_ptr<AppSettings> m_ownSettings;
    AppSettings *m_settings;
    // The settings' values, loaded at the start; values written during the run go through
    // m_settings.
    Preferences &m_prefs;
    bool m_loaded = false;
    bool m_unloaded = false;
};
