#include "rtfkeywords.h"

#include <unordered_map>
#include <unordered_set>

namespace rtf {

namespace {

// Function-local static: the lambda builds the map on the first call only, and C++ runs that
// initialisation once even when several threads call at the same time.
const std::unordered_map<std::string_view, KeywordInfo> &Keywords() {
    // Every key is a string_view of a string literal, and literals have static storage, so no key
    // in the table can dangle.
    static const std::unordered_map<std::string_view, KeywordInfo> table = [] {
        std::unordered_map<std::string_view, KeywordInfo> t;
        // operator[] followed by assignment means a word added twice keeps its later code. ch
        // stays 0 for every kind except KwChar.
        auto add = [&t](std::string_view w, Kw kw, char16_t ch = 0) { t[w] = {kw, ch}; };
        // The two tables get codes of their own so the reader can send their entries to the font
        // and colour tables.
        add("fonttbl", KwFontTbl);
        add("colortbl", KwColorTbl);
        // Non-text destinations: their content is not part of the document's text.
        for (auto w : {"stylesheet",
                       "info",
                       "header",
                       "headerl",
                       "headerr",
                       "headerf",
                       "footer",
                       "footerl",
                       "footerr",
                       "footerf",
                       "footnote",
                       "annotation",
                       "listtable",
                       "listoverridetable",
                       "revtbl",
                       "rsidtbl",
                       "xmlnstbl",
                       "filetbl",
                       "objdata",
                       "themedata",
                       "colorschememapping",
                       "datastore",
                       "latentstyles",
                       "pgdsctbl",
                       "fldtype",
                       "xe",
                       "tc",
                       "txe",
                       "private",
                       "pntxta",
                       "pntxtb",
                       "template",
                       "author",
                       "operator",
                       "title",
                       "subject",
                       "keywords",
                       "comment",
                       "doccomm",
                       "bkmkstart",
                       "bkmkend",
                       "atnid",
                       "atnauthor",
                       "atrfstart",
                       "atrfend",
                       "mmathPr",
                       "userprops",
                       "docvar",
                       "ftnsep",
                       "ftnsepc",
                       "ftncn",
                       "aftnsep",
                       "aftnsepc",
                       "aftncn",
                       "shpinst",
                       "picprop",
                       "blipuid"}) {
            // Some of these words, such as info, stylesheet and themedata, also appear in
            // IsDocumentDestination. That set is a separate lookup, so one word can be both
            // skipped here and counted there.
            add(w, KwSkipDest);
        }
        // Groups that are neither shown nor kept: Quillo writes its own generator, and the
        // picture it writes replaces the copy for readers that do not know shapes.
        add("generator", KwDropDest);
        // KwDropDest is a code apart from KwSkipDest, so the reader can handle these two groups
        // differently from the skipped destinations above.
        add("nonshppict", KwDropDest);
        // A paragraph's number for readers that do not number (\pntext), and the numbering that
        // makes it again (\pn).
        add("pntext", KwPnText);
        add("pn", KwPn);
        // Groups kept whole that show their result picture.
        add("object", KwObject);
        add("shp", KwShp);
        add("field", KwField);
        add("fldinst", KwFldInst);
        add("fldrslt", KwFldRslt);
        add("pict", KwPict);
        add("shppict", KwShpPict);
        add("upr", KwUpr);
        add("ud", KwUd);
        add("ansi", KwAnsi);
        add("mac", KwMac);
        add("pc", KwPc);
        add("pca", KwPca);
        add("ansicpg", KwAnsiCpg);
        add("deff", KwDeff);
        add("uc", KwUc);
        add("u", KwU);
        // \bin announces raw bytes; inside a picture these reach PictureReader::addBinary.
        add("bin", KwBin);
        add("fcharset", KwFCharset);
        add("cpg", KwCpg);
        add("red", KwRed);
        add("green", KwGreen);
        add("blue", KwBlue);
        add("par", KwPar);
        // A section break and a page break both become a plain paragraph break, because they share
        // KwPar.
        add("sect", KwPar);
        add("page", KwPar);
        add("line", KwLine);
        add("tab", KwTab);
        // Each fixed character is a single UTF-16 unit in ch. For example, \emdash yields U+2014.
        add("emdash", KwChar, 0x2014);
        add("endash", KwChar, 0x2013);
        add("bullet", KwChar, 0x2022);
        add("lquote", KwChar, 0x2018);
        add("rquote", KwChar, 0x2019);
        add("ldblquote", KwChar, 0x201C);
        add("rdblquote", KwChar, 0x201D);
        add("emspace", KwChar, 0x2003);
        add("enspace", KwChar, 0x2002);
        add("qmspace", KwChar, 0x2005);
        add("zwj", KwChar, 0x200D);
        add("zwnj", KwChar, 0x200C);
        add("ltrmark", KwChar, 0x200E);
        add("rtlmark", KwChar, 0x200F);
        add("chftn", KwChftn);
        add("chatn", KwChatn);
        add("cell", KwCell);
        add("row", KwRow);
        add("nestcell", KwNestCell);
        add("nestrow", KwNestRow);
        add("trowd", KwTrowd);
        add("cellx", KwCellx);
        // KwPlain and KwF sit just before KwFs in the enum, so the range KwFs..KwDn that
        // IsCharWord tests leaves them to the reader's own handling.
        add("plain", KwPlain);
        add("f", KwF);
        add("fs", KwFs);
        add("b", KwB);
        add("i", KwI);
        for (auto w : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                       "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                       "ululdbwave", "ulw", "ulwave"}) {
            // Every underline style collapses to KwUl, so only the presence of an underline is
            // kept, not its style.
            add(w, KwUl);
        }
        add("ulnone", KwUlNone);
        add("strike", KwStrike);
        // Double strike is read as single strike.
        add("striked", KwStrike);
        add("cf", KwCf);
        add("cb", KwCb);
        // \chcbpat is read as the same background colour word as \cb.
        add("chcbpat", KwCb);
        add("highlight", KwHighlight);
        add("super", KwSuper);
        add("sub", KwSub);
        add("nosupersub", KwNoSuperSub);
        add("up", KwUp);
        add("dn", KwDn);
        add("pard", KwPard);
        add("ql", KwQl);
        add("qc", KwQc);
        add("qr", KwQr);
        add("qj", KwQj);
        // Distributed alignment (\qd) is read as justified; ApplyParaWord sets align 3 for both.
        add("qd", KwQj);
        add("li", KwLi);
        // \lin and \rin are synonyms here for \li and \ri.
        add("lin", KwLi);
        add("ri", KwRi);
        add("rin", KwRi);
        add("fi", KwFi);
        add("sb", KwSb);
        add("sa", KwSa);
        add("sl", KwSl);
        add("slmult", KwSlMult);
        add("intbl", KwIntbl);
        add("itap", KwItap);
        add("rtlpar", KwRtlPar);
        add("ltrpar", KwLtrPar);
        add("pngblip", KwPngBlip);
        add("jpegblip", KwJpegBlip);
        add("dibitmap", KwDib);
        add("wbitmap", KwWBitmap);
        // All four metafile kinds share KwMeta. PictureReader::decode yields no image for that
        // kind, so these pictures keep their original group.
        add("wmetafile", KwMeta);
        add("emfblip", KwMeta);
        add("macpict", KwMeta);
        add("pmmetafile", KwMeta);
        // Size and scale words of a picture; PictureReader::applyWord clamps each one.
        add("picw", KwPicW);
        add("pich", KwPicH);
        add("picwgoal", KwPicWGoal);
        add("pichgoal", KwPicHGoal);
        add("picscalex", KwPicScaleX);
        add("picscaley", KwPicScaleY);
        add("wbmbitspixel", KwWbmBitsPixel);
        add("wbmwidthbytes", KwWbmWidthBytes);
        return t;
    }();
    return table;
}

} // namespace

// unordered_map keeps references to its elements valid, and this table never changes, so the
// returned pointer lasts. The lookup is case-sensitive: only mmathPr matches, not mmathpr.
const KeywordInfo *FindKeyword(std::string_view word) {
    const auto &table = Keywords();
    auto it = table.find(word);
    return it == table.end() ? nullptr : &it->second;
}

// None of these words is in the keyword table, so FindKeyword returns null for every one of them.
bool IsPageSetupWord(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {
        "paperw",     "paperh",       "psz",          "margl",     "margr",    "margt",
        "margb",      "gutter",       "margmirror",   "landscape", "facingp",  "titlepg",
        "deftab",     "widowctrl",    "ftnbj",        "ftntj",     "ftnstart", "ftnrstpg",
        "ftnrestart", "ftnrstcont",   "ftnnar",       "ftnnalc",   "ftnnauc",  "ftnnrlc",
        "ftnnruc",    "ftnnchi",      "aenddoc",      "aendnotes", "aftnbj",   "aftntj",
        "aftnstart",  "aftnrstcont",  "aftnrestart",  "aftnnar",   "aftnnalc", "aftnnauc",
        "aftnnrlc",   "aftnnruc",     "fet",          "endnotes",  "enddoc",   "sectd",
        "sbknone",    "sbkcol",       "sbkpage",      "sbkeven",   "sbkodd",   "pgwsxn",
        "pghsxn",     "marglsxn",     "margrsxn",     "margtsxn",  "margbsxn", "guttersxn",
        "lndscpsxn",  "headery",      "footery",      "pgnstarts", "pgncont",  "pgnrestart",
        "pgndec",     "pgnucrm",      "pgnlcrm",      "pgnucltr",  "pgnlcltr", "cols",
        "colsx",      "linebetcol",   "endnhere",     "vertalt",   "vertalc",  "vertalb",
        "vertalj",    "sectlinegrid", "sectdefaultcl"};
    return words.count(word) > 0;
}

// Most of these words are KwSkipDest entries in the keyword table. defchp, defpap, protusertbl,
// fchars, lchars and wgrffmtfilter are not in it, and FindKeyword returns null for them.
bool IsDocumentDestination(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {"info",         "stylesheet",
                                                               "listtable",    "listoverridetable",
                                                               "revtbl",       "rsidtbl",
                                                               "xmlnstbl",     "filetbl",
                                                               "themedata",    "colorschememapping",
                                                               "datastore",    "latentstyles",
                                                               "mmathPr",      "pgdsctbl",
                                                               "userprops",    "docvar",
                                                               "template",     "defchp",
                                                               "defpap",       "protusertbl",
                                                               "fchars",       "lchars",
                                                               "ftnsep",       "ftnsepc",
                                                               "ftncn",        "aftnsep",
                                                               "aftnsepc",     "aftncn",
                                                               "wgrffmtfilter"};
    return words.count(word) > 0;
}

} // namespace rtf
