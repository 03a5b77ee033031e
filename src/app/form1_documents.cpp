#include "app/form1.h"

#include "app/messages.h"
#include "app/shutdownsignals.h"
#include "editor/ui/editortoolbar.h"
#include "history/ui/historycommands.h"
#include "platform/fileoperation.h"
#include "platform/nativepath.h"
#include "store/documentio.h"
#include "store/documentsave.h"
#include "store/opendocument.h"
#include "store/paths.h"
#include "store/ui/storetree.h"
#include "tabs/ui/documenttabs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

// Opening and saving documents, and the tree's way down to the open one.

void Form1::setupDocuments() {
    m_label3->setText(QStringLiteral("Path - Name")); // until the first document is loaded
    connect(m_treeView1, &QTreeWidget::itemClicked, this, [this] { OpenSelectedItem(); });
    // F5 in the tree is handled with the tree's other keys.

    connect(m.mnuRefrTree, &QAction::triggered, this, [this] { RefreshTree(); });
    connect(m.mnuSaveActiveDoc, &QAction::triggered, this, [this] { SaveCurrentDocument(); });
    connect(m.mnuSaveDocAs, &QAction::triggered, this, [this] { SaveDocumentAs(); });
    connect(m.mnuDocc, &QMenu::aboutToShow, this, [this] { mnuDocc_Click(); });
    // Choosing an entry toggles its mark before the command runs; the marks are set back by
    // the menu's rule, which is what the command reads.
    for (QAction *kind : {m.mnuRFormat, m.mnuTFormat}) {
        connect(kind, &QAction::triggered, this, [this] {
            mnuDocc_Click();
            ChangeDocumentKind();
        });
    }
    setupDocumentLoading();
    setupTabs();
}

void Form1::reportDocumentProblem(QMessageBox::Icon icon, const QString &text) {
    // At a shut-down by a signal or the session's end nobody would answer a message box.
    if (ShutdownIsUnattended()) {
        std::fprintf(stderr, "quillo: %s\n", text.toLocal8Bit().constData());
        return;
    }
    ShowMessage(this, icon, text);
}

void Form1::showDocumentLabels() {
    // The file was just read or written: its stamp holds the size, so no second look at it.
    // A file that could not be read has no stamp: its size is looked up.
    const DocumentFileState &file = m_document.fileState();
    m_label3->setText(ShownPath(DisplayPath(file.path)));
    m_sepTop->setText(LastPathPart(m_label3->text()));
    m_statusPanels[0]->setText(
        QStringLiteral("Size: ") +
        FormatByteSize(file.stamp.exists ? file.stamp.size : ReadFileStamp(file.path).size));
    // The tab names the note too (it may have become a conflict copy).
    m_tabs->currentPathChanged(m_document.path());
}

void Form1::reselectCurrentDocument() {
    if (QTreeWidgetItem *current = m_tree->node(m_document.path()))
        m_treeView1->setCurrentItem(current);
}

void Form1::OpenSelectedItem() {
    const QString selected = m_tree->pathOf(m_treeView1->currentItem());
    if (selected.isEmpty())
        return;
    const bool folder = IsFolderKey(selected);
    const QString path = folder ? selected.chopped(1) : selected;
    if (path == m_document.path())
        return;
    if (!folder) {
        // The file went away behind the tree's back: the open document stays open, and the
        // stale node goes.
        if (TypeOfPath(path) == PathType::Missing) {
            reportDocumentProblem(QMessageBox::Warning,
                                  QStringLiteral("Документ \"%1\" не найден: его удалила или "
                                                 "переименовала другая программа.")
                                      .arg(ShownPath(DisplayPath(path))));
            // Removed once the tree has finished delivering the click that reached it.
            QTimer::singleShot(0, this, [this, path] {
                if (TypeOfPath(path) == PathType::Missing)
                    m_tree->removeNode(path);
                reselectCurrentDocument();
            });
            reselectCurrentDocument();
            return;
        }
        // A note open in another tab is shown there, as it is.
        if (m_tabs->showOpen(path))
            return;
        // A failed save keeps the edited document open: its text is in the editor only.
        if (!SaveCurrentDocument()) {
            reselectCurrentDocument();
            return;
        }
        m_document.setPath(path);
        m_tree->highlight(path);
        LoadFileNow(m_document.path(), true);
        m_txt->moveCursor(QTextCursor::Start);
    }
    m_toolSaveOrNot->setChecked(true);
}

