#pragma once

#include "store/recoverycopies.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <functional>

class GlintButton;
class QLabel;
class QTreeWidget;

// The unsaved text found after a run that did not end normally: one row per note, with its
// path, the time of the copy and the first line that differs from the note, and for the chosen
// row: restore it into the note, keep it as a separate note beside it, or discard it. Closing
// the window decides nothing: the copies stay and are offered again.
class RecoveryDialog : public QDialog {
    Q_OBJECT

public:
    // A yes-or-no question to the user; true for yes.
    using Question = std::function<bool(QWidget *parent, const QString &text)>;
    // A failure to tell the user.
    using Report = std::function<void(QWidget *parent, const QString &text)>;

    explicit RecoveryDialog(const QList<RecoveryCopy> &copies, QWidget *parent = nullptr);

    // Message boxes by default; the main window passes its own (tests answer them).
    void setQuestion(Question question) { m_question = std::move(question); }
    void setReport(Report report) { m_report = std::move(report); }
    // The time a restore's "before recovery" name carries.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    QTreeWidget *list() const { return m_list; }
    GlintButton *restoreButton() const { return m_restore; }
    GlintButton *keepButton() const { return m_keep; }
    GlintButton *discardButton() const { return m_discard; }
    GlintButton *closeButton() const { return m_close; }
    // The copies still undecided.
    const QList<RecoveryCopy> &copies() const { return m_copies; }

    // The choices, on the selected row.
    void restoreSelected();
    void keepSelected();
    void discardSelected();

    // What a row shows of a copy.
    static QString noteText(const RecoveryCopy &copy);
    static QString differenceText(const FirstDifference &difference);

signals:
    // A note was written from its copy; its former file, if any, is `keptAs`.
    void noteRestored(const QString &notePath, const QString &keptAs);
    // A new note was made beside the old one.
    void noteAdded(const QString &path);

private:
    void fill();
    int selectedRow() const;
    void decided(int row);
    void updateButtons();

    QList<RecoveryCopy> m_copies;
    QLabel *m_label = nullptr;
    QTreeWidget *m_list = nullptr;
    GlintButton *m_restore = nullptr;
    GlintButton *m_keep = nullptr;
    GlintButton *m_discard = nullptr;
    GlintButton *m_close = nullptr;
    Question m_question;
    Report m_report;
    std::function<QDateTime()> m_now;
};
