#pragma once

#include <QtGlobal>

#include <string_view>

namespace rtf {

// The control words the reader acts on. Words of one kind of property stay together: the
// reader hands each kind to its own model by range (see IsCharWord and the others below).
enum Kw : quint8 {
    KwNone,
    // destinations
    KwFontTbl,
    KwColorTbl,
    KwSkipDest,
    KwDropDest,
    KwObject,
    KwShp,
    KwField,
    KwFldInst,
    KwFldRslt,
    KwPict,
    KwShpPict,
    KwUpr,
    KwUd,
    KwPnText,
    KwPn,
    // document
    KwAnsi,
    KwMac,
    KwPc,
    KwPca,
    KwAnsiCpg,
    KwDeff,
    KwUc,
    KwU,
    KwBin,
    // font and colour tables
    KwFCharset,
    KwCpg,
    KwRed,
    KwGreen,
    KwBlue,
    // characters
    KwPar,
    KwLine,
    KwTab,
    KwChar, // a fixed character, KeywordInfo::ch
    KwChftn,
    KwChatn,
    KwCell,
    KwRow,
    KwNestCell,
    KwNestRow,
    KwTrowd,
    KwCellx,
    // \plain and \f: character properties that the reader also uses otherwise
    KwPlain,
    KwF,
    // character properties
    KwFs,
    KwB,
    KwI,
    KwUl,
    KwUlNone,
    KwStrike,
    KwCf,
    KwCb,
    KwHighlight,
    KwSuper,
    KwSub,
    KwNoSuperSub,
    KwUp,
    KwDn,
    // paragraph properties
    KwPard,
    KwQl,
    KwQc,
    KwQr,
    KwQj,
    KwLi,
    KwRi,
    KwFi,
    KwSb,
    KwSa,
    KwSl,
    KwSlMult,
    KwIntbl,
    KwItap,
    KwRtlPar,
    KwLtrPar,
    // picture properties
    KwPngBlip,
    KwJpegBlip,
    KwDib,
    KwWBitmap,
    KwMeta,
    KwPicW,
    KwPicH,
    KwPicWGoal,
    KwPicHGoal,
    KwPicScaleX,
    KwPicScaleY,
    KwWbmBitsPixel,
    KwWbmWidthBytes,
};

constexpr bool IsCharWord(Kw kw) {
    return kw >= KwFs && kw <= KwDn;
}
constexpr bool IsParaWord(Kw kw) {
    return kw >= KwPard && kw <= KwLtrPar;
}
constexpr bool IsPictureWord(Kw kw) {
    return kw >= KwPngBlip && kw <= KwWbmWidthBytes;
}

struct KeywordInfo {
    Kw kw;
    char16_t ch;
};

// The entry of a control word, or null for words the reader does not know.
const KeywordInfo *FindKeyword(std::string_view word);

// True for the words of page, section and footnote setup that a document gives before its text
// (paper size, margins, title page, footnote numbering): none of them changes the text.
bool IsPageSetupWord(std::string_view word);

// True for destinations that belong to the whole document wherever a writer puts them (Word
// writes its theme and data store after the text).
bool IsDocumentDestination(std::string_view word);

} // namespace rtf
