#include "rtfwriter.h"

#include "rtfcharprops.h"
#include "rtfformat.h"
#include "rtfparaprops.h"
#include "rtfsymbolfonts.h"
#include "rtftokenizer.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using rtf::CharProps;

// Text is written for fonts of charset 204, whose code page is 1251.
constexpr int WriteCodePage = 1251;
constexpr int WriteCharset = 204;

// For each UTF-16 code unit, its byte in the writing code page, or 0 when it has none.
const std::array<uchar, 65536> &CodePageBytes() {
    static const std::unique_ptr<std::array<uchar, 65536>> table = [] {
        auto t = std::make_unique<std::array<uchar, 65536>>();
        t->fill(0);
        QStringDecoder decoder(rtf::CodePageName(WriteCodePage).constData());
        for (int b = 0x80; b < 0x100 && decoder.isValid(); ++b) {
            const char c = char(b);
            const QString s = decoder.decode(QByteArrayView(&c, 1));
            decoder.resetState();
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                (*t)[s.at(0).unicode()] = uchar(b);
        }
        return t;
    }();
    return *table;
}

class Writer {
public:
    explicit Writer(const QTextDocument *doc) : doc_(doc), bytes_(CodePageBytes()) {}
    QByteArray run();

private:
    void readKeptTables();
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable, bool last, const QTextBlock &next);
    void writeFragment(const QTextFragment &frag, qsizetype position);
    struct Format;
    const Format &formatAt(int index);
    void writeText(const Format &f, QStringView s);
    void writeImage(const QTextImageFormat &format);
    void writeKept(const QTextImageFormat &format);
    void appendHexLines(const QByteArray &data);
    void openKeptField(const QByteArray &prefix, int id);
    void closeKeptField();
    void endField(const CharProps &before);
    void openLink(const QString &href);
    void closeLink();
    void switchTo(const CharProps &p);
    CharProps propsOf(const QTextCharFormat &f, QString *family);
    CharProps firstProps(const Format &f, QStringView s);
    int fontIndex(const QString &family, bool symbol);
    int textFontIndex();
    int colorIndex(const QColor &c);
    void text(QStringView s, QByteArray &out);
    void symbolByte(int b);
    void word(const char *w) {
        body_.append(w);
        needSpace_ = true;
    }
    QByteArray fontTable();
    QByteArray colorTable() const;

    struct Font {
        QString family;
        bool symbol = false;
        int index = 0;
    };

    // What the writer needs of a character format, worked out once per format of the document:
    // a long document has thousands of runs in a few hundred formats.
    struct Format {
        bool ready = false;
        bool image = false;
        CharProps props; // the font left for the text, see firstProps
        QString family;
        rtf::SymbolFont symbol = rtf::SymbolFont::None;
        QByteArray prefix; // a kept field's
        int fieldId = -1;
        QString href;
        QString number; // a footnote's automatic number
        QTextImageFormat imageFormat;
    };

    const QTextDocument *doc_;
    const std::array<uchar, 65536> &bytes_;
    QByteArray body_;
    QString text_; // the document's text, which fragments are slices of
    QList<QTextFormat> allFormats_;
    QTextBlock lastBlock_;
    qsizetype lastBlockEnd_ = 0;
    std::vector<Format> formats_;
    QHash<int, QByteArray> paraWords_; // by block format index, table cells negative
    bool needSpace_ = false;
    CharProps cur_;
    std::vector<Font> fonts_; // the entries this writer adds
    QHash<QString, int> fontIndex_;
    int nextFont_ = 0;
    int textFont_ = -1;
    QString defaultFamily_;
    QList<QColor> colors_; // the colour table, index 0 automatic
    QHash<QRgb, int> colorIndex_;
    int defaultFsHalf_ = 24;
    QString openLink_;
    CharProps beforeLink_;
    QByteArray openPrefix_;
    int openId_ = -1;
    bool openFieldSpans_ = false; // the open field's result went on from an earlier paragraph
    CharProps beforeField_;

    // A document read with kept parts keeps its font and colour tables, code page and default
    // font, so that the parts' indexes still name what they named.
    bool kept_ = false;
    QByteArray keptPrologue_;
    QStringList keptFonts_;               // the table's entries, as the reader describes them
    QHash<QString, int> keptTextFonts_;   // name: entry whose text is in code page 1251
    QHash<QString, int> keptSymbolFonts_; // name: entry of charset 2
    int keptCodePage_ = 1252;
    int keptDefaultFont_ = -1;
    QSet<int> usedFonts_;
};

