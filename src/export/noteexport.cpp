/*
 * Turns a note into PDF, OpenDocument, HTML, Markdown or plain text bytes and writes them
 * atomically. ExportNote works on a clone: PrepareForExport removes hidden RTF parts, drops or
 * re-encodes anchors, strips risky characters from font names and clears background pictures, then
 * turns web addresses in the text into links. ExportedBytes applies the steps one kind needs (font
 * names for ODF, embedded pictures for HTML and Markdown, escaping for Markdown) and produces the
 * bytes. Edits are first collected as Change records while fragments are walked, then applied from
 * the end. The file also maps suffixes and filters to kinds, and stores the page setup in the
 * preferences.
 */
#include "export/noteexport.h"

#include "editor/links.h"
#include "platform/atomicfile.h"
#include "rtf/rtfformat.h"
#include "settings/inifile.h"
#include "settings/preferences.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// A font name as a writer may quote it: characters that could close a quote, a style or a
// tag are dropped.
QString SafeFontName(const QString &name) {
    QString out;
    // For example, "Times\"; x" becomes "Times x".
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c == u'<' || c == u'>' || c == u'"' ||
            c == u'\'' || c == u'&' || c == u';' || c == u'{' || c == u'}' || c == u'\\')
            continue;
        out += c;
    }
    return out;
}

// The format with what a writer must not pass on taken out; false when nothing had to go.
bool MadeSafe(QTextCharFormat *f) {
    bool changed = false;
    if (f->isAnchor() || f->hasProperty(QTextFormat::AnchorHref)) {
        // A link that LinkUrlToOpen rejects loses its anchor but keeps its text. A valid link is
        // rewritten only when its fully encoded form differs.
        const QUrl url = LinkUrlToOpen(f->anchorHref());
        if (!url.isValid()) {
            f->setAnchor(false);
            f->clearProperty(QTextFormat::AnchorHref);
            changed = true;
        } else if (const QString href = url.toString(QUrl::FullyEncoded); href != f->anchorHref()) {
            f->setAnchorHref(href);
            changed = true;
        }
    }
    if (f->hasProperty(QTextFormat::AnchorName)) {
        // Named anchors are always dropped.
        f->clearProperty(QTextFormat::AnchorName);
        changed = true;
    }
    if (f->hasProperty(QTextFormat::FontFamilies)) {
        QStringList families = f->fontFamilies().toStringList();
        bool unsafe = false;
        // The family list is written back only when at least one of its names changed.
        for (QString &family : families) {
            const QString safe = SafeFontName(family);
            if (safe != family) {
                family = safe;
                unsafe = true;
            }
        }
        if (unsafe) {
            f->setFontFamilies(families);
            changed = true;
        }
    }
    if (f->hasProperty(QTextFormat::FontFamily)) {
        const QString family = f->property(QTextFormat::FontFamily).toString();
        if (const QString safe = SafeFontName(family); safe != family) {
            f->setProperty(QTextFormat::FontFamily, safe);
            changed = true;
        }
    }
    return changed;
}

// A part kept without being shown: the zero-size image that holds its RTF.
bool IsHiddenPart(const QTextCharFormat &f) {
    // Checks the image format, the kept-RTF property and an empty name together; an image with a
    // name stays.
    return f.isImageFormat() && f.hasProperty(RtfKeptGroup) && f.toImageFormat().name().isEmpty();
}

void ClearBackgroundPictures(QTextFrame *frame) {
    QTextFrameFormat f = frame->frameFormat();
    if (f.hasProperty(QTextFormat::BackgroundImageUrl)) {
        f.clearProperty(QTextFormat::BackgroundImageUrl);
        frame->setFrameFormat(f);
    }
    // Recurses into every nested frame; a frame's format is set again only when it had a
    // background picture.
    for (QTextFrame *child : frame->childFrames())
        ClearBackgroundPictures(child);
}

