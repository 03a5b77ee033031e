#include "rtfreader.h"

#include "rtfformat.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Groups nested deeper than this are still matched but no longer get their own state:
// a damaged or hostile file cannot make the reader's memory grow with its nesting.
constexpr int MaxStateDepth = 4000;
// Display sizes of pictures are kept within this many pixels.
constexpr double MaxPictureExtent = 20000;

enum class Dest : quint8 { Text, FontTable, ColorTable, FieldInst, Pict, Ignore };

struct CharState {
    int font = -1; // -1: the document's default font
    int fsHalf = 24;
    int fg = 0; // colour table index, 0: automatic
    int bg = 0;
    int href = -1; // index into the reader's link list
    qint8 valign = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    int align = 0;                              // 0 left, 1 centre, 2 right, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0; // twips
    int sl = 0;                                 // line spacing: twips, or 240ths of a line
    bool slmult = false;
    int itap = 0;
    bool intbl = false;
    bool rtl = false;
    bool inTable() const { return intbl || itap > 0; }
    bool operator==(const ParaState &) const = default;
};

struct State {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
    int field = -1;
    qsizetype groupStart = 0; // offset of the group's "{"
    bool fieldOwner = false;
    bool pictOwner = false;
    bool upr = false;
    bool ignorable = false; // "\*" seen: skip unless the destination is known
    bool atStart = true;    // no control word read yet in this group
};

struct Font {
    QString name;
    int charset = -1;
    int codePage = 0;
};

struct Field {
    QString inst;
    Dest outer = Dest::Text;
};

struct Picture {
    qsizetype start = 0;
    enum Kind { None, Png, Jpeg, Dib, WBitmap, Meta } kind = None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    int bitsPixel = 1, widthBytes = 0;
    QByteArray hex;
    QByteArray bin;
};

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Para {
    ParaState ps;
    std::vector<Run> runs;
};

using Cell = std::vector<Para>;

enum Kw : int {
    KwNone,
    // destinations
    KwFontTbl,
    KwColorTbl,
    KwSkipDest,
    KwField,
    KwFldInst,
    KwFldRslt,
    KwPict,
    KwShpPict,
    KwUpr,
    KwUd,
    // document
    KwAnsi,
    KwMac,
    KwPc,
    KwPca,
    KwAnsiCpg,
    KwDeff,
    KwUc,
    KwU,
    KwBin,
    // font and colour tables
    KwFCharset,
    KwCpg,
    KwRed,
    KwGreen,
    KwBlue,
    // characters
    KwPar,
    KwLine,
    KwTab,
    KwChar, // a fixed character, see charOfKeyword
    KwCell,
    KwRow,
    KwNestCell,
    KwNestRow,
    KwTrowd,
    KwCellx,
    // character properties
    KwPlain,
    KwF,
    KwFs,
    KwB,
    KwI,
    KwUl,
    KwUlNone,
    KwStrike,
    KwCf,
    KwCb,
    KwHighlight,
    KwSuper,
    KwSub,
    KwNoSuperSub,
    KwUp,
    KwDn,
    // paragraph properties
    KwPard,
    KwQl,
    KwQc,
    KwQr,
    KwQj,
    KwLi,
    KwRi,
    KwFi,
    KwSb,
    KwSa,
    KwSl,
    KwSlMult,
    KwIntbl,
    KwItap,
    KwRtlPar,
    KwLtrPar,
    // picture properties
    KwPngBlip,
    KwJpegBlip,
    KwDib,
    KwWBitmap,
    KwMeta,
    KwPicW,
    KwPicH,
    KwPicWGoal,
    KwPicHGoal,
    KwPicScaleX,
    KwPicScaleY,
    KwWbmBitsPixel,
    KwWbmWidthBytes,
};

struct KeywordInfo {
    Kw kw;
    char16_t ch;
};

