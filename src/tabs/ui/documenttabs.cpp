#include "tabs/ui/documenttabs.h"

#include "editor/links.h"
#include "platform/nativepath.h"
#include "store/documentloader.h"
#include "store/paths.h"
#include "store/recoverywriter.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

DocumentTabs::DocumentTabs(Host host, QWidget *barParent, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_bar(new QTabBar(barParent)) {
    setObjectName(QStringLiteral("DocumentTabs"));
    m_bar->setObjectName(QStringLiteral("DocumentTabBar"));
    m_bar->setAccessibleName(QStringLiteral("Открытые документы"));
    m_bar->setAccessibleDescription(
        QStringLiteral("Вкладки открытых документов: Ctrl+PageDown и Ctrl+PageUp — следующая и "
                       "предыдущая, Ctrl+W закрывает вкладку, Ctrl+Shift+T открывает закрытую"));
    m_bar->setMovable(true);
    m_bar->setTabsClosable(true);
    m_bar->setDocumentMode(true);
    m_bar->setExpanding(false);
    m_bar->setElideMode(Qt::ElideMiddle);
    m_bar->setUsesScrollButtons(true);
    // The keys stay with the editor or the tree; the tabs have their own shortcuts.
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    m_bar->installEventFilter(this);

    // Every tab's document belongs to the tabs, so the editor never deletes one it lets go.
    m_host.editor->document()->setParent(this);
    // The one tab there always is: the note the window shows (perhaps none yet).
    m_tabs.insert(0, QString(), TabSession{});
    m_tabs.at(0).session.shown = true;
    m_updating = true;
    m_bar->addTab(QString());
    m_updating = false;

    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_updating)
            setCurrent(index);
    });
    connect(m_bar, &QTabBar::tabCloseRequested, this, [this](int index) { closeTab(index); });
    connect(m_bar, &QTabBar::tabMoved, this, [this](int from, int to) {
        if (!m_updating)
            m_tabs.move(from, to);
    });

    QWidget *window = m_host.editor->window();
    const auto shortcut = [this, window](const QKeySequence &keys, void (DocumentTabs::*act)()) {
        auto *s = new QShortcut(keys, window);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, act);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), &DocumentTabs::next);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), &DocumentTabs::previous);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), &DocumentTabs::reopenClosed);
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, [this] { closeTab(m_tabs.current()); });
}

DocumentTabs::~DocumentTabs() = default;

QStringList DocumentTabs::copyIds() const {
    QStringList ids;
    for (int i = 0; i < m_tabs.count(); ++i) {
        const RecoveryWriter *writer = m_tabs.at(i).session.writer;
        if (i != m_tabs.current() && writer && !writer->copyId().isEmpty())
            ids.append(writer->copyId());
    }
    return ids;
}

void DocumentTabs::currentPathChanged(const QString &path) {
    const int current = m_tabs.current();
    if (m_tabs.at(current).path == path)
        return;
    // Opened in the current tab while another tab holds it: that other tab goes, the current
    // one shows the note (it was just read there).
    // A tab with edits of its own stays: they are not thrown away unseen.
    const int other = m_tabs.indexOf(path);
    m_tabs.at(current).path = path;
    if (other >= 0) {
        const TabSession &session = m_tabs.at(other).session;
        if (!(session.shown && session.doc && session.doc->isModified()))
            closeAt(other);
    }
    updateTab(m_tabs.current());
}

bool DocumentTabs::showOpen(const QString &path) {
    const int index = m_tabs.indexOf(path);
    if (index < 0)
        return false;
    setCurrent(index);
    return true;
}

void DocumentTabs::openInNewTab(const QString &path) {
    if (path.isEmpty() || showOpen(path))
        return;
    // Nothing is open yet: the note goes into the one tab there is.
    if (m_tabs.count() == 1 && m_tabs.at(0).path.isEmpty()) {
        m_tabs.at(0).path = path;
        m_host.load(path);
        updateTab(0);
        m_host.shown();
        return;
    }
    insertTab(m_tabs.current() + 1, path);
    setCurrent(m_tabs.current() + 1);
}