bool Form1::LoadFileNow(const QString &NowDoc, bool WriteToList) {
    Q_UNUSED(WriteToList); // no step reads it
    // No document, or its file is gone: nothing to load, and what the editor holds (perhaps
    // the only copy of the text) stays.
    if (NowDoc.isEmpty() || TypeOfPath(NowDoc) == PathType::Missing)
        return false;
    // A note still being read is not wanted any more; a large one is read in the background.
    m_loader->cancel();
    if (ReadFileStamp(NowDoc).size >= m_backgroundLoadSize)
        return loadInBackground(NowDoc);
    // A file that cannot be read leaves the editor empty and read-only, and the document
    // marked as not loaded, so the empty editor is never written over it.
    // The editor holds no caret while the text goes in. A caret there would be carried to
    // the end of the new text (a kept position still lets its anchor move, selecting it all),
    // and moving it back to the start would make the editor lay out the whole document at
    // once just to repaint where it had been.
    m_txt->setTextCursor(QTextCursor());
    QString reason;
    const bool loaded = m_document.load(NowDoc, m_txt->document(), &reason);
    m_txt->setTextCursor(QTextCursor(m_txt->document()));
    showDocumentLabels();
    showDocumentEditable(loaded, reason);
    if (!loaded)
        return false;
    m_txt->moveCursor(QTextCursor::Start);
    showEditorAccess();
    return true;
}

void Form1::showDocumentEditable(bool loaded, const QString &reason) {
    // A plain-text note takes only text from the clipboard and from drops.
    m_txt->setAcceptRichText(DocumentKindOf(m_document.path()) == DocumentKind::RichText);
    // A note that could not be read shows empty and takes no typing, so nothing is typed
    // that would have nowhere to go.
    m_txt->setReadOnly(!loaded);
    m_editorToolbar->setEditable(loaded);
    if (loaded) {
        m_txt->setPlaceholderText(QString());
        return;
    }
    const QString shown = ShownPath(DisplayPath(m_document.fileState().path));
    m_txt->setPlaceholderText(
        QStringLiteral("Документ \"%1\" не открыт (%2) и не может быть изменён.")
            .arg(shown, reason));
    reportDocumentProblem(QMessageBox::Warning,
                          QStringLiteral("Не удалось открыть документ \"%1\": %2\n"
                                         "Документ не может быть изменён в редакторе; файл "
                                         "остаётся как есть.")
                              .arg(shown, reason));
}

bool Form1::SaveCurrentDocument() {
    return saveCurrentDocument(SaveMode::IfEdited, true);
}

