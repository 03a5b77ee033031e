/*
 * Wires Form1's editor pane: it builds the editor toolbar, ties each toolbar action key to code
 * that edits m_txt, takes over key presses and keeps the caret and selection panels of the status
 * bar current. TXT_KeyDown classifies each key and mostly re-triggers the toolbar's own actions,
 * so a key and its button run the same code. Caret and selection changes call TXT_SelChange, and a
 * 50 ms timer also refreshes the selection-length panel. Picture paste and insertion check
 * acceptRichText and isReadOnly before touching the document. Link detection is created once, on
 * first request.
 */
#include "app/form1.h"

#include "editor/colornumbers.h"
#include "editor/editing.h"
#include "editor/editorkeys.h"
#include "editor/editorstatus.h"
#include "editor/links.h"
#include "editor/picturefit.h"
#include "editor/placement.h"
#include "editor/transforms.h"
#include "editor/ui/editortoolbar.h"
#include "editor/ui/eventhook.h"
#include "editor/ui/linkclicks.h"
#include "settings/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Needs m_txt, m_toolbar2, m_toolSaveOrNot and m_statusPanels to exist already. It creates
// m_editorToolbar, which TXT_KeyDown uses without a null check, and it ends with TXT_SelChange so
// the panels show values before the first event.
void Form1::setupEditorCommands() {
    m_editorToolbar = new EditorToolbar(m_toolbar2, m_toolSaveOrNot, this);
    // A photo wider than the editor is shown at the editor's width.
    FittedPictures::install(m_txt->document());
    // A button with a menu does on its main part what its menu's first item does.
    const auto paste = [this] { TXT_Actions(3); };
    // Shared by tool_Find and tool_mnuFind, as paste and translate are shared below, so the main
    // part and the menu item run one lambda.
    const auto find = [this] { ShowFindReplace(false); };
    const auto translate = [this] {
        // A longer selection is left as it is, without a message.
        const QTextCursor cursor = m_txt->textCursor();
        // Length is the distance between the selection's ends. With no selection this is 0, which
        // passes the check, and replaceSelectionWith then changes nothing.
        if (cursor.selectionEnd() - cursor.selectionStart() <= kTranslateLimit)
            replaceSelectionWith(TranslateLayout);
    };
    // tool_SaveOrNot has no command: it flips by itself, and the save rules read it.
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"tool_Cut", [this] { TXT_Actions(1); }},
        {"tool_Copy", [this] { TXT_Actions(2); }},
        {"tool_Paste", paste},
        {"tool_mnuPaste", paste},
        {"tool_mnuPastImg", [this] { InsertPictureFromFile(); }},
        {"tool_Find", find},
        {"tool_mnuFind", find},
        {"tool_mnuReplace", [this] { ShowFindReplace(true); }},
        {"tool_Undo", [this] { m_txt->undo(); }},
        {"tool_Redo", [this] { m_txt->redo(); }},
        {"tool_Separarator",
         [this] {
             // insertText replaces any selection, so a selected span becomes the newline, the
             // time-based separator text and a second newline.
             QTextCursor cursor = m_txt->textCursor();
             cursor.insertText(QLatin1Char('\n') + TimeSeparatorText(QTime::currentTime()) +
                               QLatin1Char('\n'));
             // The cursor is a copy, so it is written back to leave the caret after the inserted
             // text.
             m_txt->setTextCursor(cursor);
         }},
        {"tool_Func", translate},
        {"tool_mnuTranslate", translate},
        {"tool_mnuRev",
         [this] {
             // Reversing only happens with a selection. Without one the button does nothing.
             QTextCursor cursor = m_txt->textCursor();
             if (cursor.hasSelection()) {
                 ReverseSelection(cursor);
                 m_txt->setTextCursor(cursor);
             }
         }},
        {"mnuAllBig", [this] { replaceSelectionWith(UpperText); }},
        {"mnuAllSmall", [this] { replaceSelectionWith(LowerText); }},
        {"wordBigw", [this] { replaceSelectionWith(CapitalizeWords); }},
        {"tool_Bold", [this] { QuickFormat(1); }},
        {"tool_Italic", [this] { QuickFormat(2); }},
        {"tool_Underline", [this] { QuickFormat(3); }},
        {"tool_Font", [this] { ChangeSelectionFont(); }},
        {"tool_Color",
         [this] {
             // The last chosen colour is resolved against the editor palette's Text role before it
             // becomes the typing and selection colour.
             m_txt->setTextColor(
                 ResolveColor(lastChosenColour(), m_txt->palette(), QPalette::Text));
         }},
        {"tool_LeftAlign", [this] { QuickParaformat(1); }},
        {"tool_CenterAlign", [this] { QuickParaformat(2); }},
        {"tool_RightAlign", [this] { QuickParaformat(3); }},
    };
    // Each key must name an action of EditorToolbar. The array of pairs lets two keys share one
    // callable, e.g. tool_Paste and tool_mnuPaste both run TXT_Actions(3).
    for (const auto &[key, run] : commands)
        connect(m_editorToolbar->action(key), &QAction::triggered, this, run);
    // The arrows of these buttons open a window below the button instead of a menu.
    const std::pair<const char *, void (Form1::*)()> windows[] = {
        {"tool_Separarator", &Form1::ShowSeparatorTemplates},
        {"tool_Font", &Form1::ShowFontTemplates},
        {"tool_Color", &Form1::ShowPalette},
    };
    // Only the arrow part of these three buttons opens the window; the main part stays on its
    // triggered command above.
    for (const auto &[key, open] : windows)
        connect(m_editorToolbar->windowButton(key), &DropDownToolButton::arrowClicked, this, open);

    // The lambda yields true only for a KeyPress that TXT_KeyDown reports as handled. Every other
    // event type gives false.
    new EventHook(m_txt, [this](QEvent *event) {
        return event->type() == QEvent::KeyPress && TXT_KeyDown(static_cast<QKeyEvent *>(event));
    });
    // Both signals feed TXT_SelChange, so the panels update whichever of the two fires.
    connect(m_txt, &QTextEdit::cursorPositionChanged, this, [this] { TXT_SelChange(); });
    connect(m_txt, &QTextEdit::selectionChanged, this, [this] { TXT_SelChange(); });

    // While the save toggle is released the status bar says that edits are not saved.
    auto *notSaving = new QLabel(EditorToolbar::saveToggleTip(false), statusBar());
    notSaving->setObjectName(QStringLiteral("SaveOffNotice"));
    notSaving->setAccessibleName(EditorToolbar::saveToggleTip(false));
    notSaving->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    statusBar()->addWidget(notSaving);
    // Set once from the current state, because toggled only reports later changes: toggled(true)
    // hides the notice, toggled(false) shows it.
    notSaving->setVisible(!m_toolSaveOrNot->isChecked());
    connect(m_toolSaveOrNot, &QAction::toggled, notSaving, &QWidget::setHidden);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // Polls every 50 ms. Timer1_Timer writes the panel only when its text would change.
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    m_timer1->start();
    TXT_SelChange();
}

