#pragma once

// The reader's state, shared by the files that read text and those that act on control words.

#include "rtfbuilder.h"
#include "rtfcharprops.h"
#include "rtfcharset.h"
#include "rtfdoctables.h"
#include "rtfkeywords.h"
#include "rtfparaprops.h"
#include "rtfpictures.h"
#include "rtftokenizer.h"

#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

class QTextDocument;

namespace rtf {

// Where the text of a group goes. Container: a group kept whole, of which only a picture shows;
// Field: a field's own group, whose text outside its instruction and result shows nowhere.
enum class Dest : quint8 { Text, FontTable, ColorTable, FieldInst, Pict, Container, Field };

// The character properties of text, the link and the kept field it belongs to.
struct RunStyle {
    CharProps props;
    int href = -1;  // index into the reader's link list
    int field = -1; // index into the reader's fields, for results of kept fields
    bool operator==(const RunStyle &) const = default;
};

struct RunStyleHash {
    size_t operator()(const RunStyle &s) const noexcept {
        const CharProps &p = s.props;
        size_t h = size_t(p.font) * 1000003u ^ size_t(p.fsHalf) * 31u ^ size_t(p.fg) << 20 ^
                   size_t(p.bg) << 28 ^ size_t(p.valign + 1) << 36 ^ size_t(p.bold) << 40 ^
                   size_t(p.italic) << 41 ^ size_t(p.underline) << 42 ^ size_t(p.strike) << 43;
        return h ^ size_t(s.href + 1) * 0x9E3779B1u ^ size_t(s.field + 1) << 48;
    }
};

struct State {
    RunStyle ch;
    ParaProps para;
    Dest dest = Dest::Text;
    int uc = 1;
    int field = -1;
    qsizetype groupStart = 0; // offset of the group's "{"
    quint64 shownAtStart = 0; // the reader's count of shown pieces when the group opened
    bool fieldOwner = false;
    bool fieldInstOwner = false;
    bool inResult = false; // in a field's result
    bool pictOwner = false;
    bool tableOwner = false;   // the font table's own group
    bool keepOwner = false;    // the group is kept whole
    bool documentPart = false; // a kept group that belongs to the whole document
    bool containerOwner = false;
    bool upr = false;
    bool ignorable = false; // "\*" seen: skip unless the destination is known
    bool atStart = true;    // no control word read yet in this group
};

struct Field {
    QString inst;
    Dest outer = Dest::Text;
    qsizetype start = 0;        // offset of "{\field"
    qsizetype instEnd = -1;     // offset after the instruction's group
    qsizetype resultStart = -1; // offset of the result's "{"
    QByteArray prefix;          // the RTF before the result, for kept fields
    ParaProps para;             // the paragraph the field stands in
    int depth = 0;              // of the field's group; its result is a group inside it
};

// A kept group whose picture is shown: the first picture read inside it.
struct Container {
    QTextImageFormat picture;
    bool hasPicture = false;
};

// Reads the tokens of one document: keeps the state of each group, turns control words into
// properties and destinations, collects text into runs of one format and hands them to the
// document builder.
class Reader {
public:
    Reader(const QByteArray &data, QTextDocument *doc) : tokens_(data), doc_(doc), out_(doc) {}
    // False when `progress` stopped the reading.
    bool run(const std::function<bool(qint64, qint64)> &progress = {});

private:
    // Input.
    bool readDocument(const std::function<bool(qint64, qint64)> &progress);
    void openGroup();
    void closeGroup();
    void controlSymbol(char c);
    // Literal text, or the bytes of "\'hh" escapes.
    void text(std::string_view s, bool escaped);
    void keyword(std::string_view word, bool hasParam, int param);
    void documentWord(Kw kw, std::string_view word, const KeywordInfo *info, bool hasParam,
                      int param);
    void destination(Kw kw);

    // Kept parts.
    bool canKeep() const;
    void skipDestination(Kw kw, std::string_view word);
    void keepGroup(const State &closed);
    void closeField(const State &closed);
    void addKept(const QByteArray &rtf, QTextImageFormat f);
    void footnoteNumber();
    void storeKept();

    // Text.
    int codePage() const;
    void addBytes(const char *p, qsizetype n);
    void addChar(char16_t c);
    void addUnicode(char16_t c);
    void addText(QStringView s);
    bool startText();
    void flushBytes();
    void flushText();
    QTextCharFormat charFormat(const RunStyle &cs);
    void setLink(QTextCharFormat &f, int href) const;
    void finishPicture();

    State &top() { return stack_.back(); }

    Tokenizer tokens_;
    QTextDocument *doc_;
    DocumentBuilder out_;
    std::vector<State> stack_;
    int overflowDepth_ = 0;
    int ucSkip_ = 0;    // fallback characters of the last \uN still to pass over
    quint64 shown_ = 0; // pieces shown so far: text, paragraph ends, pictures, kept parts

    // Document tables.
    FontTable fonts_;
    ColorTable colors_;
    int docCodePage_ = 1252;
    std::vector<Field> fields_;
    std::vector<QString> links_;
    PictureReader pictures_;
    TextDecoder decoder_;

    // Kept parts of the document.
    bool bodyStarted_ = false;
    bool keptAny_ = false;
    QByteArray prologue_;
    bool fontTableRead_ = false;
    bool colorTableRead_ = false;
    // The document's code page and default font are set in its group before its text: found
    // anywhere else (a pasted document, damage) they would change what was read already.
    bool documentHeader() const { return stack_.size() == 2 && !bodyStarted_; }
    Container container_;
    int footnotes_ = 0;
    // The paragraph shows its number as text (\pntext): a \pn group that would number it again
    // is not kept.
    bool numberShown_ = false;
    int endnotes_ = 0;

    // Pending text of one run.
    QString text_;
    RunStyle textChar_;
    ParaProps textPara_;
    bool surrogates_ = false;
    RunStyle builtChar_;
    QTextCharFormat builtFormat_;
    bool builtValid_ = false;
    // Formats made for the styles met so far: the same style gives the same format object, whose
    // hash the document's format collection then need not compute again.
    std::unordered_map<RunStyle, QTextCharFormat, RunStyleHash> formats_;
    void tablesChanged() {
        builtValid_ = false;
        formats_.clear();
    }
};

} // namespace rtf
