/*
 * Runs a search window that lists found lines while a TextSearch runs in the background. Editing
 * the query restarts a single-shot timer, and startSearch then clears the list and starts a new
 * search whose number is kept in m_searchNumber. Batches, progress and the end of the search are
 * used only when they carry that number, so results from a replaced search are dropped. addMatches
 * inserts rows in order of display path and line, up to kMaxRows, while the counts keep growing. A
 * row opened by activation, Enter or F3 / Shift+F3 emits openRequested and becomes the point the
 * next F3 moves on from.
 */
#include "search/ui/searchwindow.h"

#include "platform/nativepath.h"
#include "store/paths.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Typing waits this long for the next key before the search starts again.
constexpr int kRestartDelay = 150;

// A found line with its match marked: the start of a long line gives way so the match shows.
class MatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the line in three parts: the text before the match, the match on a coloured band, and
    // the rest. The item's own text is cleared so that the style draws only the background,
    // selection and focus.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QString text = o.text;
        // Without this, the style would draw the whole line under the hand-drawn parts.
        o.text.clear();
        const QWidget *widget = o.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        // With no widget to supply a style, nothing is painted, not even the background.
        if (!style)
            return;
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        // Column and length count characters of the shown line (indent removed), as stored by
        // addMatches.
        const qsizetype column = index.data(SearchWindow::ColumnRole).toLongLong();
        const qsizetype length = index.data(SearchWindow::LengthRole).toLongLong();
        const QRect area =
            style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget).adjusted(3, 0, -3, 0);
        const QFontMetrics metrics(o.font);
        QString before = text.left(column);
        const QString match = text.mid(column, length);
        const QString after = text.mid(column + length);
        // The text before the match may take at most a third of the width. For a 300 px area, a
        // prefix 180 px wide is cut from the left to about 100 px, so the match stays in view on
        // long lines.
        if (metrics.horizontalAdvance(before) > area.width() / 3)
            before = metrics.elidedText(before, Qt::ElideLeft, area.width() / 3);
        const bool selected = o.state & QStyle::State_Selected;
        painter->save();
        painter->setClipRect(area);
        painter->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        int x = area.left();
        // Centres the text vertically: the baseline sits half the leftover height below the top.
        const int baseline =
            area.top() + (area.height() + metrics.ascent() - metrics.descent()) / 2;
        painter->drawText(x, baseline, before);
        x += metrics.horizontalAdvance(before);
        const int matchWidth = metrics.horizontalAdvance(match);
        // The band and the black match text keep the same colours whether or not the row is
        // selected.
        painter->fillRect(QRect(x, area.top() + 1, matchWidth, area.height() - 2),
                          QColor(255, 214, 90));
        painter->setPen(Qt::black);
        painter->drawText(x, baseline, match);
        x += matchWidth;
        painter->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The rest gets only the width left after the match. max(0, …) keeps that width from going
        // negative when the match already reaches past the right edge.
        painter->drawText(x, baseline,
                          metrics.elidedText(after, Qt::ElideRight, std::max(0, area.right() - x)));
        painter->restore();
    }
};

// Sets the object name and an accessible name equal to the label, then adds the box to the row.
QCheckBox *addBox(QLayout *layout, QWidget *parent, const char *name, const QString &text) {
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(text);
    layout->addWidget(box);
    return box;
}

// A found line as it is listed: tabs shown as spaces and the indent left out.
QString shownLine(const QString &line, qsizetype *column) {
    QString shown = line;
    shown.replace(u'\t', u' ');
    qsizetype indent = 0;
    // The indent skipped never reaches past the match start. For "\t\tfoo(x)" with column 6, the
    // tabs become spaces, two characters are skipped, and "foo(x)" is returned with column 4,
    // still pointing at "x".
    while (indent < *column && indent < shown.size() && shown.at(indent).isSpace())
        ++indent;
    *column -= indent;
    return shown.mid(indent);
}

} // namespace

