/*
 * Shows the recovery copies left by a run that did not end normally and lets the user settle them
 * one row at a time. fill builds the rows from m_copies in the same order, so a row index is also
 * an index into the copies. Each choice acts on the current row, and once it succeeds, decided
 * removes that row and that copy together. Questions, error reports and the clock go through
 * replaceable functions that default to message boxes and the current time. The window accepts
 * itself when no copy is left, while the close button rejects and leaves the remaining copies
 * alone.
 */
#include "store/ui/recoverydialog.h"

#include "platform/nativepath.h"
#include "store/paths.h"
#include "widgets/glintbutton.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The caption doubles as the accessible name, so assistive tools announce the button by its text.
GlintButton *button(const QString &caption, QWidget *parent) {
    auto *b = new GlintButton(caption, parent);
    b->setAccessibleName(caption);
    return b;
}

// A line of a note as one row shows it: short, on one line.
QString shortLine(QString line) {
    // Runs of whitespace, line breaks included, first shrink to single spaces. A line that is
    // still 150 characters long then keeps its first 120 and gets an ellipsis, 121 characters in
    // all.
    constexpr qsizetype kLongest = 120;
    line = line.simplified();
    if (line.size() > kLongest)
        line = line.left(kLongest) + QChar(0x2026);
    return line;
}

} // namespace

RecoveryDialog::RecoveryDialog(const QList<RecoveryCopy> &copies, QWidget *parent)
    : QDialog(parent), m_copies(copies) {
    setObjectName(QStringLiteral("RecoveryDialog"));
    setWindowTitle(QStringLiteral("Восстановить несохранённое"));
    setAccessibleName(windowTitle());

    m_label = new QLabel(QStringLiteral("Программа завершилась без сохранения этих документов. "
                                        "Выберите, что сделать с несохранённым текстом "
                                        "каждого из них."),
                         this);
    m_label->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("RecoveryList"));
    m_list->setAccessibleName(QStringLiteral("Несохранённые документы"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Документ"), QStringLiteral("Время копии"),
                             QStringLiteral("Первое отличие")});
    m_list->header()->setStretchLastSection(true);
    m_label->setBuddy(m_list);

    m_restore = button(QStringLiteral("Восстановить в документ"), this);
    m_keep = button(QStringLiteral("Сохранить отдельным документом"), this);
    m_discard = button(QStringLiteral("Удалить копию"), this);
    m_close = button(QStringLiteral("Закрыть"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_keep);
    buttons->addWidget(m_discard);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(760, 320);

    // These are defaults; setQuestion, setReport and setClock replace them, so the choices can run
    // without blocking message boxes.
    m_question = [](QWidget *parent, const QString &text) {
        return QMessageBox::question(parent, QStringLiteral("Quillo"), text) == QMessageBox::Yes;
    };
    m_report = [](QWidget *parent, const QString &text) {
        QMessageBox::critical(parent, QStringLiteral("Quillo"), text);
    };
    m_now = [] { return QDateTime::currentDateTime(); };

    connect(m_restore, &GlintButton::clicked, this, [this] { restoreSelected(); });
    connect(m_keep, &GlintButton::clicked, this, [this] { keepSelected(); });
    connect(m_discard, &GlintButton::clicked, this, [this] { discardSelected(); });
    connect(m_close, &GlintButton::clicked, this, &QDialog::reject);
    // A change of the current row turns the three choice buttons on or off; the close button
    // always stays on.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    fill();
}

QString RecoveryDialog::noteText(const RecoveryCopy &copy) {
    // The row shows the readable display form, while the tooltip set in fill shows the note path
    // itself.
    const QString shown = ShownPath(DisplayPath(copy.info.notePath));
    // Unchanged falls through to the bare path, and Changed and Missing add their state in
    // brackets.
    switch (copy.note) {
    case RecoveryCopy::Note::Unchanged:
        break;
    case RecoveryCopy::Note::Changed:
        return shown + QStringLiteral(" (изменён после копии)");
    case RecoveryCopy::Note::Missing:
        return shown + QStringLiteral(" (файла больше нет)");
    }
    return shown;
}

QString RecoveryDialog::differenceText(const FirstDifference &difference) {
    if (difference.line == 0)
        return QStringLiteral("текст совпадает с документом");
    // An empty copy line against a non-empty note line counts as a line missing from the copy.
    // Every other case shows the copy's own line.
    if (difference.copyLine.isEmpty() && !difference.noteLine.isEmpty())
        return QStringLiteral("строка %1 удалена: %2")
            .arg(difference.line)
            .arg(shortLine(difference.noteLine));
    return QStringLiteral("строка %1: %2").arg(difference.line).arg(shortLine(difference.copyLine));
}