const std::unordered_map<std::string_view, KeywordInfo> &Keywords() {
    static const std::unordered_map<std::string_view, KeywordInfo> table = [] {
        std::unordered_map<std::string_view, KeywordInfo> t;
        auto add = [&t](std::string_view w, Kw kw, char16_t ch = 0) { t[w] = {kw, ch}; };
        add("fonttbl", KwFontTbl);
        add("colortbl", KwColorTbl);
        // Non-text destinations: their content is not part of the document's text.
        for (auto w : {"stylesheet", "info",
                       "header",     "headerl",
                       "headerr",    "headerf",
                       "footer",     "footerl",
                       "footerr",    "footerf",
                       "footnote",   "annotation",
                       "listtable",  "listoverridetable",
                       "revtbl",     "rsidtbl",
                       "xmlnstbl",   "filetbl",
                       "nonshppict", "objdata",
                       "themedata",  "colorschememapping",
                       "datastore",  "latentstyles",
                       "pgdsctbl",   "generator",
                       "fldtype",    "xe",
                       "tc",         "txe",
                       "private",    "pntxta",
                       "pntxtb",     "template",
                       "author",     "operator",
                       "title",      "subject",
                       "keywords",   "comment",
                       "doccomm",    "bkmkstart",
                       "bkmkend",    "atnid",
                       "atnauthor",  "atrfstart",
                       "atrfend",    "mmathPr",
                       "userprops",  "docvar",
                       "ftnsep",     "ftnsepc",
                       "ftncn",      "aftnsep",
                       "aftnsepc",   "aftncn",
                       "shpinst",    "picprop",
                       "blipuid"}) {
            add(w, KwSkipDest);
        }
        add("field", KwField);
        add("fldinst", KwFldInst);
        add("fldrslt", KwFldRslt);
        add("pict", KwPict);
        add("shppict", KwShpPict);
        add("upr", KwUpr);
        add("ud", KwUd);
        add("ansi", KwAnsi);
        add("mac", KwMac);
        add("pc", KwPc);
        add("pca", KwPca);
        add("ansicpg", KwAnsiCpg);
        add("deff", KwDeff);
        add("uc", KwUc);
        add("u", KwU);
        add("bin", KwBin);
        add("fcharset", KwFCharset);
        add("cpg", KwCpg);
        add("red", KwRed);
        add("green", KwGreen);
        add("blue", KwBlue);
        add("par", KwPar);
        add("sect", KwPar);
        add("page", KwPar);
        add("line", KwLine);
        add("tab", KwTab);
        add("emdash", KwChar, 0x2014);
        add("endash", KwChar, 0x2013);
        add("bullet", KwChar, 0x2022);
        add("lquote", KwChar, 0x2018);
        add("rquote", KwChar, 0x2019);
        add("ldblquote", KwChar, 0x201C);
        add("rdblquote", KwChar, 0x201D);
        add("emspace", KwChar, 0x2003);
        add("enspace", KwChar, 0x2002);
        add("qmspace", KwChar, 0x2005);
        add("zwj", KwChar, 0x200D);
        add("zwnj", KwChar, 0x200C);
        add("ltrmark", KwChar, 0x200E);
        add("rtlmark", KwChar, 0x200F);
        add("cell", KwCell);
        add("row", KwRow);
        add("nestcell", KwNestCell);
        add("nestrow", KwNestRow);
        add("trowd", KwTrowd);
        add("cellx", KwCellx);
        add("plain", KwPlain);
        add("f", KwF);
        add("fs", KwFs);
        add("b", KwB);
        add("i", KwI);
        for (auto w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                       "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                       "ululdbwave", "ulw", "ulwave"}) {
            add(w, KwUl);
        }
        add("ulnone", KwUlNone);
        add("strike", KwStrike);
        add("striked", KwStrike);
        add("cf", KwCf);
        add("cb", KwCb);
        add("chcbpat", KwCb);
        add("highlight", KwHighlight);
        add("super", KwSuper);
        add("sub", KwSub);
        add("nosupersub", KwNoSuperSub);
        add("up", KwUp);
        add("dn", KwDn);
        add("pard", KwPard);
        add("ql", KwQl);
        add("qc", KwQc);
        add("qr", KwQr);
        add("qj", KwQj);
        add("qd", KwQj);
        add("li", KwLi);
        add("lin", KwLi);
        add("ri", KwRi);
        add("rin", KwRi);
        add("fi", KwFi);
        add("sb", KwSb);
        add("sa", KwSa);
        add("sl", KwSl);
        add("slmult", KwSlMult);
        add("intbl", KwIntbl);
        add("itap", KwItap);
        add("rtlpar", KwRtlPar);
        add("ltrpar", KwLtrPar);
        add("pngblip", KwPngBlip);
        add("jpegblip", KwJpegBlip);
        add("dibitmap", KwDib);
        add("wbitmap", KwWBitmap);
        add("wmetafile", KwMeta);
        add("emfblip", KwMeta);
        add("macpict", KwMeta);
        add("pmmetafile", KwMeta);
        add("picw", KwPicW);
        add("pich", KwPicH);
        add("picwgoal", KwPicWGoal);
        add("pichgoal", KwPicHGoal);
        add("picscalex", KwPicScaleX);
        add("picscaley", KwPicScaleY);
        add("wbmbitspixel", KwWbmBitsPixel);
        add("wbmwidthbytes", KwWbmWidthBytes);
        return t;
    }();
    return table;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The target of a HYPERLINK field instruction, or an empty string for other fields. Field
// arguments escape a quote or backslash with a backslash; \l names an anchor in the target.
QString HyperlinkTarget(const QString &inst) {
    QString s = inst.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString url;
    QString anchor;
    bool haveUrl = false;
    bool nextIsAnchor = false;
    qsizetype i = 9;
    while (i < s.size()) {
        if (s.at(i).isSpace()) {
            ++i;
            continue;
        }
        QString token;
        const bool quoted = s.at(i) == u'"';
        if (quoted)
            ++i;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (quoted ? c == u'"' : c.isSpace())
                break;
            if (c == u'\\' && i + 1 < s.size() && (s.at(i + 1) == u'\\' || s.at(i + 1) == u'"')) {
                token += s.at(i + 1);
                i += 2;
                continue;
            }
            token += c;
            ++i;
        }
        if (quoted)
            ++i; // the closing quote
        if (!quoted && token.startsWith(u'\\')) {
            nextIsAnchor = token == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor) {
            anchor = token;
            nextIsAnchor = false;
        } else if (!haveUrl) {
            url = token;
            haveUrl = true;
        }
    }
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

class Reader {
public:
    Reader(const QByteArray &data, QTextDocument *doc) : data_(data), doc_(doc), cur_(doc) {}
    void run();

private:
    // Input.
    void controlWord();
    void controlSymbol(char c);
    void hexByte();
    void textRun();
    void skipGroup();
    void skipToGroupEnd();
    void openGroup();
    void closeGroup();
    void keyword(std::string_view word, bool hasParam, int param);
    void destination(Kw kw);

    // Text.
    int codePage() const;
    void addBytes(const char *p, qsizetype n);
    void addChar(char16_t c);
    void addText(QStringView s);
    void addLatin1(QLatin1StringView s);
    bool startText();
    void flushBytes();
    void flushText();
    QTextCharFormat charFormat(const CharState &cs);
    QTextBlockFormat blockFormat(const ParaState &ps) const;
    const std::array<char16_t, 256> &singleByteTable(int cp);

    // Output.
    void output(const QString &text, const QTextCharFormat &format, const ParaState &ps);
    void paragraphBreak();
    void cellEnd();
    void finishCell();
    void rowEnd();
    void emitRow();
    void leaveTable();
    void applyBlockFormat(const ParaState &ps);
    void finishPicture();

    State &top() { return stack_.back(); }

    const QByteArray &data_;
    QTextDocument *doc_;
    QTextCursor cur_;
    qsizetype pos_ = 0;
    std::vector<State> stack_;
    int overflowDepth_ = 0;
    int ucSkip_ = 0;

    // Document tables.
    QHash<int, Font> fonts_;
    int fontEntry_ = -1;
    QString fontName_;
    int defaultFont_ = -1;
    int docCodePage_ = 1252;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;
    std::vector<Field> fields_;
    std::vector<QString> links_;
    Picture pict_;
    int pictCount_ = 0;
    QImage placeholder_;
    // Decoded pictures of one document share this many bytes; pictures beyond it are kept
    // undecoded, so a small file cannot claim unbounded memory.
    qint64 pixelBudget_ = qint64(1) << 30;
    QHash<int, std::array<char16_t, 256>> tables_;
    const std::array<char16_t, 256> *cpTable_ = nullptr;
    int cpTableCodePage_ = -1;

    // Pending text of one run.
    QByteArray bytes_;
    int bytesCodePage_ = 0;
    QString text_;
    CharState textChar_;
    ParaState textPara_;
    bool surrogates_ = false;
    CharState builtChar_;
    QTextCharFormat builtFormat_;
    bool builtValid_ = false;

    // Output position.
    bool pendingBreak_ = false;
    ParaState blockPs_;
    bool blockPsValid_ = true;
    bool blockHasContent_ = false;
    ParaState lastPara_;
    QTextTable *table_ = nullptr;
    int cellxCount_ = 0;
    Cell cell_;
    std::vector<Cell> row_;
};

void Reader::run() {
    stack_.reserve(64);
    stack_.push_back(State{});
    stack_.back().atStart = false;
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    // The outermost "{" opens the document's group.
    while (pos_ < n && d[pos_] != '{')
        ++pos_;
    while (pos_ < n) {
        const char c = d[pos_];
        if (c == '{') {
            openGroup();
        } else if (c == '}') {
            closeGroup();
            if (stack_.size() == 1 && overflowDepth_ == 0)
                break; // the document's group is closed; anything after it is not RTF
        } else if (c == '\\') {
            if (pos_ + 1 >= n) {
                ++pos_;
            } else if (IsLetter(d[pos_ + 1])) {
                controlWord();
            } else if (d[pos_ + 1] == '\'') {
                hexByte();
            } else {
                const char sym = d[pos_ + 1];
                pos_ += 2;
                controlSymbol(sym);
            }
        } else if (c == '\r' || c == '\n') {
            ++pos_;
        } else {
            textRun();
        }
    }
    flushText();
    leaveTable();
    // A last paragraph without \par: the properties its text was written with.
    if (blockHasContent_)
        applyBlockFormat(lastPara_);
}

void Reader::openGroup() {
    flushBytes();
    ucSkip_ = 0;
    if (top().upr) {
        // \upr holds an ANSI form and a Unicode form in {\*\ud ...}: only the latter is read.
        QByteArrayView rest(data_.constData() + pos_ + 1, data_.size() - pos_ - 1);
        if (!rest.startsWith("\\*\\ud") || IsLetter(rest.size() > 5 ? rest.at(5) : ' ')) {
            skipGroup();
            return;
        }
    }
    ++pos_;
    if (int(stack_.size()) >= MaxStateDepth) {
        ++overflowDepth_;
        return;
    }
    State s = top();
    s.fieldOwner = false;
    s.pictOwner = false;
    s.upr = false;
    s.ignorable = false;
    s.atStart = true;
    s.groupStart = pos_ - 1;
    stack_.push_back(s);
}

void Reader::closeGroup() {
    ++pos_;
    flushBytes();
    ucSkip_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.size() <= 1)
        return;
    const State s = stack_.back();
    stack_.pop_back();
    if (s.pictOwner)
        finishPicture();
    if (s.dest == Dest::FontTable && fontEntry_ >= 0 && !fontName_.isEmpty()) {
        // A font entry without its closing ";".
        Font &f = fonts_[fontEntry_];
        if (f.name.isEmpty())
            f.name = fontName_.trimmed();
        fontName_.clear();
    }
}

