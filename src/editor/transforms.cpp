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

bool isWordSeparator(QChar c) {
    switch (c.unicode()) {
    case 0:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 32:
    case 0x2028: // the editor's line break
    case 0x2029: // the editor's paragraph break
        return true;
    default:
        return false;
    }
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
    QString result = text;
    std::reverse(result.begin(), result.end());
    // A character outside the basic plane is a pair of code units; the pair keeps its order.
    for (qsizetype i = 0; i + 1 < result.size(); ++i) {
        if (result.at(i).isLowSurrogate() && result.at(i + 1).isHighSurrogate()) {
            std::swap(result[i], result[i + 1]);
            ++i;
        }
    }
    return result;
}

QString UpperText(const QString &text) {
    return text.toUpper();
}

QString LowerText(const QString &text) {
    return text.toLower();
}

QString CapitalizeWords(const QString &text) {
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const char32_t mapped = wordStart ? QChar::toUpper(c) : QChar::toLower(c);
        if (QChar::requiresSurrogates(mapped)) {
            result.append(QChar(QChar::highSurrogate(mapped)));
            result.append(QChar(QChar::lowSurrogate(mapped)));
        } else {
            result.append(QChar(char16_t(mapped)));
        }
        wordStart = c < 0x10000 && isWordSeparator(QChar(char16_t(c)));
    }
    return result;
}