void RecoveryDialog::fill() {
    m_list->clear();
    for (const RecoveryCopy &copy : std::as_const(m_copies)) {
        auto *item = new QTreeWidgetItem(
            m_list, {noteText(copy), copy.info.time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                     differenceText(copy.difference)});
        item->setToolTip(0, ShownPath(copy.info.notePath));
    }
    // The first row starts selected, so the buttons can be used at once.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Only the first two columns are fitted to their contents; the last one stretches over the
    // rest.
    for (int column = 0; column < 2; ++column)
        m_list->resizeColumnToContents(column);
    updateButtons();
}

int RecoveryDialog::selectedRow() const {
    // Gives -1 when there is no current item. fill adds only top-level rows, so the top-level
    // index is the row.
    return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

void RecoveryDialog::updateButtons() {
    const bool chosen = selectedRow() >= 0;
    for (GlintButton *b : {m_restore, m_keep, m_discard})
        b->setEnabled(chosen);
}

void RecoveryDialog::decided(int row) {
    // The copy and its row are removed at the same index, which keeps the rows and the copies
    // aligned.
    m_copies.removeAt(row);
    delete m_list->takeTopLevelItem(row);
    // Deciding the last copy accepts and closes the window.
    if (m_copies.isEmpty()) {
        accept();
        return;
    }
    // The next row moves up into the same index, or the last row is chosen when the removed one
    // was last. With three rows, deciding row 2 selects row 1.
    m_list->setCurrentItem(m_list->topLevelItem(std::min(row, int(m_copies.size()) - 1)));
    updateButtons();
}

void RecoveryDialog::restoreSelected() {
    const int row = selectedRow();
    if (row < 0)
        return;
    // This is a reference into m_copies, and decided removes that element. Anything needed
    // afterwards must be copied out first, as the note path is below.
    const RecoveryCopy &copy = m_copies.at(row);
    const QString shown = ShownPath(DisplayPath(copy.info.notePath));
    // A note that changed after the copy is never written over without asking, even though its
    // text is kept beside it.
    if (copy.note == RecoveryCopy::Note::Changed &&
        !m_question(this, QStringLiteral("Документ \"%1\" изменён после того, как была сделана "
                                         "копия.\nВсё равно восстановить копию в документ? Его "
                                         "нынешний текст будет сохранён рядом.")
                              .arg(shown)))
        return;
    // m_now supplies the time that the restore records, so a caller can fix it through setClock.
    const RecoveryOutcome outcome = RestoreRecoveryCopy(copy, m_now());
    // On failure the row and the copy both stay, so the user can retry or pick another choice.
    if (!outcome.ok) {
        m_report(this, QStringLiteral("Не удалось восстановить документ \"%1\":\n%2\n"
                                      "Копия сохранена.")
                           .arg(shown, outcome.error));
        return;
    }
    // Taken before decided, which destroys the element that copy refers to.
    const QString note = copy.info.notePath;
    decided(row);
    // Emitted after the row is gone, with outcome.path as the place where the former text was
    // kept.
    emit noteRestored(note, outcome.path);
}

void RecoveryDialog::keepSelected() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const RecoveryCopy &copy = m_copies.at(row);
    // No question is asked here, unlike restore of a changed note and discard.
    const RecoveryOutcome outcome = KeepRecoveryCopyBeside(copy);
    if (!outcome.ok) {
        m_report(this, QStringLiteral("Не удалось сохранить текст документа \"%1\":\n%2\n"
                                      "Копия сохранена.")
                           .arg(ShownPath(DisplayPath(copy.info.notePath)), outcome.error));
        return;
    }
    decided(row);
    // outcome is a local value, so it is still valid after decided has removed the copy.
    emit noteAdded(outcome.path);
}

void RecoveryDialog::discardSelected() {
    const int row = selectedRow();
    if (row < 0)
        return;
    const RecoveryCopy &copy = m_copies.at(row);
    // Discarding cannot be undone, so the user is asked whatever the state of the note.
    if (!m_question(this, QStringLiteral("Удалить несохранённый текст документа \"%1\"? Вернуть "
                                         "его будет нельзя.")
                              .arg(ShownPath(DisplayPath(copy.info.notePath)))))
        return;
    // The copy's files are removed by its id before its row and its entry are dropped.
    RemoveRecoveryCopyFiles(copy.info.id);
    decided(row);
}
