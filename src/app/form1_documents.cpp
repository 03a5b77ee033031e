#include "app/form1.h"

#include "app/messages.h"
#include "app/shutdownsignals.h"
#include "platform/fileoperation.h"
#include "store/documentio.h"
#include "store/paths.h"
#include "store/ui/drophighlight.h"
#include "store/ui/treebuilder.h"
#include "store/ui/treenodes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>

// Opening and saving documents, and the tree's way down to the open one.

void Form1::setupDocuments() {
    Label3->setText(QStringLiteral("Path - Name")); // until the first document is loaded
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { OpenSelectedItem(); });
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
    for (QAction *built :
         {m.mnuRefrTree, m.mnuSaveActiveDoc, m.mnuSaveDocAs, m.mnuRFormat, m.mnuTFormat})
        built->setEnabled(true);
}

void Form1::reportDocumentProblem(QMessageBox::Icon icon, const QString &text) {
    // At a shut-down by a signal or the session's end nobody would answer a message box.
    if (ShutdownIsUnattended()) {
        std::fprintf(stderr, "quillo: %s\n", text.toLocal8Bit().constData());
        return;
    }
    ShowMessage(this, icon, text);
}

void Form1::OpenSelectedItem() {
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || IsPlaceholderNode(node))
        return;
    const QString path = ProgramFolder() + TreePath(node);
    if (path == CurrentDocumentPath)
        return;
    if (!IsFolderNode(node)) {
        SaveCurrentDocument();
        CurrentDocumentPath = path;
        SetDropHighlight(TreeView1, node);
        LoadFileNow(CurrentDocumentPath, true);
        TXT->moveCursor(QTextCursor::Start);
    }
    tool_SaveOrNot->setChecked(true);
}

bool Form1::LoadFileNow(const QString &NowDoc, bool WriteToList) {
    Q_UNUSED(WriteToList); // no step reads it
    // No document, or its file is gone: nothing to load, and what the editor holds (perhaps
    // the only copy of the text) stays.
    if (NowDoc.isEmpty() || !QFileInfo::exists(NowDoc))
        return false;
    // A file that cannot be read leaves the editor empty, the labels as they were, and the
    // document marked as not loaded, so the empty editor is never written over it.
    // The editor holds no caret while the text goes in. A caret there would be carried to
    // the end of the new text (a kept position still lets its anchor move, selecting it all),
    // and moving it back to the start would make the editor lay out the whole document at
    // once just to repaint where it had been.
    TXT->setTextCursor(QTextCursor());
    const bool loaded = LoadDocumentFile(NowDoc, TXT->document(), &m_document);
    TXT->setTextCursor(QTextCursor(TXT->document()));
    if (!loaded)
        return false;
    Label3->setText(DisplayPath(NowDoc));
    SepTop->setText(LastPathPart(Label3->text()));
    TXT->moveCursor(QTextCursor::Start);
    statusPanels[0]->setText(QStringLiteral("Size: ") + FormatByteSize(QFileInfo(NowDoc).size()));
    return true;
}

void Form1::SaveCurrentDocument() {
    if (!tool_SaveOrNot->isChecked())
        return;
    const QString path = CurrentDocumentPath;
    const QFileInfo info(path);
    // A document deleted from disk, or one that is hidden, is not written back.
    if (path.isEmpty() || !info.isFile() || info.fileName().startsWith(QLatin1Char('.')))
        return;
    // The editor does not hold this document's content (its file could not be read).
    if (!m_document.loaded)
        return;

    QString reason;
    if (FileChangedSince(path, m_document)) {
        // Another program changed the file since it was read or last written: its text
        // stays, and the editor's goes into a copy beside it.
        DocumentFileState copyState = m_document;
        const QString copy = ConflictCopyPath(path, QDateTime::currentDateTime());
        if (SaveDocumentFile(copy, TXT->document(), DocumentKindOf(path), &copyState, &reason)) {
            reportDocumentProblem(
                QMessageBox::Warning,
                QStringLiteral("Документ \"%1\" был изменён другой программой.\n"
                               "Он оставлен как есть, а текст из редактора сохранён в копию "
                               "\"%2\".")
                    .arg(DisplayPath(path), LastPathPart(copy)));
            return;
        }
    } else if (SaveDocumentFile(path, TXT->document(), DocumentKindOf(path), &m_document,
                                &reason)) {
        return;
    }
    reportDocumentProblem(QMessageBox::Critical,
                          QStringLiteral("Не удалось сохранить документ \"%1\":\n%2\n"
                                         "Изменения остались в редакторе.")
                              .arg(DisplayPath(path), reason));
}

