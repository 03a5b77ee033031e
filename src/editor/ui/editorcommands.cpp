#include "editor/ui/editorcommands.h"

#include "editor/colornumbers.h"
#include "editor/editing.h"
#include "editor/editorkeys.h"
#include "editor/editorstatus.h"
#include "editor/links.h"
#include "editor/picturefit.h"
#include "editor/transforms.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/eventhook.h"
#include "editor/ui/findreplacecommands.h"
#include "editor/ui/linkclicks.h"
#include "templates/ui/templatecommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTextEdit>
#include <QTime>
#include <QTimer>

EditorCommands::EditorCommands(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("EditorCommands"));
    // A photo wider than the editor is shown at the editor's width.
    FittedPictures::install(m_host.editor->document());
    connectToolbar();

    new EventHook(m_host.editor, [this](QEvent *event) {
        return event->type() == QEvent::KeyPress && TXT_KeyDown(static_cast<QKeyEvent *>(event));
    });
    connect(m_host.editor, &QTextEdit::cursorPositionChanged, this, &EditorCommands::TXT_SelChange);
    connect(m_host.editor, &QTextEdit::selectionChanged, this, &EditorCommands::TXT_SelChange);
    showSaveOffNotice();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, &EditorCommands::Timer1_Timer);
    m_timer1->start();
    TXT_SelChange();
}

void EditorCommands::connectToolbar() {
    // A button with a menu does on its main part what its menu's first item does. The find,
    // font, template and colour buttons belong to their own commands. tool_SaveOrNot has no
    // command: it flips by itself, and the save rules read it.
    const std::pair<const char *, void (EditorCommands::*)()> commands[] = {
        {"tool_Cut", &EditorCommands::Cut},
        {"tool_Copy", &EditorCommands::Copy},
        {"tool_Paste", &EditorCommands::Paste},
        {"tool_mnuPaste", &EditorCommands::Paste},
        {"tool_mnuPastImg", &EditorCommands::InsertPictureFromFile},
        {"tool_Undo", &EditorCommands::Undo},
        {"tool_Redo", &EditorCommands::Redo},
        {"tool_Separarator", &EditorCommands::InsertTimeSeparator},
        {"tool_Func", &EditorCommands::TranslateSelection},
        {"tool_mnuTranslate", &EditorCommands::TranslateSelection},
        {"tool_mnuRev", &EditorCommands::ReverseSelection},
        {"mnuAllBig", &EditorCommands::UpperCaseSelection},
        {"mnuAllSmall", &EditorCommands::LowerCaseSelection},
        {"wordBigw", &EditorCommands::CapitalizeSelectionWords},
        {"tool_Bold", &EditorCommands::FormatBold},
        {"tool_Italic", &EditorCommands::FormatItalic},
        {"tool_Underline", &EditorCommands::FormatUnderline},
        {"tool_LeftAlign", &EditorCommands::AlignLeft},
        {"tool_CenterAlign", &EditorCommands::AlignCenter},
        {"tool_RightAlign", &EditorCommands::AlignRight},
    };
    for (const auto &[key, run] : commands)
        connect(m_host.toolbar->action(key), &QAction::triggered, this, run);
}

void EditorCommands::showSaveOffNotice() {
    // While the save toggle is released the status bar says that edits are not saved.
    QAction *saveToggle = m_host.toolbar->action("tool_SaveOrNot");
    auto *notSaving = new QLabel(EditorToolbar::saveToggleTip(false), m_host.statusBar);
    notSaving->setObjectName(QStringLiteral("SaveOffNotice"));
    notSaving->setAccessibleName(EditorToolbar::saveToggleTip(false));
    notSaving->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_host.statusBar->addWidget(notSaving);
    notSaving->setVisible(!saveToggle->isChecked());
    connect(saveToggle, &QAction::toggled, notSaving, &QWidget::setHidden);
}

void EditorCommands::replaceSelectionWith(QString (*transform)(const QString &)) {
    QTextCursor cursor = m_host.editor->textCursor();
    if (!cursor.hasSelection())
        return;
    // Only letters change: formats, paragraphs and pictures stay.
    TransformSelectionLetters(cursor, transform);
    m_host.editor->setTextCursor(cursor);
}

