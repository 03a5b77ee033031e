/*
 * Drives RTF reading. Reader pulls tokens from the tokenizer and keeps a stack of group states:
 * each new state copies its parent and is popped when its group closes. Keywords, bytes and text
 * become runs, and runs of equal character and paragraph properties are handed to out_ together.
 * Bytes are decoded in the code page of the current font or the document, and are collected across
 * tokens for multi-byte code pages, while symbol fonts map glyph numbers to characters. ReadRtf
 * checks the signature, clears the document with undo off and runs the reader.
 */
#include "rtfreader.h"

#include "rtfformat.h"
#include "rtfreader_p.h"
#include "rtfsymbolfonts.h"

#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

namespace {

// Groups nested deeper than this are still matched but no longer get their own state:
// a damaged or hostile file cannot make the reader's memory grow with its nesting.
constexpr int MaxStateDepth = 4000;

} // namespace

// The bottom state stands for the document level, not a real group, so it is not at a group's
// start. flushText must come before out_.finish so the last run is written. Kept groups are stored
// only after a complete read.
bool Reader::run(const std::function<bool(qint64, qint64)> &progress) {
    stack_.reserve(64);
    stack_.push_back(State{});
    stack_.back().atStart = false;
    const bool complete = readDocument(progress);
    flushText();
    out_.finish();
    if (complete)
        storeKept();
    return complete;
}

bool Reader::readDocument(const std::function<bool(qint64, qint64)> &progress) {
    // How many tokens pass between two reports of the progress.
    constexpr int kReportEvery = 16384;
    // Progress is reported every 16384 tokens. A callback that returns false stops the read, and
    // run then returns false.
    int untilReport = kReportEvery;
    for (;;) {
        if (progress && --untilReport == 0) {
            untilReport = kReportEvery;
            if (!progress(tokens_.pos(), tokens_.data().size()))
                return false;
        }
        const Token t = tokens_.next();
        switch (t.kind) {
        case Token::End:
            return true;
        case Token::GroupOpen:
            openGroup();
            break;
        case Token::GroupClose:
            closeGroup();
            // A stack of size 1 means only the bottom state remains.
            if (stack_.size() == 1 && overflowDepth_ == 0)
                return true; // the document's group is closed; anything after it is not RTF
            break;
        case Token::Word:
            keyword(t.text, t.hasParam, t.param);
            break;
        case Token::Symbol:
            controlSymbol(t.symbol);
            break;
        case Token::Bytes:
            // Bytes tokens count as escaped text, which a field instruction takes one byte at a
            // time.
            text(t.text, true);
            break;
        case Token::BadByte:
            top().atStart = false;
            break;
        case Token::Text:
            text(t.text, false);
            break;
        }
    }
}

void Reader::openGroup() {
    flushBytes();
    ucSkip_ = 0;
    if (top().upr && !tokens_.atIgnorableWord("ud")) {
        // \upr holds an ANSI form and a Unicode form in {\*\ud ...}: only the latter is read.
        tokens_.skipGroup();
        return;
    }
    // Groups past the depth limit only raise a counter. closeGroup lowers that counter first, so
    // those closings match the opens that were not stacked.
    if (int(stack_.size()) >= MaxStateDepth) {
        ++overflowDepth_;
        return;
    }
    // The new state inherits its parent's properties, but every owner flag is cleared. Only the
    // group that began a picture, field, table or kept group finishes it on close.
    State s = top();
    s.fieldOwner = false;
    s.fieldInstOwner = false;
    s.pictOwner = false;
    s.tableOwner = false;
    s.keepOwner = false;
    s.documentPart = false;
    s.containerOwner = false;
    s.shownAtStart = shown_;
    s.upr = false;
    s.ignorable = false;
    s.atStart = true;
    // The position is just past the '{' that was read, so subtracting 1 points at the brace
    // itself.
    s.groupStart = tokens_.pos() - 1;
    stack_.push_back(s);
}

void Reader::closeGroup() {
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
    // The state has already been popped, so finishPicture sees the outer group as top(). It takes
    // its link and its destination from there.
    if (s.pictOwner)
        finishPicture();
    if (s.dest == Dest::FontTable)
        fonts_.endGroup();
    if (s.dest == Dest::FontTable || s.dest == Dest::ColorTable)
        tablesChanged();
    if (s.tableOwner)
        fontTableRead_ = true;
    // The end offset is taken just past the instruction group's closing brace.
    if (s.fieldInstOwner && s.field >= 0)
        fields_[s.field].instEnd = tokens_.pos();
    if (s.keepOwner || s.containerOwner)
        keepGroup(s);
    if (s.fieldOwner)
        closeField(s);
}

