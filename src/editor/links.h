#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

#include <optional>

// Web addresses in the editor's text: found in plain text, shown as links and turned into the
// address that is opened. Detected addresses are painted, never stored: the document, its undo
// history and the saved file keep the user's text as typed. Links a file brought with it
// (anchors, HYPERLINK fields) are part of the document and stay as they are.

// One web address found in a text: where it stands and the address it links to.
struct FoundLink {
    qsizetype start = 0;
    qsizetype length = 0;
    QString href; // "www." addresses get "http://" in front
    bool operator==(const FoundLink &) const = default;
};

// Every address in the text that starts with http://, https://, ftp://, www. or mailto:
// (letter case ignored) at the start of a word. An address ends before white space, a quote
// or an angle bracket; closing punctuation at its end is not part of it.
QList<FoundLink> FindLinks(QStringView text);

// The address of FindLinks that holds text[index], if any. Looks only at the stretch of text
// around the index that an address could span, so a long paragraph costs no more than a word.
std::optional<FoundLink> FindLinkAt(QStringView text, qsizetype index);

// The longest link text that is ever opened.
inline constexpr qsizetype kMaxOpenedLinkLength = 1023;

// The address to open for a link's target: its first 1,023 characters, "www." completed with
// "http://". Only http, https, ftp and mailto addresses are opened; anything else (file:,
// javascript:, a program name...) gives an invalid URL.
QUrl LinkUrlToOpen(const QString &href);

// A link in a document: its range and target.
struct LinkSpan {
    int start = -1;
    int end = -1; // one past the last character
    QString href;
    bool isValid() const { return start >= 0 && !href.isEmpty(); }
    bool operator==(const LinkSpan &) const = default;
};

// The link that holds the character at a document position: the run of anchor fragments with
// one target that the document brought, else a web address in the paragraph's text.
LinkSpan LinkAtPosition(const QTextDocument *doc, int position);

// How a detected address is shown: blue and underlined.
QTextCharFormat DetectedLinkFormat();

// Other marks a paragraph shows beside its links (misspelled words), painted by the link
// highlighter: a document shows the formats of one highlighter only.
class ParagraphMarker {
public:
    virtual ~ParagraphMarker() = default;
    // Adds the marks of the paragraph `block`, whose text is `text` and whose web addresses
    // are `links`.
    virtual void markParagraph(const QTextBlock &block, const QString &text,
                               const QList<FoundLink> &links,
                               QList<QTextLayout::FormatRange> *marks) = 0;
    // Every paragraph of the document is about to be shown again, and has been.
    virtual void beginWholeDocument() {}
    virtual void endWholeDocument() {}
};

// Shows the web addresses of a document as links. Its formats belong to the paragraphs'
// layouts, not to the document: no edit, no undo step and no change to the modified state.
// Each change of the document reshows only the paragraphs it touched.
class LinkHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit LinkHighlighter(QTextDocument *doc, QObject *parent = nullptr);
    // Follows another document (nullptr: none), showing its links at once.
    void attach(QTextDocument *doc);
    // Shows the marks of `marker` too (nullptr: none), with `reshow` the whole document
    // again at once.
    void setMarker(ParagraphMarker *marker, bool reshow = true);
    // Shows every paragraph again, telling the marker.
    void reshowAll();
    // Shows these paragraphs again, with one layout pass over the stretch from the first to
    // the last of them: cheaper than rehighlightBlock() for each, as long as they lie close.
    void reshowParagraphs(const QList<QTextBlock> &blocks);

protected:
    void highlightBlock(const QString &text) override;

private:
    // The formats of a paragraph: the marker's, then the links.
    QList<QTextLayout::FormatRange> formatsOf(const QTextBlock &block, const QString &text);

    QTextCharFormat m_format;
    ParagraphMarker *m_marker = nullptr;
};