// Where a range of the text gets another format, or is taken out.
struct Change {
    int position;
    int length;
    // When remove is true, the format is ignored.
    bool remove;
    QTextCharFormat format;
};

// Applies the changes, found in the order of the text, from the end backwards, so that a
// removal does not move the places of those still to come.
void ApplyChanges(QTextDocument *doc, const std::vector<Change> &changes) {
    QTextCursor cursor(doc);
    // The collecting loops walk blocks and fragments forward, so changes arrive in ascending
    // order. Each one covers a single fragment, so the ranges never overlap.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        if (it->remove)
            cursor.removeSelectedText();
        else
            cursor.setCharFormat(it->format);
    }
}

bool HasAnchorWithin(const QTextBlock &block, int from, int to) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        // Ranges are document positions and are half-open. A fragment at 10 with length 5 overlaps
        // the range 14-20, since 10 < 20 and 15 > 14.
        if (frag.position() < to && frag.position() + frag.length() > from &&
            frag.charFormat().isAnchor())
            return true;
    }
    return false;
}

// A picture as a data: address: the bytes the note brought for a PNG or JPEG picture, any
// other picture as PNG. Empty when the document has no picture by that name.
QString PictureDataUrl(QTextDocument *doc, const QTextImageFormat &f) {
    // The picture's original bytes and its RTF control words come from properties on the format.
    const QByteArray words = f.property(RtfPictureWords).toByteArray();
    const QByteArray original = f.property(RtfPictureData).toByteArray();
    // PNG and JPEG bytes are passed on unchanged; any other picture is decoded and saved again as
    // PNG.
    if (!original.isEmpty() && words.contains("\\pngblip"))
        return QStringLiteral("data:image/png;base64,") + QLatin1String(original.toBase64());
    if (!original.isEmpty() && words.contains("\\jpegblip"))
        return QStringLiteral("data:image/jpeg;base64,") + QLatin1String(original.toBase64());
    // A picture without usable original bytes is looked up as a document resource, which may be
    // held as a QImage, a QPixmap or encoded bytes.
    const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
    QImage image;
    if (resource.userType() == QMetaType::QImage)
        image = resource.value<QImage>();
    else if (resource.userType() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    else if (resource.userType() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A picture that cannot be encoded gives an empty address, and EmbedPictures then removes it.
    if (!image.save(&buffer, "PNG"))
        return {};
    return QStringLiteral("data:image/png;base64,") + QLatin1String(png.toBase64());
}

// Every picture carried inside the text as a data: address; a picture without data goes.
void EmbedPictures(QTextDocument *doc) {
    // Caches one address per picture name, so a picture used many times is encoded once. An empty
    // result is cached too, so the lookup is not tried again.
    QHash<QString, QString> urls;
    std::vector<Change> changes;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!cf.isImageFormat())
                continue;
            QTextImageFormat f = cf.toImageFormat();
            auto known = urls.constFind(f.name());
            if (known == urls.cend())
                known = urls.insert(f.name(), PictureDataUrl(doc, f));
            if (known->isEmpty()) {
                changes.push_back({frag.position(), frag.length(), true, {}});
                continue;
            }
            // The data address becomes the picture's name, so the writer refers to the picture
            // inline; the RTF properties are cleared so they are not carried along.
            f.setName(*known);
            f.clearProperty(RtfPictureData);
            f.clearProperty(RtfPictureWords);
            changes.push_back({frag.position(), frag.length(), false, f});
        }
    }
    ApplyChanges(doc, changes);
}

// Qt's OpenDocument writer names a run's font by its single family, which the RTF reader
// leaves for the list of families: each run gets the first of its list as that name.
void NameFontsForOdf(QTextDocument *doc) {
    std::vector<Change> changes;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat f = frag.charFormat();
            // Runs that already have a single family, or have no family list, are left as they
            // are.
            if (f.hasProperty(QTextFormat::FontFamily) || !f.hasProperty(QTextFormat::FontFamilies))
                continue;
            const QString family = f.fontFamilies().toStringList().value(0);
            if (family.isEmpty())
                continue;
            f.setProperty(QTextFormat::FontFamily, family);
            changes.push_back({frag.position(), frag.length(), false, f});
        }
    }
    ApplyChanges(doc, changes);
}