void Reader::text(std::string_view s, bool escaped) {
    top().atStart = false;
    const char *start = s.data();
    qsizetype len = qsizetype(s.size());
    // ucSkip_ fallback bytes are dropped from the front of the text. What remains of the count
    // carries into the next text token.
    while (ucSkip_ > 0 && len > 0) {
        --ucSkip_;
        ++start;
        --len;
    }
    if (escaped && top().dest == Dest::FieldInst) {
        // An instruction stops growing at its length limit, which is checked for each escape.
        for (qsizetype i = 0; i < len; ++i)
            addBytes(start + i, 1);
        return;
    }
    if (len > 0)
        addBytes(start, len);
}

// Inside the font table the code page of the entry being read applies; elsewhere the current
// font's. A value of 0 or below falls back to the document's code page.
int Reader::codePage() const {
    const State &s = stack_.back();
    const int cp =
        s.dest == Dest::FontTable ? fonts_.entryCodePage() : fonts_.codePage(s.ch.props.font);
    return cp > 0 ? cp : docCodePage_;
}

// Routes bytes by destination. Picture hex goes to PictureReader, a symbol font maps glyphs,
// multi-byte code pages collect bytes until flushed, and single-byte text is decoded at once.
void Reader::addBytes(const char *p, qsizetype n) {
    const State &st = top();
    if (st.dest == Dest::Pict) {
        pictures_.addHex(p, n);
        return;
    }
    if (st.dest == Dest::Text) {
        if (const SymbolFont symbol = fonts_.symbolFont(st.ch.props.font);
            symbol != SymbolFont::None) {
            // Glyph numbers of a symbol font: the characters they draw.
            flushBytes();
            QString s;
            for (qsizetype i = 0; i < n; ++i) {
                const uchar b = uchar(p[i]);
                // A tab is kept; other bytes below 0x20 are dropped.
                if (b == '\t') {
                    s.append(u'\t');
                } else if (b >= 0x20) {
                    const char32_t c = SymbolFontChar(symbol, b);
                    s.append(QStringView(QChar::fromUcs4(c)));
                }
            }
            addText(s);
            return;
        }
    }
    const int cp = codePage();
    if (IsMultiByteCodePage(cp)) {
        // Bytes collected under another code page are decoded before collecting starts in this
        // one.
        if (decoder_.collectedOtherThan(cp))
            flushBytes();
        decoder_.collect(p, n, cp);
        return;
    }
    flushBytes();
    // When the text goes to the document body, it is decoded straight into the pending run without
    // a temporary string.
    if (startText()) {
        decoder_.decode(p, n, cp, text_);
        return;
    }
    QString s;
    decoder_.decode(p, n, cp, s);
    addText(s);
}

void Reader::flushBytes() {
    if (decoder_.hasCollected())
        addText(decoder_.take());
}

void Reader::addChar(char16_t c) {
    flushBytes();
    addText(QStringView(&c, 1));
}

