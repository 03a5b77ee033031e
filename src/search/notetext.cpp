#include "search/notetext.h"

#include "rtf/rtfcharset.h"
#include "rtf/rtfformat.h"
#include "rtf/rtfkeywords.h"
#include "rtf/rtfreader.h"
#include "store/textcodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks a byte that is not a hex digit; controlSymbol uses it to drop a malformed \'hh.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the text of a group goes.
enum class Destination : quint8 {
    Text,      // shown
    FontTable, // read for the fonts' code pages, not shown
    Skipped,   // neither shown nor read
};

// Copied onto the stack at '{' and restored at '}', so any setting made inside a group ends with
// that group.
struct GroupState {
    Destination destination = Destination::Text;
    bool hidden = false;      // \v
    bool unicodePair = false; // inside \upr, whose \ud group holds the text
    int skipAfterUnicode = 1; // \ucN
    int font = -1;            // \fN; -1 for the document's default font
};

// Appends to m_out and never clears it. The pending batch must be flushed before anything else is
// appended, so the output keeps document order.
class VisibleTextReader {
public:
    VisibleTextReader(QByteArrayView rtf, QString &out, rtf::TextDecoder &decoder)
        : m_p(rtf.data()), m_end(rtf.data() + rtf.size()), m_out(out), m_decoder(decoder) {}

    void read() {
        while (m_p < m_end) {
            const char c = *m_p;
            switch (c) {
            case '{':
                flush();
                m_stack.push_back(m_state);
                m_skipChars = 0;
                m_ignorable = false;
                ++m_p;
                break;
            case '}':
                flush();
                // A stray '}' with nothing to pop keeps the current state instead of failing.
                if (!m_stack.empty()) {
                    m_state = m_stack.back();
                    m_stack.pop_back();
                }
                m_skipChars = 0;
                ++m_p;
                break;
            case '\\':
                controlWord();
                break;
            case '\r':
            case '\n':
                ++m_p;
                break;
            default:
                textBytes();
                break;
            }
        }
        flush();
    }

private:
    bool visible() const { return m_state.destination == Destination::Text && !m_state.hidden; }

    // A run of literal bytes up to the next brace, control word or line end.
    void textBytes() {
        const char *start = m_p;
        while (m_p < m_end && *m_p != '{' && *m_p != '}' && *m_p != '\\' && *m_p != '\r' &&
               *m_p != '\n')
            ++m_p;
        if (m_skipChars > 0) {
            // The stand-in bytes of a \uN character.
            const qsizetype skip = std::min<qsizetype>(m_skipChars, m_p - start);
            m_skipChars -= int(skip);
            start += skip;
        }
        if (start < m_p && visible())
            appendBytes(start, m_p - start);
    }

    // A font of -1 means the \deff font. A font with no code page, or a code page of 0, falls back
    // to the document's code page. m_cachedFont is set to INT_MIN wherever the font table or
    // default font changes, which forces the lookup again.
    int codePage() {
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        if (font != m_cachedFont) [[unlikely]] {
            m_cachedFont = font;
            const auto it = m_fontCodePages.find(font);
            m_cachedCodePage = it != m_fontCodePages.end() && it->second > 0 ? it->second : 0;
        }
        return m_cachedCodePage > 0 ? m_cachedCodePage : m_documentCodePage;
    }

    void appendBytes(const char *p, qsizetype n) {
        const int cp = codePage();
        // A batch holds bytes of one code page only, so a change of code page decodes what came
        // before it first.
        if (!m_pending.empty() && cp != m_pendingCodePage)
            flush();
        m_pending.append(p, size_t(n));
        m_pendingCodePage = cp;
    }

    // One "\'hh" byte: most of a Cyrillic note's text comes this way.
    void appendByte(char byte) {
        const int cp = codePage();
        if (cp != m_pendingCodePage && !m_pending.empty())
            flush();
        m_pending.push_back(byte);
        m_pendingCodePage = cp;
    }

    void appendChar(char16_t c) {
        flush();
        m_out.append(QChar(c));
    }

