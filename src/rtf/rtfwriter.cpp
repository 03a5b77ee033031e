#include "rtfwriter.h"

#include "rtfcharprops.h"
#include "rtfformat.h"
#include "rtfparaprops.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <cmath>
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
    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable, bool last);
    void writeFragmentText(const QString &text, qsizetype from, qsizetype to);
    void writeImage(const QTextImageFormat &format);
    void switchTo(const CharProps &p);
    CharProps propsOf(const QTextCharFormat &f);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &c);
    void text(QStringView s, QByteArray &out);
    void word(const char *w) {
        body_.append(w);
        needSpace_ = true;
    }

    const QTextDocument *doc_;
    const std::array<uchar, 65536> &bytes_;
    QByteArray body_;
    bool needSpace_ = false;
    CharProps cur_;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
    int defaultFsHalf_ = 24;
    QString openLink_;
    CharProps beforeLink_;
};

int Writer::fontIndex(const QString &family) {
    auto it = fontIndex_.constFind(family);
    if (it != fontIndex_.constEnd())
        return *it;
    const int i = int(fonts_.size());
    fonts_.append(family);
    fontIndex_.insert(family, i);
    return i;
}

int Writer::colorIndex(const QColor &c) {
    const QRgb rgb = c.rgb() | 0xFF000000u;
    auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
        return *it;
    colors_.append(rgb);
    const int i = int(colors_.size()); // index 0 is the automatic colour
    colorIndex_.insert(rgb, i);
    return i;
}

CharProps Writer::propsOf(const QTextCharFormat &f) {
    rtf::TableRefs refs;
    CharProps p = rtf::CharPropsOf(f, defaultFsHalf_, &refs);
    p.font = refs.family.isEmpty() ? 0 : fontIndex(refs.family);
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

// Appends text as RTF: ASCII as it is, characters of the code page as \'hh, others as \uN with
// "?" for readers that do not know \u.
void Writer::text(QStringView s, QByteArray &out) {
    static const char hex[] = "0123456789abcdef";
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c < 0x80) {
            if (needSpace_) {
                // Separates the last control word from text that could extend it.
                const bool ambiguous = c == ' ' || (c >= '0' && c <= '9') ||
                                       (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
                if (ambiguous)
                    out.append(' ');
                needSpace_ = false;
            }
            if (c == '\\' || c == '{' || c == '}')
                out.append('\\');
            out.append(char(c));
            continue;
        }
        needSpace_ = false;
        switch (c) {
        case u'\t':
            out.append("\\tab ");
            continue;
        case 0x2028: // line separator
        case u'\n':
            out.append("\\line ");
            continue;
        case 0x00A0:
            out.append("\\~");
            continue;
        case 0x00AD:
            out.append("\\-");
            continue;
        case 0x2011:
            out.append("\\_");
            continue;
        default:
            break;
        }
        if (c < 0x20 || c == 0xFFFC || c == 0x2029)
            continue;
        const uchar b = bytes_[c];
        if (b) {
            out.append("\\'");
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        } else {
            out.append("\\u");
            out.append(QByteArray::number(int(qint16(c))));
            out.append('?');
        }
    }
}

void Writer::writeFragmentText(const QString &s, qsizetype from, qsizetype to) {
    text(QStringView(s).sliced(from, to - from), body_);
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

void Writer::writeImage(const QTextImageFormat &format) {
    const QByteArray original = format.property(RtfOriginalPicture).toByteArray();
    if (!original.isEmpty()) {
        body_.append(original);
        needSpace_ = false;
        return;
    }
    const QImage image = ImageOf(doc_, format.name());
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const double w = format.width() > 0 ? format.width() : image.width();
    const double h = format.height() > 0 ? format.height() : image.height();
    body_.append("{\\pict\\pngblip\\picw");
    body_.append(QByteArray::number(image.width()));
    body_.append("\\pich");
    body_.append(QByteArray::number(image.height()));
    body_.append("\\picwgoal");
    body_.append(QByteArray::number(qRound(w * rtf::TwipsPerPixel)));
    body_.append("\\pichgoal");
    body_.append(QByteArray::number(qRound(h * rtf::TwipsPerPixel)));
    body_.append("\r\n");
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        body_.append(hex.constData() + i, std::min<qsizetype>(128, hex.size() - i));
        body_.append("\r\n");
    }
    body_.append('}');
    needSpace_ = false;
}

void Writer::writeBlock(const QTextBlock &block, bool inTable, bool last) {
    rtf::AppendParaWords(block.blockFormat(), inTable, body_);
    needSpace_ = true;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat cf = frag.charFormat();
        const QString href = cf.isAnchor() ? cf.anchorHref() : QString();
        if (href != openLink_) {
            if (!openLink_.isEmpty()) {
                body_.append("}}}");
                cur_ = beforeLink_;
                needSpace_ = false;
                openLink_.clear();
            }
            if (!href.isEmpty()) {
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
        }
        const QString s = frag.text();
        if (cf.isImageFormat()) {
            const QTextImageFormat img = cf.toImageFormat();
            for (qsizetype i = 0; i < s.size(); ++i) {
                if (s.at(i) == QChar::ObjectReplacementCharacter)
                    writeImage(img);
            }
            continue;
        }
        switchTo(propsOf(cf));
        writeFragmentText(s, 0, s.size());
    }
    if (!openLink_.isEmpty()) {
        body_.append("}}}");
        cur_ = beforeLink_;
        openLink_.clear();
    }
    if (inTable && last) {
        body_.append("\\cell\r\n");
    } else {
        body_.append("\\par\r\n");
    }
    needSpace_ = false;
}

void Writer::writeFrame(const QTextFrame *frame) {
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
        } else {
            writeBlock(it.currentBlock(), false, false);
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
            for (qsizetype i = 0; i < blocks.size(); ++i)
                writeBlock(blocks.at(i), true, i + 1 == blocks.size());
        }
        body_.append("\\row\r\n");
        needSpace_ = false;
    }
}

QByteArray Writer::run() {
    const QFont defaultFont = doc_->defaultFont();
    const double pt = defaultFont.pointSizeF();
    defaultFsHalf_ = pt > 0 ? int(std::lround(pt * 2)) : 24;
    fontIndex(defaultFont.family());
    // What text starts with: \deff0 and RTF's default size.
    cur_.font = 0;
    cur_.fsHalf = rtf::DefaultHalfPoints;
    body_.reserve(doc_->characterCount() * 2 + 1024);
    writeFrame(doc_->rootFrame());

    QByteArray out;
    out.reserve(body_.size() + 1024);
    out.append("{\\rtf1\\ansi\\ansicpg");
    out.append(QByteArray::number(WriteCodePage));
    out.append("\\deff0\\deflang1049\\uc1{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        out.append("{\\f");
        out.append(QByteArray::number(i));
        out.append("\\fnil\\fcharset");
        out.append(QByteArray::number(WriteCharset));
        out.append(' ');
        needSpace_ = false;
        QString name = fonts_.at(i);
        name.remove(u';');
        text(name, out);
        out.append(";}");
    }
    out.append("}\r\n{\\colortbl ;");
    for (QRgb c : colors_) {
        out.append("\\red");
        out.append(QByteArray::number(qRed(c)));
        out.append("\\green");
        out.append(QByteArray::number(qGreen(c)));
        out.append("\\blue");
        out.append(QByteArray::number(qBlue(c)));
        out.append(';');
    }
    out.append("}\r\n{\\*\\generator Quillo;}\\viewkind4\\uc1\r\n");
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