void Reader::skipGroup() {
    // pos_ is at "{": move past its matching "}".
    ++pos_;
    skipToGroupEnd();
    if (pos_ < data_.size())
        ++pos_;
}

void Reader::skipToGroupEnd() {
    // Moves to the "}" closing the current group (or the end of the data), without reading.
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    qint64 depth = 0;
    while (pos_ < n) {
        const char c = d[pos_];
        if (c == '{') {
            ++depth;
            ++pos_;
        } else if (c == '}') {
            if (depth == 0)
                return;
            --depth;
            ++pos_;
        } else if (c == '\\') {
            if (pos_ + 4 < n && d[pos_ + 1] == 'b' && d[pos_ + 2] == 'i' && d[pos_ + 3] == 'n' &&
                !IsLetter(d[pos_ + 4])) {
                // \binN: N raw bytes follow that may hold braces.
                qsizetype p = pos_ + 4;
                qint64 count = 0;
                while (p < n && d[p] >= '0' && d[p] <= '9') {
                    count = std::min<qint64>(count * 10 + (d[p] - '0'), n);
                    ++p;
                }
                if (p < n && d[p] == ' ')
                    ++p;
                pos_ = std::min<qint64>(n, p + count);
            } else {
                pos_ += 2;
            }
        } else {
            ++pos_;
        }
    }
    pos_ = n;
}

