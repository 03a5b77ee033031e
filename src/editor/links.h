#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QUrl>

// Web addresses in the editor's text: found in plain text, kept as anchors in the document
// and turned into the address that is opened.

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

// The longest link text that is ever opened.
inline constexpr qsizetype kMaxOpenedLinkLength = 1023;

// The address to open for a link's target: its first 1,023 characters, "www." completed with
// "http://". Only http, https, ftp and mailto addresses are opened; anything else (file:,
// javascript:, a program name...) gives an invalid URL.
QUrl LinkUrlToOpen(const QString &href);

// The anchor run that holds the character at a document position: its range and target.
struct LinkSpan {
    int start = -1;
    int end = -1; // one past the last character
    QString href;
    bool isValid() const { return start >= 0 && !href.isEmpty(); }
    bool operator==(const LinkSpan &) const = default;
};
LinkSpan LinkAtPosition(const QTextDocument *doc, int position);

// The character format that marks a detected address; this property tells detected links
// from links the document brought with it.
inline constexpr int kDetectedLinkProperty = QTextFormat::UserProperty + 0x51;
QTextCharFormat DetectedLinkFormat(const QString &href);

// Brings the links of the paragraphs that touch [from, to) up to date: addresses become
// anchors, detected anchors whose text is no longer an address become plain text again.
// Formats that are already right are not touched, so an up-to-date paragraph costs no edit
// and no undo step. Returns whether anything changed.
bool UpdateLinks(QTextDocument *doc, int from, int to);

// Keeps a document's links up to date while it is edited or loaded: each change rechecks
// only the paragraphs it touched. Link formatting joins the edit that caused it, so one undo
// takes back both; states reached by undo and redo are left as they are.
class LinkDetector : public QObject {
    Q_OBJECT
public:
    explicit LinkDetector(QObject *parent = nullptr);
    // Follows this document (nullptr: none) and checks all of it once.
    void attach(QTextDocument *doc);
    QTextDocument *document() const { return m_doc; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);

    QPointer<QTextDocument> m_doc;
    QMetaObject::Connection m_connection;
    bool m_enabled = true;
    bool m_busy = false;
};