void Form1::SaveDocumentAs() {
    const QString path = ShowFileDialog(this, 2);
    if (path.isEmpty())
        return;
    DocumentFileState copyState;
    QString reason;
    if (!SaveDocumentFile(path, TXT->document(), DocumentKind::RichText, &copyState, &reason)) {
        reportDocumentProblem(
            QMessageBox::Critical,
            QStringLiteral("Не удалось сохранить документ \"%1\":\n%2").arg(path, reason));
        return;
    }
    // Written over the open document itself: that is its content on disk now.
    if (m_document.loaded && QFileInfo(path) == QFileInfo(CurrentDocumentPath))
        RecordFileStamp(CurrentDocumentPath, &m_document);
}

QString Form1::ShowFileDialog(QWidget *owner, int mode) {
    if (mode != 1 && mode != 2 && mode != 3)
        return {};
    QFileDialog dialog(owner);
    dialog.setDirectory(QDir::currentPath());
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
    return WithDocumentExtension(dialog.selectedFiles().constFirst(), CurrentDocumentPath);
}

void Form1::ChangeDocumentKind() {
    if (CurrentDocumentPath.isEmpty())
        return;
    const QString extension =
        m.mnuRFormat->isChecked() ? QStringLiteral("txt") : QStringLiteral("rtf");
    const QString newPath = PathWithExtension(CurrentDocumentPath, extension);
    if (ShellFileOperation(CurrentDocumentPath, newPath, FO_RENAME) != 0) {
        ShowMessage(this, QMessageBox::Critical, QStringLiteral("Some error heppen, try latter"),
                    QMessageBox::Ok, QStringLiteral("Convertion error"));
        // The document is loaded again below; what was typed is kept first.
        SaveCurrentDocument();
    } else {
        // The editor still holds this document, now under its new name.
        CurrentDocumentPath = newPath;
        m_document.path = newPath;
        SaveCurrentDocument();
    }
    BuildTree();
    ExpandThisTree(CurrentDocumentPath);
    LoadFileNow(CurrentDocumentPath, true);
    SetDropHighlight(TreeView1, FindNodeByKey(TreeView1, CurrentDocumentPath));
}

void Form1::mnuDocc_Click() {
    const bool rich = DocumentKindOf(CurrentDocumentPath) == DocumentKind::RichText;
    m.mnuRFormat->setChecked(rich);
    m.mnuRFormat->setEnabled(!rich);
    m.mnuTFormat->setChecked(!rich);
    m.mnuTFormat->setEnabled(rich);
}

void Form1::ExpandThisTree(const QString &TreePath) {
    if (TreePath.isEmpty())
        return;
    const QString display = DisplayPath(TreePath);
    if (display.compare(QLatin1String("UserFiles"), Qt::CaseInsensitive) == 0)
        return;
    QString relative = display.mid(10); // after "UserFiles/"
    const QFileInfo target(UserFilesFolder() + relative);
    if (target.exists() && !target.isDir())
        relative = ParentPath(relative); // a document: only its folders open
    else if (!relative.endsWith(QLatin1Char('/')))
        relative += QLatin1Char('/'); // a folder: it opens too

    const QString root = UserFilesFolder();
    for (int slash = relative.indexOf(QLatin1Char('/')); slash >= 0;
         slash = relative.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString prefix = relative.left(slash + 1);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QTreeWidgetItem *folder = FindNodeByKey(TreeView1, root + prefix);
        if (!folder)
            return;
        folder->setExpanded(true);
        if (prefix.compare(relative, Qt::CaseInsensitive) == 0)
            break;
    }

    QTreeWidgetItem *document = FindNodeByKey(TreeView1, CurrentDocumentPath);
    if (!document)
        return;
    TreeView1->setCurrentItem(document);
    Label3->setText(DisplayPath(CurrentDocumentPath));
    statusPanels[0]->setText(QStringLiteral("Size: ") +
                             FormatByteSize(QFileInfo(CurrentDocumentPath).size()));
}

void Form1::RefreshTree() {
    BuildTree();
    SaveCurrentDocument();
    ExpandThisTree(CurrentDocumentPath);
    SetDropHighlight(TreeView1, FindNodeByKey(TreeView1, CurrentDocumentPath));
}