bool Form1::saveCurrentDocument(SaveMode mode, bool reportFailure) {
    // A released toggle means the user chose to drop the edits; the history keeps them.
    if (!m_toolSaveOrNot->isChecked()) {
        m_document.keepDroppedEdits(m_txt->document());
        return true;
    }
    const QString path = m_document.path();
    // The editor was changed over a note that could not be read (not by typing: it takes
    // none): the note stays as it is, and the text is kept in a copy rather than dropped.
    if (!m_document.isLoaded() && !path.isEmpty() && m_txt->document()->isModified() &&
        !m_txt->document()->isEmpty()) {
        const SaveOutcome copy =
            m_document.writeRescueCopy(m_txt->document(), QDateTime::currentDateTime());
        if (copy.editsAreSafe()) {
            m_txt->document()->setModified(false);
            reportDocumentProblem(QMessageBox::Warning,
                                  QStringLiteral("Документ \"%1\" не был открыт, и текст из "
                                                 "редактора в него не записан.\nТекст сохранён в "
                                                 "\"%2\".")
                                      .arg(ShownPath(DisplayPath(path)), ShownPath(copy.copyPath)));
            return true;
        }
        m_lastSaveFailure = copy.reason;
        if (reportFailure)
            reportDocumentProblem(QMessageBox::Critical,
                                  QStringLiteral("Не удалось сохранить текст из редактора: %1\n"
                                                 "Изменения остались в редакторе.")
                                      .arg(copy.reason));
        return false;
    }
    const SaveOutcome outcome =
        m_document.save(m_txt->document(), QDateTime::currentDateTime(), mode);
    switch (outcome.status) {
    case SaveStatus::NothingToSave:
    case SaveStatus::Saved:
        return true;
    case SaveStatus::ConflictCopy:
        followConflictCopy(outcome.copyPath);
        reportDocumentProblem(
            QMessageBox::Warning,
            QStringLiteral("Документ \"%1\" был изменён другой программой.\n"
                           "Он оставлен как есть, а текст из редактора сохранён в копию "
                           "\"%2\", которая теперь открыта.")
                .arg(ShownPath(DisplayPath(path)), ShownPath(LastPathPart(outcome.copyPath))));
        return true;
    case SaveStatus::RescueCopy:
        reportDocumentProblem(QMessageBox::Warning,
                              QStringLiteral("Документ \"%1\" удалён или заменён другой "
                                             "программой.\nТекст из редактора сохранён в \"%2\".")
                                  .arg(ShownPath(DisplayPath(path)), ShownPath(outcome.copyPath)));
        return true;
    case SaveStatus::Failed:
        break;
    }
    // Nobody is there to keep the text in the editor: it goes into a rescue copy.
    if (ShutdownIsUnattended()) {
        const SaveOutcome rescue =
            m_document.writeRescueCopy(m_txt->document(), QDateTime::currentDateTime());
        reportDocumentProblem(
            QMessageBox::Critical,
            rescue.status == SaveStatus::RescueCopy
                ? QStringLiteral("Не удалось сохранить документ \"%1\": %2\n"
                                 "Текст из редактора сохранён в \"%3\".")
                      .arg(ShownPath(DisplayPath(path)), outcome.reason, ShownPath(rescue.copyPath))
                : QStringLiteral("Не удалось сохранить документ \"%1\": %2\n"
                                 "Не удалось сохранить и копию: %3")
                      .arg(ShownPath(DisplayPath(path)), outcome.reason, rescue.reason));
        return rescue.editsAreSafe();
    }
    if (reportFailure)
        reportDocumentProblem(QMessageBox::Critical,
                              QStringLiteral("Не удалось сохранить документ \"%1\":\n%2\n"
                                             "Изменения остались в редакторе.")
                                  .arg(ShownPath(DisplayPath(path)), outcome.reason));
    m_lastSaveFailure = outcome.reason;
    return false;
}

void Form1::followConflictCopy(const QString &copy) {
    if (QTreeWidgetItem *node = m_tree->addDocument(copy)) {
        m_tree->highlight(copy);
        m_treeView1->setCurrentItem(node);
    }
    showDocumentLabels();
}

bool Form1::confirmCloseWithDocument() {
    if (!m_loaded || m_unloaded || m_documentSettled)
        return true;
    // Each tab's note in turn; a refusal keeps the window open on that tab.
    if (!m_tabs->settleAll([this] { return confirmCloseCurrentDocument(); }))
        return false;
    m_documentSettled = true;
    return true;
}

