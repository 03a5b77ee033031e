/*
 * Reads the instructions of HYPERLINK and SYMBOL fields. Both trim the instruction, check its
 * field name with FieldName, then split the rest into arguments with ArgumentsOf: quoted text may
 * hold spaces, and a backslash escapes a quote or a backslash. Switches are unquoted arguments
 * that begin with a backslash, and each parser walks the arguments once, in order.
 */
#include "rtffields.h"

#include "rtfsymbolfonts.h"

#include <QList>

#include <algorithm>

namespace rtf {

namespace {

struct Argument {
    QString text;
    bool quoted = false;
    // A quoted "\l" is text, never a switch.
    bool isSwitch() const { return !quoted && text.startsWith(u'\\'); }
};

// The arguments of an instruction after its field name.
QList<Argument> ArgumentsOf(const QString &inst, qsizetype from) {
    QList<Argument> args;
    qsizetype i = from;
    // Example: after the name, ` "a b" \l x` splits into "a b" (quoted), the switch \l, and x.
    while (i < inst.size()) {
        if (inst.at(i).isSpace()) {
            ++i;
            continue;
        }
        Argument arg;
        arg.quoted = inst.at(i) == u'"';
        if (arg.quoted)
            ++i;
        while (i < inst.size()) {
            const QChar c = inst.at(i);
            if (arg.quoted ? c == u'"' : c.isSpace())
                break;
            if (c == u'\\' && i + 1 < inst.size() &&
                (inst.at(i + 1) == u'\\' || inst.at(i + 1) == u'"')) {
                arg.text += inst.at(i + 1);
                i += 2;
                continue;
            }
            arg.text += c;
            ++i;
        }
        // An unclosed quote runs to the end; stepping past it only ends the outer loop.
        if (arg.quoted)
            ++i; // the closing quote
        args.append(arg);
    }
    return args;
}

// The length of the field name at the start of a trimmed instruction, or 0 when it is another.
qsizetype FieldName(const QString &s, QLatin1StringView name) {
    if (!s.startsWith(name, Qt::CaseInsensitive))
        return 0;
    // The name must be followed by a space, a quote or the end, in any case: "HYPERLINKS" gives 0,
    // "hyperlink" and `HYPERLINK"x"` match.
    if (s.size() > name.size() && !s.at(name.size()).isSpace() && s.at(name.size()) != u'"')
        return 0;
    return name.size();
}

} // namespace

QString HyperlinkTarget(const QString &inst) {
    const QString s = inst.trimmed();
    const qsizetype start = FieldName(s, QLatin1StringView("HYPERLINK"));
    if (start == 0)
        return {};
    QString url;
    QString anchor;
    bool haveUrl = false;
    bool nextIsAnchor = false;
    for (const Argument &arg : ArgumentsOf(s, start)) {
        if (arg.isSwitch()) {
            nextIsAnchor = arg.text == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor) {
            anchor = arg.text;
            nextIsAnchor = false;
        } else if (!haveUrl) {
            url = arg.text;
            haveUrl = true;
        }
    }
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

SymbolFieldChar SymbolFieldOf(const QString &inst) {
    const QString s = inst.trimmed();
    const qsizetype start = FieldName(s, QLatin1StringView("SYMBOL"));
    if (start == 0)
        return {};
    SymbolFieldChar out;
    qint64 number = -1;
    bool unicode = false;
    const QList<Argument> args = ArgumentsOf(s, start);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const Argument &arg = args.at(i);
        if (arg.isSwitch()) {
            const QString sw = arg.text.toLower();
            // A switch takes the next argument as its value only when that one is not a switch
            // itself.
            const bool hasValue = i + 1 < args.size() && !args.at(i + 1).isSwitch();
            if (sw == QLatin1String("\\f") && hasValue)
                out.font = args.at(++i).text.trimmed();
            else if (sw == QLatin1String("\\s") && hasValue)
                out.points = std::clamp(args.at(++i).text.toInt(), 0, 1638);
            else if (sw == QLatin1String("\\u"))
                unicode = true;
            continue;
        }
        // Only the first number counts; one that does not parse becomes -2, which the range check
        // below rejects.
        if (number >= 0)
            continue;
        bool ok = false;
        const QString t = arg.text.trimmed();
        // Example: "0xF041" reads as 61505, "65" as 65.
        number = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                     ? t.mid(2).toLongLong(&ok, 16)
                     : t.toLongLong(&ok, 10);
        if (!ok)
            number = -2;
    }
    // Control characters, a missing (-1) or bad (-2) number, and anything past Unicode give no
    // character.
    if (number < 0x20 || number > 0x10FFFF)
        return {};
    const SymbolFont symbol = SymbolFontOfName(out.font);
    if (symbol != SymbolFont::None && !unicode) {
        // A glyph number, also when given in the font's private-use range.
        const qint64 glyph = number >= 0xF020 && number <= 0xF0FF ? number - 0xF000 : number;
        if (glyph > 0xFF)
            return {};
        out.ch = SymbolFontChar(symbol, uchar(glyph));
    } else if (unicode || number > 0xFF) {
        // Surrogate halves are not characters on their own.
        if (number >= 0xD800 && number <= 0xDFFF)
            return {};
        out.ch = char32_t(number);
    } else if (number >= 0x80) {
        // An ANSI character: code page 1252, which is Latin-1 from 0xA0 on.
        static const char16_t high[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        // A zero entry in the table gives no character; from 0xA0 the number is used as it stands.
        out.ch = number < 0xA0 ? high[number - 0x80] : char32_t(number);
        if (!out.ch)
            return {};
    } else {
        // 0x20 to 0x7F is the same in ANSI and Unicode.
        out.ch = char32_t(number);
    }
    return out;
}

} // namespace rtf