// transform maps the selected text to new text, e.g. UpperText. Without a selection nothing
// happens. The cursor is written back so the selection covers the result.
void Form1::replaceSelectionWith(QString (*transform)(const QString &)) {
    QTextCursor cursor = m_txt->textCursor();
    if (!cursor.hasSelection())
        return;
    // Only letters change: formats, paragraphs and pictures stay.
    TransformSelectionLetters(cursor, transform);
    m_txt->setTextCursor(cursor);
}

void Form1::PlaceDropDownWindow(QWidget *window, QAnyStringView buttonKey) {
    QToolButton *button = m_editorToolbar ? m_editorToolbar->button(buttonKey) : nullptr;
    if (!window || !button)
        return;
    // Placement is worked out in twips. Pixel positions and sizes go in through TwipsPerPixel, and
    // the result comes back to pixels for move().
    const double tpp = TwipsPerPixel();
    const QPoint buttonPos = button->mapToGlobal(QPoint(0, 0));
    const double anchorLeft = PixelsToTwips(buttonPos.x(), tpp);
    // The top is the toolbar's global top plus the button's height, less kDropDownOverlapTwips, so
    // the window slightly overlaps the bottom of the toolbar row.
    const double anchorTop =
        PixelsToTwips(m_toolbar2->mapToGlobal(QPoint(0, 0)).y() + button->height(), tpp) -
        kDropDownOverlapTwips;
    const QScreen *screen = button->screen();
    // Without a screen for the button, a 1024×768 area at the origin serves as the limit. Its
    // right and bottom edges are passed on as the bounds.
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize windowSize = window->frameGeometry().size();
    const DropDownPlace place =
        PlaceDropDown(anchorLeft, anchorTop, PixelsToTwips(windowSize.width(), tpp),
                      PixelsToTwips(windowSize.height(), tpp),
                      PixelsToTwips(screenRect.x() + screenRect.width(), tpp),
                      PixelsToTwips(screenRect.y() + screenRect.height(), tpp));
    window->move(TwipsToPixels(double(place.left), tpp), TwipsToPixels(double(place.top), tpp));
    window->show();
}