void Reader::controlWord() {
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    qsizetype p = pos_ + 1;
    const qsizetype start = p;
    while (p < n && IsLetter(d[p]))
        ++p;
    // Control words are at most 32 letters long; longer ones are damage and are ignored.
    std::string_view word(d + start, std::min<qsizetype>(p - start, 40));
    bool hasParam = false;
    bool negative = false;
    qint64 param = 0;
    if (p < n && d[p] == '-' && p + 1 < n && d[p + 1] >= '0' && d[p + 1] <= '9') {
        negative = true;
        ++p;
    }
    while (p < n && d[p] >= '0' && d[p] <= '9') {
        hasParam = true;
        if (param < 100000000000LL)
            param = param * 10 + (d[p] - '0');
        ++p;
    }
    if (p < n && d[p] == ' ')
        ++p;
    pos_ = p;
    if (negative)
        param = -param;
    param = std::clamp<qint64>(param, -2147483647LL, 2147483647LL);
    keyword(word, hasParam, int(param));
}

void Reader::hexByte() {
    const char *d = data_.constData();
    const qsizetype n = data_.size();
    int hi = pos_ + 2 < n ? HexValue(d[pos_ + 2]) : -1;
    int lo = pos_ + 3 < n ? HexValue(d[pos_ + 3]) : -1;
    top().atStart = false;
    if (hi < 0) {
        pos_ += 2;
        return;
    }
    if (lo < 0) {
        pos_ += 3; // one hex digit: damaged, dropped
        return;
    }
    pos_ += 4;
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    const char b = char(hi * 16 + lo);
    addBytes(&b, 1);
}

void Reader::controlSymbol(char c) {
    State &s = top();
    if (c == '*') {
        s.ignorable = true;
        return;
    }
    s.atStart = false;
    if (ucSkip_ > 0 && c != '\r' && c != '\n') {
        --ucSkip_;
        return;
    }
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        addBytes(&c, 1);
        break;
    }
    case '~':
        addChar(0x00A0);
        break;
    case '_':
        addChar(0x2011);
        break;
    case '-':
        addChar(0x00AD);
        break;
    case '\r':
    case '\n':
        keyword("par", false, 0);
        break;
    case '\t':
        addChar(u'\t');
        break;
    default:
        break; // \: \| and unknown symbols
    }
}

void Reader::textRun() {
    const char *d = data_.constData();
    const qsizetype n = data_.size();
    qsizetype p = pos_;
    top().atStart = false;
    while (p < n) {
        const char c = d[p];
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
            break;
        ++p;
    }
    const char *start = d + pos_;
    qsizetype len = p - pos_;
    pos_ = p;
    while (ucSkip_ > 0 && len > 0) {
        --ucSkip_;
        ++start;
        --len;
    }
    if (len > 0)
        addBytes(start, len);
}

int Reader::codePage() const {
    const State &s = stack_.back();
    int f = s.dest == Dest::FontTable ? fontEntry_ : (s.ch.font >= 0 ? s.ch.font : defaultFont_);
    auto it = fonts_.constFind(f);
    if (it != fonts_.constEnd() && it->codePage > 0)
        return it->codePage;
    return docCodePage_;
}