void Writer::readKeptTables() {
    const QTextFrameFormat root = doc_->rootFrame()->frameFormat();
    kept_ = root.hasProperty(RtfKeptPrologue);
    if (!kept_) {
        colors_.append(QColor());
        return;
    }
    keptPrologue_ = root.property(RtfKeptPrologue).toByteArray();
    keptFonts_ = root.property(RtfKeptFonts).toStringList();
    keptCodePage_ = root.intProperty(RtfKeptCodePage);
    if (rtf::CodePageName(keptCodePage_).isEmpty())
        keptCodePage_ = 1252;
    keptDefaultFont_ =
        root.hasProperty(RtfKeptDefaultFont) ? root.intProperty(RtfKeptDefaultFont) : -1;
    int maxIndex = -1;
    QSet<int> used;
    for (const QString &entry : std::as_const(keptFonts_)) {
        const int index = entry.section(u'\t', 0, 0).toInt();
        const int charset = entry.section(u'\t', 1, 1).toInt();
        const int codePage = entry.section(u'\t', 2, 2).toInt();
        const QString name = entry.section(u'\t', 3);
        maxIndex = std::max(maxIndex, index);
        used.insert(index);
        if (charset == 2) {
            if (!keptSymbolFonts_.contains(name))
                keptSymbolFonts_.insert(name, index);
        } else if (codePage == WriteCodePage || (codePage == 0 && keptCodePage_ == WriteCodePage)) {
            if (!keptTextFonts_.contains(name))
                keptTextFonts_.insert(name, index);
        }
    }
    // New entries follow the table's; after a damaged table's huge index, the first free one.
    nextFont_ = maxIndex + 1;
    if (maxIndex >= 1000000) {
        nextFont_ = 0;
        while (used.contains(nextFont_))
            ++nextFont_;
    }
    usedFonts_ = used;
    for (const QVariant &v : root.property(RtfKeptColors).toList())
        colors_.append(v.value<QColor>());
    if (colors_.isEmpty())
        colors_.append(QColor());
    for (qsizetype i = 1; i < colors_.size(); ++i) {
        if (colors_.at(i).isValid() && !colorIndex_.contains(colors_.at(i).rgb() | 0xFF000000u))
            colorIndex_.insert(colors_.at(i).rgb() | 0xFF000000u, int(i));
    }
}

int Writer::fontIndex(const QString &family, bool symbol) {
    const QString key = symbol ? QStringLiteral("\x01") + family : family;
    auto it = fontIndex_.constFind(key);
    if (it != fontIndex_.constEnd())
        return *it;
    int index = -1;
    if (kept_)
        index = (symbol ? keptSymbolFonts_ : keptTextFonts_).value(family, -1);
    if (index < 0) {
        while (usedFonts_.contains(nextFont_))
            ++nextFont_;
        index = nextFont_++;
        fonts_.push_back(Font{family, symbol, index});
    }
    fontIndex_.insert(key, index);
    return index;
}

// The font of text that names none: the document's default font.
int Writer::textFontIndex() {
    if (textFont_ < 0)
        textFont_ = fontIndex(defaultFamily_, false);
    return textFont_;
}

int Writer::colorIndex(const QColor &c) {
    const QRgb rgb = c.rgb() | 0xFF000000u;
    auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
        return *it;
    colors_.append(QColor::fromRgb(rgb));
    const int i = int(colors_.size()) - 1;
    colorIndex_.insert(rgb, i);
    return i;
}