void DocumentTabs::insertTab(int index, const QString &path) {
    TabSession session;
    session.doc = NewDocumentLike(m_host.editor->document(), this);
    session.document.setPath(path);
    session.acceptRichText = DocumentKindOf(path) == DocumentKind::RichText;
    m_host.prepare(session);
    index = m_tabs.insert(index, path, std::move(session));
    m_updating = true;
    m_bar->insertTab(index, QString());
    showBarCurrent();
    m_updating = false;
    updateTab(index);
    updateBar();
}

void DocumentTabs::setCurrent(int index) {
    if (!m_tabs.isValid(index) || index == m_tabs.current()) {
        showBarCurrent();
        return;
    }
    parkCurrent();
    m_tabs.setCurrent(index);
    unparkCurrent();
    showBarCurrent();
}

void DocumentTabs::next() {
    if (m_tabs.count() > 1)
        setCurrent((m_tabs.current() + 1) % m_tabs.count());
}

void DocumentTabs::previous() {
    if (m_tabs.count() > 1)
        setCurrent((m_tabs.current() + m_tabs.count() - 1) % m_tabs.count());
}

void DocumentTabs::parkCurrent() {
    TabSession &s = m_tabs.at(m_tabs.current()).session;
    QTextEdit *editor = m_host.editor;
    // A note still being read is read again when its tab is shown next.
    if (m_host.stopLoading())
        s.shown = false;
    m_host.park(s);
    s.doc = editor->document();
    const QTextCursor cursor = editor->textCursor();
    s.anchor = cursor.anchor();
    s.position = cursor.position();
    s.scrollX = editor->horizontalScrollBar()->value();
    s.scrollY = editor->verticalScrollBar()->value();
    s.keepEdits = m_host.saveToggle->isChecked();
    s.readOnly = editor->isReadOnly();
    s.acceptRichText = editor->acceptRichText();
    s.placeholder = editor->placeholderText();
}

