#include "editor/links.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QLatin1StringView, 5> kPrefixes = {
    QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("ftp://"),
    QLatin1StringView("www."), QLatin1StringView("mailto:")};

bool endsAddress(QChar c) {
    if (c.isSpace() || c.category() == QChar::Other_Control)
        return true;
    switch (c.unicode()) {
    case u'"':
    case u'<':
    case u'>':
    case 0x00A0:    // no-break space
    case 0x2028:    // line separator
    case 0x2029:    // paragraph separator
    case 0xFFFC:    // an embedded picture
    case u'\u00AB': // «
    case u'\u00BB': // »
        return true;
    default:
        return false;
    }
}

// Punctuation that ends a sentence rather than the address when it stands last.
bool isTrailingPunctuation(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'\'':
    case u')':
    case u']':
    case u'}':
        return true;
    default:
        return false;
    }
}

qsizetype matchPrefix(QStringView text, qsizetype at) {
    const QStringView rest = text.mid(at);
    for (QLatin1StringView prefix : kPrefixes) {
        if (rest.startsWith(prefix, Qt::CaseInsensitive))
            return prefix.size();
    }
    return 0;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool sameLink(const QTextCharFormat &f, const QString &href) {
    return f.isAnchor() && f.anchorHref() == href && f.boolProperty(kDetectedLinkProperty) &&
           f.fontUnderline() && f.foreground().color() == QColor(0, 0, 255);
}

QTextCharFormat withoutLink(QTextCharFormat f) {
    f.clearProperty(QTextFormat::IsAnchor);
    f.clearProperty(QTextFormat::AnchorHref);
    f.clearProperty(QTextFormat::AnchorName);
    f.clearProperty(QTextFormat::ForegroundBrush);
    f.clearProperty(QTextFormat::TextUnderlineStyle);
    f.clearProperty(QTextFormat::FontUnderline);
    f.clearProperty(kDetectedLinkProperty);
    return f;
}

struct Edit {
    bool started = false;
    QTextCursor cursor;
    void begin(QTextDocument *doc) {
        if (started)
            return;
        started = true;
        cursor = QTextCursor(doc);
        // Joins the edit that caused the check, so undo takes both back at once.
        cursor.joinPreviousEditBlock();
    }
    ~Edit() {
        if (started)
            cursor.endEditBlock();
    }
};

// Which of the document's character formats mark detected links, by format index: looking
// at a fragment's index costs far less than building its format.
class DetectedFormats {
public:
    explicit DetectedFormats(const QTextDocument *doc) : m_doc(doc) {}
    // No format the document had before marks a detected link: there is nothing stale.
    bool none() {
        learn();
        return m_none;
    }
    bool operator()(const QTextFragment &frag) {
        learn();
        const int index = frag.charFormatIndex();
        // Formats made since the list was taken are looked at themselves.
        if (index >= 0 && index < m_detected.size())
            return m_detected[index];
        return frag.charFormat().boolProperty(kDetectedLinkProperty);
    }

private:
    void learn() {
        if (m_known)
            return;
        const QList<QTextFormat> formats = m_doc->allFormats();
        m_detected.reserve(formats.size());
        for (const QTextFormat &f : formats) {
            m_detected.append(f.boolProperty(kDetectedLinkProperty));
            m_none = m_none && !m_detected.constLast();
        }
        m_known = true;
    }

    const QTextDocument *m_doc;
    QList<bool> m_detected;
    bool m_known = false;
    bool m_none = true;
};

void updateBlock(QTextDocument *doc, const QTextBlock &block, Edit &edit, bool &changed,
                 DetectedFormats &isDetected) {
    const int base = block.position();
    const QList<FoundLink> links = FindLinks(block.text());
    if (links.isEmpty() && isDetected.none())
        return;

    // Addresses that are not yet (or not exactly) marked.
    for (const FoundLink &link : links) {
        const int from = base + int(link.start);
        const int to = from + int(link.length);
        bool right = true;
        for (auto it = block.begin(); right && !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= from || frag.position() >= to)
                continue;
            right = sameLink(frag.charFormat(), link.href);
        }
        if (right)
            continue;
        edit.begin(doc);
        edit.cursor.setPosition(from);
        edit.cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit.cursor.mergeCharFormat(DetectedLinkFormat(link.href));
        changed = true;
    }

    // Detected-link formatting on text that is no longer part of an address.
    struct Piece {
        int from;
        int to;
        QTextCharFormat format;
    };
    QList<Piece> stale;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!isDetected(frag))
            continue;
        const QTextCharFormat format = frag.charFormat();
        int pos = frag.position();
        const int end = frag.position() + frag.length();
        for (const FoundLink &link : links) {
            const int from = base + int(link.start);
            const int to = from + int(link.length);
            if (to <= pos || from >= end)
                continue;
            if (from > pos)
                stale.append({pos, from, format});
            pos = std::max(pos, to);
        }
        if (pos < end)
            stale.append({pos, end, format});
    }
    for (const Piece &piece : stale) {
        edit.begin(doc);
        edit.cursor.setPosition(piece.from);
        edit.cursor.setPosition(piece.to, QTextCursor::KeepAnchor);
        edit.cursor.setCharFormat(withoutLink(piece.format));
        changed = true;
    }
}

} // namespace