// Characters that Markdown would read as its own syntax or as HTML.
bool IsMarkdownSyntax(QChar c) {
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'[':
    case u']':
    case u'<':
    case u'>':
    case u'|':
    case u'#':
    case u'!':
    case u'~':
        return true;
    default:
        return false;
    }
}

// Qt's Markdown writer passes text through as it stands, so "<script>" or "[x](javascript:...)"
// typed in a note would become HTML or a link in a Markdown viewer, and "*" would turn text
// italic: every such character of the text is written escaped, and shows as typed.
void EscapeMarkdownText(QTextDocument *doc) {
    // Holds new text as well as a format, because the escaped text is longer than the original and
    // so must be applied from the end.
    struct Replace {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Replace> replaces;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QString text = frag.text();
            // Image fragments are skipped: their only character is the object replacement
            // character.
            if (frag.charFormat().isImageFormat() ||
                std::none_of(text.begin(), text.end(), IsMarkdownSyntax))
                continue;
            QString escaped;
            // For example, "a*b" becomes "a\*b", which Markdown shows as "a*b".
            escaped.reserve(text.size() * 2);
            for (const QChar c : text) {
                if (IsMarkdownSyntax(c))
                    escaped += u'\\';
                escaped += c;
            }
            replaces.push_back({frag.position(), frag.length(), escaped, frag.charFormat()});
        }
    }
    QTextCursor cursor(doc);
    for (auto it = replaces.rbegin(); it != replaces.rend(); ++it) {
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        // The run's own format is passed back in, so the escaped text keeps its look.
        cursor.insertText(it->text, it->format);
    }
}

QString PageSizeText(const QPageSize &size) {
    // Standard sizes are stored by their key, custom ones as "WxH" in millimetres; StoredPageSetup
    // reads both forms.
    if (size.id() != QPageSize::Custom)
        return size.key();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return RealToIni(mm.width()) + u'x' + RealToIni(mm.height());
}

} // namespace

std::optional<ExportKind> ExportKindOf(const QString &path) {
    // The suffix is compared in lower case; an unknown suffix gives nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return ExportKind::Pdf;
    if (suffix == QLatin1String("odt"))
        return ExportKind::Odt;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportKind::Html;
    if (suffix == QLatin1String("md"))
        return ExportKind::Markdown;
    if (suffix == QLatin1String("txt"))
        return ExportKind::PlainText;
    return std::nullopt;
}

QString ExportExtension(ExportKind kind) {
    switch (kind) {
    case ExportKind::Pdf:
        return QStringLiteral(".pdf");
    case ExportKind::Odt:
        return QStringLiteral(".odt");
    case ExportKind::Html:
        return QStringLiteral(".html");
    case ExportKind::Markdown:
        return QStringLiteral(".md");
    // Plain text, and any value outside the enum, leave the switch and get ".txt".
    case ExportKind::PlainText:
        break;
    }
    return QStringLiteral(".txt");
}

QStringList ExportFilters() {
    // ChosenExportKind casts a filter's index to ExportKind, so this list's order must follow the
    // enum's.
    return {QStringLiteral("PDF (*.pdf)"), QStringLiteral("OpenDocument (*.odt)"),
            QStringLiteral("HTML (*.html)"), QStringLiteral("Markdown (*.md)"),
            QStringLiteral("Текст (*.txt)")};
}

ExportKind ChosenExportKind(const QString &path, const QString &filter) {
    // The suffix wins over the filter. For "notes.md" chosen with the HTML filter the result is
    // Markdown; for "notes" with "HTML (*.html)" it is index 2.
    if (const std::optional<ExportKind> kind = ExportKindOf(path))
        return *kind;
    const qsizetype index = ExportFilters().indexOf(filter);
    // An unknown filter gives PDF.
    return index < 0 ? ExportKind::Pdf : ExportKind(index);
}

