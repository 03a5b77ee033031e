#include "editor/links.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <optional>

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

std::optional<FoundLink> FindLinkAt(QStringView text, qsizetype index) {
    if (index < 0 || index >= text.size() || endsAddress(text.at(index)))
        return std::nullopt;
    // An address never holds a character that ends one, and the character before such a
    // stretch is no part of a word: FindLinks over the stretch finds what it finds in the
    // whole text.
    qsizetype from = index;
    while (from > 0 && !endsAddress(text.at(from - 1)))
        --from;
    qsizetype to = index + 1;
    while (to < text.size() && !endsAddress(text.at(to)))
        ++to;
    for (FoundLink link : FindLinks(text.mid(from, to - from))) {
        link.start += from;
        if (index >= link.start && index < link.start + link.length)
            return link;
    }
    return std::nullopt;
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

    // No anchor there: a web address in the paragraph's text, as it is shown.
    const int base = block.position();
    const std::optional<FoundLink> found = FindLinkAt(block.text(), position - base);
    if (!found)
        return {};
    const int start = base + int(found->start);
    return {start, start + int(found->length), found->href};
}

QTextCharFormat DetectedLinkFormat() {
    QTextCharFormat f;
    f.setFontUnderline(true);
    f.setForeground(QColor(0, 0, 255));
    return f;
}

LinkHighlighter::LinkHighlighter(QTextDocument *doc, QObject *parent)
    : QSyntaxHighlighter(parent), m_format(DetectedLinkFormat()) {
    attach(doc);
}

void LinkHighlighter::attach(QTextDocument *doc) {
    if (doc == document())
        return;
    // A document reports its changes only once it has a layout (an editor always gives it one).
    if (doc)
        doc->documentLayout();
    setDocument(doc);
    // A document that already holds text would have its links shown from the event loop,
    // with its edits ignored until then; shown now, a text loaded before the event loop runs
    // is shown as part of its own load.
    if (doc && !doc->isEmpty())
        reshowAll();
}

void LinkHighlighter::setMarker(ParagraphMarker *marker, bool reshow) {
    m_marker = marker;
    if (reshow && document())
        reshowAll();
}

void LinkHighlighter::reshowAll() {
    if (m_marker)
        m_marker->beginWholeDocument();
    // Every paragraph whose formats change would have the layout redo the stretch around it
    // at once and start its background layout again from there: in a large note with many
    // addresses that is the whole note laid out again for each of them. With no page size the
    // layout leaves the paragraphs alone; given its size back, it lays the note out once, in
    // the background, the screen first.
    QTextDocument *doc = document();
    const QSizeF pageSize = doc ? doc->pageSize() : QSizeF();
    const bool relayoutOnce = doc && !pageSize.isNull() && doc->blockCount() > 1;
    if (relayoutOnce)
        doc->setPageSize(QSizeF(0, 0));
    rehighlight();
    if (relayoutOnce)
        doc->setPageSize(pageSize);
    if (m_marker)
        m_marker->endWholeDocument();
}

QList<QTextLayout::FormatRange> LinkHighlighter::formatsOf(const QTextBlock &block,
                                                           const QString &text) {
    const QList<FoundLink> links = FindLinks(text);
    QList<QTextLayout::FormatRange> formats;
    if (m_marker)
        m_marker->markParagraph(block, text, links, &formats);
    for (const FoundLink &link : links)
        formats.append({int(link.start), int(link.length), m_format});
    return formats;
}

void LinkHighlighter::highlightBlock(const QString &text) {
    for (const QTextLayout::FormatRange &f : formatsOf(currentBlock(), text))
        setFormat(f.start, f.length, f.format);
}

void LinkHighlighter::reshowParagraphs(const QList<QTextBlock> &blocks) {
    QTextDocument *doc = document();
    if (!doc)
        return;
    // The same formats highlightBlock() gives, set on the layouts directly; the document
    // only hears that the stretch from the first to the last of them must be laid out again,
    // once: each report of a change has the layout redo a screenful or more around it.
    int from = -1;
    int to = -1;
    for (const QTextBlock &block : blocks) {
        if (!block.isValid() || block.document() != doc || !block.layout())
            continue;
        block.layout()->setFormats(formatsOf(block, block.text()));
        from = from < 0 ? block.position() : std::min(from, block.position());
        to = std::max(to, block.position() + block.length());
    }
    if (from >= 0)
        doc->markContentsDirty(from, to - from);
}