QList<FoundLink> FindLinks(QStringView text) {
    QList<FoundLink> found;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Cheap test first: every prefix starts with h, f, w or m.
        const char16_t c = text.at(i).toLower().unicode();
        if ((c != u'h' && c != u'f' && c != u'w' && c != u'm') ||
            (i > 0 && isWordChar(text.at(i - 1)))) {
            ++i;
            continue;
        }
        const qsizetype prefix = matchPrefix(text, i);
        if (prefix == 0) {
            ++i;
            continue;
        }
        qsizetype end = i + prefix;
        while (end < n && !endsAddress(text.at(end)))
            ++end;
        qsizetype last = end;
        while (last > i + prefix && isTrailingPunctuation(text.at(last - 1))) {
            // A closing bracket stays when the address opened one, as in wiki addresses.
            const QChar ch = text.at(last - 1);
            if (ch == u')' &&
                text.mid(i, last - i).count(u'(') >= text.mid(i, last - i).count(u')'))
                break;
            --last;
        }
        if (last > i + prefix) {
            const QString linkText = text.mid(i, last - i).toString();
            FoundLink link{i, last - i, linkText};
            if (linkText.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                link.href = QStringLiteral("http://") + linkText;
            found.append(link);
        }
        i = std::max(end, i + 1);
    }
    return found;
}

QUrl LinkUrlToOpen(const QString &href) {
    QString text = href.left(kMaxOpenedLinkLength).trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                         scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
    if (!url.isValid() || !allowed)
        return {};
    return url;
}

LinkSpan LinkAtPosition(const QTextDocument *doc, int position) {
    if (!doc || position < 0)
        return {};
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid())
        return {};
    // The anchor fragments of the block in order; a run is a stretch of touching fragments
    // with one target.
    LinkSpan span;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        const int from = frag.position();
        const int to = from + frag.length();
        if (!f.isAnchor() || f.anchorHref().isEmpty()) {
            if (from > position)
                break;
            span = {};
            continue;
        }
        if (span.isValid() && span.end == from && span.href == f.anchorHref())
            span.end = to;
        else if (from > position)
            break;
        else
            span = {from, to, f.anchorHref()};
    }
    if (span.isValid() && position >= span.start && position < span.end)
        return span;
    return {};
}

QTextCharFormat DetectedLinkFormat(const QString &href) {
    QTextCharFormat f;
    f.setAnchor(true);
    f.setAnchorHref(href);
    f.setFontUnderline(true);
    f.setForeground(QColor(0, 0, 255));
    f.setProperty(kDetectedLinkProperty, true);
    return f;
}

bool UpdateLinks(QTextDocument *doc, int from, int to) {
    if (!doc)
        return false;
    bool changed = false;
    Edit edit;
    DetectedFormats isDetected(doc);
    QTextBlock block = doc->findBlock(std::max(0, from));
    const QTextBlock last = doc->findBlock(std::max(from, to));
    while (block.isValid()) {
        updateBlock(doc, block, edit, changed, isDetected);
        if (block == last)
            break;
        block = block.next();
    }
    return changed;
}

LinkDetector::LinkDetector(QObject *parent) : QObject(parent) {}

void LinkDetector::attach(QTextDocument *doc) {
    if (doc == m_doc)
        return;
    disconnect(m_connection);
    m_doc = doc;
    if (!doc)
        return;
    // A document reports its changes only once it has a layout (an editor always gives it one).
    doc->documentLayout();
    m_connection =
        connect(doc, &QTextDocument::contentsChange, this, &LinkDetector::onContentsChange);
    if (m_enabled)
        onContentsChange(0, 0, doc->characterCount());
}

void LinkDetector::onContentsChange(int position, int charsRemoved, int charsAdded) {
    Q_UNUSED(charsRemoved);
    if (!m_enabled || m_busy || !m_doc)
        return;
    // An undo or redo leaves redo steps behind, which a new edit never does: such a state
    // was checked when it was first reached.
    if (m_doc->availableRedoSteps() > 0)
        return;
    m_busy = true;
    UpdateLinks(m_doc, position, position + charsAdded);
    m_busy = false;
}