void EditorCommands::Cut() {
    m_host.editor->cut();
}

void EditorCommands::Copy() {
    m_host.editor->copy();
}

void EditorCommands::Paste() {
    QTextEdit *editor = m_host.editor;
    // A bare picture (no text beside it) is embedded; text and rich text the editor pastes
    // itself.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // A plain-text note takes only text (the editor refuses a picture there by itself), and a
    // note that could not be read takes nothing.
    if (data && data->hasImage() && !data->hasText() && editor->acceptRichText() &&
        !editor->isReadOnly()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull()) {
            QTextCursor cursor = editor->textCursor();
            InsertPicture(cursor, image);
            editor->setTextCursor(cursor);
            return;
        }
    }
    editor->paste();
}

void EditorCommands::Undo() {
    m_host.editor->undo();
}

void EditorCommands::Redo() {
    m_host.editor->redo();
}

void EditorCommands::InsertPictureFromFile() {
    const QString path =
        QFileDialog::getOpenFileName(m_host.window, QStringLiteral("Open File"),
                                     QDir::currentPath(), QStringLiteral("All Files (*)"));
    InsertPictureFile(path);
}

bool EditorCommands::InsertPictureFile(const QString &path) {
    QTextEdit *editor = m_host.editor;
    // The picture goes straight into the document; the clipboard keeps what it holds. A
    // plain-text note, or one that could not be read, takes none.
    if (!editor->acceptRichText() || editor->isReadOnly())
        return false;
    const QImage image = LoadPictureFile(path);
    if (image.isNull())
        return false;
    QTextCursor cursor = editor->textCursor();
    InsertPicture(cursor, image);
    editor->setTextCursor(cursor);
    return true;
}

void EditorCommands::InsertTimeSeparator() {
    QTextCursor cursor = m_host.editor->textCursor();
    cursor.insertText(QLatin1Char('\n') + TimeSeparatorText(QTime::currentTime()) +
                      QLatin1Char('\n'));
    m_host.editor->setTextCursor(cursor);
}

void EditorCommands::TranslateSelection() {
    // A longer selection is left as it is, without a message.
    const QTextCursor cursor = m_host.editor->textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() <= kTranslateLimit)
        replaceSelectionWith(TranslateLayout);
}

void EditorCommands::ReverseSelection() {
    QTextCursor cursor = m_host.editor->textCursor();
    if (!cursor.hasSelection())
        return;
    ::ReverseSelection(cursor);
    m_host.editor->setTextCursor(cursor);
}

void EditorCommands::UpperCaseSelection() {
    replaceSelectionWith(UpperText);
}

void EditorCommands::LowerCaseSelection() {
    replaceSelectionWith(LowerText);
}

void EditorCommands::CapitalizeSelectionWords() {
    replaceSelectionWith(CapitalizeWords);
}

void EditorCommands::FormatBold() {
    QuickFormat(1);
}

void EditorCommands::FormatItalic() {
    QuickFormat(2);
}

void EditorCommands::FormatUnderline() {
    QuickFormat(3);
}

void EditorCommands::QuickFormat(int index) {
    const auto which = static_cast<CharSwitch>(index);
    const bool on = !SelectionHasThroughout(m_host.editor->textCursor(), which);
    m_host.editor->mergeCurrentCharFormat(SwitchFormat(which, on));
}

void EditorCommands::AlignLeft() {
    QuickParaformat(1);
}

void EditorCommands::AlignCenter() {
    QuickParaformat(2);
}

void EditorCommands::AlignRight() {
    QuickParaformat(3);
}

void EditorCommands::QuickParaformat(int index) {
    static constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter,
                                                    Qt::AlignRight};
    m_host.editor->setAlignment(kAlignments[index - 1]);
}