const std::array<char16_t, 256> &Reader::singleByteTable(int cp) {
    auto it = tables_.find(cp);
    if (it != tables_.end())
        return *it;
    std::array<char16_t, 256> t;
    for (int i = 0; i < 256; ++i)
        t[i] = char16_t(i);
    QStringDecoder decoder(rtf::CodePageName(cp).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252");
    if (decoder.isValid()) {
        for (int i = 0x80; i < 256; ++i) {
            const char b = char(i);
            QString s = decoder.decode(QByteArrayView(&b, 1));
            decoder.resetState();
            t[i] = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
        }
    }
    return *tables_.insert(cp, t);
}

void Reader::addBytes(const char *p, qsizetype n) {
    State &s = top();
    if (s.dest == Dest::Pict) {
        for (qsizetype i = 0; i < n; ++i) {
            if (HexValue(p[i]) >= 0)
                pict_.hex.append(p[i]);
        }
        return;
    }
    if (s.dest == Dest::Ignore)
        return;
    const int cp = codePage();
    if (rtf::IsMultiByteCodePage(cp)) {
        if (!bytes_.isEmpty() && bytesCodePage_ != cp)
            flushBytes();
        bytesCodePage_ = cp;
        bytes_.append(p, n);
        return;
    }
    flushBytes();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = uchar(p[i]) >= 0x20 && uchar(p[i]) < 0x80;
    if (ascii) {
        addLatin1(QLatin1StringView(p, n));
        return;
    }
    if (cp != cpTableCodePage_) {
        cpTable_ = &singleByteTable(cp);
        cpTableCodePage_ = cp;
    }
    const auto &table = *cpTable_;
    auto decodeInto = [&table, p, n](QString &out) {
        for (qsizetype i = 0; i < n; ++i) {
            const uchar b = uchar(p[i]);
            if (b == '\t')
                out.append(u'\t');
            else if (b >= 0x20)
                out.append(QChar(table[b]));
        }
    };
    if (startText()) {
        decodeInto(text_);
        return;
    }
    QString s16;
    decodeInto(s16);
    addText(s16);
}

void Reader::flushBytes() {
    if (bytes_.isEmpty())
        return;
    QStringDecoder decoder(rtf::CodePageName(bytesCodePage_).constData());
    QString s = decoder.isValid() ? decoder.decode(bytes_) : QString::fromLatin1(bytes_);
    bytes_.clear();
    s.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
    addText(s);
}

void Reader::addChar(char16_t c) {
    flushBytes();
    addText(QStringView(&c, 1));
}

// Prepares the pending run for text in the current state; false when the state's destination
// is not the document's text.
bool Reader::startText() {
    const State &st = stack_.back();
    if (st.dest != Dest::Text)
        return false;
    if (!text_.isEmpty() && (!(textChar_ == st.ch) || !(textPara_ == st.para)))
        flushText();
    if (text_.isEmpty()) {
        textChar_ = st.ch;
        textPara_ = st.para;
    }
    return true;
}

void Reader::addLatin1(QLatin1StringView s) {
    if (startText())
        text_.append(s);
    else
        addText(QString(s));
}

void Reader::addText(QStringView s) {
    State &st = top();
    switch (st.dest) {
    case Dest::Text:
        startText();
        text_.append(s);
        break;
    case Dest::FontTable:
        for (QChar c : s) {
            if (c == u';') {
                if (fontEntry_ >= 0)
                    fonts_[fontEntry_].name = fontName_.trimmed();
                fontName_.clear();
            } else {
                fontName_.append(c);
            }
        }
        break;
    case Dest::ColorTable:
        for (QChar c : s) {
            if (c == u';') {
                colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colorSet_ = false;
            }
        }
        break;
    case Dest::FieldInst:
        if (st.field >= 0 && fields_[st.field].inst.size() < 65536)
            fields_[st.field].inst.append(s);
        break;
    case Dest::Pict:
    case Dest::Ignore:
        break;
    }
}

QTextCharFormat Reader::charFormat(const CharState &cs) {
    if (builtValid_ && builtChar_ == cs)
        return builtFormat_;
    QTextCharFormat f;
    auto it = fonts_.constFind(cs.font >= 0 ? cs.font : defaultFont_);
    if (it != fonts_.constEnd() && !it->name.isEmpty())
        f.setFontFamilies(QStringList{it->name});
    f.setFontPointSize(cs.fsHalf > 0 ? cs.fsHalf / 2.0 : 12.0);
    if (cs.bold)
        f.setFontWeight(QFont::Bold);
    if (cs.italic)
        f.setFontItalic(true);
    if (cs.underline)
        f.setFontUnderline(true);
    if (cs.strike)
        f.setFontStrikeOut(true);
    if (cs.valign > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (cs.valign < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (cs.fg > 0 && cs.fg < int(colors_.size()) && colors_[cs.fg].isValid())
        f.setForeground(colors_[cs.fg]);
    if (cs.bg > 0 && cs.bg < int(colors_.size()) && colors_[cs.bg].isValid())
        f.setBackground(colors_[cs.bg]);
    if (cs.href >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(links_[cs.href]);
    }
    builtChar_ = cs;
    builtFormat_ = f;
    builtValid_ = true;
    return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState &ps) const {
    QTextBlockFormat f;
    switch (ps.align) {
    case 1:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    }
    // Twips to pixels at 96 dpi.
    if (ps.li)
        f.setLeftMargin(ps.li / 15.0);
    if (ps.ri)
        f.setRightMargin(ps.ri / 15.0);
    if (ps.fi)
        f.setTextIndent(ps.fi / 15.0);
    if (ps.sb)
        f.setTopMargin(ps.sb / 15.0);
    if (ps.sa)
        f.setBottomMargin(ps.sa / 15.0);
    if (ps.sl > 0 && ps.slmult)
        f.setLineHeight(ps.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (ps.sl > 0)
        f.setLineHeight(ps.sl / 15.0, QTextBlockFormat::MinimumHeight);
    else if (ps.sl < 0)
        f.setLineHeight(-ps.sl / 15.0, QTextBlockFormat::FixedHeight);
    if (ps.rtl)
        f.setLayoutDirection(Qt::RightToLeft);
    return f;
}

void Reader::flushText() {
    flushBytes();
    if (text_.isEmpty())
        return;
    if (surrogates_) {
        // A lone half of a surrogate pair is no character.
        for (qsizetype i = 0; i < text_.size(); ++i) {
            QChar c = text_.at(i);
            if (c.isHighSurrogate() && i + 1 < text_.size() && text_.at(i + 1).isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                text_[i] = QChar::ReplacementCharacter;
        }
        surrogates_ = false;
    }
    // Taken out first: output may close a table, which flushes again.
    const QString text = std::move(text_);
    text_.clear();
    output(text, charFormat(textChar_), textPara_);
}

void Reader::applyBlockFormat(const ParaState &ps) {
    ParaState plain = ps;
    plain.intbl = false;
    plain.itap = 0;
    if (blockPsValid_ && blockPs_ == plain)
        return;
    cur_.setBlockFormat(blockFormat(plain));
    blockPs_ = plain;
    blockPsValid_ = true;
}

void Reader::output(const QString &text, const QTextCharFormat &format, const ParaState &ps) {
    if (ps.inTable()) {
        if (cell_.empty())
            cell_.push_back(Para{ps, {}});
        cell_.back().ps = ps;
        std::vector<Run> &runs = cell_.back().runs;
        if (!runs.empty() && runs.back().format == format)
            runs.back().text += text;
        else
            runs.push_back(Run{text, format});
        return;
    }
    leaveTable();
    if (pendingBreak_) {
        cur_.insertBlock();
        pendingBreak_ = false;
    }
    cur_.insertText(text, format);
    blockHasContent_ = true;
    lastPara_ = ps;
}

void Reader::paragraphBreak() {
    flushText();
    const ParaState &ps = top().para;
    if (ps.inTable()) {
        if (cell_.empty())
            cell_.push_back(Para{ps, {}});
        cell_.back().ps = ps;
        cell_.push_back(Para{ps, {}});
        return;
    }
    leaveTable();
    if (pendingBreak_)
        cur_.insertBlock();
    applyBlockFormat(ps);
    pendingBreak_ = true;
    blockHasContent_ = false;
}

void Reader::cellEnd() {
    flushText();
    finishCell();
}

void Reader::finishCell() {
    if (cell_.empty())
        cell_.push_back(Para{top().para, {}});
    row_.push_back(std::move(cell_));
    cell_.clear();
}

void Reader::rowEnd() {
    flushText();
    if (!cell_.empty())
        finishCell();
    emitRow();
}

void Reader::emitRow() {
    if (row_.empty())
        return;
    const int cols = std::max<int>(int(row_.size()), std::min(cellxCount_, 64));
    int r = 0;
    if (!table_) {
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellPadding(3);
        tf.setCellSpacing(0);
        pendingBreak_ = false;
        table_ = cur_.insertTable(1, cols, tf);
    } else {
        r = table_->rows();
        table_->appendRows(1);
        if (cols > table_->columns())
            table_->appendColumns(cols - table_->columns());
    }
    for (int c = 0; c < int(row_.size()); ++c) {
        QTextCursor cc = table_->cellAt(r, c).firstCursorPosition();
        bool first = true;
        for (const Para &p : row_[c]) {
            if (!first)
                cc.insertBlock();
            first = false;
            ParaState plain = p.ps;
            plain.intbl = false;
            plain.itap = 0;
            if (!(plain == ParaState{}))
                cc.setBlockFormat(blockFormat(plain));
            for (const Run &run : p.runs)
                cc.insertText(run.text, run.format);
        }
    }
    row_.clear();
    cur_ = table_->lastCursorPosition();
    cur_.movePosition(QTextCursor::NextBlock);
    blockPsValid_ = false;
    blockHasContent_ = false;
}

void Reader::leaveTable() {
    if (!cell_.empty())
        finishCell();
    emitRow();
    table_ = nullptr;
}

void Reader::destination(Kw kw) {
    State &s = top();
    switch (kw) {
    case KwFontTbl:
        s.dest = Dest::FontTable;
        break;
    case KwColorTbl:
        s.dest = Dest::ColorTable;
        colors_.clear();
        break;
    case KwField:
        if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
            s.field = int(fields_.size());
            fields_.push_back(Field{QString(), s.dest});
            s.fieldOwner = true;
        } else {
            skipToGroupEnd();
        }
        break;
    case KwFldInst:
        if (s.field >= 0) {
            s.dest = Dest::FieldInst;
        } else {
            skipToGroupEnd();
        }
        break;
    case KwFldRslt:
        if (s.field >= 0 && fields_[s.field].outer == Dest::Text) {
            s.dest = Dest::Text;
            const QString url = HyperlinkTarget(fields_[s.field].inst);
            if (!url.isEmpty()) {
                links_.push_back(url);
                s.ch.href = int(links_.size()) - 1;
            }
        } else if (s.field < 0 && s.dest == Dest::Text) {
            // A result without its field: shown as it stands.
        } else {
            skipToGroupEnd();
        }
        break;
    case KwPict:
        if (s.dest == Dest::Text) {
            flushText();
            s.dest = Dest::Pict;
            s.pictOwner = true;
            pict_ = Picture{};
            pict_.start = s.groupStart;
        } else {
            skipToGroupEnd();
        }
        break;
    case KwShpPict:
        // Word's picture for readers that know shapes: read as any group; the \nonshppict
        // copy beside it is skipped.
        break;
    default:
        break;
    }
}

void Reader::keyword(std::string_view word, bool hasParam, int param) {
    State &s = top();
    const auto &table = Keywords();
    auto it = table.find(word);
    const Kw kw = it == table.end() ? KwNone : it->second.kw;
    const bool wasStart = s.atStart;
    s.atStart = false;
    if (s.ignorable && wasStart) {
        // "{\*\word": a destination this reader may not know.
        s.ignorable = false;
        if (kw != KwFldInst && kw != KwShpPict && kw != KwUd && kw != KwPict) {
            skipToGroupEnd();
            return;
        }
    }
    if (kw == KwBin) {
        // Raw bytes: picture data, or skipped.
        const qsizetype count = std::clamp<qint64>(hasParam ? param : 0, 0, data_.size() - pos_);
        if (s.dest == Dest::Pict)
            pict_.bin.append(data_.constData() + pos_, count);
        pos_ += count;
        return;
    }
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    if (kw != KwU && kw != KwNone && kw != KwChar && kw != KwTab)
        flushBytes();
    const int p = hasParam ? param : 0;
    const bool on = !hasParam || param != 0;
    switch (kw) {
    case KwNone:
    case KwBin:
        break;
    case KwFontTbl:
    case KwColorTbl:
    case KwField:
    case KwFldInst:
    case KwFldRslt:
    case KwPict:
    case KwShpPict:
        destination(kw);
        break;
    case KwSkipDest:
        skipToGroupEnd();
        break;
    case KwUpr:
        s.upr = true;
        break;
    case KwUd:
        break;
    case KwAnsi:
        docCodePage_ = 1252;
        break;
    case KwMac:
        docCodePage_ = 10000;
        break;
    case KwPc:
        docCodePage_ = 437;
        break;
    case KwPca:
        docCodePage_ = 850;
        break;
    case KwAnsiCpg:
        if (!rtf::CodePageName(p).isEmpty())
            docCodePage_ = p;
        break;
    case KwDeff:
        defaultFont_ = p;
        break;
    case KwUc:
        s.uc = std::clamp(p, 0, 16);
        break;
    case KwU: {
        int v = p;
        if (v < 0)
            v += 65536;
        if (v > 0 && v <= 0xFFFF) {
            const char16_t c = char16_t(v);
            if (QChar::isSurrogate(c))
                surrogates_ = true;
            if (c >= 0x20 || c == u'\t')
                addChar(c);
        }
        ucSkip_ = s.uc;
        break;
    }
    case KwFCharset:
        if (s.dest == Dest::FontTable && fontEntry_ >= 0) {
            Font &f = fonts_[fontEntry_];
            f.charset = p;
            if (f.codePage == 0 || f.codePage == rtf::CodePageOfCharset(f.charset))
                f.codePage = rtf::CodePageOfCharset(p);
        }
        break;
    case KwCpg:
        if (s.dest == Dest::FontTable && fontEntry_ >= 0 && !rtf::CodePageName(p).isEmpty())
            fonts_[fontEntry_].codePage = p;
        break;
    case KwRed:
        red_ = std::clamp(p, 0, 255);
        colorSet_ = true;
        break;
    case KwGreen:
        green_ = std::clamp(p, 0, 255);
        colorSet_ = true;
        break;
    case KwBlue:
        blue_ = std::clamp(p, 0, 255);
        colorSet_ = true;
        break;
    case KwPar:
        if (s.dest == Dest::Text)
            paragraphBreak();
        break;
    case KwLine:
        addChar(QChar::LineSeparator);
        break;
    case KwTab:
        addChar(u'\t');
        break;
    case KwChar:
        addChar(it->second.ch);
        break;
    case KwCell:
        if (s.dest == Dest::Text) {
            flushText();
            if (!s.para.inTable())
                s.para.intbl = true;
            cellEnd();
        }
        break;
    case KwRow:
        if (s.dest == Dest::Text)
            rowEnd();
        break;
    case KwNestCell:
    case KwNestRow:
        // Cells of a table inside a table become paragraphs of the outer cell.
        if (s.dest == Dest::Text)
            paragraphBreak();
        break;
    case KwTrowd:
        cellxCount_ = 0;
        break;
    case KwCellx:
        ++cellxCount_;
        break;
    case KwPlain:
        s.ch = CharState{};
        break;
    case KwF:
        if (s.dest == Dest::FontTable) {
            if (!fontName_.trimmed().isEmpty() && fontEntry_ >= 0)
                fonts_[fontEntry_].name = fontName_.trimmed();
            fontName_.clear();
            fontEntry_ = p;
            fonts_[p] = Font{};
        } else {
            s.ch.font = p;
        }
        break;
    case KwFs:
        s.ch.fsHalf = hasParam ? std::clamp(p, 2, 3276) : 24;
        break;
    case KwB:
        s.ch.bold = on;
        break;
    case KwI:
        s.ch.italic = on;
        break;
    case KwUl:
        s.ch.underline = on;
        break;
    case KwUlNone:
        s.ch.underline = false;
        break;
    case KwStrike:
        s.ch.strike = on;
        break;
    case KwCf:
        s.ch.fg = std::max(p, 0);
        break;
    case KwCb:
        s.ch.bg = std::max(p, 0);
        break;
    case KwHighlight: // an index into the colour table, as \cb
        s.ch.bg = std::max(p, 0);
        break;
    case KwSuper:
        s.ch.valign = 1;
        break;
    case KwSub:
        s.ch.valign = -1;
        break;
    case KwNoSuperSub:
        s.ch.valign = 0;
        break;
    case KwUp:
        s.ch.valign = p != 0 ? 1 : 0;
        break;
    case KwDn:
        s.ch.valign = p != 0 ? -1 : 0;
        break;
    case KwPard:
        s.para = ParaState{};
        break;
    case KwQl:
        s.para.align = 0;
        break;
    case KwQc:
        s.para.align = 1;
        break;
    case KwQr:
        s.para.align = 2;
        break;
    case KwQj:
        s.para.align = 3;
        break;
    case KwLi:
        s.para.li = std::clamp(p, -31680, 31680);
        break;
    case KwRi:
        s.para.ri = std::clamp(p, -31680, 31680);
        break;
    case KwFi:
        s.para.fi = std::clamp(p, -31680, 31680);
        break;
    case KwSb:
        s.para.sb = std::clamp(p, 0, 31680);
        break;
    case KwSa:
        s.para.sa = std::clamp(p, 0, 31680);
        break;
    case KwSl:
        s.para.sl = std::clamp(p, -31680, 31680);
        break;
    case KwSlMult:
        s.para.slmult = on;
        break;
    case KwIntbl:
        s.para.intbl = on;
        break;
    case KwItap:
        s.para.itap = std::clamp(p, 0, 64);
        break;
    case KwRtlPar:
        s.para.rtl = true;
        break;
    case KwLtrPar:
        s.para.rtl = false;
        break;
    case KwPngBlip:
        pict_.kind = Picture::Png;
        break;
    case KwJpegBlip:
        pict_.kind = Picture::Jpeg;
        break;
    case KwDib:
        pict_.kind = Picture::Dib;
        break;
    case KwWBitmap:
        pict_.kind = Picture::WBitmap;
        break;
    case KwMeta:
        pict_.kind = Picture::Meta;
        break;
    case KwPicW:
        pict_.picw = std::clamp(p, 0, 10000000);
        break;
    case KwPicH:
        pict_.pich = std::clamp(p, 0, 10000000);
        break;
    case KwPicWGoal:
        pict_.goalw = std::clamp(p, 0, 10000000);
        break;
    case KwPicHGoal:
        pict_.goalh = std::clamp(p, 0, 10000000);
        break;
    case KwPicScaleX:
        pict_.scalex = std::clamp(p, 1, 10000);
        break;
    case KwPicScaleY:
        pict_.scaley = std::clamp(p, 1, 10000);
        break;
    case KwWbmBitsPixel:
        pict_.bitsPixel = std::clamp(p, 1, 32);
        break;
    case KwWbmWidthBytes:
        pict_.widthBytes = std::clamp(p, 0, 1 << 20);
        break;
    }
}

// The picture when its decoded size fits the budget, which it then takes from; else null.
QImage DecodeWithin(const QByteArray &bytes, const char *format, qint64 *budget) {
    // Data that is plainly not of its format is not handed to the decoder, which would only
    // complain about it.
    if ((qstrcmp(format, "PNG") == 0 && !bytes.startsWith("\x89PNG")) ||
        (qstrcmp(format, "JPEG") == 0 && !bytes.startsWith("\xFF\xD8")) ||
        (qstrcmp(format, "BMP") == 0 && !bytes.startsWith("BM")))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    const qint64 cost = qint64(std::max(size.width(), 0)) * std::max(size.height(), 0) * 4;
    if (!size.isValid() || cost > *budget)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    *budget -= image.sizeInBytes();
    return image;
}

// A device-independent bitmap as a BMP file Qt can load.
QImage DibToImage(const QByteArray &dib, qint64 *budget) {
    if (dib.size() < 16)
        return {};
    auto le32 = [&dib](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 |
               quint32(uchar(dib[at + 2])) << 16 | quint32(uchar(dib[at + 3])) << 24;
    };
    const quint32 headerSize = le32(0);
    quint32 colors = 0;
    if (headerSize >= 40 && dib.size() >= 40) {
        const int bpp = uchar(dib[14]) | uchar(dib[15]) << 8;
        colors = le32(32);
        if (colors == 0 && bpp <= 8)
            colors = 1u << bpp;
        if (le32(16) == 3 && headerSize == 40) // BI_BITFIELDS masks follow the header
            colors = 3;
    }
    const quint32 offset = 14 + headerSize + colors * 4;
    QByteArray file;
    file.reserve(dib.size() + 14);
    file.append("BM");
    const quint32 size = quint32(dib.size() + 14);
    for (quint32 v : {size, quint32(0), offset})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    file.append(dib);
    return DecodeWithin(file, "BMP", budget);
}

void Reader::finishPicture() {
    const QByteArray bytes = pict_.bin.isEmpty() ? QByteArray::fromHex(pict_.hex) : pict_.bin;
    pict_.hex.clear();
    QImage image;
    bool keepOriginal = false;
    switch (pict_.kind) {
    case Picture::Png:
        image = DecodeWithin(bytes, "PNG", &pixelBudget_);
        break;
    case Picture::Jpeg:
        image = DecodeWithin(bytes, "JPEG", &pixelBudget_);
        break;
    case Picture::Dib:
        image = DibToImage(bytes, &pixelBudget_);
        break;
    case Picture::WBitmap:
        if (pict_.bitsPixel == 1 && pict_.picw > 0 && pict_.pich > 0 && pict_.picw <= 16384 &&
            pict_.pich <= 16384) {
            const int stride = pict_.widthBytes > 0 ? pict_.widthBytes : (pict_.picw + 15) / 16 * 2;
            const qint64 cost = qint64(stride) * pict_.pich;
            if (cost <= bytes.size() && stride * 8 >= pict_.picw && cost <= pixelBudget_) {
                pixelBudget_ -= cost;
                image = QImage(pict_.picw, pict_.pich, QImage::Format_Mono);
                image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
                for (int y = 0; y < pict_.pich; ++y)
                    memcpy(image.scanLine(y), bytes.constData() + qint64(y) * stride,
                           std::min(stride, int(image.bytesPerLine())));
            }
        }
        break;
    default:
        break;
    }
    if (image.isNull())
        keepOriginal = true;
    // Display size in pixels at 96 dpi: the goal size in twips when given, else the picture's
    // own size (pixels for bitmaps, hundredths of a millimetre for metafiles).
    double w = pict_.goalw / 15.0;
    double h = pict_.goalh / 15.0;
    if (w <= 0)
        w = !image.isNull()
                ? image.width()
                : (pict_.kind == Picture::Meta ? pict_.picw * 96.0 / 2540.0 : pict_.picw);
    if (h <= 0)
        h = !image.isNull()
                ? image.height()
                : (pict_.kind == Picture::Meta ? pict_.pich * 96.0 / 2540.0 : pict_.pich);
    w = std::clamp(w * pict_.scalex / 100.0, 1.0, MaxPictureExtent);
    h = std::clamp(h * pict_.scaley / 100.0, 1.0, MaxPictureExtent);
    if (image.isNull()) {
        // A placeholder drawn at the picture's size; the picture itself is kept for saving.
        // All placeholders share one small image.
        if (placeholder_.isNull()) {
            placeholder_ = QImage(64, 48, QImage::Format_RGB32);
            placeholder_.fill(QColor(0xEE, 0xEE, 0xEE));
            QPainter painter(&placeholder_);
            painter.setPen(QColor(0x99, 0x99, 0x99));
            painter.drawRect(placeholder_.rect().adjusted(0, 0, -1, -1));
            painter.drawLine(placeholder_.rect().topLeft(), placeholder_.rect().bottomRight());
            painter.drawLine(placeholder_.rect().topRight(), placeholder_.rect().bottomLeft());
        }
        image = placeholder_;
    }
    const QString name = QStringLiteral("rtfpict:%1").arg(++pictCount_);
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(w);
    f.setHeight(h);
    if (keepOriginal) {
        const qsizetype end = std::min<qsizetype>(pos_, data_.size());
        QByteArray original = data_.mid(pict_.start, end - pict_.start);
        if (!original.endsWith('}'))
            original.append('}'); // the file ended inside the picture
        f.setProperty(RtfOriginalPicture, original);
    }
    const State &outer = top();
    if (outer.ch.href >= 0) {
        f.setAnchor(true);
        f.setAnchorHref(links_[outer.ch.href]);
    }
    pict_ = Picture{};
    if (outer.dest != Dest::Text)
        return;
    flushText();
    output(QString(QChar::ObjectReplacementCharacter), f, outer.para);
}

} // namespace

bool LooksLikeRtf(const QByteArray &data) {
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' ||
                               data[i] == '\n' || data[i] == '\f' || data[i] == '\v'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error) {
    if (!doc)
        return false;
    if (!LooksLikeRtf(data)) {
        if (error)
            *error = QStringLiteral("Это не документ RTF: он не начинается с {\\rtf");
        return false;
    }
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    {
        // One edit block: the cursors skip measuring text while the document is built.
        QTextCursor block(doc);
        block.beginEditBlock();
        Reader reader(data, doc);
        reader.run();
        block.endEditBlock();
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    if (error)
        error->clear();
    return true;
}
