/*
 * Builds the document's font and colour tables from the words and text the reader passes on while
 * inside \fonttbl and \colortbl. For fonts, startEntry opens an entry, addText gathers its name up
 * to ";", endGroup saves a name left without one, and setCharset and setCodePage fill in its code
 * page; each of these changes clears the answer that codePage() and symbolFont() keep. For
 * colours, \red, \green and \blue set the pending components, and each ";" appends one entry.
 */
#include "rtfdoctables.h"

#include "rtfformat.h"

#include <algorithm>

namespace rtf {

void FontTable::startEntry(int index) {
    // A new \fN before the last entry's ";" still saves that entry's name, but only a non-blank
    // one, so an empty leftover cannot wipe it.
    if (!name_.trimmed().isEmpty() && entry_ >= 0)
        fonts_[entry_].name = name_.trimmed();
    name_.clear();
    entry_ = index;
    // A repeated index starts over: its earlier charset, code page and name are dropped.
    fonts_[index] = Font{};
    cacheValid_ = false;
}

void FontTable::addText(QStringView s) {
    for (QChar c : s) {
        if (c == u';') {
            if (entry_ >= 0)
                fonts_[entry_].name = name_.trimmed();
            name_.clear();
        } else {
            name_.append(c);
        }
    }
}

void FontTable::endGroup() {
    if (entry_ < 0 || name_.isEmpty())
        return;
    Font &f = fonts_[entry_];
    // A name already set by ";" wins, so stray text after "Arial;" leaves "Arial".
    if (f.name.isEmpty())
        f.name = name_.trimmed();
    name_.clear();
}

void FontTable::setCharset(int charset) {
    if (entry_ < 0)
        return;
    Font &f = fonts_[entry_];
    cacheValid_ = false;
    // A code page that came with the entry's earlier charset follows the new one; one given
    // by \cpg stays.
    const int earlier = CodePageOfCharset(f.charset);
    f.charset = charset;
    // Example: \fcharset0 gives 1252; a later \fcharset204 sees 1252 equal the earlier charset's
    // page and moves to 1251. After \cpg1250, 1250 differs from both and stays.
    if (f.codePage == 0 || f.codePage == earlier)
        f.codePage = CodePageOfCharset(charset);
}

void FontTable::setCodePage(int codePage) {
    // A code page Qt has no name for is ignored, so the entry keeps its charset's.
    if (entry_ >= 0 && !CodePageName(codePage).isEmpty()) {
        fonts_[entry_].codePage = codePage;
        cacheValid_ = false;
    }
}

const FontTable::Font *FontTable::find(int index) const {
    auto it = fonts_.constFind(index);
    return it != fonts_.constEnd() ? &*it : nullptr;
}

void FontTable::cacheCodePage(int font) const {
    // The cache keys on the asked index, -1 included, not the resolved one; that is why setDefault
    // clears it.
    const Font *f = find(font == -1 ? default_ : font);
    cacheValid_ = true;
    cachedFont_ = font;
    cachedCodePage_ = f ? f->codePage : 0;
    cachedSymbol_ = SymbolFont::None;
    if (f) {
        // Resolved once per entry and stored in the mutable field; charset 2 with a name that is
        // no known symbol font gives Other.
        if (f->symbol < 0) {
            // Windows draws the known symbol fonts as such whatever charset a file gives them.
            SymbolFont s = SymbolFontOfName(f->name);
            if (s == SymbolFont::None && f->charset == 2)
                s = SymbolFont::Other;
            f->symbol = qint8(s);
        }
        cachedSymbol_ = SymbolFont(f->symbol);
    }
}

int FontTable::entryCodePage() const {
    const Font *f = find(entry_);
    return f ? f->codePage : 0;
}

QString FontTable::family(int font) const {
    const Font *f = find(font == -1 ? default_ : font);
    return f ? f->name : QString();
}

QStringList FontTable::describe() const {
    QList<int> indexes = fonts_.keys();
    // QHash order is arbitrary, so sorting by index keeps the list stable between runs.
    std::sort(indexes.begin(), indexes.end());
    QStringList out;
    for (int i : indexes) {
        const Font &f = fonts_[i];
        out << QStringLiteral("%1\t%2\t%3\t%4").arg(i).arg(f.charset).arg(f.codePage).arg(f.name);
    }
    return out;
}

void ColorTable::addText(QStringView s) {
    for (QChar c : s) {
        if (c == u';') {
            // An entry with no component set is an invalid QColor, the automatic colour:
            // "\red255;" gives (255,0,0), a bare ";" gives automatic.
            colors_.push_back(set_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            set_ = false;
        }
    }
}

void ColorTable::setRed(int v) {
    red_ = std::clamp(v, 0, 255);
    set_ = true;
}

void ColorTable::setGreen(int v) {
    green_ = std::clamp(v, 0, 255);
    set_ = true;
}

void ColorTable::setBlue(int v) {
    blue_ = std::clamp(v, 0, 255);
    set_ = true;
}

} // namespace rtf
