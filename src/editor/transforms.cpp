#include "editor/transforms.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
struct CaseTables {
    std::array<char16_t, 65536> upper{};
    std::array<char16_t, 65536> lower{};
    CaseTables() {
        for (char32_t c = 0; c < 65536; ++c) {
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

// Every code unit of the text through a table of 65,536 entries.
QString mapThrough(const char16_t *__restrict table, const QString &text) {
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *__restrict in = reinterpret_cast<const char16_t *>(text.constData());
    auto *__restrict out = reinterpret_cast<char16_t *>(result.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = table[in[i]];
    return result;
}

// NUL, tab (9) to carriage return (13), space, and the editor's line (U+2028) and paragraph
// (U+2029) breaks.
bool isWordSeparator(char16_t c) {
    const unsigned u = c;
    return (u == 0) | (u - 9u <= 4u) | (u == 32) | ((u | 1u) == 0x2029u);
}

#if defined(__SSE2__)
// The same test on eight characters at once: all bits set in the lanes that separate.
__m128i asciiSeparatorLanes(__m128i c) {
    const __m128i zero = _mm_setzero_si128();
    // c - 9 <= 4 as unsigned numbers: tab to carriage return.
    const __m128i control = _mm_cmpeq_epi16(
        _mm_subs_epu16(_mm_sub_epi16(c, _mm_set1_epi16(9)), _mm_set1_epi16(4)), zero);
    return _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi16(c, zero), _mm_cmpeq_epi16(c, _mm_set1_epi16(32))));
}

__m128i separatorLanes(__m128i c) {
    const __m128i breaks =
        _mm_cmpeq_epi16(_mm_or_si128(c, _mm_set1_epi16(1)), _mm_set1_epi16(short(0x2029)));
    return _mm_or_si128(asciiSeparatorLanes(c), breaks);
}

// c in [low, high] as unsigned numbers, lane by lane.
__m128i lanesInRange(__m128i c, char16_t low, char16_t high) {
    const __m128i offset = _mm_sub_epi16(c, _mm_set1_epi16(short(low)));
    return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(short(high - low))),
                           _mm_setzero_si128());
}

// Lanes holding ASCII or basic Cyrillic (U+0400 to U+045F).
__m128i simpleCaseLanes(__m128i c) {
    const __m128i ascii =
        _mm_cmpeq_epi16(_mm_and_si128(c, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
    return _mm_or_si128(ascii, lanesInRange(c, 0x400, 0x45F));
}

// Eight ASCII or basic Cyrillic characters in lower case, except the word starts (lanes set
// in `starts`) in upper case. There a letter's other case lies at a fixed distance: 0x20 for
// Latin and U+0410 to U+044F, 0x50 between U+0400 to U+040F and U+0450 to U+045F.
__m128i capitalizeLanes(__m128i c, __m128i starts) {
    // All lanes are below 0x8000, so signed comparisons work.
    const __m128i by32 =
        _mm_or_si128(lanesInRange(_mm_or_si128(c, _mm_set1_epi16(0x20)), u'a', u'z'),
                     lanesInRange(c, 0x410, 0x44F));
    const __m128i row = _mm_and_si128(c, _mm_set1_epi16(short(0xFFF0)));
    const __m128i by80 = _mm_or_si128(_mm_cmpeq_epi16(row, _mm_set1_epi16(0x400)),
                                      _mm_cmpeq_epi16(row, _mm_set1_epi16(0x450)));
    const __m128i distance = _mm_or_si128(_mm_and_si128(by32, _mm_set1_epi16(0x20)),
                                          _mm_and_si128(by80, _mm_set1_epi16(0x50)));
    // Latin capitals lie below 0x60, Cyrillic ones below U+0430.
    const __m128i capital =
        _mm_or_si128(_mm_cmplt_epi16(c, _mm_set1_epi16(0x60)), lanesInRange(c, 0x400, 0x42F));
    // Lower case first; then the word starts, letters or not, go up by their distance.
    const __m128i lower = _mm_add_epi16(c, _mm_and_si128(capital, distance));
    return _mm_sub_epi16(lower, _mm_and_si128(starts, distance));
}
#endif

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
    QString result = mapThrough(caseTables().upper.data(), text);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    if (hasSurrogates(in, text.size())) {
        mapSurrogatePairs(in, reinterpret_cast<char16_t *>(result.data()), text.size(),
                          [](qsizetype) { return true; });
    }
    return result;
}

QString LowerText(const QString &text) {
    QString result = mapThrough(caseTables().lower.data(), text);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    if (hasSurrogates(in, text.size())) {
        mapSurrogatePairs(in, reinterpret_cast<char16_t *>(result.data()), text.size(),
                          [](qsizetype) { return false; });
    }
    return result;
}

QString CapitalizeWords(const QString &text) {
    const CaseTables &t = caseTables();
    const char16_t *tables[2] = {t.lower.data(), t.upper.data()};
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    // A character starts a word when it is the first or follows a separator.
    qsizetype i = 0;
    // Surrogates can only be among the characters that go through the tables.
    bool tabled = false;
#if defined(__SSE2__)
    // Sixteen characters at a time: where all are ASCII or basic Cyrillic, which of them
    // start words and their cases are worked out side by side; other characters go through
    // the tables.
    __m128i carried = _mm_cvtsi32_si128(0xFFFF); // the first character starts a word
    for (; i + 16 <= n; i += 16) {
        const __m128i chars[2] = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8))};
        const bool simple = _mm_movemask_epi8(_mm_and_si128(simpleCaseLanes(chars[0]),
                                                            simpleCaseLanes(chars[1]))) == 0xFFFF;
        tabled = tabled || !simple;
        for (int half = 0; half < 2; ++half) {
            // The line and paragraph breaks are neither ASCII nor Cyrillic.
            const __m128i sep =
                simple ? asciiSeparatorLanes(chars[half]) : separatorLanes(chars[half]);
            const __m128i starts = _mm_or_si128(_mm_slli_si128(sep, 2), carried);
            carried = _mm_srli_si128(sep, 14);
            char16_t *to = out + i + 8 * half;
            if (simple) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                                 capitalizeLanes(chars[half], starts));
                continue;
            }
            const unsigned mask = unsigned(_mm_movemask_epi8(starts));
            const char16_t *from = in + i + 8 * half;
            for (int k = 0; k < 8; ++k)
                to[k] = tables[(mask >> (2 * k)) & 1][from[k]];
        }
    }
#endif
    const bool surrogates = tabled ? hasSurrogates(in, n) : hasSurrogates(in + i, n - i);
    for (; i < n; ++i)
        out[i] = tables[i == 0 || isWordSeparator(in[i - 1])][in[i]];
    if (surrogates) {
        const auto startsWord = [in](qsizetype k) { return k == 0 || isWordSeparator(in[k - 1]); };
        mapSurrogatePairs(in, out, n, startsWord);
    }
    return result;
}