bool Form1::confirmCloseCurrentDocument() {
    if (saveCurrentDocument(SaveMode::IfEdited, false))
        return true;
    const QMessageBox::StandardButton answer =
        ShowMessage(this, QMessageBox::Question,
                    QStringLiteral("Не удалось сохранить документ \"%1\":\n%2\n"
                                   "Закрыть программу без сохранения? Изменения будут потеряны.")
                        .arg(ShownPath(DisplayPath(m_document.path())), m_lastSaveFailure),
                    QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    m_document.keepDroppedEdits(m_txt->document());
    return true;
}

void Form1::SaveDocumentAs() {
    const QString path = ShowFileDialog(this, 2);
    if (path.isEmpty())
        return;
    DocumentFileState copyState;
    QString reason;
    if (!SaveDocumentFile(path, m_txt->document(), DocumentKind::RichText, &copyState, &reason)) {
        reportDocumentProblem(
            QMessageBox::Critical,
            QStringLiteral("Не удалось сохранить документ \"%1\":\n%2").arg(path, reason));
        return;
    }
    // Written over the open document itself: that is its content on disk now.
    const FileStamp written = ReadFileStamp(path);
    const FileStamp current = ReadFileStamp(m_document.path());
    if (m_document.isLoaded() && current.exists && written.device == current.device &&
        written.inode == current.inode)
        m_document.recordFileWritten();
}

QString Form1::ShowFileDialog(QWidget *owner, int mode) {
    if (mode != 1 && mode != 2 && mode != 3)
        return {};
    QFileDialog dialog(owner);
    // Saving starts beside the open note, with its name; opening starts in the current folder.
    const QString folder = ParentPath(m_document.path());
    if (mode == 2 && !folder.isEmpty() && TypeOfPath(folder) == PathType::Folder &&
        !HasUndecodedBytes(m_document.path())) {
        dialog.setDirectory(folder);
        dialog.selectFile(LastPathPart(m_document.path()));
    } else {
        dialog.setDirectory(QDir::currentPath());
    }
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
    if (mode == 2) {
        dialog.setWindowTitle(QStringLiteral("Save as"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setWindowTitle(QStringLiteral("Open File"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    const QString path = WithDocumentExtension(chosen, m_document.path());
    // The dialog asked about the name as typed; a name that gained its extension here may
    // still name an existing file, which is not replaced without the same question.
    if (mode == 2 && !path.isEmpty() && path != chosen && TypeOfPath(path) != PathType::Missing) {
        const QMessageBox::StandardButton answer =
            ShowMessage(owner, QMessageBox::Warning,
                        QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                            .arg(QFileInfo(path).fileName()),
                        QMessageBox::Yes | QMessageBox::No, dialog.windowTitle());
        if (answer != QMessageBox::Yes)
            return {};
    }
    return path;
}

void Form1::ChangeDocumentKind() {
    if (m_document.path().isEmpty())
        return;
    const bool toText = m.mnuRFormat->isChecked();
    // Plain text keeps only the letters: what else the note holds goes only when the user
    // agrees.
    if (toText && PlainTextLosesFormatting(m_txt->document()) &&
        ShowMessage(this, QMessageBox::Question,
                    QStringLiteral("Форматирование и картинки будут потеряны. Продолжить?"),
                    QMessageBox::Yes | QMessageBox::No, QStringLiteral("Quillo"),
                    QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString extension = toText ? QStringLiteral("txt") : QStringLiteral("rtf");
    const QString newPath = PathWithExtension(m_document.path(), extension);
    bool saved;
    if (ShellFileOperation(m_document.path(), newPath, FO_RENAME) != 0) {
        ShowMessage(this, QMessageBox::Critical, QStringLiteral("Some error heppen, try latter"),
                    QMessageBox::Ok, QStringLiteral("Convertion error"));
        // The document is loaded again below; what was typed is kept first.
        saved = SaveCurrentDocument();
    } else {
        // The editor still holds this document, now under its new name, and writes it in
        // the new kind even when nothing was typed.
        const QString oldPath = m_document.path();
        m_document.followMove(oldPath, newPath);
        m_history->itemMoved(oldPath, newPath);
        saved = saveCurrentDocument(SaveMode::Always, true);
    }
    BuildTree();
    ExpandThisTree(m_document.path());
    // After a failed save the editor holds the only copy of the text: it is not reloaded.
    if (saved)
        LoadFileNow(m_document.path(), true);
    m_tree->highlight(m_document.path());
    m_tabs->currentPathChanged(m_document.path());
}

void Form1::mnuDocc_Click() {
    const bool rich = DocumentKindOf(m_document.path()) == DocumentKind::RichText;
    m.mnuRFormat->setChecked(rich);
    m.mnuRFormat->setEnabled(!rich);
    m.mnuTFormat->setChecked(!rich);
    m.mnuTFormat->setEnabled(rich);
}

void Form1::ExpandThisTree(const QString &TreePath) {
    // A folder missing on the way ends it: nothing is selected and the labels stay.
    if (!m_tree->expandTo(TreePath))
        return;
    QTreeWidgetItem *document = m_tree->node(m_document.path());
    if (!document)
        return;
    m_treeView1->setCurrentItem(document);
    m_label3->setText(ShownPath(DisplayPath(m_document.path())));
    m_statusPanels[0]->setText(QStringLiteral("Size: ") +
                               FormatByteSize(ReadFileStamp(m_document.path()).size));
}

void Form1::RefreshTree() {
    BuildTree();
    SaveCurrentDocument();
    ExpandThisTree(m_document.path());
    m_tree->highlight(m_document.path());
}
