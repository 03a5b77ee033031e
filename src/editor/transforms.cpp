#include "editor/transforms.h"

#include <algorithm>
#include <array>

namespace {

// One keyboard row and shift state in both layouts; characters at the same place come from
// the same key.
struct LayoutSegment {
    const char16_t *latin;
    const char16_t *cyrillic;
};

constexpr std::array<LayoutSegment, 7> kSegments = {{
    {u"~!@#%&*()_+", u"Ё!\"№%?*()_+"},
    {u"`qwertyuiop[]", u"ёйцукенгшщзхъ"},
    {u"asdfghjkl;'", u"фывапролджэ"},
    {u"zxcvbnm,/", u"ячсмитьб."},
    {u"QWERTYUIOP{}", u"ЙЦУКЕНГШЩЗХЪ"},
    {u"ASDFGHJKL:", u"ФЫВАПРОЛДЖ"},
    {u"ZXCVBNM<>", u"ЯЧСМИТЬБЮ"},
}};

QString joinSegments(bool latinFirst) {
    QString s;
    for (int half = 0; half < 2; ++half) {
        const bool latin = (half == 0) == latinFirst;
        for (const LayoutSegment &seg : kSegments)
            s += QString::fromUtf16(latin ? seg.latin : seg.cyrillic);
    }
    return s;
}

// For every UTF-16 code unit, the translated character (or the unit itself): the first
// occurrence in the first table decides, as a lookup would find it.
struct TranslationMap {
    std::array<char16_t, 65536> to{};
    TranslationMap() {
        for (std::size_t i = 0; i < to.size(); ++i)
            to[i] = char16_t(i);
        const QString &first = LayoutTableFirst();
        const QString &second = LayoutTableSecond();
        std::array<bool, 65536> seen{};
        for (qsizetype k = 0; k < first.size(); ++k) {
            const char16_t c = first.at(k).unicode();
            if (seen[c])
                continue;
            seen[c] = true;
            to[c] = second.at(k).unicode();
        }
    }
};

// Simple (one character to one character) case mapping of every UTF-16 code unit; surrogate
// code units map to themselves and are handled as pairs.
bool isWordSeparator(char16_t c);

struct CaseTables {
    std::array<char16_t, 65536> upper{};
    std::array<char16_t, 65536> lower{};
    std::array<unsigned char, 65536> separates{};
    CaseTables() {
        for (char32_t c = 0; c < 65536; ++c) {
            separates[c] = isWordSeparator(char16_t(c)) ? 1 : 0;
            const bool surrogate = c >= 0xD800 && c < 0xE000;
            const char32_t u = surrogate ? c : QChar::toUpper(c);
            const char32_t l = surrogate ? c : QChar::toLower(c);
            upper[c] = u < 0x10000 ? char16_t(u) : char16_t(c);
            lower[c] = l < 0x10000 ? char16_t(l) : char16_t(c);
        }
    }
};

const CaseTables &caseTables() {
    static const CaseTables tables;
    return tables;
}

bool hasSurrogates(const char16_t *text, qsizetype n) {
    // Counting (rather than stopping at the first) keeps the loop simple enough to vectorise.
    unsigned count = 0;
    for (qsizetype i = 0; i < n; ++i)
        count += (text[i] & 0xF800u) == 0xD800u;
    return count != 0;
}

// Pairs of surrogates map as the one character they form; upperAt(i) tells the case wanted
// for the character that starts at i.
template <typename UpperAt>
void mapSurrogatePairs(const char16_t *in, char16_t *out, qsizetype n, UpperAt upperAt) {
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!QChar::isHighSurrogate(in[i]) || !QChar::isLowSurrogate(in[i + 1]))
            continue;
        const char32_t ucs = QChar::surrogateToUcs4(in[i], in[i + 1]);
        const char32_t mapped = upperAt(i) ? QChar::toUpper(ucs) : QChar::toLower(ucs);
        out[i] = QChar::highSurrogate(mapped);
        out[i + 1] = QChar::lowSurrogate(mapped);
        ++i;
    }
}

// NUL, tab, line feed, vertical tab, form feed, carriage return, space, and the editor's
// line (U+2028) and paragraph (U+2029) breaks.
constexpr quint64 kSeparatorMask = (1ull << 0) | (1ull << 9) | (1ull << 10) | (1ull << 11) |
                                   (1ull << 12) | (1ull << 13) | (1ull << 32);

bool isWordSeparator(char16_t c) {
    return c <= 32 ? ((kSeparatorMask >> c) & 1) != 0 : (c == 0x2028 || c == 0x2029);
}

} // namespace

const QString &LayoutTableFirst() {
    static const QString table = joinSegments(true);
    return table;
}

const QString &LayoutTableSecond() {
    static const QString table = joinSegments(false);
    return table;
}

QString TranslateLayout(const QString &text) {
    static const TranslationMap map;
    QString result(text.size(), Qt::Uninitialized);
    const QChar *in = text.constData();
    QChar *out = result.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(map.to[in[i].unicode()]);
    return result;
}

QString ReverseText(const QString &text) {
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    std::reverse_copy(in, in + n, out);
    // A character outside the basic plane is a pair of code units; the pair keeps its order.
    if (hasSurrogates(in, n)) {
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (QChar::isLowSurrogate(out[i]) && QChar::isHighSurrogate(out[i + 1])) {
                std::swap(out[i], out[i + 1]);
                ++i;
            }
        }
    }
    return result;
}

QString UpperText(const QString &text) {
    const std::array<char16_t, 65536> &upper = caseTables().upper;
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = upper[in[i]];
    if (hasSurrogates(in, n))
        mapSurrogatePairs(in, out, n, [](qsizetype) { return true; });
    return result;
}

QString LowerText(const QString &text) {
    const std::array<char16_t, 65536> &lower = caseTables().lower;
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = lower[in[i]];
    if (hasSurrogates(in, n))
        mapSurrogatePairs(in, out, n, [](qsizetype) { return false; });
    return result;
}

QString CapitalizeWords(const QString &text) {
    const CaseTables &t = caseTables();
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    // A character starts a word when it is the first or follows a separator. Each character
    // picks its table from the character before it, without a branch.
    const auto startsWord = [in](qsizetype i) { return i == 0 || isWordSeparator(in[i - 1]); };
    const char16_t *tables[2] = {t.lower.data(), t.upper.data()};
    if (n > 0)
        out[0] = t.upper[in[0]];
    for (qsizetype i = 1; i < n; ++i)
        out[i] = tables[t.separates[in[i - 1]]][in[i]];
    if (hasSurrogates(in, n))
        mapSurrogatePairs(in, out, n, startsWord);
    return result;
}
