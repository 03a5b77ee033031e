#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <string>
#include <string_view>

namespace rtf {

// The value of a hex digit, or -1; by table, as picture data and text escapes are mostly hex.
inline int HexValue(char c) {
    static constexpr auto table = [] {
        std::array<signed char, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[i] = -1;
        for (int i = 0; i < 10; ++i)
            t['0' + i] = char(i);
        for (int i = 0; i < 6; ++i) {
            t['a' + i] = char(10 + i);
            t['A' + i] = char(10 + i);
        }
        return t;
    }();
    return table[uchar(c)];
}

inline bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// One piece of RTF as the reader acts on it.
struct Token {
    enum Kind : quint8 {
        End,        // no data left
        GroupOpen,  // "{"
        GroupClose, // "}"
        Word,       // a control word: text, hasParam, param
        Symbol,     // a control symbol such as "\~" or "\*": symbol
        Bytes,      // "\'hh" escapes one after another: text holds their bytes
        BadByte,    // "\'" without two hex digits; it stands for nothing
        Text,       // plain text up to the next brace, backslash or line end: text
    };
    explicit Token(Kind k) : kind(k) {}

    Kind kind;
    char symbol = 0;
    bool hasParam = false;
    int param = 0;
    std::string_view text; // valid until the next token is read
};

// Splits RTF data into tokens. Line ends in the data are no text and never reach the reader.
// Anything before the first "{" is not RTF and is passed over.
class Tokenizer {
public:
    explicit Tokenizer(const QByteArray &data);

    Token next();

    const QByteArray &data() const { return data_; }
    // Offset of the next byte to be read.
    qsizetype pos() const { return pos_; }

    // True when the data at the position is "\*\word", not followed by more letters.
    bool atIgnorableWord(std::string_view word) const;
    // Moves to the "}" closing the current group, or to the end of the data, without reading
    // what is in between.
    void skipToGroupEnd();
    // Moves past the "}" closing the current group.
    void skipGroup();
    // The raw bytes of \binN: the next count bytes, fewer at the end of the data.
    QByteArrayView takeBytes(qint64 count);

private:
    Token controlWord();
    Token hexBytes();
    Token text();

    const QByteArray &data_;
    qsizetype pos_ = 0;
    // The bytes of the last Bytes token: text in a code page other than ASCII is mostly
    // escapes, and a word of them is read as one piece rather than byte by byte.
    std::string bytes_;
};

} // namespace rtf
