/*
 * Wires three menu actions to printing, print preview and export of the open note or of a selected
 * folder. Each command asks the Source callbacks at the moment it runs, so the document, path and
 * selected folder are always the current ones. Print and preview set up a printer from the stored
 * page set-up, paint a prepared copy of the note through PagePainter, then store whatever paper
 * the user picked, but only when it differs from the stored one. Export proposes a name in the
 * last export folder, asks for a path through m_chooseFile (the real save dialog unless a test
 * replaced it), remembers the chosen folder, writes under a wait cursor and reports any failure in
 * a message box.
 */
#include "export/ui/exportcommands.h"

#include "settings/appsettings.h"

#include "export/folderexport.h"
#include "settings/inifile.h"
#include "settings/preferences.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace {

// The action is parented to `owner`, so it is deleted with it; the object name lets menus and
// tests find the entry.
QAction *MakeEntry(QObject *owner, const char *name, const QString &text) {
    auto *action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Qt's save dialog: it adds the chosen filter's extension to a name typed without one and
// asks before an existing file is replaced.
QString ChooseWithDialog(QWidget *parent, const QString &proposed, const QStringList &filters,
                         QString *filter) {
    QFileDialog dialog(parent, QStringLiteral("Экспорт документа"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAccessibleName(QStringLiteral("Экспорт документа"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The first selected filter follows the proposed name's extension, which works because
    // ExportFilters lists the filters in ExportKind order; with no known extension it is index 0,
    // PDF. For the folder export's one-filter list the proposed ".pdf" also gives index 0.
    const std::optional<ExportKind> kind = ExportKindOf(proposed);
    const QString first = filters.value(kind ? int(*kind) : 0);
    dialog.selectNameFilter(first);
    // Takes a filter's extension without its dot: in "PDF (*.pdf)" the "(*." is found at 4, mid(7)
    // gives "pdf)", and chopped(1) drops the bracket, leaving "pdf". A filter with no "(*." gives
    // an empty suffix, so no extension is added.
    auto suffixOf = [](const QString &nameFilter) {
        const qsizetype dot = nameFilter.indexOf(QLatin1String("(*."));
        return dot < 0 ? QString() : nameFilter.mid(dot + 3).chopped(1);
    };
    dialog.setDefaultSuffix(suffixOf(first));
    // When the user switches filters, a name typed without an extension gets the newly chosen
    // filter's extension instead of the first one's.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString &chosen) { dialog.setDefaultSuffix(suffixOf(chosen)); });
    // The proposed path is split into the folder the dialog opens in and the name it preselects.
    dialog.setDirectory(QFileInfo(proposed).path());
    dialog.selectFile(QFileInfo(proposed).fileName());
    // A cancelled dialog returns an empty path, which callers take as "do nothing"; `filter` is
    // then left untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    *filter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

// The window owns these commands as their QObject parent; the real save dialog is the chooser
// until setFileChooser replaces it.
ExportCommands::ExportCommands(QWidget *window, Source source, AppSettings *settings)
    : QObject(window), m_window(window), m_source(std::move(source)), m_settings(settings),
      m_print(MakeEntry(this, "mnuPrint", QStringLiteral("Печать…"))),
      m_preview(MakeEntry(this, "mnuPrintPreview", QStringLiteral("Предварительный просмотр…"))),
      m_export(MakeEntry(this, "mnuExportDocument", QStringLiteral("Экспорт документа…"))),
      m_chooseFile(ChooseWithDialog) {
    setObjectName(QStringLiteral("ExportCommands"));
    m_print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_print, &QAction::triggered, this, &ExportCommands::mnuPrint_Click);
    connect(m_preview, &QAction::triggered, this, &ExportCommands::mnuPrintPreview_Click);
    connect(m_export, &QAction::triggered, this, &ExportCommands::mnuExportDocument_Click);
}

// The separator is inserted before `before` after the three actions, so it ends up below them.
void ExportCommands::addTo(QMenu *menu, QAction *before) {
    menu->insertActions(before, {m_print, m_preview, m_export});
    menu->insertSeparator(before);
}

// Applies the stored paper and margins and names the print job after the note's file, when there
// is one. It returns the same printer so it can be passed straight into a dialog's constructor.
QPrinter *ExportCommands::preparedPrinter(QPrinter *printer) const {
    printer->setPageLayout(StoredPageSetup(m_settings->values()).layout());
    const QString path = m_source.documentPath();
    if (!path.isEmpty())
        printer->setDocName(QFileInfo(path).fileName());
    return printer;
}

// The paper chosen in the print dialog or the preview is the next one's.
void ExportCommands::rememberPaper(const QPrinter &printer) const {
    // Margins are read in millimetres to match PageSetup. Comparing with the stored set-up first
    // means settings are only written when the paper actually changed.
    const QPageLayout layout = printer.pageLayout();
    PageSetup page;
    page.size = layout.pageSize();
    page.orientation = layout.orientation();
    page.margins = layout.margins(QPageLayout::Millimeter);
    if (StoredPageSetup(m_settings->values()) == page)
        return;
    m_settings->change([&](Preferences &prefs) { StorePageSetup(prefs, page); });
}

void ExportCommands::mnuPrint_Click() {
    const QTextDocument *note = m_source.document();
    if (!note)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(preparedPrinter(&printer), m_window);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setAccessibleName(QStringLiteral("Печать"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The paper is stored as soon as the dialog is accepted, before painting starts, so it is kept
    // even when the printer then fails to start.
    rememberPaper(printer);
    // Painting works on a prepared copy, so the document the editor shows is never altered by the
    // preparation.
    const std::unique_ptr<QTextDocument> copy = ExportCopy(note);
    PagePainter painter(&printer);
    if (!painter.isActive()) {
        QMessageBox::warning(m_window, QStringLiteral("Quillo"),
                             QStringLiteral("Не удалось начать печать."));
        return;
    }
    painter.paint(copy.get());
}

void ExportCommands::mnuPrintPreview_Click() {
    const QTextDocument *note = m_source.document();
    if (!note)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(preparedPrinter(&printer), m_window);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setAccessibleName(QStringLiteral("Предварительный просмотр"));
    // One copy serves every repaint of the preview (a change of paper lays it out again).
    const std::unique_ptr<QTextDocument> copy = ExportCopy(note);
    // The lambda holds `copy` by reference. The copy lives until this method returns, which is
    // after exec, so every paintRequested fired during the dialog still finds it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&copy](QPrinter *target) {
        PagePainter painter(target);
        painter.paint(copy.get());
    });
    preview.exec();
    // The paper is stored however the preview was closed, since exec's result is not checked.
    rememberPaper(printer);
}

void ExportCommands::mnuExportDocument_Click() {
    // A folder selected in the tree wins over the open note; with neither, the command does
    // nothing.
    const QString folder = m_source.selectedFolder();
    if (!folder.isEmpty()) {
        exportFolder(folder);
        return;
    }
    if (const QTextDocument *note = m_source.document())
        exportNote(note);
}

QString ExportCommands::startFolder(const QString &fallback) const {
    // The last export folder is used only while it still exists as a directory; otherwise the
    // caller's fallback is used.
    const QString last = *m_settings->values().exportFolder;
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return fallback;
}

void ExportCommands::rememberFolder(const QString &path) const {
    // The absolute folder of the chosen file is stored, and only when it differs from the stored
    // one.
    const QString folder = QFileInfo(path).absolutePath();
    if (*m_settings->values().exportFolder == folder)
        return;
    m_settings->change([&](Preferences &prefs) { prefs.exportFolder = folder; });
}

void ExportCommands::reportFailure(const QString &path, const QString &error) const {
    QMessageBox::warning(
        m_window, QStringLiteral("Quillo"),
        QStringLiteral("Не удалось записать «%1»: %2.").arg(QDir::toNativeSeparators(path), error));
}

// The proposed name is the note's name with its last extension replaced: "/n/Plan.v2.rtf" gives
// "Plan.v2.pdf", in the last export folder or else beside the note. A note without a path is
// proposed as "Документ.pdf".
void ExportCommands::exportNote(const QTextDocument *note) {
    const QString notePath = m_source.documentPath();
    const QFileInfo noteFile(notePath);
    const QString name =
        notePath.isEmpty() ? QStringLiteral("Документ") : noteFile.completeBaseName();
    const QString proposed =
        QDir(startFolder(noteFile.absolutePath())).filePath(name + QStringLiteral(".pdf"));
    QString filter;
    const QString path = m_chooseFile(m_window, proposed, ExportFilters(), &filter);
    if (path.isEmpty())
        return;
    rememberFolder(path);
    // The typed extension decides the format; the chosen filter only counts when the extension is
    // not a known one.
    const ExportKind kind = ChosenExportKind(path, filter);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written =
        ExportNote(note, path, kind, StoredPageSetup(m_settings->values()), &error);
    // The cursor is restored before any message box, so the warning is not shown under a busy
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!written)
        reportFailure(path, error);
}

void ExportCommands::exportFolder(const QString &folder) {
    // The PDF holds what is on screen: the open note's edits are written first.
    if (m_source.saveOpenNote && !m_source.saveOpenNote())
        return;
    // cleanPath drops a trailing slash, so "/a/Work/" gives the name "Work", and the dialog starts
    // in the last export folder or else in "/a".
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    const QString proposed = QDir(startFolder(QFileInfo(QDir::cleanPath(folder)).path()))
                                 .filePath(name + QStringLiteral(".pdf"));
    QString filter;
    // Only the PDF filter is offered, because a folder is exported only as one PDF.
    const QString path = m_chooseFile(m_window, proposed, {ExportFilters().constFirst()}, &filter);
    if (path.isEmpty())
        return;
    rememberFolder(path);
    QString error;
    QStringList skipped;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written =
        ExportFolderPdf(folder, path, StoredPageSetup(m_settings->values()), &error, &skipped);
    QApplication::restoreOverrideCursor();
    if (!written) {
        reportFailure(path, error);
        return;
    }
    // Unreadable notes do not fail the export; they are listed one per line after a successful
    // write.
    if (!skipped.isEmpty()) {
        QMessageBox::warning(m_window, QStringLiteral("Quillo"),
                             QStringLiteral("Эти заметки не удалось прочитать, в PDF их нет:\n%1")
                                 .arg(skipped.join(u'\n')));
    }
}