const Writer::Format &Writer::formatAt(int index) {
    if (index < 0 || index >= int(allFormats_.size()))
        index = 0;
    if (qsizetype(formats_.size()) < allFormats_.size())
        formats_.resize(allFormats_.size());
    Format &f = formats_[index];
    if (f.ready)
        return f;
    f.ready = true;
    const QTextCharFormat cf = allFormats_.at(index).toCharFormat();
    f.image = cf.isImageFormat();
    if (f.image)
        f.imageFormat = cf.toImageFormat();
    f.props = propsOf(cf, &f.family);
    f.symbol = f.family.isEmpty() ? rtf::SymbolFont::None : rtf::SymbolFontOfName(f.family);
    if (f.symbol == rtf::SymbolFont::None)
        f.props.font = f.family.isEmpty() ? textFontIndex() : fontIndex(f.family, false);
    f.prefix = cf.property(RtfFieldPrefix).toByteArray();
    if (!f.prefix.isEmpty())
        f.fieldId = cf.intProperty(RtfFieldId);
    if (cf.isAnchor())
        f.href = cf.anchorHref();
    f.number = cf.stringProperty(RtfAutoNumber);
    return f;
}

// The properties of a format; the font is left for the caller, which knows whether the text
// goes in a symbol font.
CharProps Writer::propsOf(const QTextCharFormat &f, QString *family) {
    rtf::TableRefs refs;
    CharProps p = rtf::CharPropsOf(f, defaultFsHalf_, &refs);
    *family = refs.family;
    if (refs.fg)
        p.fg = colorIndex(*refs.fg);
    if (refs.bg)
        p.bg = colorIndex(*refs.bg);
    return p;
}

void Writer::switchTo(const CharProps &p) {
    if (rtf::AppendCharChanges(cur_, p, body_))
        needSpace_ = true;
    cur_ = p;
}

// Characters written as control words rather than as bytes of a font.
bool IsWrittenAsWord(char16_t c) {
    return c == u'\t' || c == u'\n' || c == 0x2028 || c == 0x00A0 || c == 0x00AD || c == 0x2011;
}

// Appends text as RTF: ASCII as it is, characters of the code page as \'hh, others as \uN with
// "?" for readers that do not know \u. Bytes gather in a buffer on the stack: most text is
// written here, character by character.
void Writer::text(QStringView s, QByteArray &out) {
    static const char hex[] = "0123456789abcdef";
    char buffer[1024];
    int n = 0;
    auto put = [&](const char *p, int len) {
        if (n + len > int(sizeof buffer)) {
            out.append(buffer, n);
            n = 0;
        }
        memcpy(buffer + n, p, size_t(len));
        n += len;
    };
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x80) {
            if (needSpace_) {
                // Separates the last control word from text that could extend it.
                const bool ambiguous = c == ' ' || (c >= '0' && c <= '9') ||
                                       (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
                if (ambiguous)
                    put(" ", 1);
                needSpace_ = false;
            }
            const char escaped[2] = {'\\', char(c)};
            if (c == '\\' || c == '{' || c == '}')
                put(escaped, 2);
            else
                put(escaped + 1, 1);
            continue;
        }
        needSpace_ = false;
        switch (c) {
        case u'\t':
            put("\\tab ", 5);
            continue;
        case 0x2028: // line separator
        case u'\n':
            put("\\line ", 6);
            continue;
        case 0x00A0:
            put("\\~", 2);
            continue;
        case 0x00AD:
            put("\\-", 2);
            continue;
        case 0x2011:
            put("\\_", 2);
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0xFFFC || c == 0x2029)
            continue;
        const uchar b = bytes_[c];
        if (b) {
            const char escape[4] = {'\\', '\'', hex[b >> 4], hex[b & 15]};
            put(escape, 4);
        } else {
            char number[16];
            const int len = snprintf(number, sizeof number, "\\u%d?", int(qint16(c)));
            put(number, len);
        }
    }
    out.append(buffer, n);
}

// One glyph number of a symbol font.
void Writer::symbolByte(int b) {
    static const char hex[] = "0123456789abcdef";
    if (b >= 0x20 && b < 0x7F) {
        const QChar c(b);
        text(QStringView(&c, 1), body_);
        return;
    }
    body_.append("\\'");
    body_.append(hex[b >> 4]);
    body_.append(hex[b & 15]);
    needSpace_ = false;
}

