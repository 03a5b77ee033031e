#include "app/form1.h"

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
#include "widgets/glintlogic.h"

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
    connect(m_editorToolbar, &EditorToolbar::buttonClick, this,
            [this](int index) { Toolbar2_ButtonClick(index); });
    connect(m_editorToolbar, &EditorToolbar::buttonMenuClick, this,
            [this](const QString &key) { Toolbar2_ButtonMenuClick(key); });
    connect(m_editorToolbar, &EditorToolbar::buttonDropDown, this,
            [this](int index) { Toolbar2_ButtonDropDown(index); });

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

void Form1::Toolbar2_ButtonClick(int index) {
    switch (index) {
    case 1:
    case 2:
    case 3:
        TXT_Actions(index);
        break;
    case 4:
        ShowFindReplace(false);
        break;
    case 6:
        TXT->undo();
        break;
    case 7: // the save toggle flips by itself
        break;
    case 8:
        TXT->redo();
        break;
    case 10: {
        QTextCursor cursor = TXT->textCursor();
        cursor.insertText(QLatin1Char('\n') + TimeSeparatorText(QTime::currentTime()) +
                          QLatin1Char('\n'));
        TXT->setTextCursor(cursor);
        break;
    }
    case 11:
        Toolbar2_ButtonMenuClick(QStringLiteral("tool_mnuTranslate"));
        break;
    case 13:
    case 14:
    case 15:
        QuickFormat(index - 12);
        break;
    case 17:
        ChangeSelectionFont();
        break;
    case 18:
        TXT->setTextColor(ResolveColor(lastChosenColour(), TXT->palette()));
        break;
    case 20:
    case 21:
    case 22:
        QuickParaformat(index - 19);
        break;
    default:
        break;
    }
}

void Form1::replaceSelectionWith(QString (*transform)(const QString &)) {
    QTextCursor cursor = TXT->textCursor();
    if (!cursor.hasSelection())
        return;
    // Only letters change: formats, paragraphs and pictures stay.
    TransformSelectionLetters(cursor, transform);
    TXT->setTextCursor(cursor);
}

void Form1::Toolbar2_ButtonMenuClick(const QString &key) {
    if (key == QLatin1String("tool_mnuPaste")) {
        TXT_Actions(3);
    } else if (key == QLatin1String("tool_mnuPastImg")) {
        InsertPictureFromFile();
    } else if (key == QLatin1String("tool_mnuFind")) {
        ShowFindReplace(false);
    } else if (key == QLatin1String("tool_mnuReplace")) {
        ShowFindReplace(true);
    } else if (key == QLatin1String("tool_mnuTranslate")) {
        const QTextCursor cursor = TXT->textCursor();
        if (cursor.selectionEnd() - cursor.selectionStart() <= kTranslateLimit)
            replaceSelectionWith(TranslateLayout);
    } else if (key == QLatin1String("tool_mnuRev")) {
        QTextCursor cursor = TXT->textCursor();
        if (cursor.hasSelection()) {
            ReverseSelection(cursor);
            TXT->setTextCursor(cursor);
        }
    } else if (key == QLatin1String("mnuAllBig")) {
        replaceSelectionWith(UpperText);
    } else if (key == QLatin1String("mnuAllSmall")) {
        replaceSelectionWith(LowerText);
    } else if (key == QLatin1String("wordBigw")) {
        replaceSelectionWith(CapitalizeWords);
    }
}

void Form1::Toolbar2_ButtonDropDown(int index) {
    switch (index) {
    case 10:
        ShowSeparatorTemplates();
        break;
    case 17:
        ShowFontTemplates();
        break;
    case 18:
        ShowPalette();
        break;
    default:
        break;
    }
}

void Form1::PlaceDropDownWindow(QWidget *window, int buttonIndex) {
    QToolButton *button = m_editorToolbar ? m_editorToolbar->button(buttonIndex) : nullptr;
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
        TXT_Actions(3);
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
        LoadFileNow(CurrentDocumentPath, true);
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
        SaveCurrentDocument();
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
            TXT->redo();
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