// Returns true when the key is consumed. Paste is checked before classification so every paste key
// goes through TXT_Actions(3) and can embed a picture.
bool Form1::TXT_KeyDown(QKeyEvent *event) {
    // The editor's paste key goes through the toolbar's paste, which also takes pictures.
    if (event->matches(QKeySequence::Paste)) {
        m_editorToolbar->action("tool_Paste")->trigger();
        return true;
    }
    // The last argument is true when nothing is selected.
    const EditorKeyCommand command =
        ClassifyEditorKey(event->key(), event->modifiers(), !m_txt->textCursor().hasSelection());
    // A note that could not be read takes no edits.
    if (m_txt->isReadOnly() &&
        (command.command == EditorKey::Tab || command.command == EditorKey::SeparatorTemplate ||
         command.command == EditorKey::FontTemplate))
        return true;
    // In a read-only editor, Tab and both templates were stopped above. Save, find, reload and
    // format still run, and PlainNewLine returns false to hand the key on.
    switch (command.command) {
    case EditorKey::None:
        break;
    case EditorKey::Reload: {
        // After a failed save the editor holds the only copy of the text.
        if (!SaveCurrentDocument())
            break;
        // Reloads the same path from disk now, then moves the caret to the start and refreshes the
        // panels.
        LoadFileNow(m_document.path(), true);
        QTextCursor start = m_txt->textCursor();
        start.setPosition(0);
        m_txt->setTextCursor(start);
        TXT_SelChange();
        break;
    }
    case EditorKey::SeparatorTemplate:
        InsertSeparatorTemplate(command.number);
        // Focus returns to the editor in case a template window had taken it.
        activateWindow();
        m_txt->setFocus();
        break;
    case EditorKey::FontTemplate:
        ApplyFontTemplate(command.number);
        activateWindow();
        m_txt->setFocus();
        break;
    case EditorKey::Save:
        // Saving runs through the menu action so the key follows the menu's save rules.
        m.mnuSaveActiveDoc->trigger();
        break;
    case EditorKey::Tab: {
        QTextCursor cursor = m_txt->textCursor();
        cursor.insertText(QStringLiteral("\t"));
        m_txt->setTextCursor(cursor);
        break;
    }
    case EditorKey::PlainNewLine: {
        if (m_txt->isReadOnly())
            return false;
        QTextCursor cursor = m_txt->textCursor();
        BreakLinePlain(cursor, event->modifiers().testFlag(Qt::ShiftModifier));
        m_txt->setTextCursor(cursor);
        break;
    }
    case EditorKey::Redo:
        if (!m_txt->isReadOnly())
            m_editorToolbar->action("tool_Redo")->trigger();
        break;
    case EditorKey::Format: {
        // The toolbar's buttons, so the keys do exactly what they do.
        static constexpr const char *kButtons[] = {"tool_Bold", "tool_Italic", "tool_Underline"};
        // command.number is 1, 2 or 3 for bold, italic or underline. For example 2 - 1 = 1 picks
        // tool_Italic.
        m_editorToolbar->action(kButtons[command.number - 1])->trigger();
        break;
    }
    case EditorKey::Find:
        m_editorToolbar->action("tool_mnuFind")->trigger();
        break;
    case EditorKey::Replace:
        m_editorToolbar->action("tool_mnuReplace")->trigger();
        break;
    case EditorKey::FindAgain:
        // A number of 1 means search backwards; any other number searches down.
        FindAgain(command.number == 1);
        break;
    }
    // Keys held with Ctrl or Alt never type their character.
    return command.swallow || TypesUnderCtrlOrAlt(*event);
}