// The properties the text's first character is written with.
CharProps Writer::firstProps(const Format &f, QStringView s) {
    CharProps p = f.props;
    if (f.symbol == rtf::SymbolFont::None)
        return p;
    const char32_t c = s.isEmpty() ? U' ' : QStringView(s).toUcs4().value(0, U' ');
    const bool inFont =
        (c <= 0xFFFF && IsWrittenAsWord(char16_t(c))) || rtf::SymbolFontByte(f.symbol, c) >= 0;
    p.font = inFont ? fontIndex(f.family, true) : textFontIndex();
    return p;
}

// Text of one format. In a symbol font each character is written as the glyph that draws it,
// so that Windows shows the same; a character the font lacks goes in the text font.
void Writer::writeText(const Format &f, QStringView s) {
    if (f.symbol == rtf::SymbolFont::None) {
        switchTo(f.props);
        text(s, body_);
        return;
    }
    CharProps p = f.props;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype len =
            s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2 : 1;
        const char32_t c =
            len == 2 ? QChar::surrogateToUcs4(s.at(i), s.at(i + 1)) : char32_t(s.at(i).unicode());
        const int b =
            len == 1 && IsWrittenAsWord(s.at(i).unicode()) ? -2 : rtf::SymbolFontByte(f.symbol, c);
        p.font = b != -1 ? fontIndex(f.family, true) : textFontIndex();
        switchTo(p);
        if (b >= 0)
            symbolByte(b);
        else
            text(s.sliced(i, len), body_);
        i += len;
    }
}

QImage ImageOf(const QTextDocument *doc, const QString &name) {
    const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    if (v.metaType().id() == QMetaType::QImage)
        image = v.value<QImage>();
    else if (v.metaType().id() == QMetaType::QPixmap)
        image = v.value<QPixmap>().toImage();
    else if (v.metaType().id() == QMetaType::QByteArray)
        image = QImage::fromData(v.toByteArray());
    if (image.isNull()) {
        const QUrl url(name);
        image = QImage(url.isLocalFile() ? url.toLocalFile() : name);
    }
    return image;
}

// A kept part, written back as it was read, in the original font where it stood so that its
// text reads in the same code page.
void Writer::writeKept(const QTextImageFormat &format) {
    // The part reads its look from around it, as where it was read.
    QString family;
    CharProps p = propsOf(format, &family);
    if (kept_ && format.hasProperty(RtfKeptFont))
        p.font = format.intProperty(RtfKeptFont);
    else if (family.isEmpty())
        p.font = textFontIndex();
    else
        p.font = fontIndex(family, rtf::SymbolFontOfName(family) != rtf::SymbolFont::None);
    switchTo(p);
    const QByteArray rtf = format.property(RtfKeptGroup).toByteArray();
    if (needSpace_ && !rtf.startsWith('{') && !rtf.startsWith('\\'))
        body_.append(' ');
    body_.append(rtf);
    // A kept control word must not run into the text after it.
    needSpace_ =
        !rtf.isEmpty() && (rtf::IsLetter(rtf.back()) || (rtf.back() >= '0' && rtf.back() <= '9'));
}

void Writer::writeImage(const QTextImageFormat &format) {
    if (format.hasProperty(RtfKeptGroup)) {
        writeKept(format);
        return;
    }
    const QByteArray original = format.property(RtfOriginalPicture).toByteArray();
    if (!original.isEmpty()) {
        body_.append(original);
        needSpace_ = false;
        return;
    }
    // A picture read from RTF goes back in its own bytes and kind; one put in here is PNG.
    QByteArray words = format.property(RtfPictureWords).toByteArray();
    QByteArray data = format.property(RtfPictureData).toByteArray();
    QSize pixels;
    if (data.isEmpty()) {
        const QImage image = ImageOf(doc_, format.name());
        if (image.isNull())
            return;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pixels = image.size();
        words = "\\pngblip\\picw" + QByteArray::number(pixels.width()) + "\\pich" +
                QByteArray::number(pixels.height());
    } else if (format.width() <= 0 || format.height() <= 0) {
        pixels = ImageOf(doc_, format.name()).size();
    }
    const double w = format.width() > 0 ? format.width() : pixels.width();
    const double h = format.height() > 0 ? format.height() : pixels.height();
    body_.append("{\\pict");
    body_.append(words);
    body_.append("\\picwgoal");
    body_.append(QByteArray::number(qRound(w * rtf::TwipsPerPixel)));
    body_.append("\\pichgoal");
    body_.append(QByteArray::number(qRound(h * rtf::TwipsPerPixel)));
    body_.append("\r\n");
    appendHexLines(data);
    body_.append('}');
    needSpace_ = false;
}