SearchWindow::SearchWindow(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SearchWindow"));
    setWindowTitle(QStringLiteral("Поиск по тексту документов"));
    setAccessibleName(windowTitle());
    setModal(false);
    resize(640, 440);

    auto *layout = new QVBoxLayout(this);
    auto *queryRow = new QHBoxLayout;
    auto *queryLabel = new QLabel(QStringLiteral("&Найти:"), this);
    queryLabel->setObjectName(QStringLiteral("QueryLabel"));
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("QueryField"));
    m_query->setAccessibleName(QStringLiteral("Текст для поиска"));
    m_query->setClearButtonEnabled(true);
    queryLabel->setBuddy(m_query);
    queryRow->addWidget(queryLabel);
    queryRow->addWidget(m_query, 1);
    layout->addLayout(queryRow);

    auto *options = new QHBoxLayout;
    m_matchCase = addBox(options, this, "MatchCaseBox", QStringLiteral("Учитывать регистр"));
    m_wholeWord = addBox(options, this, "WholeWordBox", QStringLiteral("Только слово целиком"));
    m_sameYo = addBox(options, this, "SameYoBox", QStringLiteral("Не различать е и ё"));
    // "е" and "ё" are treated as the same letter unless the user unchecks this box.
    m_sameYo->setChecked(true);
    options->addStretch();
    layout->addLayout(options);

    auto *scope = new QHBoxLayout;
    m_wholeTree = new QRadioButton(QStringLiteral("Во всём дереве"), this);
    m_wholeTree->setObjectName(QStringLiteral("WholeTreeButton"));
    m_wholeTree->setAccessibleName(m_wholeTree->text());
    m_wholeTree->setChecked(true);
    m_selectedFolder = new QRadioButton(QStringLiteral("В выбранной папке"), this);
    m_selectedFolder->setObjectName(QStringLiteral("SelectedFolderButton"));
    m_selectedFolder->setAccessibleName(m_selectedFolder->text());
    // The group makes the two scope buttons exclusive, so choosing one unchecks the other.
    auto *scopeGroup = new QButtonGroup(this);
    scopeGroup->addButton(m_wholeTree);
    scopeGroup->addButton(m_selectedFolder);
    scope->addWidget(m_wholeTree);
    scope->addWidget(m_selectedFolder);
    scope->addStretch();
    layout->addLayout(scope);

    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("ResultsList"));
    m_results->setAccessibleName(QStringLiteral("Найденные строки"));
    m_results->setColumnCount(2);
    m_results->setHeaderLabels({QStringLiteral("Документ"), QStringLiteral("Строка")});
    m_results->setRootIsDecorated(false);
    m_results->setUniformRowHeights(true);
    m_results->setAllColumnsShowFocus(true);
    // Only the line column gets the match painting; the document column draws as usual.
    m_results->setItemDelegateForColumn(1, new MatchDelegate(m_results));
    m_results->header()->setStretchLastSection(true);
    m_results->setColumnWidth(0, 220);
    layout->addWidget(m_results, 1);

    auto *bottom = new QHBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("CountLabel"));
    m_count->setAccessibleName(QStringLiteral("Итог поиска"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("SearchProgress"));
    m_progress->setAccessibleName(QStringLiteral("Идёт поиск"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(120);
    m_progress->setTextVisible(false);
    m_progress->hide();
    bottom->addWidget(m_count, 1);
    bottom->addWidget(m_progress);
    layout->addLayout(bottom);

    m_search = new TextSearch(this);
    m_restart = new QTimer(this);
    m_restart->setSingleShot(true);
    m_restart->setInterval(kRestartDelay);

    // textEdited fires only on user edits, so setting the text from code does not restart the
    // search.
    connect(m_query, &QLineEdit::textEdited, this, &SearchWindow::queryEdited);
    connect(m_restart, &QTimer::timeout, this, &SearchWindow::startSearch);
    // Only the whole-tree button is connected, because the exclusive group toggles it whenever the
    // selected-folder button changes. Connecting both would start the search twice.
    for (QAbstractButton *option :
         std::initializer_list<QAbstractButton *>{m_matchCase, m_wholeWord, m_sameYo, m_wholeTree})
        connect(option, &QAbstractButton::toggled, this, &SearchWindow::startSearch);
    connect(m_search, &TextSearch::matchesFound, this, &SearchWindow::addMatches);
    // Progress from a replaced search is ignored, so the counts never mix two searches.
    connect(m_search, &TextSearch::progress, this, [this](int search, qint64 read) {
        if (search == m_searchNumber) {
            m_notesRead = read;
            showCount();
        }
    });
    connect(m_search, &TextSearch::finished, this, [this](int search, qint64 read) {
        if (search != m_searchNumber)
            return;
        m_notesRead = read;
        m_progress->hide();
        showCount();
    });
    connect(m_results, &QTreeWidget::itemActivated, this, &SearchWindow::openItem);
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { goToNext(false); });
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { goToNext(true); });
    // Closing the window (Esc too) stops its search.
    connect(this, &QDialog::finished, this, [this] {
        m_restart->stop();
        m_search->cancel();
        m_progress->hide();
    });
}

