#pragma once

#include <QObject>

#include <functional>

class EditorToolbar;
class FindReplaceCommands;
class LinkClicks;
class LinkHighlighter;
class QAction;
class QKeyEvent;
class QLabel;
class QStatusBar;
class QTextEdit;
class QTimer;
class QUrl;
class TemplateCommands;
class QWidget;

// The editor's commands: the toolbar's actions, the editor's keys, text transforms, quick
// formats, the clipboard, pictures, links and the caret panels. Every command works on the
// editor's document as it is when the command runs.
class EditorCommands : public QObject {
    Q_OBJECT

public:
    struct Host {
        QWidget *window = nullptr; // the main window
        QTextEdit *editor = nullptr;
        EditorToolbar *toolbar = nullptr;
        QStatusBar *statusBar = nullptr;
        QLabel *caretPanel = nullptr;     // line and column
        QLabel *selectionPanel = nullptr; // the selection's length
        QAction *saveDocument = nullptr;  // "Сохранить документ"
        FindReplaceCommands *find = nullptr;
        TemplateCommands *templates = nullptr;
        // Saves the open note; false after a failed save (its message was shown).
        std::function<bool()> saveOpenDocument;
        // Reads the open note again from its file.
        std::function<void()> reloadOpenDocument;
    };
    explicit EditorCommands(Host host, QObject *parent = nullptr);

    // The clipboard: pasting also takes a bare picture (rich-text notes only).
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    void Redo();
    void InsertPictureFromFile();
    // Inserts a picture file at the selection; false (and nothing changed) for a file that is
    // no picture.
    bool InsertPictureFile(const QString &path);
    // The current time between two line breaks (tool_Separarator's main part).
    void InsertTimeSeparator();
    // Letters typed in the wrong keyboard layout, turned into the other one.
    void TranslateSelection();
    void ReverseSelection();
    void UpperCaseSelection();
    void LowerCaseSelection();
    void CapitalizeSelectionWords();
    // On throughout the selection, or off where it was.
    void FormatBold();
    void FormatItalic();
    void FormatUnderline();
    // The paragraphs the selection touches.
    void AlignLeft();
    void AlignCenter();
    void AlignRight();

    // A key pressed in the editor; true when the key must not reach the editor.
    bool TXT_KeyDown(QKeyEvent *event);
    // Caret and selection panels; also called after a document was loaded or placed.
    void TXT_SelChange();
    QTimer *Timer1() const { return m_timer1; } // refreshes the selection panel every 50 ms
    void Timer1_Timer();
    // The editor was given another document: the links are shown in it.
    void followEditorDocument();

    // Shows web addresses in the editor as links and opens them on a click; a second call does
    // nothing.
    void EnableLinkDetection();
    // Replaces the desktop's handler that opens links (tests).
    void setLinkOpener(std::function<void(const QUrl &)> opener);
    LinkHighlighter *linkHighlighter() const { return m_linkHighlighter; }
    // Each document shown in the editor has a highlighter of its own; this is the shown one's.
    void setLinkHighlighter(LinkHighlighter *highlighter) { m_linkHighlighter = highlighter; }
    bool linksShown() const { return m_linkClicks != nullptr; }

private:
    void connectToolbar();
    void showSaveOffNotice();
    void replaceSelectionWith(QString (*transform)(const QString &));
    void QuickFormat(int index);
    void QuickParaformat(int index);

    Host m_host;
    QTimer *m_timer1 = nullptr;
    LinkHighlighter *m_linkHighlighter = nullptr;
    LinkClicks *m_linkClicks = nullptr;
};