// The character of \uN. In a symbol font a character of its glyph range names a glyph; any
// other is not in the font, and is shown and written in the document's text font.
void Reader::addUnicode(char16_t c) {
    // Control characters are no text, and the characters a document uses for its objects and
    // frames are not the file's to give.
    if ((c < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter || c == 0xFDD0 ||
        c == 0xFDD1)
        return;
    State &st = top();
    const SymbolFont symbol =
        st.dest == Dest::Text ? fonts_.symbolFont(st.ch.props.font) : SymbolFont::None;
    if (symbol == SymbolFont::None) {
        if (QChar::isSurrogate(c))
            surrogates_ = true;
        addChar(c);
        return;
    }
    // Values up to 0xFF are glyph numbers as they stand, and 0xF020..0xF0FF are shifted down:
    // 0xF041 gives glyph 0x41. Anything else gives -1.
    const int glyph = c <= 0xFF ? c : (c >= 0xF020 && c <= 0xF0FF ? c - 0xF000 : -1);
    if (glyph >= 0x20) {
        flushBytes();
        addText(QStringView(QChar::fromUcs4(SymbolFontChar(symbol, uchar(glyph)))));
        return;
    }
    if (glyph == u'\t') {
        addChar(c);
        return;
    }
    // The font is cleared for this one character, so startText sees different properties and
    // starts a separate run. The font is restored through top() afterwards.
    const int font = st.ch.props.font;
    st.ch.props.font = FontTable::NoFont;
    if (QChar::isSurrogate(c))
        surrogates_ = true;
    addChar(c);
    top().ch.props.font = font;
}

// Prepares the pending run for text in the current state; false when the state's destination
// is not the document's text.
bool Reader::startText() {
    const State &st = stack_.back();
    if (st.dest != Dest::Text)
        return false;
    // The pending run is written out whenever the character or paragraph properties change, so
    // each run has one format.
    if (!text_.isEmpty() && (!(textChar_ == st.ch) || !(textPara_ == st.para)))
        flushText();
    if (text_.isEmpty()) {
        textChar_ = st.ch;
        textPara_ = st.para;
    }
    // Counts shown pieces; openGroup records this count in shownAtStart.
    ++shown_;
    return true;
}

void Reader::addText(QStringView s) {
    State &st = top();
    switch (st.dest) {
    case Dest::Text:
        startText();
        text_.append(s);
        break;
    case Dest::FontTable:
        fonts_.addText(s);
        break;
    case Dest::ColorTable:
        colors_.addText(s);
        break;
    case Dest::FieldInst:
        // Appending stops once the instruction reaches 65536 units, though the last piece may
        // carry it past that.
        if (st.field >= 0 && fields_[st.field].inst.size() < 65536)
            fields_[st.field].inst.append(s);
        break;
    case Dest::Pict:
    case Dest::Container:
    case Dest::Field:
        break;
    }
}

QTextCharFormat Reader::charFormat(const RunStyle &cs) {
    // Two caches: the format built last, then a map by style. The map is emptied when it passes
    // 4096 entries, which keeps its size bounded.
    if (builtValid_ && builtChar_ == cs)
        return builtFormat_;
    auto it = formats_.find(cs);
    if (it == formats_.end()) {
        QTextCharFormat f = CharFormatOf(cs.props, fonts_.family(cs.props.font),
                                         colors_.color(cs.props.fg), colors_.color(cs.props.bg));
        setLink(f, cs.href);
        if (cs.field >= 0) {
            f.setProperty(RtfFieldPrefix, fields_[cs.field].prefix);
            f.setProperty(RtfFieldId, cs.field);
        }
        if (formats_.size() > 4096)
            formats_.clear();
        it = formats_.emplace(cs, f).first;
    }
    builtChar_ = cs;
    builtFormat_ = it->second;
    builtValid_ = true;
    return builtFormat_;
}

void Reader::setLink(QTextCharFormat &f, int href) const {
    // href is an index into links_; a negative value means no link.
    if (href < 0)
        return;
    f.setAnchor(true);
    f.setAnchorHref(links_[href]);
}

void Reader::flushText() {
    flushBytes();
    if (text_.isEmpty())
        return;
    // Lone surrogates are replaced only when addUnicode has seen a surrogate since the last flush.
    if (surrogates_) {
        ReplaceLoneSurrogates(text_);
        surrogates_ = false;
    }
    const QString text = std::move(text_);
    text_.clear();
    out_.text(text, charFormat(textChar_), textPara_);
    bodyStarted_ = true;
}

// Within a container, only the first picture is kept.
void Reader::finishPicture() {
    QTextImageFormat f = pictures_.finish(doc_, tokens_.data(), tokens_.pos());
    const State &outer = top();
    setLink(f, outer.ch.href);
    if (outer.dest == Dest::Container && !container_.hasPicture) {
        container_.picture = f;
        container_.hasPicture = true;
        return;
    }
    if (outer.dest != Dest::Text)
        return;
    flushText();
    // The picture enters the text as one object replacement character that carries the image
    // format.
    out_.text(QString(QChar::ObjectReplacementCharacter), f, outer.para);
    bodyStarted_ = true;
    ++shown_;
}

} // namespace rtf

bool LooksLikeRtf(const QByteArray &data) {
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    // A UTF-8 byte order mark and leading whitespace may come before the signature.
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' ||
                               data[i] == '\n' || data[i] == '\f' || data[i] == '\v'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error) {
    return ReadRtf(data, doc, error, {});
}

bool ReadRtf(const QByteArray &data, QTextDocument *doc, QString *error,
             const ReadProgress &progress) {
    if (!doc)
        return false;
    // A file without the signature is refused before the document is cleared, with an error
    // message when error is given.
    if (!LooksLikeRtf(data)) {
        if (error)
            *error = QStringLiteral("Это не документ RTF: он не начинается с {\\rtf");
        return false;
    }
    // Undo is off while loading, so neither the clear nor the reading is recorded. The reader
    // lives in its own scope and is destroyed before undo is restored.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    doc->clear();
    bool complete;
    {
        rtf::Reader reader(data, doc);
        complete = reader.run(progress);
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    if (error)
        *error = complete ? QString() : QStringLiteral("Чтение прервано");
    return complete;
}
