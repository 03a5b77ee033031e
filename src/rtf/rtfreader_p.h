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

#include <string_view>
#include <vector>

class QTextDocument;

namespace rtf {

// Where the text of a group goes.
enum class Dest : quint8 { Text, FontTable, ColorTable, FieldInst, Pict };

// The character properties of text and the link it belongs to; \plain ends both.
struct RunStyle {
    CharProps props;
    int href = -1; // index into the reader's link list
    bool operator==(const RunStyle &) const = default;
};

struct State {
    RunStyle ch;
    ParaProps para;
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

struct Field {
    QString inst;
    Dest outer = Dest::Text;
};

// Reads the tokens of one document: keeps the state of each group, turns control words into
// properties and destinations, collects text into runs of one format and hands them to the
// document builder.
class Reader {
public:
    Reader(const QByteArray &data, QTextDocument *doc) : tokens_(data), doc_(doc), out_(doc) {}
    void run();

private:
    // Input.
    void readDocument();
    void openGroup();
    void closeGroup();
    void controlSymbol(char c);
    // Literal text, or the bytes of "\'hh" escapes.
    void text(std::string_view s, bool escaped);
    void keyword(std::string_view word, bool hasParam, int param);
    void documentWord(Kw kw, const KeywordInfo *info, bool hasParam, int param);
    void destination(Kw kw);

    // Text.
    int codePage() const;
    void addBytes(const char *p, qsizetype n);
    void addChar(char16_t c);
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
    int ucSkip_ = 0; // fallback characters of the last \uN still to pass over

    // Document tables.
    FontTable fonts_;
    ColorTable colors_;
    int docCodePage_ = 1252;
    std::vector<Field> fields_;
    std::vector<QString> links_;
    PictureReader pictures_;
    TextDecoder decoder_;

    // Pending text of one run.
    QString text_;
    RunStyle textChar_;
    ParaProps textPara_;
    bool surrogates_ = false;
    RunStyle builtChar_;
    QTextCharFormat builtFormat_;
    bool builtValid_ = false;
};

} // namespace rtf