bool EditorCommands::TXT_KeyDown(QKeyEvent *event) {
    QTextEdit *editor = m_host.editor;
    EditorToolbar *toolbar = m_host.toolbar;
    // The editor's paste key goes through the toolbar's paste, which also takes pictures.
    if (event->matches(QKeySequence::Paste)) {
        toolbar->action("tool_Paste")->trigger();
        return true;
    }
    const EditorKeyCommand command =
        ClassifyEditorKey(event->key(), event->modifiers(), !editor->textCursor().hasSelection());
    // A note that could not be read takes no edits.
    if (editor->isReadOnly() &&
        (command.command == EditorKey::Tab || command.command == EditorKey::SeparatorTemplate ||
         command.command == EditorKey::FontTemplate))
        return true;
    switch (command.command) {
    case EditorKey::None:
        break;
    case EditorKey::Reload: {
        // After a failed save the editor holds the only copy of the text.
        if (!m_host.saveOpenDocument())
            break;
        m_host.reloadOpenDocument();
        QTextCursor start = editor->textCursor();
        start.setPosition(0);
        editor->setTextCursor(start);
        TXT_SelChange();
        break;
    }
    case EditorKey::SeparatorTemplate:
        m_host.templates->InsertSeparatorTemplate(command.number);
        m_host.window->activateWindow();
        editor->setFocus();
        break;
    case EditorKey::FontTemplate:
        m_host.templates->ApplyFontTemplate(command.number);
        m_host.window->activateWindow();
        editor->setFocus();
        break;
    case EditorKey::Save:
        m_host.saveDocument->trigger();
        break;
    case EditorKey::Tab: {
        QTextCursor cursor = editor->textCursor();
        cursor.insertText(QStringLiteral("\t"));
        editor->setTextCursor(cursor);
        break;
    }
    case EditorKey::PlainNewLine: {
        if (editor->isReadOnly())
            return false;
        QTextCursor cursor = editor->textCursor();
        BreakLinePlain(cursor, event->modifiers().testFlag(Qt::ShiftModifier));
        editor->setTextCursor(cursor);
        break;
    }
    case EditorKey::Redo:
        if (!editor->isReadOnly())
            toolbar->action("tool_Redo")->trigger();
        break;
    case EditorKey::Format: {
        // The toolbar's buttons, so the keys do exactly what they do.
        static constexpr const char *kButtons[] = {"tool_Bold", "tool_Italic", "tool_Underline"};
        toolbar->action(kButtons[command.number - 1])->trigger();
        break;
    }
    case EditorKey::Find:
        toolbar->action("tool_mnuFind")->trigger();
        break;
    case EditorKey::Replace:
        toolbar->action("tool_mnuReplace")->trigger();
        break;
    case EditorKey::FindAgain:
        if (command.number == 1)
            m_host.find->FindAgainUp();
        else
            m_host.find->FindAgainDown();
        break;
    }
    // Keys held with Ctrl or Alt never type their character.
    return command.swallow || TypesUnderCtrlOrAlt(*event);
}

void EditorCommands::followEditorDocument() {
    if (m_linkHighlighter)
        m_linkHighlighter->attach(m_host.editor->document());
}

void EditorCommands::TXT_SelChange() {
    followEditorDocument();
    const QTextCursor cursor = m_host.editor->textCursor();
    m_host.caretPanel->setText(CaretPanelText(CaretColumn(cursor), CaretLine(cursor)));
    m_host.selectionPanel->setText(
        SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart()));
}

void EditorCommands::Timer1_Timer() {
    if (m_host.window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    const QTextCursor cursor = m_host.editor->textCursor();
    const QString text = SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart());
    if (m_host.selectionPanel->text() != text)
        m_host.selectionPanel->setText(text);
}

void EditorCommands::EnableLinkDetection() {
    if (m_linkClicks)
        return;
    // Addresses are shown as links, never written into the document.
    m_linkHighlighter = new LinkHighlighter(m_host.editor->document(), this);
    m_linkClicks = new LinkClicks(m_host.editor, this);
}

void EditorCommands::setLinkOpener(std::function<void(const QUrl &)> opener) {
    EnableLinkDetection();
    m_linkClicks->setOpener(std::move(opener));
}