// Picture data as hex digits, in lines of 128.
void Writer::appendHexLines(const QByteArray &data) {
    static constexpr char digits[] = "0123456789abcdef";
    constexpr qsizetype lineBytes = 64;
    const qsizetype start = body_.size();
    const qsizetype lines = (data.size() + lineBytes - 1) / lineBytes;
    body_.resize(start + data.size() * 2 + lines * 2);
    char *out = body_.data() + start;
    const auto *in = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype i = 0; i < data.size(); ++i) {
        *out++ = digits[in[i] >> 4];
        *out++ = digits[in[i] & 15];
        if (i % lineBytes == lineBytes - 1 || i == data.size() - 1) {
            *out++ = '\r';
            *out++ = '\n';
        }
    }
}

// A kept field: its instruction as it was read, and its result from the document's text.
void Writer::openKeptField(const QByteArray &prefix, int id) {
    beforeField_ = cur_;
    body_.append(prefix);
    // The result starts from plain properties: words in the kept part before it are not its.
    body_.append("{\\fldrslt{\\plain");
    cur_ = CharProps{};
    needSpace_ = true;
    openPrefix_ = prefix;
    openId_ = id;
}

// Ends a field's result and the field; what the result changed ends with its groups.
void Writer::endField(const CharProps &before) {
    body_.append("}}}");
    cur_ = before;
    needSpace_ = false;
}

void Writer::closeKeptField() {
    if (openPrefix_.isEmpty())
        return;
    endField(beforeField_);
    openPrefix_.clear();
    openId_ = -1;
    openFieldSpans_ = false;
}

void Writer::openLink(const QString &href) {
    beforeLink_ = cur_;
    body_.append("{\\field{\\*\\fldinst{HYPERLINK ");
    QString target = href;
    if (target.startsWith(u'#')) {
        // A place in the same document.
        body_.append("\\\\l ");
        target.remove(0, 1);
    }
    body_.append('"');
    target.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    needSpace_ = false;
    text(target, body_);
    body_.append("\"}}{\\fldrslt{");
    needSpace_ = false;
    openLink_ = href;
}

void Writer::closeLink() {
    if (openLink_.isEmpty())
        return;
    endField(beforeLink_);
    openLink_.clear();
}

void Writer::writeFragment(const QTextFragment &frag, qsizetype position) {
    const Format &f = formatAt(frag.charFormatIndex());
    const QStringView s = QStringView(text_).sliced(position, frag.length());
    if (f.prefix != openPrefix_ || f.fieldId != openId_) {
        closeLink();
        closeKeptField();
        if (!f.prefix.isEmpty()) {
            // The text of the field's parent group is the result's, so that a reader that
            // takes the field's look from around it (SYMBOL) sees the same.
            if (!f.image)
                switchTo(firstProps(f, s));
            openKeptField(f.prefix, f.fieldId);
        }
    }
    if (f.href != openLink_) {
        closeLink();
        if (!f.href.isEmpty()) {
            if (!f.image)
                switchTo(firstProps(f, s));
            openLink(f.href);
        }
    }
    if (f.image) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s.at(i) == QChar::ObjectReplacementCharacter)
                writeImage(f.imageFormat);
        }
        return;
    }
    QStringView rest = s;
    if (!f.number.isEmpty() && rest.startsWith(f.number)) {
        // The footnote's automatic number, as Word and LibreOffice number it.
        switchTo(firstProps(f, rest));
        word("\\chftn");
        rest = rest.sliced(f.number.size());
    }
    writeText(f, rest);
}

