#include "rtfreader_p.h"

#include "rtffields.h"
#include "rtfformat.h"

#include <QTextImageFormat>

#include <algorithm>

namespace rtf {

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
    case '}':
        addBytes(&c, 1);
        break;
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

void Reader::destination(Kw kw) {
    State &s = top();
    switch (kw) {
    case KwFontTbl:
        if (fontTableRead_ || bodyStarted_) {
            // The document's fonts are those of its first table, before its text: a second
            // one, damage or a paste, would name fonts that a kept table does not hold, and
            // one after the text would give text already read another font.
            tokens_.skipToGroupEnd();
            break;
        }
        s.dest = Dest::FontTable;
        s.tableOwner = true;
        break;
    case KwColorTbl:
        if (colorTableRead_ || bodyStarted_) {
            // As with fonts: the first table, before the text, names the colours.
            tokens_.skipToGroupEnd();
            break;
        }
        s.dest = Dest::ColorTable;
        colorTableRead_ = true;
        colors_.clear();
        break;
    case KwField:
        if (s.dest == Dest::Text || s.dest == Dest::FieldInst) {
            s.field = int(fields_.size());
            Field f;
            f.outer = s.dest;
            f.start = s.groupStart;
            f.para = s.para;
            f.depth = int(stack_.size());
            fields_.push_back(f);
            s.fieldOwner = true;
            s.inResult = false;
            s.dest = Dest::Field;
        } else {
            tokens_.skipToGroupEnd();
        }
        break;
    case KwFldInst:
        if (s.field >= 0) {
            s.dest = Dest::FieldInst;
            s.fieldInstOwner = true;
        } else {
            tokens_.skipToGroupEnd();
        }
        break;
    case KwFldRslt:
        if (s.field >= 0 && fields_[s.field].outer == Dest::Text && !s.inResult &&
            int(stack_.size()) == fields_[s.field].depth + 1) {
            Field &field = fields_[s.field];
            field.resultStart = s.groupStart;
            s.dest = Dest::Text;
            s.inResult = true;
            // The result is a part of the paragraph the field stands in: paragraph words between
            // "{\field" and the result, which a kept field writes back before it, are not its.
            s.para = field.para;
            const QString url = HyperlinkTarget(field.inst);
            if (!url.isEmpty()) {
                links_.push_back(url);
                s.ch.href = int(links_.size()) - 1;
            } else if (SymbolFieldOf(field.inst).ch) {
                // The character comes from the instruction when the field ends.
                tokens_.skipToGroupEnd();
            } else if (s.groupStart > field.start) {
                // Any other field keeps its instruction on its result's text.
                field.prefix = tokens_.data().mid(field.start, s.groupStart - field.start);
                s.ch.field = s.field;
            }
        } else if (s.field < 0 && s.dest == Dest::Text) {
            // A result without its field: shown as it stands.
        } else {
            tokens_.skipToGroupEnd();
        }
        break;
    case KwPict:
        if (s.dest == Dest::Text || s.dest == Dest::Container) {
            flushText();
            s.dest = Dest::Pict;
            s.pictOwner = true;
            pictures_.start(s.groupStart);
        } else {
            tokens_.skipToGroupEnd();
        }
        break;
    default:
        // \shppict, Word's picture for readers that know shapes, is read as any group; the
        // \nonshppict copy beside it is dropped.
        break;
    }
}

void Reader::keyword(std::string_view word, bool hasParam, int param) {
    State &s = top();
    const KeywordInfo *info = FindKeyword(word);
    const Kw kw = info ? info->kw : KwNone;
    const bool wasStart = s.atStart;
    s.atStart = false;
    if (s.ignorable && wasStart) {
        // "{\*\word": a destination this reader may not know.
        s.ignorable = false;
        if (kw != KwFldInst && kw != KwShpPict && kw != KwUd && kw != KwPict) {
            skipDestination(kw, word);
            return;
        }
    }
    if (kw == KwNone && stack_.size() == 2 && !bodyStarted_ && IsPageSetupWord(word)) {
        // Page and section setup before the text belongs to the kept document parts.
        prologue_ += '\\';
        prologue_.append(word.data(), qsizetype(word.size()));
        if (hasParam)
            prologue_ += QByteArray::number(param);
        return;
    }
    if (kw == KwBin) {
        // Raw bytes: picture data, or skipped.
        const QByteArrayView bytes = tokens_.takeBytes(hasParam ? param : 0);
        if (s.dest == Dest::Pict)
            pictures_.addBinary(bytes);
        return;
    }
    if (ucSkip_ > 0) {
        --ucSkip_;
        return;
    }
    if (kw != KwU && kw != KwNone && kw != KwChar && kw != KwTab)
        flushBytes();
    if (kw == KwPard && stack_.size() == 2)
        bodyStarted_ = true; // the first paragraph's properties: what follows is text
    if (IsCharWord(kw))
        ApplyCharWord(s.ch.props, kw, hasParam, param);
    else if (IsParaWord(kw))
        ApplyParaWord(s.para, kw, hasParam, param);
    else if (IsPictureWord(kw))
        pictures_.applyWord(kw, hasParam ? param : 0);
    else
        documentWord(kw, word, info, hasParam, param);
}

// The words that act on the reader itself: destinations, code pages, tables, characters.
void Reader::documentWord(Kw kw, std::string_view word, const KeywordInfo *info, bool hasParam,
                          int param) {
    State &s = top();
    const int p = hasParam ? param : 0;
    switch (kw) {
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
    case KwDropDest:
    case KwPn:
        skipDestination(kw, word);
        break;
    case KwPnText:
        if (s.dest == Dest::Text)
            numberShown_ = true;
        break;
    case KwObject:
    case KwShp:
        if (canKeep()) {
            // Kept whole; its result picture, if any, is what shows.
            flushText();
            s.dest = Dest::Container;
            s.containerOwner = true;
            container_ = Container{};
        }
        break;
    case KwChftn:
        if (s.dest == Dest::Text)
            footnoteNumber();
        break;
    case KwChatn:
        if (s.dest == Dest::Text)
            addKept("\\chatn", QTextImageFormat());
        break;
    case KwUpr:
        s.upr = true;
        break;
    case KwAnsi:
        if (documentHeader())
            docCodePage_ = 1252;
        break;
    case KwMac:
        if (documentHeader())
            docCodePage_ = 10000;
        break;
    case KwPc:
        if (documentHeader())
            docCodePage_ = 437;
        break;
    case KwPca:
        if (documentHeader())
            docCodePage_ = 850;
        break;
    case KwAnsiCpg:
        if (documentHeader() && !CodePageName(p).isEmpty())
            docCodePage_ = p;
        break;
    case KwDeff:
        if (documentHeader()) {
            fonts_.setDefault(p);
            tablesChanged();
        }
        break;
    case KwUc:
        s.uc = std::clamp(p, 0, 16);
        break;
    case KwU:
        if (const char16_t c = UnicodeOfParam(p))
            addUnicode(c);
        ucSkip_ = s.uc;
        break;
    case KwFCharset:
        if (s.dest == Dest::FontTable)
            fonts_.setCharset(p);
        break;
    case KwCpg:
        if (s.dest == Dest::FontTable)
            fonts_.setCodePage(p);
        break;
    case KwRed:
        colors_.setRed(p);
        break;
    case KwGreen:
        colors_.setGreen(p);
        break;
    case KwBlue:
        colors_.setBlue(p);
        break;
    case KwPar:
        if (s.dest == Dest::Text) {
            numberShown_ = false;
            flushText();
            out_.paragraphBreak(s.para);
            bodyStarted_ = true;
            ++shown_;
        }
        break;
    case KwLine:
        addChar(QChar::LineSeparator);
        break;
    case KwTab:
        addChar(u'\t');
        break;
    case KwChar:
        addChar(info->ch);
        break;
    case KwCell:
        if (s.dest == Dest::Text) {
            flushText();
            if (!s.para.inTable())
                s.para.intbl = true;
            out_.cellEnd(s.para);
            bodyStarted_ = true;
            ++shown_;
        }
        break;
    case KwRow:
        if (s.dest == Dest::Text) {
            flushText();
            out_.rowEnd();
            bodyStarted_ = true;
            ++shown_;
        }
        break;
    case KwNestCell:
    case KwNestRow:
        // Cells of a table inside a table become paragraphs of the outer cell.
        if (s.dest == Dest::Text) {
            flushText();
            out_.paragraphBreak(s.para);
            bodyStarted_ = true;
            ++shown_;
        }
        break;
    case KwTrowd:
        out_.tables().startRowDefinition();
        break;
    case KwCellx:
        out_.tables().addCellBoundary();
        break;
    case KwPlain: {
        // Character properties only: the text stays in its link or field.
        RunStyle plain;
        plain.href = s.ch.href;
        plain.field = s.ch.field;
        s.ch = plain;
        break;
    }
    case KwF:
        if (s.dest == Dest::FontTable)
            fonts_.startEntry(p);
        else
            s.ch.props.font = p;
        break;
    default:
        break;
    }
}

} // namespace rtf
