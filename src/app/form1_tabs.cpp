/*
 * Connects the window to DocumentTabs through a Host of callbacks, so the window's document,
 * crash-copy writer and link highlighter swap with the tab shown. It also adds two ways to open a
 * note in its own tab: a middle or Ctrl+click in the tree, and a tree-menu entry.
 */
#include "app/form1.h"

#include "app/layoutcommands.h"
#include "editor/links.h"
#include "editor/picturefit.h"
#include "editor/ui/editorcommands.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/eventhook.h"
#include "history/notehistory.h"
#include "history/ui/historycommands.h"
#include "platform/nativepath.h"
#include "spelling/ui/spellcommands.h"
#include "store/paths.h"
#include "store/recoverywriter.h"
#include "store/ui/storetree.h"
#include "tabs/ui/documenttabs.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeWidget>

// Several notes open in tabs over the editor (src/tabs/): the window trades its open
// document, its crash copy's writer and its highlighter with the tab shown.

void Form1::setupTabs() {
    DocumentTabs::Host host;
    host.editor = m_txt;
    host.saveToggle = m_toolSaveOrNot;
    // Park and unpark mirror each other: each field parked here is overwritten on unpark, so none
    // leaks from one tab into the next.
    host.park = [this](TabSession &s) {
        s.document = m_document;
        s.writer = m_recoveryWriter;
        s.highlighter = m_editorCommands->linkHighlighter();
    };
    host.unpark = [this](TabSession &s) {
        m_document = s.document;
        m_recoveryWriter = s.writer;
        // A document opened before the links were shown gets its highlighter now.
        if (!s.highlighter && m_editorCommands->linksShown())
            s.highlighter = new LinkHighlighter(s.doc, this);
        m_editorCommands->setLinkHighlighter(s.highlighter);
        if (m_spellCommands)
            m_spellCommands->followHighlighter(s.highlighter);
    };
    // A new session gets fitted pictures and its own writer, watched like the main one so its copy
    // failures reach the status bar. It also gets the history keeper when history exists, and a
    // highlighter only while links are shown.
    host.prepare = [this](TabSession &s) {
        FittedPictures::install(s.doc);
        s.writer = new RecoveryWriter(s.doc, this);
        watchRecoveryCopies(s.writer, s.doc);
        s.document.setRecoveryWriter(s.writer);
        if (m_history)
            s.document.setReplacedContentKeeper(m_history->history());
        if (m_editorCommands->linksShown())
            s.highlighter = new LinkHighlighter(s.doc, this);
    };
    host.saveCurrent = [this] { return SaveCurrentDocument(); };
    host.load = [this](const QString &path) {
        m_document.setPath(path);
        m_tree->highlight(path);
        LoadFileNow(path, true);
    };
    // Cancels any load in progress and reports whether one was running.
    host.stopLoading = [this] {
        const bool loading = m_loader->isLoading();
        m_loader->cancel();
        return loading;
    };
    host.shown = [this] { showCurrentTab(); };
    host.relayout = [this] { m_layoutCommands->LayoutMainWindow(); };
    m_tabs = new DocumentTabs(host, m_frame1, this);

    // A middle click or a Ctrl+click on a note in the tree opens it in a tab of its own.
    QWidget *viewport = m_treeView1->viewport();
    new EventHook(viewport, [this](QEvent *event) {
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonRelease &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool wanted =
            mouse->button() == Qt::MiddleButton ||
            (mouse->button() == Qt::LeftButton && (mouse->modifiers() & Qt::ControlModifier));
        if (!wanted)
            return false;
        // The item under the pointer is used, not the current item, so the note need not be
        // selected first.
        const QString key = m_tree->pathOf(m_treeView1->itemAt(mouse->position().toPoint()));
        if (key.isEmpty() || IsFolderKey(key))
            return false;
        // Only the press opens the tab; its release and double-click also return true, so one
        // gesture opens one tab.
        if (event->type() == QEvent::MouseButtonPress)
            openInNewTab(key);
        return true;
    });

    // The tree's menu (also its context menu) opens the selected note in a new tab.
    auto *open = new QAction(QStringLiteral("Открыть в новой вкладке"), this);
    open->setObjectName(QStringLiteral("mnuOpenInNewTab"));
    const QList<QAction *> entries = m.mnuTreeOperations->actions();
    // The entry goes before the first existing action, with a separator after it; on an empty menu
    // the null position appends both.
    QAction *first = entries.isEmpty() ? nullptr : entries.constFirst();
    m.mnuTreeOperations->insertAction(first, open);
    m.mnuTreeOperations->insertSeparator(first);
    // Re-enabled each time the menu opens, from the current item, so folders and pathless items
    // grey it out.
    connect(m.mnuTreeOperations, &QMenu::aboutToShow, this, [this, open] {
        const QString key = m_tree->pathOf(m_treeView1->currentItem());
        open->setEnabled(!key.isEmpty() && !IsFolderKey(key));
    });
    connect(open, &QAction::triggered, this, [this] {
        const QString key = m_tree->pathOf(m_treeView1->currentItem());
        if (!key.isEmpty() && !IsFolderKey(key))
            openInNewTab(key);
    });
}

void Form1::openInNewTab(const QString &path) {
    // As a click: a note another program took away is not opened, and its node goes.
    if (TypeOfPath(path) != PathType::File) {
        if (QTreeWidgetItem *node = m_tree->node(path)) {
            m_treeView1->setCurrentItem(node);
            OpenSelectedItem();
        }
        return;
    }
    m_tabs->openInNewTab(path);
}

void Form1::showCurrentTab() {
    const QString &path = m_document.path();
    m_tabs->currentPathChanged(path);
    // The tabs always hear of the change; the rest needs a document, so an empty path stops here.
    if (path.isEmpty())
        return;
    showDocumentLabels();
    ExpandThisTree(path);
    m_tree->highlight(path);
    m_editorToolbar->setEditable(m_document.isLoaded());
    m_editorCommands->TXT_SelChange();
}