// When the folder changes while its scope is already chosen and there is a query, the search
// restarts so that the list matches the new folder.
void SearchWindow::setSelectedFolder(const QString &folder, bool choose) {
    m_folder = folder;
    m_selectedFolder->setToolTip(ShownPath(DisplayPath(folder)));
    if (choose)
        m_selectedFolder->setChecked(true); // restarts through the toggled whole-tree button
    else if (m_selectedFolder->isChecked() && !m_query->text().isEmpty())
        startSearch();
}

// Built from the widgets as they are now, which may differ from the options of the search already
// running.
TextMatcher SearchWindow::matcher() const {
    SearchOptions options;
    options.matchCase = m_matchCase->isChecked();
    options.wholeWord = m_wholeWord->isChecked();
    options.sameYo = m_sameYo->isChecked();
    return TextMatcher(m_query->text(), options);
}

// A pending restart also counts as searching, because a new search is about to start.
bool SearchWindow::isSearching() const {
    return m_search->isRunning() || m_restart->isActive();
}

// Cancels and clears at once, but each keystroke restarts the timer, so the new search starts only
// after a pause of kRestartDelay.
void SearchWindow::queryEdited() {
    m_search->cancel();
    m_lastOpened = nullptr;
    m_results->clear();
    // The search starts only after a pause in typing.
    m_restart->start();
}

void SearchWindow::startSearch() {
    // Options or Enter can start the search while a restart is pending; stopping the timer keeps
    // that restart from running a second search.
    m_restart->stop();
    m_lastOpened = nullptr;
    m_results->clear();
    m_lines = m_notes = m_notesRead = 0;
    const QString query = m_query->text();
    // An empty query sets the search number to 0, which makes showCount clear the label and drops
    // any batches still arriving.
    if (query.isEmpty()) {
        m_search->cancel();
        m_searchNumber = 0;
        m_progress->hide();
        m_count->clear();
        return;
    }
    // The selected-folder scope falls back to the whole tree while no folder has been set.
    const QString root =
        m_selectedFolder->isChecked() && !m_folder.isEmpty() ? m_folder : UserFilesFolder();
    m_rootShown = DisplayPath(root);
    const TextMatcher prepared = matcher();
    // The number returned here is the only thing that ties later signals to this search.
    m_searchNumber = m_search->start(root, query, prepared.options());
    m_progress->show();
    showCount();
}

