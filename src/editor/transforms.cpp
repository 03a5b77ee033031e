#include "editor/transforms.h"

#include <algorithm>
#include <array>

#include <cstdint>
#include <cstring>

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

// NUL, tab (9) to carriage return (13), space, and the editor's line (U+2028) and paragraph
// (U+2029) breaks.
bool isWordSeparator(char16_t c) {
    const unsigned u = c;
    return (u == 0) | (u - 9u <= 4u) | (u == 32) | ((u | 1u) == 0x2029u);
}

// Many characters at a time where all are ASCII or basic Cyrillic (U+0400 to U+045F): there a
// letter's other case lies at a fixed distance, 0x20 for Latin and U+0410 to U+044F, 0x50
// between U+0400 to U+040F and U+0450 to U+045F, so the cases are worked out side by side
// without the tables. Chunks holding any other character go through the tables.
#if defined(__GNUC__)
#define QUILLO_VECTOR_CASES 1

// The vector helpers are always inlined and never leave this file, so how a vector would be
// returned from a function does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

// Characters side by side in vectors of UTF-16 code units, as unsigned and as signed numbers;
// comparisons give all bits set in the lanes where they hold.
template <typename UnitVector, typename SignedVector> struct Lanes {
    using Units = UnitVector;
    using Signed = SignedVector;
    static constexpr qsizetype kCount = sizeof(Units) / sizeof(char16_t);

    // The lanes where `low <= x < low + count`. SSE2 compares only signed numbers, so the
    // range is first moved to start at the smallest of them.
    [[gnu::always_inline]] static Signed inRange(const Units &x, std::uint16_t low,
                                                 std::uint16_t count) {
        const Signed moved = Signed(x + std::uint16_t(0x8000 - low));
        return moved < std::int16_t(-0x8000 + count);
    }

    [[gnu::always_inline]] static bool allSet(const Signed &mask) {
        std::uint64_t words[sizeof(Signed) / sizeof(std::uint64_t)];
        std::memcpy(words, &mask, sizeof mask);
        std::uint64_t all = ~std::uint64_t(0);
        for (std::uint64_t word : words)
            all &= word;
        return all == ~std::uint64_t(0);
    }
};

typedef std::uint16_t Units16 __attribute__((vector_size(16)));
typedef std::int16_t Signed16 __attribute__((vector_size(16)));
using Lanes16 = Lanes<Units16, Signed16>;
typedef std::uint16_t Units32 __attribute__((vector_size(32)));
typedef std::int16_t Signed32 __attribute__((vector_size(32)));
using Lanes32 = Lanes<Units32, Signed32>;

// Whether all characters are simple is looked at once per chunk.
constexpr qsizetype kChunk = 64;

// Capitalises whole chunks of characters from `from` (at least 1: each vector looks at the
// character before it) and returns where they end. `tabled` is set when a chunk went through
// the tables.
template <typename L>
[[gnu::always_inline]] inline qsizetype
capitalizeChunks(const char16_t *const tables[2], const char16_t *in, char16_t *out, qsizetype from,
                 qsizetype n, bool &tabled) {
    using Units = typename L::Units;
    using Signed = typename L::Signed;
    qsizetype i = from;
    for (; i + kChunk <= n; i += kChunk) {
        Signed simple = ~Signed{};
        for (qsizetype at = i; at < i + kChunk; at += L::kCount) {
            Units c;
            Units before;
            std::memcpy(&c, in + at, sizeof c);
            std::memcpy(&before, in + at - 1, sizeof before);
            const Signed cyrillic = L::inRange(c, 0x400, 0x60);
            simple &= L::inRange(c, 0, 0x80) | cyrillic;
            // A word starts after NUL or space (equal but for bit 0x20), tab to carriage
            // return and the line and paragraph breaks; the character before may be any
            // character.
            const Signed starts =
                ((before & 0xFFDF) == 0) | L::inRange(before, 9, 5) | ((before | 1) == 0x2029);
            // Lanes that are not simple give nonsense here, which the tables replace.
            const Signed latin = L::inRange(c | 0x20, u'a', 26);
            const Signed farRow = cyrillic & ~L::inRange(c, 0x410, 0x40);
            const Units distance = (Units(latin | cyrillic) & 0x20) + (Units(farRow) & 0x30);
            // Capitals lie below lower case: below 0x60 in Latin, below U+0430 in Cyrillic.
            // Simple lanes are below 0x8000, so they compare as signed numbers.
            const Signed capital = Signed(c) < Signed(0x60 + (Units(cyrillic) & (0x430 - 0x60)));
            // Lower case first; then the word starts, letters or not, go up by their distance.
            const Units result = c + (Units(capital) & distance) - (Units(starts) & distance);
            std::memcpy(out + at, &result, sizeof result);
        }
        if (!L::allSet(simple)) {
            tabled = true;
            for (qsizetype k = i; k < i + kChunk; ++k)
                out[k] = tables[isWordSeparator(in[k - 1])][in[k]];
        }
    }
    return i;
}

