/*
 * Shows one note's versions from NoteHistory in a dialog with a list, a read-only preview and
 * restore and copy buttons. fill reads the versions, lists them newest first with each row
 * carrying its version number, and selects the top row; the selection change drives showSelected,
 * which fills the preview. restoreSelected and copySelected act on the number of the selected row,
 * report failures through Host::report, and tell the host after a success; a restore refills the
 * list.
 */
#include "history/ui/versionswindow.h"

#include "platform/nativepath.h"
#include "store/documentio.h"
#include "store/paths.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object name lets the button be found with findChild, and the accessible name repeats its
// text. The button has no parent here; it gets one when its layout is placed in the dialog.
QPushButton *namedButton(const QString &text, const char *name) {
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    return button;
}

} // namespace

VersionsWindow::VersionsWindow(NoteHistory *history, const QString &path, Host host,
                               QWidget *parent)
    : QDialog(parent), m_history(history), m_path(path), m_host(std::move(host)) {
    setObjectName(QStringLiteral("VersionsWindow"));
    setWindowTitle(QStringLiteral("История документа"));
    setAccessibleName(windowTitle());
    m_title = new QLabel(
        QStringLiteral("Версии документа \"%1\"").arg(ShownPath(DisplayPath(path))), this);
    m_title->setAccessibleName(QStringLiteral("Документ"));
    m_title->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("VersionList"));
    m_list->setAccessibleName(QStringLiteral("Версии"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Дата и время"), QStringLiteral("Размер"),
                             QStringLiteral("Первая изменённая строка")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    m_preview = new QTextEdit(this);
    m_preview->setObjectName(QStringLiteral("VersionPreview"));
    m_preview->setAccessibleName(QStringLiteral("Содержимое версии"));
    m_preview->setReadOnly(true);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_list);
    split->addWidget(m_preview);
    // The list's stretch factor stays at its default, so extra height goes to the preview.
    split->setStretchFactor(1, 2);

    m_restore = namedButton(QStringLiteral("Восстановить эту версию"), "RestoreVersion");
    m_copy = namedButton(QStringLiteral("Сохранить как копию"), "CopyVersion");
    QPushButton *close = namedButton(QStringLiteral("Закрыть"), "CloseVersions");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_copy);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    // setCurrentItem in fill emits this, so the preview shows the top version without a direct
    // call; clear() emits it with no current row, and showSelected then returns.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
    connect(m_restore, &QPushButton::clicked, this, &VersionsWindow::restoreSelected);
    connect(m_copy, &QPushButton::clicked, this, &VersionsWindow::copySelected);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Runs after the connections, so the first selection reaches showSelected.
    fill();
}

void VersionsWindow::fill() {
    m_versions = m_history->versions(m_path);
    m_list->clear();
    const QLocale locale(QLocale::Russian);
    // Walks m_versions from last to first, so the last entry becomes the top row; entries at
    // indexes 0, 1 and 2 become rows 2, 1 and 0.
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const NoteVersion &v = m_versions.at(i);
        QString line = v.firstChangedLine;
        if (v.unsaved)
            line = QStringLiteral("(не сохранено) ") + line;
        auto *row =
            new QTreeWidgetItem(m_list, {v.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         ByteCountText(v.size), line});
        // The version number travels with the row, so selectedNumber does not depend on the row's
        // index in m_versions.
        row->setData(0, Qt::UserRole, v.number);
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // With no versions the preview holds a message instead, and both commands are disabled below.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    else
        m_preview->setPlainText(QStringLiteral("У документа ещё нет сохранённых версий."));
    const bool any = m_list->topLevelItemCount() > 0;
    m_restore->setEnabled(any);
    m_copy->setEnabled(any);
}

// Returns 0 when no row is current; each command treats a number of 0 or less as "nothing
// selected".
int VersionsWindow::selectedNumber() const {
    const QTreeWidgetItem *row = m_list->currentItem();
    return row ? row->data(0, Qt::UserRole).toInt() : 0;
}

void VersionsWindow::showSelected() {
    const int number = selectedNumber();
    if (number <= 0)
        return;
    QByteArray content;
    QString error;
    if (!m_history->readVersion(m_path, number, &content, &error)) {
        m_preview->setPlainText(QStringLiteral("Версию не удалось прочитать: %1").arg(error));
        return;
    }
    // Shown as the editor would show the note holding it.
    DocumentFileState state;
    // The note's path goes in so the content is read the way the editor reads that note; if
    // reading fails, the raw bytes are shown as UTF-8 text.
    if (!ReadDocumentContent(m_path, content, m_preview->document(), &state, &error))
        m_preview->setPlainText(QString::fromUtf8(content));
}

void VersionsWindow::restoreSelected() {
    const int number = selectedNumber();
    if (number <= 0)
        return;
    // An unset callback is skipped. A failed save stops the restore, so the editor's edits are
    // never replaced before they are saved.
    if (m_host.saveOpenDocument && !m_host.saveOpenDocument())
        return;
    QString error;
    if (!m_history->restoreVersion(m_path, number, &error)) {
        m_host.report(this, QStringLiteral("Не удалось восстановить версию: %1").arg(error));
        return;
    }
    if (m_host.reloadDocument)
        m_host.reloadDocument(m_path);
    // Refilled so the list shows the history as it now stands, with the top row selected again.
    fill();
}

void VersionsWindow::copySelected() {
    const int number = selectedNumber();
    if (number <= 0)
        return;
    QString error;
    const QString copy = m_history->saveVersionCopy(m_path, number, &error);
    // An empty path is the only failure signal from saveVersionCopy; `error` then holds the
    // reason.
    if (copy.isEmpty()) {
        m_host.report(this, QStringLiteral("Не удалось сохранить копию версии: %1").arg(error));
        return;
    }
    if (m_host.copyAdded)
        m_host.copyAdded(copy);
    // report also serves for the success message, naming only the copy's last path part.
    m_host.report(
        this, QStringLiteral("Версия сохранена как \"%1\".").arg(ShownPath(LastPathPart(copy))));
}