void Writer::writeBlock(const QTextBlock &block, bool inTable, bool last, const QTextBlock &next) {
    const int key = inTable ? -1 - block.blockFormatIndex() : block.blockFormatIndex();
    auto words = paraWords_.find(key);
    if (words == paraWords_.end()) {
        QByteArray w;
        rtf::AppendParaWords(block.blockFormat(), inTable, w);
        words = paraWords_.insert(key, w);
    }
    body_.append(*words);
    needSpace_ = true;
    // Fragments follow each other: each starts where the last ended. Blocks mostly follow
    // each other too, and a block's position is a walk through the document's tree.
    qsizetype position = lastBlock_.isValid() && lastBlock_.next() == block
                             ? lastBlockEnd_
                             : qsizetype(block.position());
    lastBlock_ = block;
    lastBlockEnd_ = position + block.length();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (frag.isValid()) {
            writeFragment(frag, position);
            position += frag.length();
        }
    }
    closeLink();
    bool closeAfterMark = false;
    if (!openPrefix_.isEmpty()) {
        // A field's result may hold paragraphs: it goes on when the next one starts in it.
        // The last paragraph of a result over several ends inside it, where the words of
        // that paragraph were written.
        bool goesOn = false;
        if (next.isValid() && !(inTable && last)) {
            const QTextBlock::iterator first = next.begin();
            if (!first.atEnd()) {
                const Format &f = formatAt(first.fragment().charFormatIndex());
                goesOn = f.prefix == openPrefix_ && f.fieldId == openId_;
            }
        }
        if (goesOn)
            openFieldSpans_ = true;
        else if (openFieldSpans_)
            closeAfterMark = true;
        else
            closeKeptField();
    }
    if (inTable && last) {
        body_.append("\\cell\r\n");
    } else {
        body_.append("\\par\r\n");
    }
    needSpace_ = false;
    if (closeAfterMark)
        closeKeptField();
}

void Writer::writeFrame(const QTextFrame *frame) {
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
        } else {
            QTextFrame::iterator after = it;
            ++after;
            const QTextBlock next =
                !after.atEnd() && !after.currentFrame() ? after.currentBlock() : QTextBlock();
            writeBlock(it.currentBlock(), false, false, next);
        }
    }
}

void Writer::writeTable(const QTextTable *table) {
    const int rows = table->rows();
    const int cols = table->columns();
    // Columns share the width of a page's text.
    const int width = 9638 / std::max(cols, 1);
    for (int r = 0; r < rows; ++r) {
        body_.append("\\trowd\\trgaph108");
        for (int c = 0; c < cols; ++c) {
            body_.append(
                "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                "\\clbrdrr\\brdrs\\brdrw10\\cellx");
            body_.append(QByteArray::number(width * (c + 1)));
        }
        body_.append("\r\n");
        needSpace_ = true;
        for (int c = 0; c < cols; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c) {
                // Covered by a spanning cell: an empty cell keeps the grid.
                word("\\pard\\intbl");
                body_.append("\\cell\r\n");
                needSpace_ = false;
                continue;
            }
            // The cell's blocks; the last one ends with \cell instead of \par.
            QList<QTextBlock> blocks;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                if (QTextFrame *child = it.currentFrame()) {
                    QTextBlock b = child->firstCursorPosition().block();
                    const int end = child->lastPosition();
                    while (b.isValid() && b.position() <= end) {
                        blocks.append(b);
                        b = b.next();
                    }
                } else {
                    blocks.append(it.currentBlock());
                }
            }
            if (blocks.isEmpty()) {
                word("\\pard\\intbl");
                body_.append("\\cell\r\n");
                needSpace_ = false;
            }
            for (qsizetype i = 0; i < blocks.size(); ++i) {
                const bool last = i + 1 == blocks.size();
                writeBlock(blocks.at(i), true, last, last ? QTextBlock() : blocks.at(i + 1));
            }
        }
        body_.append("\\row\r\n");
        needSpace_ = false;
    }
}

