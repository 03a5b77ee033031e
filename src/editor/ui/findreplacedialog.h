#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Find and the Replace dialog over the editor: modeless, reporting every button as the
// flags of editor/findreplace.h. The Find dialog has a direction (down at first); the Replace
// dialog always searches down. Enter is "Найти далее", Escape closes.
class FindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    FindReplaceDialog(bool replaceMode, const QString &searchText, QWidget *parent = nullptr);

    bool isReplaceDialog() const { return m_replaceMode; }

    // Direction, whole word and match case as set now.
    int optionFlags() const;

    QLineEdit *searchField() const { return m_search; }
    QLineEdit *replacementField() const { return m_replacement; } // nullptr in the Find dialog
    QCheckBox *wholeWordBox() const { return m_wholeWord; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QRadioButton *upButton() const { return m_up; } // nullptr in the Replace dialog
    QPushButton *findNextButton() const { return m_findNext; }
    QPushButton *replaceButton() const { return m_replace; }       // Replace dialog only
    QPushButton *replaceAllButton() const { return m_replaceAll; } // Replace dialog only
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // A button was pressed: FR_FINDNEXT, FR_REPLACE or FR_REPLACEALL with the option flags,
    // and the texts of the two fields.
    void requested(int flags, const QString &search, const QString &replacement);

private:
    void request(int action);
    void updateButtons();

    bool m_replaceMode;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_replacement = nullptr;
    QCheckBox *m_wholeWord = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QRadioButton *m_up = nullptr;
    QRadioButton *m_down = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_replaceAll = nullptr;
    QPushButton *m_cancel = nullptr;
};
