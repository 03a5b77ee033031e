/*
 * Shows the items kept in the history's deleted store and lets the user put one back. The
 * constructor builds the list and buttons, then fill turns NoteHistory::deletedItems into rows,
 * each holding the item's id and its raw former path as user data. restoreSelected passes the
 * current row's id to restoreDeletedItem, tells the host, reports when the item landed somewhere
 * other than its former path, and rebuilds the list from the history.
 */
#include "history/ui/deletedwindow.h"

#include "platform/nativepath.h"
#include "store/paths.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

DeletedWindow::DeletedWindow(NoteHistory *history, Host host, QWidget *parent)
    : QDialog(parent), m_history(history), m_host(std::move(host)) {
    setObjectName(QStringLiteral("DeletedWindow"));
    setWindowTitle(QStringLiteral("Удалённые"));
    setAccessibleName(windowTitle());
    auto *hint =
        new QLabel(QStringLiteral("Удалённые документы и папки хранятся %1 дней.").arg(90), this);
    hint->setAccessibleName(QStringLiteral("Срок хранения"));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("DeletedList"));
    m_list->setAccessibleName(QStringLiteral("Удалённые элементы"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {QStringLiteral("Элемент"), QStringLiteral("Прежний путь"), QStringLiteral("Удалён")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Without turning off last-section stretch, the date column would stretch too; this way only
    // the path column takes the spare width.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    m_restore = new QPushButton(QStringLiteral("Восстановить"), this);
    m_restore->setObjectName(QStringLiteral("RestoreDeleted"));
    m_restore->setAccessibleName(m_restore->text());
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseDeleted"));
    close->setAccessibleName(close->text());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(680, 400);

    connect(m_restore, &QPushButton::clicked, this, &DeletedWindow::restoreSelected);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &DeletedWindow::restoreSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    fill();
}

void DeletedWindow::fill() {
    m_list->clear();
    for (const DeletedItem &item : m_history->deletedItems()) {
        QString name = LastPathPart(item.formerPath);
        // The trailing "/" is what tells a folder from a note in the name column.
        if (item.folder)
            name += QLatin1Char('/');
        auto *row = new QTreeWidgetItem(
            m_list, {ShownPath(name), ShownPath(DisplayPath(item.formerPath)),
                     item.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        // The id is what restoreDeletedItem needs; the raw former path in column 1 is later
        // compared with the restored path.
        row->setData(0, Qt::UserRole, item.id);
        row->setData(1, Qt::UserRole, item.formerPath);
    }
    // restoreSelected acts on the current item and does nothing without one, so the first row is
    // selected.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    m_restore->setEnabled(m_list->topLevelItemCount() > 0);
}

void DeletedWindow::restoreSelected() {
    const QTreeWidgetItem *row = m_list->currentItem();
    if (!row)
        return;
    QString restored, error;
    // On failure the list is left as it was and not rebuilt.
    if (!m_history->restoreDeletedItem(row->data(0, Qt::UserRole).toString(), &restored, &error)) {
        m_host.report(this, QStringLiteral("Не удалось восстановить: %1").arg(error));
        return;
    }
    // itemRestored may be unset, so it is checked before the call.
    if (m_host.itemRestored)
        m_host.itemRestored(restored);
    // Another item holds the name now: where this one went is said.
    if (restored != row->data(1, Qt::UserRole).toString())
        m_host.report(this, QStringLiteral("Имя занято, элемент восстановлен как \"%1\".")
                                .arg(ShownPath(DisplayPath(restored))));
    fill();
}
