#pragma once

#include "history/notehistory.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QPushButton;
class QTextEdit;
class QTreeWidget;

// "История документа": the open note's versions, newest first, with their date and time,
// size and the first line the next save changed; the chosen one shown read-only, restored
// over the note or saved beside it as a copy.
class VersionsWindow : public QDialog {
    Q_OBJECT

public:
    // What the window asks of the main window around a restore: save the editor first (false:
    // the save failed and nothing is restored), and load the note again after it.
    struct Host {
        std::function<bool()> saveOpenDocument;
        std::function<void(const QString &path)> reloadDocument;
        std::function<void(const QString &path)> copyAdded;
        std::function<void(QWidget *parent, const QString &text)> report;
    };

    VersionsWindow(NoteHistory *history, const QString &path, Host host, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QTextEdit *preview() const { return m_preview; }
    QPushButton *restoreButton() const { return m_restore; }
    QPushButton *copyButton() const { return m_copy; }

    // The commands, on the selected version.
    void restoreSelected();
    void copySelected();

private:
    void fill();
    void showSelected();
    int selectedNumber() const;

    NoteHistory *m_history;
    QString m_path;
    Host m_host;
    QList<NoteVersion> m_versions;
    QLabel *m_title;
    QTreeWidget *m_list;
    QTextEdit *m_preview;
    QPushButton *m_restore;
    QPushButton *m_copy;
};