using ChunkCapitalizer = qsizetype (*)(const char16_t *const[2], const char16_t *, char16_t *,
                                       qsizetype, qsizetype, bool &);

// Eight characters per vector: SSE2, which every x86-64 processor has, or NEON.
qsizetype capitalizeChunks16(const char16_t *const tables[2], const char16_t *in, char16_t *out,
                             qsizetype from, qsizetype n, bool &tabled) {
    return capitalizeChunks<Lanes16>(tables, in, out, from, n, tabled);
}

#if defined(__x86_64__)
// Sixteen characters per vector, for processors with AVX2.
[[gnu::target("avx2")]] qsizetype capitalizeChunks32(const char16_t *const tables[2],
                                                     const char16_t *in, char16_t *out,
                                                     qsizetype from, qsizetype n, bool &tabled) {
    return capitalizeChunks<Lanes32>(tables, in, out, from, n, tabled);
}
#endif

ChunkCapitalizer chunkCapitalizer() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return capitalizeChunks32;
#endif
    return capitalizeChunks16;
}

// Upper or lower case for whole chunks of characters from the start, the same way; returns
// where they end.
template <bool Upper, typename L>
[[gnu::always_inline]] inline qsizetype caseChunks(const char16_t *table, const char16_t *in,
                                                   char16_t *out, qsizetype n, bool &tabled) {
    using Units = typename L::Units;
    using Signed = typename L::Signed;
    qsizetype i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        Signed simple = ~Signed{};
        for (qsizetype at = i; at < i + kChunk; at += L::kCount) {
            Units c;
            std::memcpy(&c, in + at, sizeof c);
            simple &= L::inRange(c, 0, 0x80) | L::inRange(c, 0x400, 0x60);
            // The letters to change: a-z and U+0430 to U+044F lie 0x20 above their capitals,
            // U+0450 to U+045F 0x50 above U+0400 to U+040F.
            Units result;
            if constexpr (Upper) {
                const Signed near = L::inRange(c, u'a', 26) | L::inRange(c, 0x430, 0x20);
                const Signed far = L::inRange(c, 0x450, 0x10);
                result = c - (Units(near) & 0x20) - (Units(far) & 0x50);
            } else {
                const Signed near = L::inRange(c, u'A', 26) | L::inRange(c, 0x410, 0x20);
                const Signed far = L::inRange(c, 0x400, 0x10);
                result = c + (Units(near) & 0x20) + (Units(far) & 0x50);
            }
            std::memcpy(out + at, &result, sizeof result);
        }
        if (!L::allSet(simple)) {
            tabled = true;
            for (qsizetype k = i; k < i + kChunk; ++k)
                out[k] = table[in[k]];
        }
    }
    return i;
}

using ChunkCaser = qsizetype (*)(const char16_t *, const char16_t *, char16_t *, qsizetype, bool &);