QPageLayout PageSetup::layout() const {
    return QPageLayout(size, orientation, margins, QPageLayout::Millimeter);
}

PageSetup StoredPageSetup(const Preferences &prefs) {
    PageSetup page;
    // The text is first matched case-insensitively against every named size. Text that matches
    // nothing leaves PageSetup's default size.
    const QString sizeText = prefs.exportPageSize->trimmed();
    for (int id = 0; id < int(QPageSize::LastPageSize); ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        if (QPageSize::key(pageId).compare(sizeText, Qt::CaseInsensitive) == 0) {
            page.size = QPageSize(pageId);
            break;
        }
    }
    // A "WxH" text replaces any named match when both sides read as numbers from 10 to 10000
    // millimetres.
    if (const QStringList parts = sizeText.split(u'x'); parts.size() == 2) {
        bool okW = false, okH = false;
        const double w = IniToReal(parts[0], &okW);
        const double h = IniToReal(parts[1], &okH);
        if (okW && okH && w >= 10 && h >= 10 && w <= 10000 && h <= 10000)
            page.size = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    page.orientation = *prefs.exportLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QMarginsF margins(*prefs.exportMarginLeft, *prefs.exportMarginTop,
                            *prefs.exportMarginRight, *prefs.exportMarginBottom);
    // Margins that leave no room for text, or make no sense, give the default ones.
    const QSizeF paper = page.layout().fullRect(QPageLayout::Millimeter).size();
    const bool usable = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
                        margins.bottom() >= 0 &&
                        margins.left() + margins.right() < paper.width() - 10 &&
                        margins.top() + margins.bottom() < paper.height() - 10;
    // The four margins are taken together or not at all; otherwise the defaults remain.
    if (usable)
        page.margins = margins;
    return page;
}

void StorePageSetup(Preferences &prefs, const PageSetup &page) {
    prefs.exportPageSize = PageSizeText(page.size);
    prefs.exportLandscape = page.orientation == QPageLayout::Landscape;
    prefs.exportMarginLeft = page.margins.left();
    prefs.exportMarginTop = page.margins.top();
    prefs.exportMarginRight = page.margins.right();
    prefs.exportMarginBottom = page.margins.bottom();
}

std::unique_ptr<QTextDocument> ExportCopy(const QTextDocument *note) {
    // The note itself is never changed: every step works on the clone.
    std::unique_ptr<QTextDocument> copy(note->clone());
    PrepareForExport(copy.get());
    return copy;
}

void PrepareForExport(QTextDocument *doc) {
    doc->setUndoRedoEnabled(false);
    // First the hidden parts go and unsafe formats are mended; then, in the text that is
    // left, the web addresses become links.
    std::vector<Change> changes;
    // Hidden parts and unsafe formats are collected in one forward pass and applied backwards.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            QTextCharFormat f = frag.charFormat();
            if (IsHiddenPart(f))
                changes.push_back({frag.position(), frag.length(), true, {}});
            else if (MadeSafe(&f))
                changes.push_back({frag.position(), frag.length(), false, f});
        }
    }
    ApplyChanges(doc, changes);
    ClearBackgroundPictures(doc->rootFrame());

    QTextCursor cursor(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (text.size() < 4)
            continue;
        for (const FoundLink &link : FindLinks(text)) {
            const QUrl url = LinkUrlToOpen(link.href);
            // Link starts are offsets within the block's text; adding the block's position gives a
            // document position. These positions stay valid, because only formats change here.
            const int from = b.position() + int(link.start);
            const int to = from + int(link.length);
            // Text that already carries an anchor, from the note or from a link marked earlier in
            // this loop, is left as it is.
            if (!url.isValid() || HasAnchorWithin(b, from, to))
                continue;
            QTextCharFormat f = DetectedLinkFormat();
            f.setAnchor(true);
            f.setAnchorHref(url.toString(QUrl::FullyEncoded));
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            // Merging keeps the run's font and size and adds the link's look and address.
            cursor.mergeCharFormat(f);
        }
    }
}

