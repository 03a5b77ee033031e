#pragma once

#include "editor/links.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCharFormat>

#include <functional>
#include <utility>

class SpellChecker;
class QTimer;

// Shows misspelled words with a red wavy underline through the editor's link highlighter: the
// marks belong to the paragraphs' layouts, never to the document, its undo history or its
// file. A paragraph being typed in is checked at once; when a whole document is shown (a note
// opened) its paragraphs are checked afterwards, while the program is idle, those on the
// screen first, so opening a large note costs nothing for the check.
class SpellMarks : public QObject, public ParagraphMarker {
    Q_OBJECT
public:
    SpellMarks(LinkHighlighter *highlighter, SpellChecker *checker, QObject *parent = nullptr);
    ~SpellMarks() override;

    // Marks the document of `highlighter` from now on (the editor shows another document).
    // The marks the other document shows stay with it; this one's are checked again while
    // idle, as a document that was away may have missed a change of the dictionary.
    void setHighlighter(LinkHighlighter *highlighter);
    // Marks misspelled words (true) or none.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // The document positions shown on the screen (first, last), checked before the rest.
    void setVisibleRange(std::function<std::pair<int, int>()> visible);
    // Checks every paragraph again (after the personal dictionary or the passed-over words
    // changed): those on the screen at once, the rest while idle.
    void recheck();
    // True while paragraphs wait to be checked.
    bool isPending() const;
    // Checks every waiting paragraph now, laid out or not (tests).
    void finishPending();
    // The misspelled ranges the paragraph at `position` shows, as (start, length) in the
    // paragraph.
    QList<std::pair<int, int>> marksAt(int position) const;

    void markParagraph(const QTextBlock &block, const QString &text, const QList<FoundLink> &links,
                       QList<QTextLayout::FormatRange> *marks) override;
    void beginWholeDocument() override;
    void endWholeDocument() override;

    // How a misspelled word is shown.
    static QTextCharFormat misspelledFormat();

private:
    // Checks waiting paragraphs for a few milliseconds, then lets the event loop go on.
    void checkSome();
    // Checks the paragraph, keeping it to be shown again when its marks changed; false when
    // it did not wait.
    bool checkBlock(const QTextBlock &block);
    // Shows the paragraphs checkBlock() kept.
    void showChecked();
    void schedule();

    QPointer<LinkHighlighter> m_highlighter;
    SpellChecker *m_checker;
    QTimer *m_idle;
    QList<QTextBlock> m_toShow;
    std::function<std::pair<int, int>()> m_visible;
    QTextCharFormat m_format;
    bool m_enabled = true;
    bool m_wholeDocument = false;
    // While a whole document is shown: the positions on the screen, checked at once.
    std::pair<int, int> m_screen{-1, -2};
    bool m_showingStored = false;
    int m_generation = 0;
    // Characters checked at once since the event loop last ran; past a limit the paragraphs
    // of a large insertion wait for the idle check as well.
    qsizetype m_checkedAtOnce = 0;
    int m_scanPosition = 0;
    bool m_screenChecked = false; // this pass has checked the paragraphs on the screen
    bool m_rescan = false;        // a pass over the paragraphs runs
    bool m_again = false;         // and another one follows it
    bool m_finishing = false;     // finishPending() runs: no waiting for the layout
};
