/*
 * Runs the package manager dialog: File1 lists the package folder, List2 lists the entries of the
 * selected package, and Import unpacks the selected entries into the import folder. Each item
 * shows ShownPath's form of its name and keeps the exact name under kExactNameRole. m_listed
 * remembers which package List2 came from, so an import reads that package even after the File1
 * selection has moved. Lists are refilled with their signals blocked, so a refill never counts as
 * a user selection. Right-clicks on File1 and Ctrl+A in List2 come through eventFilter, and the
 * context menu is run by a replaceable runner.
 */
#include "packages/ui/form5.h"

#include "packages/packagecomponent.h"
#include "packages/packagefiles.h"
#include "packages/packageimport.h"
#include "platform/nativepath.h"
#include "settings/twips.h"
#include "widgets/glintbutton.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>

#include <unistd.h>

namespace {

// Role that holds the exact file or entry name. The display text is ShownPath of that name and may
// differ from it, so lookups and imports read this role.
constexpr int kExactNameRole = Qt::UserRole + 1;

} // namespace

// The component is a child of the dialog and is freed with it. The default menu runner pops the
// menu up with exec at the given point.
Form5::Form5(QWidget *parent, const PackageMessage &message)
    : QDialog(parent), m_component(new PackageComponent(this)), m_message(message),
      m_runMenu([](QMenu *menu, const QPoint &at) { return menu->exec(at); }) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Form5"));
    setAccessibleName(QStringLiteral("Менеджер QPK'ов"));
    const double tpp = TwipsPerPixel();
    const auto px = [tpp](double twips) { return TwipsToPixels(twips, tpp); };
    setFixedSize(px(8520), px(5025));
    QFont bold = font();
    bold.setBold(true);

    Label1 = new QLabel(QStringLiteral("Лист доступных QPK'ов"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(px(120), px(150), px(2355), px(255));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setAccessibleName(QStringLiteral("Лист доступных QPK'ов"));
    File1->setGeometry(px(120), px(390), px(2355), px(3990));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAccessibleName(QStringLiteral("Размер выделенного"));
    Label5->setFont(bold);
    Label5->setGeometry(px(2550), px(150), px(1755), px(255));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAccessibleName(QStringLiteral("Последний номер"));
    Label3->setFont(bold);
    Label3->setGeometry(px(7710), px(150), px(675), px(255));
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Содержимое пакета"));
    List2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List2->setUniformItemSizes(true); // a package of a whole store lists fast
    List2->setGeometry(px(2550), px(390), px(5835), px(3960));

    GlintButton1 = new GlintButton(QStringLiteral("Импортировать"), this);
    GlintButton1->setObjectName(QStringLiteral("GlintButton1"));
    GlintButton1->setAccessibleName(QStringLiteral("Импортировать"));
    GlintButton1->setFont(bold);
    GlintButton1->setGeometry(px(150), px(4470), px(2295), px(465));
    GlintButton2 = new GlintButton(QStringLiteral("Выделить все"), this);
    GlintButton2->setObjectName(QStringLiteral("GlintButton2"));
    GlintButton2->setAccessibleName(QStringLiteral("Выделить все"));
    GlintButton2->setGeometry(px(2550), px(4440), px(1515), px(495));
    cmdOk = new GlintButton(QStringLiteral("Спрятать"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setAccessibleName(QStringLiteral("Спрятать"));
    cmdOk->setGeometry(px(4170), px(4470), px(4245), px(465));

    Frame1 = new QGroupBox(QStringLiteral("Импортирование"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // The notice lies over the lists while an import runs: it hides them, so it can be read.
    Frame1->setAutoFillBackground(true);
    Frame1->setGeometry(px(1950), px(1830), px(3885), px(1005));
    Frame1Label4 = new QLabel(QStringLiteral("Подождите..."), Frame1);
    Frame1Label4->setObjectName(QStringLiteral("Label4"));
    QFont notice(QStringLiteral("MS Sans Serif"));
    notice.setPointSize(18);
    notice.setBold(true);
    Frame1Label4->setFont(notice);
    Frame1Label4->setAlignment(Qt::AlignCenter);
    Frame1Label4->setGeometry(px(90), px(330), px(3705), px(555));
    ImportBar = new QProgressBar(Frame1);
    ImportBar->setObjectName(QStringLiteral("ImportBar"));
    ImportBar->setAccessibleName(QStringLiteral("Импортировано"));
    ImportBar->setTextVisible(false);
    ImportBar->setGeometry(px(90), px(900), px(3705), px(75));
    // Frame1 starts hidden and is shown only while Import runs.
    Frame1->hide();

    // After the selection moved (by mouse or keys): the current row changes before it.
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { File1_Click(); });
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] { List2_SelectionSize(); });
    connect(GlintButton2, &GlintButton::clicked, this, [this] { SelectAll(); });
    connect(GlintButton1, &GlintButton::clicked, this, [this] { Import(); });
    connect(cmdOk, &GlintButton::clicked, this, &QDialog::accept);
    // Mouse releases arrive at the list's viewport rather than the list, so the filter goes there.
    // Key releases arrive at List2 itself.
    File1->viewport()->installEventFilter(this);
    List2->installEventFilter(this);

    // Fills File1 with no current row, so no package is listed until one is chosen.
    reloadFiles();
}

Form5::~Form5() = default;

QString Form5::selectedPackage() const {
    const QListWidgetItem *item = File1->currentItem();
    // Both a current item and its selection are needed, because the current item can be left
    // unselected.
    return item && item->isSelected() ? item->data(kExactNameRole).toString() : QString();
}

void Form5::reloadFiles() {
    // Blocked so that clearing and refilling do not fire itemSelectionChanged and call File1_Click
    // halfway through.
    const QSignalBlocker quiet(File1);
    File1->clear();
    for (const QString &name : ListPackageFiles(PackageFolder())) {
        auto *item = new QListWidgetItem(ShownPath(name), File1);
        item->setData(kExactNameRole, name);
    }
    // Row -1 leaves nothing current, so selectedPackage stays empty until the user chooses a
    // package.
    File1->setCurrentRow(-1);
}

void Form5::clearEntries() {
    // Blocked so that clearing List2 does not run List2_SelectionSize against the component that
    // was just reset.
    const QSignalBlocker quiet(List2);
    m_component->Reset();
    m_listed.clear();
    List2->clear();
    Label5->clear();
    Label3->clear();
}

void Form5::File1_Click() {
    const QString name = selectedPackage();
    const QString path = PackageFolder() + name;
    // An empty name would make path the package folder itself, so the handler stops before path is
    // used.
    if (name.isEmpty())
        return;
    if (!PackageComponent::FileExists(path)) {
        // Deleted since the list was read: said, and the list read again.
        clearEntries();
        ShowPackageMessage(m_message, this, QMessageBox::Warning,
                           QStringLiteral("Пакет %1 удален.").arg(ElidedLine(ShownPath(name))));
        // reloadFiles blocks File1's signals, so rereading drops the deleted name without calling
        // this handler again.
        reloadFiles();
        return;
    }
    // Filling the list is no selection by the user: the size label keeps its text.
    const QSignalBlocker quiet(List2);
    // The old listing is dropped first. m_listed stays empty unless the new package's entries are
    // read.
    m_component->Reset();
    m_listed.clear();
    List2->clear();
    const QStringList entries = m_component->ListEntries(path);
    // An empty first item means no entries. The component's error text then tells an empty package
    // from one that could not be read.
    if (entries.first().isEmpty()) {
        // An empty package keeps the labels; one that cannot be read says why.
        if (!m_component->errorString().isEmpty()) {
            // clearEntries also empties both labels, which an empty but readable package keeps.
            clearEntries();
            ShowPackageMessage(m_message, this, QMessageBox::Warning,
                               QStringLiteral("Не удалось прочитать пакет %1:\r\n%2")
                                   .arg(ElidedLine(ShownPath(name)), m_component->errorString()));
        }
        return;
    }
    m_listed = name;
    // Shown as a person reads them; imported by their exact names.
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(ShownPath(entry), List2);
        item->setData(kExactNameRole, entry);
    }
    Label5->clear();
    // Shows the last index: a package of 5 entries shows 4.
    Label3->setText(QString::number(entries.size() - 1));
}

void Form5::List2_SelectionSize() {
    // Sums the selected rows, passing each row along with its exact name. For example, selected
    // rows of 100 and 50 bytes give 150.
    qint64 total = 0;
    for (int row = 0; row < List2->count(); ++row)
        if (List2->item(row)->isSelected())
            total += m_component->EntrySize(List2->item(row)->data(kExactNameRole).toString(), row);
    // A zero total blanks the label instead of showing a zero size.
    Label5->setText(total > 0 ? PackageComponent::FormatSize(total) : QString());
}

void Form5::SelectAll() {
    {
        // Blocked so selectAll does not run the size sum row by row. The sum runs once after the
        // block ends.
        const QSignalBlocker quiet(List2);
        List2->selectAll();
    }
    List2_SelectionSize();
}

void Form5::Import() {
    QStringList chosen;
    QList<qsizetype> rows;
    // Names and rows are gathered in list order, so rows[i] belongs to chosen[i].
    for (int row = 0; row < List2->count(); ++row) {
        if (List2->item(row)->isSelected()) {
            chosen.append(List2->item(row)->data(kExactNameRole).toString());
            rows.append(row);
        }
    }
    if (chosen.isEmpty())
        return;
    // One bar step per entry: with 3 chosen entries the range is 0..3, and the callback's done
    // count fills it.
    ImportBar->setRange(0, int(chosen.size()));
    ImportBar->setValue(0);
    Frame1->show();
    Frame1->raise();
    // Lets Frame1 paint before the synchronous import starts, while user input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The package the entries were listed from, even when another one is selected now.
    const QString package = PackageFolder() + m_listed;
    const ImportReport report = ImportEntries(
        *m_component, package, ImportFolder(), chosen,
        [this](int done, int) {
            ImportBar->setValue(done);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        rows);
    // Plain means nothing failed, was refused or was kept beside, and gets no icon. A failure is
    // Critical, and any other surprise is a Warning.
    const bool plain =
        report.failure.isEmpty() && report.refused.isEmpty() && report.keptBeside.isEmpty();
    ShowPackageMessage(m_message, this,
                       !report.failure.isEmpty() ? QMessageBox::Critical
                       : plain                   ? QMessageBox::NoIcon
                                                 : QMessageBox::Warning,
                       ImportMessage(report));
    // Sent even after a failure, since entries unpacked before the failure stay.
    emit imported();
    Frame1->hide();
    // Entries of a package that is gone can no longer be imported.
    if (!PackageComponent::FileExists(package)) {
        clearEntries();
        reloadFiles();
    }
}

void Form5::File1_ContextMenu(const QPoint &globalPosition) {
    const QListWidgetItem *item = File1->currentItem();
    // The action's text names the selected package as shown. With no selection it reads with empty
    // parentheses.
    const QString shown = item && item->isSelected() ? item->text() : QString();
    QMenu menu(this);
    QAction *remove = menu.addAction(QStringLiteral("Удалить (") + shown + QLatin1Char(')'));
    // Any outcome but the remove action, including a dismissed menu that gives a null action, ends
    // here.
    if (m_runMenu(&menu, globalPosition) != remove)
        return;
    // The name is read again after the menu closes, from the current selection.
    const QString name = selectedPackage();
    m_component->Reset();
    // Without a selected package the path would be the package folder itself.
    if (!name.isEmpty())
        ::unlink(NativePath(PackageFolder() + name).constData());
    // The list is reread whatever unlink did, so it shows the folder as it is now.
    reloadFiles();
}

bool Form5::eventFilter(QObject *watched, QEvent *event) {
    if (watched == File1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Acts on the release of the right button, at the release's global point.
        if (mouse->button() == Qt::RightButton)
            File1_ContextMenu(mouse->globalPosition().toPoint());
    } else if (watched == List2 && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The modifiers must equal Ctrl alone, so Ctrl+Shift+A does not match.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier)
            SelectAll();
    }
    // The base class decides what happens next, so this filter consumes nothing itself and the
    // lists still get their events.
    return QDialog::eventFilter(watched, event);
}
