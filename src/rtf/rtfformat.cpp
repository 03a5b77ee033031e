/*
 * Maps RTF font charsets and Windows code page numbers to what the reader decodes with.
 * CodePageOfCharset gives a charset's code page, CodePageName the name Qt's converters take for a
 * code page, and IsMultiByteCodePage tells which ones need their bytes collected before decoding.
 * Unknown values give 0 or an empty name, which the font table treats as naming no code page.
 */
#include "rtfformat.h"

namespace rtf {

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    // A single-byte code page keeps one character per byte, so each glyph number stays whole.
    case 2: // Symbol: the bytes are glyph numbers of the symbol font.
        return 1252;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

QByteArray CodePageName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1361:
        return "johab";
    case 10000:
        return "macintosh";
    case 10007:
        return "x-mac-cyrillic";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 65001:
        return "UTF-8";
    default:
        break;
    }
    // Example: 1251 gives "windows-1251", 28595 gives "ISO-8859-5".
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return {};
}

// UTF-8 is here too: its characters span several bytes, like those of the East Asian pages.
bool IsMultiByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361 || codePage == 65001;
}

} // namespace rtf