    // Multi-byte code pages go through collect()/take() on the decoder. All others decode straight
    // into m_out.
    void flush() {
        if (m_pending.empty())
            return;
        if (rtf::IsMultiByteCodePage(m_pendingCodePage)) {
            m_decoder.collect(m_pending.data(), qsizetype(m_pending.size()), m_pendingCodePage);
            m_out.append(m_decoder.take());
        } else {
            m_decoder.decode(m_pending.data(), qsizetype(m_pending.size()), m_pendingCodePage,
                             m_out);
        }
        m_pending.clear();
    }

    // Passes over the rest of the current group, leaving its closing brace to be read.
    void skipGroup() {
        // Starts at depth 1 and returns with m_p on the group's closing brace, so read() still
        // pops the state.
        flush();
        m_state.destination = Destination::Skipped;
        int depth = 1;
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0)
                    return;
            } else if (c == '\\') {
                // The length check keeps m_p[4] in range. The \bin payload is stepped over so that
                // brace bytes inside binary data do not change the depth.
                if (m_end - m_p > 4 && std::string_view(m_p + 1, 3) == "bin" && !isLetter(m_p[4])) {
                    m_p += 4;
                    skipBinary(readParameter().value_or(0));
                    continue;
                }
                if (m_p + 1 < m_end)
                    ++m_p; // an escaped brace or backslash is no group's edge
            }
            ++m_p;
        }
    }

    // Reads an optional '-' and then digits. A '-' with no digit after it is put back and gives no
    // parameter. Digits stop being added once the value reaches 100000000, so "1234567890" gives
    // 123456789 and fits an int. One space after the digits is the delimiter and is consumed.
    std::optional<int> readParameter() {
        bool negative = false;
        if (m_p < m_end && *m_p == '-') {
            negative = true;
            ++m_p;
        }
        if (m_p >= m_end || !isDigit(*m_p)) {
            if (negative)
                --m_p;
            return std::nullopt;
        }
        qint64 value = 0;
        while (m_p < m_end && isDigit(*m_p)) {
            if (value < 100000000)
                value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        return int(negative ? -value : value);
    }

    // Zero or negative lengths move nothing, and the jump stops at the end of the data.
    void skipBinary(qint64 n) {
        if (n > 0)
            m_p += std::min<qint64>(n, m_end - m_p);
    }

    void controlWord() {
        ++m_p; // the backslash
        if (m_p >= m_end)
            return;
        const char c = *m_p;
        if (!isLetter(c)) {
            controlSymbol(c);
            return;
        }
        const char *start = m_p;
        // A word is at most 32 letters.
        while (m_p < m_end && isLetter(*m_p) && m_p - start < 32)
            ++m_p;
        const std::string_view word(start, size_t(m_p - start));
        std::optional<int> parameter;
        if (m_p < m_end && (*m_p == '-' || isDigit(*m_p)))
            parameter = readParameter();
        else if (m_p < m_end && *m_p == ' ')
            ++m_p;

        // A \* applies only to the first control word after it.
        if (m_ignorable) {
            // "{\*\word": a group a reader that does not know it leaves out. Only the Unicode
            // half of a \upr pair is text.
            m_ignorable = false;
            if (word == "ud" && m_state.unicodePair) {
                m_state.destination = Destination::Text;
                m_state.unicodePair = false;
            } else {
                skipGroup();
            }
            return;
        }
        if (m_skipChars > 0) {
            --m_skipChars; // a control word stands in for a \uN character
            return;
        }
        // Handled ahead of the keyword table. \v0 turns hidden text off, and a bare \v turns it
        // on.
        if (word == "v") {
            flush();
            m_state.hidden = parameter.value_or(1) != 0;
            return;
        }
        const rtf::KeywordInfo *info = rtf::FindKeyword(word);
        if (!info)
            return;
        keyword(*info, parameter);
    }

    void keyword(const rtf::KeywordInfo &info, std::optional<int> parameter) {
        using namespace rtf;
        switch (info.kw) {
        // Text in the font table is not shown. \f, \fcharset and \cpg inside it describe fonts.
        case KwFontTbl:
            flush();
            m_state.destination = Destination::FontTable;
            break;
        case KwColorTbl:
        case KwSkipDest:
        case KwDropDest:
        case KwPict:
        case KwShpPict:
        case KwFldInst:
        case KwPnText:
        case KwPn:
            skipGroup();
            break;
        case KwUpr:
            flush();
            m_state.destination = Destination::Skipped;
            m_state.unicodePair = true;
            break;
        case KwUd:
            if (m_state.unicodePair) {
                m_state.destination = Destination::Text;
                m_state.unicodePair = false;
            }
            break;
        case KwAnsi:
            m_documentCodePage = 1252;
            break;
        case KwMac:
            m_documentCodePage = 10000;
            break;
        case KwPc:
            m_documentCodePage = 437;
            break;
        case KwPca:
            m_documentCodePage = 850;
            break;
        case KwAnsiCpg:
            // \ansicpg0, a negative value or a missing parameter leaves the code page as it was.
            if (parameter.value_or(0) > 0)
                m_documentCodePage = *parameter;
            break;
        case KwDeff:
            m_defaultFont = parameter.value_or(0);
            m_cachedFont = INT_MIN;
            break;
        case KwUc:
            m_state.skipAfterUnicode = std::clamp(parameter.value_or(1), 0, 16);
            break;
        case KwU:
            if (visible()) {
                if (const char16_t u = UnicodeOfParam(parameter.value_or(0))) {
                    appendChar(u);
                    m_sawUnicode = true;
                }
            }
            m_skipChars = m_state.skipAfterUnicode;
            break;
        case KwBin:
            flush();
            skipBinary(parameter.value_or(0));
            break;
        case KwF:
            // Inside the font table, \fN names the font that later \fcharset and \cpg apply to.
            // Elsewhere it selects the font for the text that follows.
            if (m_state.destination == Destination::FontTable) {
                m_definedFont = parameter.value_or(0);
            } else {
                flush();
                m_state.font = parameter.value_or(0);
            }
            break;
        case KwFCharset:
            // This works in either order. If \cpg came first, \fcharset does not overwrite it; if
            // \fcharset came first, \cpg replaces it.
            if (m_state.destination == Destination::FontTable) {
                // An explicit \cpg of the font wins over its charset.
                if (!m_fontHasCodePage[m_definedFont])
                    m_fontCodePages[m_definedFont] = CodePageOfCharset(parameter.value_or(0));
                m_cachedFont = INT_MIN;
            }
            break;
        case KwCpg:
            if (m_state.destination == Destination::FontTable && parameter.value_or(0) > 0) {
                m_fontCodePages[m_definedFont] = *parameter;
                m_fontHasCodePage[m_definedFont] = true;
                m_cachedFont = INT_MIN;
            }
            break;
        case KwPlain:
            // Resets only the font and hidden text. Other group state stays as it is.
            flush();
            m_state.font = -1;
            m_state.hidden = false;
            break;
        case KwPar:
        case KwLine:
        case KwRow:
        case KwNestRow:
            // Paragraph, line and row ends become line feeds, and tabs and cell ends become tabs,
            // so words on either side stay apart for a search.
            if (visible())
                appendChar(u'\n');
            break;
        case KwTab:
        case KwCell:
        case KwNestCell:
            if (visible())
                appendChar(u'\t');
            break;
        case KwChar:
            if (visible())
                appendChar(info.ch);
            break;
        default:
            break;
        }
    }

    void controlSymbol(char c) {
        ++m_p;
        // With fewer than two hex digits the symbol is dropped and the bytes after it are read as
        // text. Example: "\'4g" shows "4g".
        if (c == '\'') {
            const int hi = m_end - m_p >= 2 ? hexValue(m_p[0]) : -1;
            const int lo = hi >= 0 ? hexValue(m_p[1]) : -1;
            if (lo < 0)
                return;
            m_p += 2;
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            if (visible())
                appendByte(char(hi * 16 + lo));
            return;
        }
        if (c == '*') {
            m_ignorable = true;
            return;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (!visible())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes are literal bytes and take part in the code page
            // batch.
            appendBytes(&c, 1);
            break;
        case '~':
            appendChar(u' '); // a space that does not break is still a space between words
            break;
        case '_':
            appendChar(u'-');
            break;
        case '\r':
        case '\n':
            appendChar(u'\n');
            break;
        case '\t':
            appendChar(u'\t');
            break;
        default:
            break; // \- (optional hyphen), \| and \: show nothing
        }
    }

    const char *m_p;
    const char *m_end;
    QString &m_out;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    bool m_ignorable = false;
    int m_skipChars = 0;
    // Stays 1252 unless \mac, \pc, \pca or a positive \ansicpg changes it.
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    // The font that the font table is describing at the moment.
    int m_definedFont = 0;
    std::unordered_map<int, int> m_fontCodePages;
    std::unordered_map<int, bool> m_fontHasCodePage;
    int m_cachedFont = INT_MIN;
    int m_cachedCodePage = 0;
    // Bytes waiting to be decoded, all in m_pendingCodePage.
    std::string m_pending;
    int m_pendingCodePage = 1252;
    rtf::TextDecoder &m_decoder;

public:
    // Read by AppendVisibleRtfText after read().
    bool m_sawUnicode = false; // a "\uN" character was shown: a surrogate may stand alone
};

