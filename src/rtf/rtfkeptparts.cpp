// What the editor cannot show is kept as the RTF it was read from: the reader's side.
#include "rtffields.h"
#include "rtfformat.h"
#include "rtfreader_p.h"

#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <utility>

namespace rtf {

namespace {

QString LowerRoman(int n) {
    static const std::pair<int, const char *> parts[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString out;
    for (const auto &[value, letters] : parts) {
        while (n >= value) {
            out += QLatin1StringView(letters);
            n -= value;
        }
    }
    return out;
}

} // namespace

// A group may be kept where its place is in the document's text, outside field instructions,
// and when nothing of it was shown yet (a destination word after text would keep that text
// twice).
bool Reader::canKeep() const {
    const State &s = stack_.back();
    return s.dest == Dest::Text && (s.field < 0 || s.inResult) && stack_.size() > 2 &&
           shown_ == s.shownAtStart;
}

void Reader::skipDestination(Kw kw, std::string_view word) {
    // Written back beside the number's text, a paragraph's numbering would show it twice.
    if (kw == KwPn && numberShown_)
        kw = KwDropDest;
    if (kw != KwDropDest && canKeep()) {
        top().keepOwner = true;
        top().documentPart = IsDocumentDestination(word);
    }
    tokens_.skipToGroupEnd();
}

// A kept group has closed: one of the document's own destinations, wherever it stood, or a
// direct child of the document's group before the text belongs to the document; anything else
// keeps its place in the text.
void Reader::keepGroup(const State &closed) {
    const QByteArray rtf = tokens_.data().mid(closed.groupStart, tokens_.pos() - closed.groupStart);
    if (closed.containerOwner) {
        QTextImageFormat f = container_.hasPicture ? container_.picture : QTextImageFormat();
        f.clearProperty(RtfOriginalPicture);
        container_ = Container{};
        addKept(rtf, f);
        return;
    }
    if (closed.documentPart || (stack_.size() == 2 && !bodyStarted_)) {
        prologue_ += rtf;
        keptAny_ = true;
        return;
    }
    addKept(rtf, QTextImageFormat());
}

// A field has closed. A SYMBOL field shows its character, with the instruction kept on it; a
// field that showed nothing is kept whole.
void Reader::closeField(const State &closed) {
    Field &field = fields_[closed.field];
    if (field.outer != Dest::Text || top().dest != Dest::Text)
        return;
    const SymbolFieldChar symbol = SymbolFieldOf(field.inst);
    if (symbol.ch) {
        const qsizetype end = field.resultStart >= 0 ? field.resultStart
                              : field.instEnd >= 0   ? field.instEnd
                                                     : tokens_.pos() - 1;
        field.prefix = tokens_.data().mid(field.start, end - field.start);
        RunStyle style = top().ch;
        style.field = closed.field;
        QTextCharFormat f = charFormat(style);
        if (!symbol.font.isEmpty())
            f.setFontFamilies(QStringList{symbol.font});
        if (symbol.points > 0)
            f.setFontPointSize(symbol.points);
        flushText();
        out_.text(QStringView(QChar::fromUcs4(symbol.ch)).toString(), f, top().para);
        bodyStarted_ = true;
        keptAny_ = true;
        ++shown_;
        return;
    }
    if (!field.prefix.isEmpty())
        keptAny_ = true;
    if (shown_ == closed.shownAtStart) {
        addKept(tokens_.data().mid(closed.groupStart, tokens_.pos() - closed.groupStart),
                QTextImageFormat());
    }
}

// Puts a kept part into the text: on a zero-size image, or on the picture f shows, in the
// character format of the text around it so that typing after it goes on in that format.
void Reader::addKept(const QByteArray &rtf, QTextImageFormat f) {
    flushText();
    const State &st = top();
    QTextCharFormat around = charFormat(st.ch);
    around.merge(f);
    f = around.toImageFormat();
    if (!f.hasProperty(QTextFormat::ImageName)) {
        f.setObjectType(QTextFormat::ImageObject);
        f.setWidth(0);
        f.setHeight(0);
    }
    f.setProperty(RtfKeptGroup, rtf);
    // The font by its index, when the table has it: an index the document does not define
    // names no code page, and a written table could define it.
    const int font = st.ch.props.font == -1 ? fonts_.defaultFont() : st.ch.props.font;
    if (fonts_.contains(font))
        f.setProperty(RtfKeptFont, font);
    out_.text(QString(QChar::ObjectReplacementCharacter), f, st.para);
    bodyStarted_ = true;
    keptAny_ = true;
    ++shown_;
}

// \chftn in the text: the footnote's number as LibreOffice shows it, arabic for footnotes and
// small roman for endnotes, counted in the order of the text.
void Reader::footnoteNumber() {
    const QByteArrayView ahead =
        QByteArrayView(tokens_.data())
            .sliced(tokens_.pos())
            .first(std::min<qsizetype>(256, tokens_.data().size() - tokens_.pos()));
    const qsizetype note = ahead.indexOf("\\footnote");
    const bool endnote = note >= 0 && ahead.sliced(note + 9).trimmed().startsWith("\\ftnalt");
    const QString number = endnote ? LowerRoman(++endnotes_) : QString::number(++footnotes_);
    const State &st = top();
    QTextCharFormat f = charFormat(st.ch);
    f.setProperty(RtfAutoNumber, number);
    flushText();
    out_.text(number, f, st.para);
    bodyStarted_ = true;
    keptAny_ = true;
    ++shown_;
}

// The parts of the whole document go on the root frame, with the tables that kept parts
// name fonts and colours by.
void Reader::storeKept() {
    if (!keptAny_ && prologue_.isEmpty())
        return;
    QTextFrameFormat ff = doc_->rootFrame()->frameFormat();
    ff.setProperty(RtfKeptPrologue, prologue_);
    ff.setProperty(RtfKeptFonts, fonts_.describe());
    QVariantList colors;
    for (const QColor &c : colors_.entries())
        colors.append(c);
    ff.setProperty(RtfKeptColors, colors);
    ff.setProperty(RtfKeptDefaultFont, fonts_.defaultFont());
    ff.setProperty(RtfKeptCodePage, docCodePage_);
    doc_->rootFrame()->setFrameFormat(ff);
}

} // namespace rtf
