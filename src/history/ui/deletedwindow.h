#pragma once

#include "history/notehistory.h"

#include <QDialog>
#include <QList>

#include <functional>

class QPushButton;
class QTreeWidget;

// "Удалённые": the notes and folders deleted in Quillo, newest first, with their former
// paths and the times they were deleted; "Восстановить" puts the chosen one back.
class DeletedWindow : public QDialog {
    Q_OBJECT

public:
    struct Host {
        std::function<void(const QString &path)> itemRestored;
        std::function<void(QWidget *parent, const QString &text)> report;
    };

    DeletedWindow(NoteHistory *history, Host host, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QPushButton *restoreButton() const { return m_restore; }

    void restoreSelected();

private:
    void fill();

    NoteHistory *m_history;
    Host m_host;
    QTreeWidget *m_list;
    QPushButton *m_restore;
};