// Each byte's character in Windows-1251, from Qt's converter, made once: a converter made per
// note would cost more than the note's decoding. A byte the converter gives no one character
// for is 0 here.
const std::array<char16_t, 256> &windows1251Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        QStringDecoder decoder("windows-1251");
        // The state is reset after each byte, so no byte's decoding depends on the one before it.
        // If Qt has no such converter, every entry stays 0 and decodeCommonText always fails its
        // fallback.
        for (int i = 0; i < 256 && decoder.isValid(); ++i) {
            const char b = char(i);
            const QString s = decoder.decode(QByteArrayView(&b, 1));
            decoder.resetState();
            t[size_t(i)] = s.size() == 1 && !s.front().isNull() ? s.front().unicode() : 0;
        }
        // A zero byte never maps, so text that holds one is left to DecodePlainText.
        t[0] = 0;
        return t;
    }();
    return table;
}

// Plain text without a byte-order mark as DecodePlainText() reads it: UTF-8 when the bytes are
// that, else Windows-1251. False for any other text (a mark, a byte with no character, a
// zero byte), which is left to DecodePlainText().
bool decodeCommonText(QByteArrayView bytes, QString &out) {
    if (!bytes.isEmpty()) {
        const uchar first = uchar(bytes.front());
        // 0xFF and 0xFE start UTF-16 byte-order marks, and 0xEF starts the UTF-8 one.
        if (first == 0xFF || first == 0xFE || first == 0xEF || first == 0x00)
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(bytes);
    if (!utf8.hasError())
        return true;
    const std::array<char16_t, 256> &table = windows1251Table();
    // Each byte becomes exactly one UTF-16 unit. On a byte with no character, out is left
    // part-filled and NoteText replaces it.
    out.resize(bytes.size());
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t c = table[uchar(bytes[i])];
        if (c == 0)
            return false;
        d[i] = c;
    }
    return true;
}

} // namespace