template <bool Upper>
qsizetype caseChunks16(const char16_t *table, const char16_t *in, char16_t *out, qsizetype n,
                       bool &tabled) {
    return caseChunks<Upper, Lanes16>(table, in, out, n, tabled);
}

#if defined(__x86_64__)
template <bool Upper>
[[gnu::target("avx2")]] qsizetype caseChunks32(const char16_t *table, const char16_t *in,
                                               char16_t *out, qsizetype n, bool &tabled) {
    return caseChunks<Upper, Lanes32>(table, in, out, n, tabled);
}
#endif

template <bool Upper> ChunkCaser chunkCaser() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return caseChunks32<Upper>;
#endif
    return caseChunks16<Upper>;
}
#endif

// The text in upper or lower case, character by character (simple case mapping).
template <bool Upper> QString changeCase(const QString &text) {
    const CaseTables &t = caseTables();
    const char16_t *table = Upper ? t.upper.data() : t.lower.data();
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    qsizetype i = 0;
    // Surrogates can only be among the characters that go through the table.
    bool tabled = false;
#if defined(QUILLO_VECTOR_CASES)
    static const ChunkCaser chunked = chunkCaser<Upper>();
    i = chunked(table, in, out, n, tabled);
#else
    tabled = true;
#endif
    for (qsizetype k = i; k < n; ++k)
        out[k] = table[in[k]];
    if (tabled ? hasSurrogates(in, n) : hasSurrogates(in + i, n - i))
        mapSurrogatePairs(in, out, n, [](qsizetype) { return Upper; });
    return result;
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
    qsizetype i = 0;
    bool surrogates = false;
#if defined(QUILLO_VECTOR_CASES)
    // Eight characters at a time, turned round within the vector, looking for surrogates on
    // the way.
    Signed16 found{};
    for (; i + Lanes16::kCount <= n; i += Lanes16::kCount) {
        Units16 c;
        std::memcpy(&c, in + i, sizeof c);
        found |= (c & 0xF800) == 0xD800;
        const Units16 turned = __builtin_shuffle(c, Units16{7, 6, 5, 4, 3, 2, 1, 0});
        std::memcpy(out + n - i - Lanes16::kCount, &turned, sizeof turned);
    }
    surrogates = !Lanes16::allSet(found == 0);
#endif
    for (; i < n; ++i) {
        out[n - 1 - i] = in[i];
        surrogates |= (in[i] & 0xF800u) == 0xD800u;
    }
    // A character outside the basic plane is a pair of code units; the pair keeps its order.
    if (surrogates) {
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
    return changeCase<true>(text);
}

QString LowerText(const QString &text) {
    return changeCase<false>(text);
}

QString CapitalizeWords(const QString &text) {
    const CaseTables &t = caseTables();
    const char16_t *const tables[2] = {t.lower.data(), t.upper.data()};
    const qsizetype n = text.size();
    QString result(n, Qt::Uninitialized);
    if (n == 0)
        return result;
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    // A character starts a word when it is the first or follows a separator.
    out[0] = t.upper[in[0]];
    qsizetype i = 1;
    // Surrogates can only be among the characters that go through the tables.
    bool tabled = false;
#if defined(QUILLO_VECTOR_CASES)
    static const ChunkCapitalizer chunked = chunkCapitalizer();
    i = chunked(tables, in, out, i, n, tabled);
#else
    tabled = true;
#endif
    for (qsizetype k = i; k < n; ++k)
        out[k] = tables[isWordSeparator(in[k - 1])][in[k]];
    const bool surrogates =
        tabled ? hasSurrogates(in, n) : hasSurrogates(in, 1) || hasSurrogates(in + i, n - i);
    if (surrogates) {
        const auto startsWord = [in](qsizetype k) { return k == 0 || isWordSeparator(in[k - 1]); };
        mapSurrogatePairs(in, out, n, startsWord);
    }
    return result;
}
