#pragma once

#include "rtfsymbolfonts.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace rtf {

// The document's \fonttbl as it is read: an entry starts at \fN and takes its name from the
// text up to ";" (or up to the end of its group, when a writer left the ";" out).
class FontTable {
public:
    void startEntry(int index);
    void addText(QStringView s);
    void endGroup();
    void setCharset(int charset);
    void setCodePage(int codePage);
    void setDefault(int font) {
        default_ = font;
        cacheValid_ = false;
    }

    // The code page a font's text is in, or 0 when its entry names none. Font -1 is the
    // document's default font; NoFont has no entry. Asked for every piece of text, mostly for
    // the same font, so the last answer is kept until the table changes.
    int codePage(int font) const {
        if (!cacheValid_ || font != cachedFont_)
            cacheCodePage(font);
        return cachedCodePage_;
    }
    // The symbol font a font is, when its bytes are glyph numbers.
    SymbolFont symbolFont(int font) const {
        if (!cacheValid_ || font != cachedFont_)
            cacheCodePage(font);
        return cachedSymbol_;
    }
    QString family(int font) const;
    // The code page of the entry being read, for the text of its name.
    int entryCodePage() const;
    int defaultFont() const { return default_; }
    bool contains(int font) const { return fonts_.contains(font); }
    // Every entry as "index\tcharset\tcode page\tname".
    QStringList describe() const;

    static constexpr int NoFont = -2;

private:
    struct Font {
        QString name;
        int charset = -1;
        int codePage = 0;
        mutable qint8 symbol = -1; // SymbolFont, once asked
    };

    const Font *find(int index) const;
    void cacheCodePage(int font) const;

    QHash<int, Font> fonts_;
    int entry_ = -1;
    QString name_;
    int default_ = -1;
    mutable bool cacheValid_ = false;
    mutable int cachedFont_ = 0;
    mutable int cachedCodePage_ = 0;
    mutable SymbolFont cachedSymbol_ = SymbolFont::None;
};

// The document's \colortbl: each ";" ends an entry, which is automatic when it has no
// \red, \green or \blue.
class ColorTable {
public:
    void clear() { colors_.clear(); }
    void addText(QStringView s);
    void setRed(int v);
    void setGreen(int v);
    void setBlue(int v);
    // The colour of an index; invalid for the automatic colour 0 and indexes not in the table.
    QColor color(int index) const {
        return index > 0 && index < int(colors_.size()) ? colors_[index] : QColor();
    }
    const std::vector<QColor> &entries() const { return colors_; }

private:
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool set_ = false;
};

} // namespace rtf