bool ExportedBytes(QTextDocument *prepared, ExportKind kind, const PageSetup &page,
                   QByteArray *bytes) {
    // For ODT, HTML and Markdown, the prepared document is changed further before it is written.
    switch (kind) {
    case ExportKind::Pdf:
        return WritePdf(page, bytes, [prepared](PagePainter &painter) { painter.paint(prepared); });
    case ExportKind::Odt: {
        bytes->clear();
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        NameFontsForOdf(prepared);
        QTextDocumentWriter writer(&buffer, "ODF");
        return writer.write(prepared);
    }
    case ExportKind::Html:
        // Pictures become data addresses, so the single HTML file carries them.
        EmbedPictures(prepared);
        *bytes = prepared->toHtml().toUtf8();
        return true;
    case ExportKind::Markdown:
        EmbedPictures(prepared);
        EscapeMarkdownText(prepared);
        *bytes = prepared->toMarkdown(QTextDocument::MarkdownDialectGitHub).toUtf8();
        return true;
    case ExportKind::PlainText: {
        QString text = prepared->toPlainText();
        // Pictures and other objects appear in plain text as the object replacement character;
        // they are removed, and the text always ends with a newline.
        text.remove(QChar::ObjectReplacementCharacter);
        if (!text.endsWith(u'\n'))
            text += u'\n';
        *bytes = text.toUtf8();
        return true;
    }
    }
    // Reached only for a value outside the enum.
    return false;
}

bool ExportNote(const QTextDocument *note, const QString &path, ExportKind kind,
                const PageSetup &page, QString *error) {
    const std::unique_ptr<QTextDocument> copy = ExportCopy(note);
    QByteArray bytes;
    if (!ExportedBytes(copy.get(), kind, page, &bytes)) {
        if (error)
            *error = QStringLiteral("не удалось составить файл этого вида");
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

bool WritePdf(const PageSetup &page, QByteArray *bytes,
              const std::function<void(PagePainter &)> &paint) {
    bytes->clear();
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Quillo"));
    writer.setPageLayout(page.layout());
    // The painter is declared after the writer and the buffer, so it is destroyed first, which
    // ends the PDF into the bytes before they are read.
    PagePainter painter(&writer);
    if (!painter.isActive())
        return false;
    // The callback may paint any number of documents; it is not called when the painter could not
    // start.
    paint(painter);
    return true;
}

PagePainter::PagePainter(QPagedPaintDevice *device)
    : m_device(device), m_painter(std::make_unique<QPainter>(device)) {}

PagePainter::~PagePainter() {
    // Ending the painter completes the document on the device.
    if (m_painter->isActive())
        m_painter->end();
}

bool PagePainter::isActive() const {
    return m_painter->isActive();
}

void PagePainter::paint(QTextDocument *doc) {
    if (!m_painter->isActive())
        return;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    // Laid out with the device's own measures; the page's margins are the paper's.
    layout->setPaintDevice(m_device);
    doc->setDocumentMargin(0);
    const QSizeF page(m_device->width(), m_device->height());
    doc->setPageSize(page);
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        // m_firstPage is kept across calls, so only the very first page of the whole device skips
        // newPage.
        if (!m_firstPage)
            m_device->newPage();
        m_firstPage = false;
        // Page i is the strip of the laid-out document that starts at i times the page height.
        // With a height of 1000, page 1 shows 1000-2000, shifted up by 1000 and clipped so the
        // next page's lines are not drawn.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        m_painter->save();
        m_painter->translate(0, -view.top());
        m_painter->setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Text without its own colour is printed black, whatever the application's palette.
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(m_painter.get(), context);
        m_painter->restore();
    }
}
