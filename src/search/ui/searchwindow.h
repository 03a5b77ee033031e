#pragma once

#include "search/textmatcher.h"
#include "search/textsearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The window of the search through the notes' text: a query, its options, where to search,
// and the lines found, listed while the search runs. It stays open beside the main window;
// Enter or a double click on a line, and F3 / Shift+F3, ask for that note to be opened.
class SearchWindow : public QDialog {
    Q_OBJECT

public:
    explicit SearchWindow(QWidget *parent = nullptr);

    QLineEdit *queryField() const { return m_query; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QCheckBox *wholeWordBox() const { return m_wholeWord; }
    QCheckBox *sameYoBox() const { return m_sameYo; }
    QRadioButton *wholeTreeButton() const { return m_wholeTree; }
    QRadioButton *selectedFolderButton() const { return m_selectedFolder; }
    QTreeWidget *results() const { return m_results; }
    QLabel *countLabel() const { return m_count; }
    TextSearch *search() const { return m_search; }

    // The folder "В выбранной папке" searches (ending with "/"), and whether it is chosen.
    void setSelectedFolder(const QString &folder, bool choose);
    // The query and options as they stand, for selecting the match in an opened note.
    TextMatcher matcher() const;
    // Starts the search for the query as it stands now.
    void startSearch();
    // The next (or previous) line found, made current and asked to be opened.
    void goToNext(bool backwards);
    bool isSearching() const;

    // Roles of a result line.
    static constexpr int DisplayPathRole = 0x0100 + 1; // the note's display path, exact form
    static constexpr int LineRole = 0x0100 + 2;
    static constexpr int OccurrenceRole = 0x0100 + 3;
    static constexpr int ColumnRole = 0x0100 + 4;
    static constexpr int LengthRole = 0x0100 + 5;
    // At most this many lines are listed; the count goes on.
    static constexpr int kMaxRows = 5000;

signals:
    // A line was chosen: its note by display path, and which match of the note it shows.
    void openRequested(const QString &displayPath, int occurrence);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void queryEdited();
    void addMatches(int search, const QList<NoteMatches> &notes);
    void showCount();
    void openItem(QTreeWidgetItem *item);

    QLineEdit *m_query = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_sameYo = nullptr;
    QRadioButton *m_wholeTree = nullptr;
    QRadioButton *m_selectedFolder = nullptr;
    QTreeWidget *m_results = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QTimer *m_restart = nullptr;
    QTreeWidgetItem *m_lastOpened = nullptr; // where F3 and Shift+F3 go on from
    TextSearch *m_search = nullptr;
    QString m_folder;    // of "В выбранной папке"
    QString m_rootShown; // the display path of the folder being searched, with "/"
    int m_searchNumber = 0;
    qint64 m_lines = 0;
    qint64 m_notes = 0;
    qint64 m_notesRead = 0;
};
