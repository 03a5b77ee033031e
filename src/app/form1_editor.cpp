#include "app/form1.h"

#include "editor/colornumbers.h"
#include "editor/editing.h"
#include "editor/editorkeys.h"
#include "editor/editorstatus.h"
#include "editor/links.h"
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
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

void Form1::setupEditorCommands() {
    m_editorToolbar = new EditorToolbar(Toolbar2, tool_SaveOrNot, this);
    // A button with a menu does on its main part what its menu's first item does.
    const auto paste = [this] { TXT_Actions(3); };
    const auto find = [this] { ShowFindReplace(false); };
    const auto translate = [this] {
        // A longer selection is left as it is, without a message.
        const QTextCursor cursor = TXT->textCursor();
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
        {"tool_Undo", [this] { TXT->undo(); }},
        {"tool_Redo", [this] { TXT->redo(); }},
        {"tool_Separarator",
         [this] {
             QTextCursor cursor = TXT->textCursor();
             cursor.insertText(QLatin1Char('\n') + TimeSeparatorText(QTime::currentTime()) +
                               QLatin1Char('\n'));
             TXT->setTextCursor(cursor);
         }},
        {"tool_Func", translate},
        {"tool_mnuTranslate", translate},
        {"tool_mnuRev",
         [this] {
             QTextCursor cursor = TXT->textCursor();
             if (cursor.hasSelection()) {
                 ReverseSelection(cursor);
                 TXT->setTextCursor(cursor);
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
         [this] { TXT->setTextColor(ResolveColor(lastChosenColour(), TXT->palette())); }},
        {"tool_LeftAlign", [this] { QuickParaformat(1); }},
        {"tool_CenterAlign", [this] { QuickParaformat(2); }},
        {"tool_RightAlign", [this] { QuickParaformat(3); }},
    };
    for (const auto &[key, run] : commands)
        connect(m_editorToolbar->action(key), &QAction::triggered, this, run);
    // The arrows of these buttons open a window below the button instead of a menu.
    const std::pair<const char *, void (Form1::*)()> windows[] = {
        {"tool_Separarator", &Form1::ShowSeparatorTemplates},
        {"tool_Font", &Form1::ShowFontTemplates},
        {"tool_Color", &Form1::ShowPalette},
    };
    for (const auto &[key, open] : windows)
        connect(m_editorToolbar->windowButton(key), &DropDownToolButton::arrowClicked, this, open);

    new EventHook(TXT, [this](QEvent *event) {
        return event->type() == QEvent::KeyPress && TXT_KeyDown(static_cast<QKeyEvent *>(event));
    });
    connect(TXT, &QTextEdit::cursorPositionChanged, this, [this] { TXT_SelChange(); });
    connect(TXT, &QTextEdit::selectionChanged, this, [this] { TXT_SelChange(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1->start();
    TXT_SelChange();
}

void Form1::replaceSelectionWith(QString (*transform)(const QString &)) {
    QTextCursor cursor = TXT->textCursor();
    if (!cursor.hasSelection())
        return;
    // Only letters change: formats, paragraphs and pictures stay.
    TransformSelectionLetters(cursor, transform);
    TXT->setTextCursor(cursor);
}

void Form1::PlaceDropDownWindow(QWidget *window, QAnyStringView buttonKey) {
    QToolButton *button = m_editorToolbar ? m_editorToolbar->button(buttonKey) : nullptr;
    if (!window || !button)
        return;
    const double tpp = TwipsPerPixel();
    const QPoint buttonPos = button->mapToGlobal(QPoint(0, 0));
    const double anchorLeft = PixelsToTwips(buttonPos.x(), tpp);
    const double anchorTop =
        PixelsToTwips(Toolbar2->mapToGlobal(QPoint(0, 0)).y() + button->height(), tpp) -
        kDropDownOverlapTwips;
    const QScreen *screen = button->screen();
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

bool Form1::TXT_KeyDown(QKeyEvent *event) {
    // The editor's paste key goes through the toolbar's paste, which also takes pictures.
    if (event->matches(QKeySequence::Paste)) {
        m_editorToolbar->action("tool_Paste")->trigger();
        return true;
    }
    const EditorKeyCommand command =
        ClassifyEditorKey(event->key(), event->modifiers(), !TXT->textCursor().hasSelection());
    switch (command.command) {
    case EditorKey::None:
        break;
    case EditorKey::Reload: {
        // After a failed save the editor holds the only copy of the text.
        if (!SaveCurrentDocument())
            break;
        LoadFileNow(m_document.path(), true);
        QTextCursor start = TXT->textCursor();
        start.setPosition(0);
        TXT->setTextCursor(start);
        TXT_SelChange();
        break;
    }
    case EditorKey::SeparatorTemplate:
        InsertSeparatorTemplate(command.number);
        activateWindow();
        TXT->setFocus();
        break;
    case EditorKey::FontTemplate:
        ApplyFontTemplate(command.number);
        activateWindow();
        TXT->setFocus();
        break;
    case EditorKey::Save:
        m.mnuSaveActiveDoc->trigger();
        break;
    case EditorKey::Tab: {
        QTextCursor cursor = TXT->textCursor();
        cursor.insertText(QStringLiteral("\t"));
        TXT->setTextCursor(cursor);
        break;
    }
    case EditorKey::PlainNewLine: {
        if (TXT->isReadOnly())
            return false;
        QTextCursor cursor = TXT->textCursor();
        BreakLinePlain(cursor, event->modifiers().testFlag(Qt::ShiftModifier));
        TXT->setTextCursor(cursor);
        break;
    }
    case EditorKey::Redo:
        if (!TXT->isReadOnly())
            m_editorToolbar->action("tool_Redo")->trigger();
        break;
    }
    // Keys held with Ctrl or Alt never type their character.
    return command.swallow || TypesUnderCtrlOrAlt(*event);
}

void Form1::TXT_SelChange() {
    if (m_linkHighlighter)
        m_linkHighlighter->attach(TXT->document());
    const QTextCursor cursor = TXT->textCursor();
    statusPanels[1]->setText(CaretPanelText(CaretColumn(cursor), CaretLine(cursor)));
    statusPanels[2]->setText(SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart()));
}

void Form1::Timer1_Timer() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    const QTextCursor cursor = TXT->textCursor();
    const QString text = SelectionPanelText(cursor.selectionEnd() - cursor.selectionStart());
    if (statusPanels[2]->text() != text)
        statusPanels[2]->setText(text);
}

void Form1::TXT_Actions(int item) {
    switch (item) {
    case 1:
        TXT->cut();
        break;
    case 2:
        TXT->copy();
        break;
    case 3: {
        // A bare picture (no text beside it) is embedded; text and rich text the editor
        // pastes itself.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        if (data && data->hasImage() && !data->hasText()) {
            const QImage image = qvariant_cast<QImage>(data->imageData());
            if (!image.isNull()) {
                QTextCursor cursor = TXT->textCursor();
                InsertPicture(cursor, image);
                TXT->setTextCursor(cursor);
                break;
            }
        }
        TXT->paste();
        break;
    }
    default:
        break;
    }
}

void Form1::InsertPictureFromFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open File"), QDir::currentPath(), QStringLiteral("All Files (*)"));
    InsertPictureFile(path);
}

bool Form1::InsertPictureFile(const QString &path) {
    // The picture goes straight into the document; the clipboard keeps what it holds.
    const QImage image = LoadPictureFile(path);
    if (image.isNull())
        return false;
    QTextCursor cursor = TXT->textCursor();
    InsertPicture(cursor, image);
    TXT->setTextCursor(cursor);
    return true;
}

void Form1::QuickFormat(int index) {
    if (index < 1 || index > 3)
        return;
    const auto which = static_cast<CharSwitch>(index);
    const bool on = !SelectionHasThroughout(TXT->textCursor(), which);
    TXT->mergeCurrentCharFormat(SwitchFormat(which, on));
}

void Form1::QuickParaformat(int index) {
    switch (index) {
    case 1:
        TXT->setAlignment(Qt::AlignLeft);
        break;
    case 2:
        TXT->setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        TXT->setAlignment(Qt::AlignRight);
        break;
    default:
        break;
    }
}

void Form1::EnableLinkDetection() {
    if (m_linkHighlighter)
        return;
    // Addresses are shown as links, never written into the document.
    m_linkHighlighter = new LinkHighlighter(TXT->document(), this);
    m_linkClicks = new LinkClicks(TXT, this);
}

void Form1::setLinkOpener(std::function<void(const QUrl &)> opener) {
    EnableLinkDetection();
    m_linkClicks->setOpener(std::move(opener));
}