void DocumentTabs::unparkCurrent() {
    auto &tab = m_tabs.at(m_tabs.current());
    TabSession &s = tab.session;
    QTextEdit *editor = m_host.editor;
    // No caret while the document changes (see the window's reading of a note).
    editor->setTextCursor(QTextCursor());
    editor->setDocument(s.doc);
    m_host.unpark(s);
    m_host.saveToggle->setChecked(s.keepEdits);
    editor->setAcceptRichText(s.acceptRichText);
    if (!s.shown) {
        s.shown = true;
        editor->setTextCursor(QTextCursor(s.doc));
        m_host.load(tab.path);
    } else {
        editor->setReadOnly(s.readOnly);
        editor->setPlaceholderText(s.placeholder);
        QTextCursor cursor(s.doc);
        cursor.setPosition(std::min(s.anchor, s.doc->characterCount() - 1));
        cursor.setPosition(std::min(s.position, s.doc->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        editor->horizontalScrollBar()->setValue(s.scrollX);
        editor->verticalScrollBar()->setValue(s.scrollY);
    }
    // The session's pointers now live in the window; the tab shown owns its document there.
    s.doc = nullptr;
    s.writer = nullptr;
    s.highlighter = nullptr;
    m_host.shown();
}

bool DocumentTabs::closeTab(int index) {
    if (!m_tabs.isValid(index) || m_tabs.count() < 2)
        return false;
    const int before = m_tabs.current();
    const QString beforePath = m_tabs.at(before).path;
    // A tab whose note was read is shown to be saved, by the rules of leaving a note.
    if (m_tabs.at(index).session.shown || index == before) {
        setCurrent(index);
        if (!m_host.saveCurrent())
            return false;
    }
    closeAt(index);
    // The tab that was current before stays current when another was closed.
    const int back = m_tabs.indexOf(beforePath);
    if (index != before && back >= 0)
        setCurrent(back);
    return true;
}

void DocumentTabs::closeAt(int index) {
    const bool wasCurrent = index == m_tabs.current();
    if (wasCurrent) {
        // The session takes the window's parts back, so they go with it.
        parkCurrent();
    }
    m_closed.push(m_tabs.at(index).path, index);
    auto tab = m_tabs.take(index);
    m_updating = true;
    m_bar->removeTab(index);
    m_updating = false;
    if (wasCurrent)
        unparkCurrent();
    destroySession(tab.session);
    showBarCurrent();
    updateBar();
}

void DocumentTabs::destroySession(TabSession &session) {
    // Its edits were saved or given up: its crash copy goes with it.
    if (session.writer) {
        session.writer->removeCopy();
        delete session.writer;
    }
    delete session.highlighter;
    delete session.doc;
}

void DocumentTabs::reopenClosed() {
    while (!m_closed.isEmpty()) {
        const ClosedTabs::Closed closed = m_closed.pop();
        if (showOpen(closed.path))
            return;
        if (TypeOfPath(closed.path) != PathType::File)
            continue;
        const int index = std::clamp(closed.index, 0, m_tabs.count());
        insertTab(index, closed.path);
        setCurrent(index);
        return;
    }
}

void DocumentTabs::itemMoved(const QString &oldPath, const QString &newPath) {
    m_closed.followMove(oldPath, newPath);
    for (int index : m_tabs.followMove(oldPath, newPath)) {
        // The tab shown follows through the window's own record.
        if (index != m_tabs.current())
            m_tabs.at(index).session.document.followMove(oldPath, newPath);
        if (index != m_tabs.current())
            m_tabs.at(index).session.acceptRichText =
                DocumentKindOf(m_tabs.at(index).path) == DocumentKind::RichText;
        updateTab(index);
    }
}

void DocumentTabs::itemDeleted(const QString &path) {
    const QList<int> gone = m_tabs.below(path);
    for (int index : gone) {
        // The last tab stays, showing what the editor holds, as a window without tabs does.
        if (m_tabs.count() < 2)
            break;
        closeTab(index);
    }
}

void DocumentTabs::noteChangedOnDisk(const QString &path) {
    const int index = m_tabs.indexOf(path);
    if (index < 0 || index == m_tabs.current())
        return;
    TabSession &s = m_tabs.at(index).session;
    if (s.doc && !s.doc->isModified())
        s.shown = false;
}

void DocumentTabs::restore(const StoredTabs &tabs) {
    if (tabs.isEmpty())
        return;
    // The tab there is becomes the current one; the others are opened around it, unread.
    m_tabs.at(0).path = tabs.paths.at(tabs.current);
    updateTab(0);
    for (int i = 0; i < tabs.paths.size(); ++i) {
        if (i != tabs.current)
            insertTab(i, tabs.paths.at(i));
    }
    showBarCurrent();
}

bool DocumentTabs::settleAll(const std::function<bool()> &settle) {
    const QString before = m_tabs.at(m_tabs.current()).path;
    for (int i = 0; i < m_tabs.count(); ++i) {
        if (!m_tabs.at(i).session.shown && i != m_tabs.current())
            continue;
        setCurrent(i);
        if (!settle())
            return false;
    }
    setCurrent(m_tabs.indexOf(before));
    return true;
}

QRect DocumentTabs::placeBar(const QRect &editor) {
    if (m_tabs.count() < 2)
        return editor;
    const int height = std::min(m_bar->sizeHint().height(), editor.height() / 2);
    m_bar->setGeometry(editor.x(), editor.y(), editor.width(), height);
    return editor.adjusted(0, height, 0, 0);
}

void DocumentTabs::updateTab(int index) {
    const QString &path = m_tabs.at(index).path;
    const QString shown = ShownPath(DisplayPath(path));
    m_bar->setTabText(index, ShownPath(LastPathPart(path)));
    m_bar->setTabToolTip(index, shown);
    if (QWidget *close = m_bar->tabButton(index, QTabBar::RightSide)) {
        close->setAccessibleName(
            QStringLiteral("Закрыть вкладку «%1»").arg(ShownPath(LastPathPart(path))));
        close->setToolTip(QStringLiteral("Закрыть вкладку"));
    }
}

void DocumentTabs::updateBar() {
    const bool show = m_tabs.count() > 1;
    if (show == m_bar->isVisibleTo(m_bar->parentWidget()))
        return;
    m_bar->setVisible(show);
    if (m_host.relayout)
        m_host.relayout();
}

void DocumentTabs::showBarCurrent() {
    m_updating = true;
    m_bar->setCurrentIndex(m_tabs.current());
    m_updating = false;
}

bool DocumentTabs::eventFilter(QObject *watched, QEvent *event) {
    // A middle click closes the tab under the pointer; the click goes nowhere else (on X11 it
    // would paste the selection).
    if (watched == m_bar &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
         event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::MiddleButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const int index = m_bar->tabAt(mouse->position().toPoint());
            if (index >= 0)
                closeTab(index);
        }
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