// The font table: a kept table's entries by their indexes, then those this writer adds. The
// entries are written anew from what was read of them, so that a damaged table cannot take
// the added entries for something else.
QByteArray Writer::fontTable() {
    QByteArray out = "{\\fonttbl";
    auto entry = [&out](int index, int charset, int codePage, QString name) {
        out.append("{\\f");
        out.append(QByteArray::number(index));
        out.append("\\fnil");
        if (charset >= 0) {
            out.append("\\fcharset");
            out.append(QByteArray::number(charset));
        }
        if (codePage > 0 && codePage != rtf::CodePageOfCharset(charset) &&
            !rtf::CodePageName(codePage).isEmpty()) {
            out.append("\\cpg");
            out.append(QByteArray::number(codePage));
        }
        out.append(' ');
        // Outside ASCII as \uN, which reads the same in every entry's code page.
        name.remove(u';');
        for (const QChar c : std::as_const(name)) {
            if (c.unicode() >= 0x20 && c.unicode() < 0x80) {
                if (c == u'\\' || c == u'{' || c == u'}')
                    out.append('\\');
                out.append(char(c.unicode()));
            } else if (c.unicode() >= 0x20 || c == u'\t') {
                out.append("\\u");
                out.append(QByteArray::number(int(qint16(c.unicode()))));
                out.append('?');
            }
        }
        out.append(";}");
    };
    struct Entry {
        int index, charset, codePage;
        QString name;
    };
    std::vector<Entry> entries;
    for (const QString &e : std::as_const(keptFonts_)) {
        entries.push_back({e.section(u'\t', 0, 0).toInt(), e.section(u'\t', 1, 1).toInt(),
                           e.section(u'\t', 2, 2).toInt(), e.section(u'\t', 3)});
    }
    for (const Font &f : fonts_)
        entries.push_back({f.index, f.symbol ? 2 : WriteCharset, 0, f.family});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.index < b.index; });
    for (const Entry &e : entries)
        entry(e.index, e.charset, e.codePage, e.name);
    out.append('}');
    return out;
}

QByteArray Writer::colorTable() const {
    QByteArray out = "{\\colortbl ";
    for (const QColor &c : colors_) {
        if (c.isValid()) {
            out.append("\\red");
            out.append(QByteArray::number(c.red()));
            out.append("\\green");
            out.append(QByteArray::number(c.green()));
            out.append("\\blue");
            out.append(QByteArray::number(c.blue()));
        }
        out.append(';');
    }
    out.append('}');
    return out;
}

QByteArray Writer::run() {
    readKeptTables();
    const QFont defaultFont = doc_->defaultFont();
    const double pt = defaultFont.pointSizeF();
    defaultFsHalf_ = pt > 0 ? int(std::lround(pt * 2)) : 24;
    defaultFamily_ = defaultFont.family();
    // What text starts with: RTF's default size, and in a document of Quillo's own \deff0,
    // the default font's entry; a kept font table names its fonts from the first run on.
    if (!kept_)
        textFontIndex();
    cur_.font = kept_ ? INT_MIN : 0;
    cur_.fsHalf = rtf::DefaultHalfPoints;
    body_.reserve(doc_->characterCount() * 4 + 1024);
    text_ = doc_->toRawText();
    allFormats_ = doc_->allFormats();
    writeFrame(doc_->rootFrame());

    QByteArray out;
    out.reserve(body_.size() + keptPrologue_.size() + 64 * keptFonts_.size() + 1024);
    out.append("{\\rtf1\\ansi\\ansicpg");
    out.append(QByteArray::number(kept_ ? keptCodePage_ : WriteCodePage));
    if (!kept_ || keptDefaultFont_ >= 0) {
        out.append("\\deff");
        out.append(QByteArray::number(kept_ ? keptDefaultFont_ : 0));
    }
    out.append("\\deflang1049\\uc1");
    out.append(fontTable());
    out.append("\r\n");
    out.append(colorTable());
    out.append("\r\n{\\*\\generator Quillo;}");
    out.append(keptPrologue_);
    out.append("\\viewkind4\\uc1\r\n");
    out.append(body_);
    out.append("}\r\n");
    return out;
}

} // namespace

QByteArray WriteRtf(const QTextDocument *doc) {
    if (!doc)
        return {};
    Writer writer(doc);
    return writer.run();
}
