/*
 * Turns RTF bytes into tokens, one per call to next, starting at the first "{". The tokens are
 * braces, control words with a clamped parameter, control symbols, runs of "\'hh" escapes, and
 * plain text. The skip methods and takeBytes move the same position directly, so the reader can
 * pass over groups and binary data without reading them as tokens. Token text points into data_ or
 * bytes_.
 */
#include "rtftokenizer.h"

#include <algorithm>

namespace rtf {

Tokenizer::Tokenizer(const QByteArray &data) : data_(data) {
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    // The outermost "{" opens the document's group.
    while (pos_ < n && d[pos_] != '{')
        ++pos_;
}

Token Tokenizer::next() {
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    while (pos_ < n) {
        const char c = d[pos_];
        if (c == '{') {
            ++pos_;
            return Token{Token::GroupOpen};
        }
        if (c == '}') {
            ++pos_;
            return Token{Token::GroupClose};
        }
        // Line ends are dropped here and also end a text token, so text broken across lines
        // arrives as separate Text tokens.
        if (c == '\r' || c == '\n') {
            ++pos_;
            continue;
        }
        if (c != '\\')
            return text();
        if (pos_ + 1 >= n) {
            ++pos_; // a backslash at the very end escapes nothing
            continue;
        }
        const char next = d[pos_ + 1];
        if (IsLetter(next))
            return controlWord();
        if (next == '\'')
            return hexBytes();
        // Every other character after a backslash becomes a Symbol token and consumes two bytes.
        // This includes "*", "~" and escaped braces or backslashes.
        pos_ += 2;
        Token t{Token::Symbol};
        t.symbol = next;
        return t;
    }
    return Token{Token::End};
}

Token Tokenizer::controlWord() {
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    qsizetype p = pos_ + 1;
    const qsizetype start = p;
    while (p < n && IsLetter(d[p]))
        ++p;
    Token t{Token::Word};
    // Control words are at most 32 letters long; longer ones are damage and match no word.
    t.text = std::string_view(d + start, std::min<qsizetype>(p - start, 40));
    bool negative = false;
    qint64 param = 0;
    // A minus counts only when a digit follows it, so in "\li-x" the "-x" stays as text.
    if (p < n && d[p] == '-' && p + 1 < n && d[p + 1] >= '0' && d[p + 1] <= '9') {
        negative = true;
        ++p;
    }
    while (p < n && d[p] >= '0' && d[p] <= '9') {
        t.hasParam = true;
        // Digits past this size are still consumed but no longer added, which keeps param within
        // qint64. Clamping then turns "\fs99999999999999" into 2147483647.
        if (param < 100000000000LL)
            param = param * 10 + (d[p] - '0');
        ++p;
    }
    // A single space ends a control word and belongs to it; a second space would be text.
    if (p < n && d[p] == ' ')
        ++p;
    pos_ = p;
    if (negative)
        param = -param;
    t.param = int(std::clamp<qint64>(param, -2147483647LL, 2147483647LL));
    return t;
}

Token Tokenizer::hexBytes() {
    const char *d = data_.constData();
    const qsizetype n = data_.size();
    bytes_.clear();
    // Consecutive escapes with both hex digits present become one Bytes token. The loop stops at
    // the first bad pair, which the next call reports as BadByte.
    while (pos_ + 3 < n && d[pos_] == '\\' && d[pos_ + 1] == '\'') {
        const int hi = HexValue(d[pos_ + 2]);
        const int lo = HexValue(d[pos_ + 3]);
        if (hi < 0 || lo < 0)
            break;
        bytes_.push_back(char(hi * 16 + lo));
        pos_ += 4;
    }
    if (!bytes_.empty()) {
        Token t{Token::Bytes};
        t.text = bytes_;
        return t;
    }
    // A damaged escape; a single hex digit goes with it.
    pos_ += pos_ + 2 < n && HexValue(d[pos_ + 2]) >= 0 ? 3 : 2;
    return Token{Token::BadByte};
}

Token Tokenizer::text() {
    const char *d = data_.constData();
    const qsizetype n = data_.size();
    qsizetype p = pos_;
    while (p < n) {
        const char c = d[p];
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
            break;
        ++p;
    }
    Token t{Token::Text};
    t.text = std::string_view(d + pos_, p - pos_);
    pos_ = p;
    return t;
}

bool Tokenizer::atIgnorableWord(std::string_view word) const {
    const QByteArrayView rest = QByteArrayView(data_).sliced(std::min(pos_, data_.size()));
    // For "field", len is 8, and the byte at offset 8 must not be a letter, so "\*\fieldx" does
    // not match. The end of the data counts as a non-letter.
    const qsizetype len = qsizetype(word.size()) + 3;
    return rest.startsWith("\\*\\") && rest.sliced(3).startsWith(QByteArrayView(word)) &&
           !IsLetter(rest.size() > len ? rest.at(len) : ' ');
}

void Tokenizer::skipToGroupEnd() {
    const qsizetype n = data_.size();
    const char *d = data_.constData();
    // depth counts groups opened during the skip; a "}" at depth 0 closes the current group and is
    // left unread.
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
            // Any other backslash pair is skipped whole, so escaped braces never change depth.
            if (pos_ + 4 < n && d[pos_ + 1] == 'b' && d[pos_ + 2] == 'i' && d[pos_ + 3] == 'n' &&
                !IsLetter(d[pos_ + 4])) {
                // \binN: N raw bytes follow that may hold braces.
                qsizetype p = pos_ + 4;
                qint64 count = 0;
                while (p < n && d[p] >= '0' && d[p] <= '9') {
                    // The count is capped at the data size, so a huge N cannot overflow and only
                    // runs to the end.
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
    // Without a closing brace, the position ends at the end of the data.
    pos_ = n;
}

void Tokenizer::skipGroup() {
    skipToGroupEnd();
    // skipGroup steps past the "}" only when one was found.
    if (pos_ < data_.size())
        ++pos_;
}

QByteArrayView Tokenizer::takeBytes(qint64 count) {
    // A negative count yields no bytes. The view points into data_ and is valid as long as the
    // data is.
    const qsizetype n = std::clamp<qint64>(count, 0, data_.size() - pos_);
    const QByteArrayView bytes(data_.constData() + pos_, n);
    pos_ += n;
    return bytes;
}

} // namespace rtf