// Appends to out and leaves any earlier content in place.
void AppendVisibleRtfText(QByteArrayView rtf, QString &out) {
    // A decoder makes each code page's table once; a search reads many notes on each thread.
    thread_local rtf::TextDecoder decoder;
    // The visible text is never longer than the bytes it comes from.
    out.reserve(out.size() + rtf.size());
    VisibleTextReader reader(rtf, out, decoder);
    reader.read();
    if (reader.m_sawUnicode)
        rtf::ReplaceLoneSurrogates(out);
}

NoteContent NoteContentOf(QByteArrayView bytes) {
    // fromRawData wraps the bytes without a copy. The RTF test comes before the binary test, which
    // sees only the first kBinaryCheckLength bytes.
    if (LooksLikeRtf(QByteArray::fromRawData(bytes.data(), bytes.size())))
        return NoteContent::Rtf;
    if (LooksBinary(bytes.first(std::min(bytes.size(), kBinaryCheckLength))))
        return NoteContent::Binary;
    return NoteContent::PlainText;
}

// Returns false only for binary content, and then out is left empty.
bool NoteText(QByteArrayView bytes, QString &out) {
    out.resize(0);
    switch (NoteContentOf(bytes)) {
    case NoteContent::Rtf:
        AppendVisibleRtfText(bytes, out);
        return true;
    case NoteContent::Binary:
        return false;
    case NoteContent::PlainText:
        break;
    }
    if (!decodeCommonText(bytes, out))
        out = DecodePlainText(QByteArray::fromRawData(bytes.data(), bytes.size())).text;
    // Text without a carriage return skips WithLineFeeds.
    if (out.contains(u'\r'))
        out = WithLineFeeds(std::move(out));
    return true;
}
