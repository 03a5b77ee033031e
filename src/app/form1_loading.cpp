#include "app/form1.h"

#include "app/messages.h"
#include "editor/ui/editorcommands.h"
#include "platform/nativepath.h"
#include "store/longparagraphs.h"
#include "store/paths.h"
#include "store/recoverywriter.h"
#include "tabs/ui/documenttabs.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

// Large notes are read on a thread of their own into a new document, which the editor then
// takes: the window goes on answering, shows how far the reading got, and opening another
// note or closing the window stops it. Until the editor has the note it is empty and
// read-only, and the note counts as not loaded, so it is never written or copied.

void Form1::setupDocumentLoading() {
    m_loader = new DocumentLoader(this);
    connect(m_loader, &DocumentLoader::progress, this, [this](int percent) {
        m_statusPanels[0]->setText(QStringLiteral("Загрузка: %1 %").arg(percent));
    });
    connect(m_loader, &DocumentLoader::finished, this,
            [this](const std::shared_ptr<DocumentLoader::Result> &result) {
                takeLoadedDocument(result);
            });
}

bool Form1::loadInBackground(const QString &path) {
    m_document.beginLoading(path);
    // The editor holds no caret while it is emptied (see LoadFileNow).
    m_txt->setTextCursor(QTextCursor());
    QTextDocument *doc = m_txt->document();
    doc->clear();
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    m_txt->setTextCursor(QTextCursor(doc));
    m_txt->setReadOnly(true);
    m_statusPanels[0]->setText(QStringLiteral("Загрузка: 0 %"));
    m_loader->start(path, doc);
    return true;
}

void Form1::takeLoadedDocument(const std::shared_ptr<DocumentLoader::Result> &result) {
    // The note was renamed or moved while it was read: it is read again where it is now.
    if (result->path != m_document.path()) {
        LoadFileNow(m_document.path(), true);
        return;
    }
    if (!result->ok) {
        // As a note read at once: the editor stays empty and read-only, and says why.
        m_document.finishLoading(result->state, QByteArray());
        showDocumentLabels();
        showDocumentEditable(false, result->error);
        return;
    }
    // The new document belongs where the tab's empty one did (the tabs), which then goes.
    QTextDocument *doc = result->doc.release();
    QTextDocument *previous = m_txt->document();
    doc->setParent(previous->parent() ? previous->parent() : m_txt);
    // The editor deletes a document of its own control as it lets it go; the tabs' documents
    // are deleted here.
    const bool previousIsTabs = previous->parent() == m_tabs;
    // The editor gives the document its layout, sized to the editor, before anyone asks for
    // one.
    m_txt->setDocument(doc);
    if (m_recoveryWriter)
        m_recoveryWriter->setDocument(doc);
    m_editorCommands->followEditorDocument();
    if (previousIsTabs)
        delete previous;
    m_document.finishLoading(result->state, result->content);
    showDocumentLabels();
    m_txt->moveCursor(QTextCursor::Start);
    m_editorCommands->TXT_SelChange();
    showDocumentEditable(true, QString());
    showEditorAccess();
}

void Form1::showEditorAccess() {
    const bool readOnly = m_document.fileState().readOnly;
    m_txt->setReadOnly(readOnly);
    if (!readOnly)
        return;
    QLocale grouped;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    reportDocumentProblem(
        QMessageBox::Information,
        QStringLiteral("В документе \"%1\" есть абзац длиннее %2 знаков: редактор не может "
                       "изменять такой абзац без долгих задержек.\nДокумент открыт только для "
                       "чтения, длинные абзацы показаны разбитыми на строки; файл не изменяется.")
            .arg(ShownPath(DisplayPath(m_document.path())),
                 grouped.toString(kLongestEditableParagraph)));
}