// Rows are capped at kMaxRows, but notes and lines are still counted past the cap, so the label
// can report more than the list shows.
void SearchWindow::addMatches(int search, const QList<NoteMatches> &notes) {
    if (search != m_searchNumber)
        return;
    // Orders rows by display path, then by line number.
    const auto lessThan = [](const QTreeWidgetItem *item, const QString &path, int line) {
        const QString itemPath = item->data(0, DisplayPathRole).toString();
        return itemPath < path || (itemPath == path && item->data(0, LineRole).toInt() < line);
    };
    for (const NoteMatches &note : notes) {
        ++m_notes;
        m_lines += note.lines.size();
        // Notes with no lines still count as notes.
        if (note.lines.isEmpty() || m_results->topLevelItemCount() >= kMaxRows)
            continue;
        const QString displayPath = m_rootShown + note.path;
        // Lines are listed in the order of their notes' paths, whenever they arrive.
        int low = 0;
        int high = m_results->topLevelItemCount();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (lessThan(m_results->topLevelItem(mid), displayPath, note.lines.front().line))
                low = mid + 1;
            else
                high = mid;
        }
        // Drops the leading "UserFiles/" (10 characters) from the shown name; the full display
        // path stays in DisplayPathRole.
        QString shownPath = ShownPath(displayPath);
        if (shownPath.startsWith(QLatin1String("UserFiles/")))
            shownPath = shownPath.mid(10);
        QList<QTreeWidgetItem *> items;
        for (const LineMatch &line : note.lines) {
            // The cap is checked per line, so one note can fill the list only partly.
            if (m_results->topLevelItemCount() + items.size() >= kMaxRows)
                break;
            qsizetype column = line.column;
            const QString text = shownLine(line.text, &column);
            auto *item =
                new QTreeWidgetItem({QStringLiteral("%1:%2").arg(shownPath).arg(line.line), text});
            item->setData(0, DisplayPathRole, displayPath);
            item->setData(0, LineRole, line.line);
            item->setData(0, OccurrenceRole, line.occurrence);
            item->setData(1, ColumnRole, column);
            item->setData(1, LengthRole, line.length);
            item->setToolTip(0, shownPath);
            items.append(item);
        }
        // A note's lines arrive in order and are inserted together, so they stay next to each
        // other.
        m_results->insertTopLevelItems(low, items);
    }
    // NoUpdate makes the first row current without selecting it, so that Enter in the query field
    // has a row to open.
    if (!m_results->currentItem() && m_results->topLevelItemCount() > 0)
        m_results->setCurrentItem(m_results->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    showCount();
}

void SearchWindow::showCount() {
    if (m_searchNumber == 0) {
        m_count->clear();
        return;
    }
    QString text = QStringLiteral("Найдено строк: %1, документов: %2. Просмотрено документов: %3.")
                       .arg(m_lines)
                       .arg(m_notes)
                       .arg(m_notesRead);
    // Shows that the list is cut short when more lines were found than it holds.
    if (m_lines > m_results->topLevelItemCount())
        text += QStringLiteral(" Показаны первые %1 строк.").arg(m_results->topLevelItemCount());
    // "Поиск… " is put in front only while TextSearch still runs; the finished handler redraws the
    // label without it.
    if (m_search->isRunning())
        text = QStringLiteral("Поиск… ") + text;
    m_count->setText(text);
}

void SearchWindow::openItem(QTreeWidgetItem *item) {
    if (!item)
        return;
    // F3 and Shift+F3 move on from this row, even when it was opened by a double click.
    m_lastOpened = item;
    emit openRequested(item->data(0, DisplayPathRole).toString(),
                       item->data(0, OccurrenceRole).toInt());
}

void SearchWindow::goToNext(bool backwards) {
    const int count = m_results->topLevelItemCount();
    if (count == 0)
        return;
    // A row that was removed, or no row opened yet, gives -1, so F3 starts at the first row and
    // Shift+F3 at the last.
    const int opened = m_lastOpened ? m_results->indexOfTopLevelItem(m_lastOpened) : -1;
    int row = 0;
    if (opened < 0)
        row = backwards ? count - 1 : 0;
    else
        row = backwards ? opened - 1 : opened + 1;
    if (row < 0 || row >= count)
        return; // past the first or the last line found
    m_results->setCurrentItem(m_results->topLevelItem(row));
    openItem(m_results->topLevelItem(row));
}

void SearchWindow::keyPressEvent(QKeyEvent *event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the query field starts a pending search at once; otherwise it opens the current
    // row, or the first row when none is current.
    if (enter && m_query->hasFocus()) {
        if (m_restart->isActive())
            startSearch();
        else if (m_results->topLevelItemCount() > 0)
            openItem(m_results->currentItem() ? m_results->currentItem()
                                              : m_results->topLevelItem(0));
        return;
    }
    if (enter)
        return; // the list opens its own current line; the window has no default button
    QDialog::keyPressEvent(event);
}