// Attaches the link highlighter, when there is one, to the editor's current document. Panel 1 then
// gets the caret's column and line, and panel 2 gets the selection length.
void Form1::TXT_SelChange() {
    if (m_linkHighlighter)
        m_linkHighlighter->attach(m_txt->document());
    const QTextCursor cursor = m_txt->textCursor();
    m_statusPanels[1]->setText(CaretPanelText(CaretColumn(cursor), CaretLine(cursor)));
    m_statusPanels[2]->setText(SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart()));
}

// Skipped while the window is minimized or maximized.
void Form1::Timer1_Timer() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    const QTextCursor cursor = m_txt->textCursor();
    const QString text = SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart());
    if (m_statusPanels[2]->text() != text)
        m_statusPanels[2]->setText(text);
}

// 1 cuts, 2 copies and 3 pastes; any other value does nothing.
void Form1::TXT_Actions(int item) {
    switch (item) {
    case 1:
        m_txt->cut();
        break;
    case 2:
        m_txt->copy();
        break;
    case 3: {
        // A bare picture (no text beside it) is embedded; text and rich text the editor
        // pastes itself.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        // A plain-text note takes only text (the editor refuses a picture there by itself),
        // and a note that could not be read takes nothing.
        if (data && data->hasImage() && !data->hasText() && m_txt->acceptRichText() &&
            !m_txt->isReadOnly()) {
            // A failed conversion gives a null image and falls through to the editor's own paste
            // below. A valid one is embedded at the caret, replacing the selection.
            const QImage image = qvariant_cast<QImage>(data->imageData());
            if (!image.isNull()) {
                QTextCursor cursor = m_txt->textCursor();
                InsertPicture(cursor, image);
                m_txt->setTextCursor(cursor);
                break;
            }
        }
        m_txt->paste();
        break;
    }
    default:
        break;
    }
}

// A cancelled dialog gives an empty path, which is still passed on. The success result is ignored
// here.
void Form1::InsertPictureFromFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open File"), QDir::currentPath(), QStringLiteral("All Files (*)"));
    InsertPictureFile(path);
}

// Returns true only when a picture was loaded and inserted.
bool Form1::InsertPictureFile(const QString &path) {
    // The picture goes straight into the document; the clipboard keeps what it holds. A
    // plain-text note, or one that could not be read, takes none.
    if (!m_txt->acceptRichText() || m_txt->isReadOnly())
        return false;
    const QImage image = LoadPictureFile(path);
    if (image.isNull())
        return false;
    QTextCursor cursor = m_txt->textCursor();
    InsertPicture(cursor, image);
    m_txt->setTextCursor(cursor);
    return true;
}

// Toggles a char format: index 1..3 is cast straight to CharSwitch. If the whole selection already
// has the format it is switched off, otherwise on. With no selection mergeCurrentCharFormat sets
// the typing format at the caret.
void Form1::QuickFormat(int index) {
    if (index < 1 || index > 3)
        return;
    const auto which = static_cast<CharSwitch>(index);
    const bool on = !SelectionHasThroughout(m_txt->textCursor(), which);
    m_txt->mergeCurrentCharFormat(SwitchFormat(which, on));
}

// 1 is left, 2 is centre and 3 is right; other values are ignored. setAlignment acts on the
// paragraphs the selection touches.
void Form1::QuickParaformat(int index) {
    switch (index) {
    case 1:
        m_txt->setAlignment(Qt::AlignLeft);
        break;
    case 2:
        m_txt->setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        m_txt->setAlignment(Qt::AlignRight);
        break;
    default:
        break;
    }
}

// Runs once: later calls return early, so there is only ever one highlighter and one click
// handler, both parented to the form.
void Form1::EnableLinkDetection() {
    if (m_linkHighlighter)
        return;
    // Addresses are shown as links, never written into the document.
    m_linkHighlighter = new LinkHighlighter(m_txt->document(), this);
    m_linkClicks = new LinkClicks(m_txt, this);
}

// Calls EnableLinkDetection first so m_linkClicks exists before the opener is set on it.
void Form1::setLinkOpener(std::function<void(const QUrl &)> opener) {
    EnableLinkDetection();
    m_linkClicks->setOpener(std::move(opener));
}
