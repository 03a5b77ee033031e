/*
 * Carries character formatting between a text selection and FontCls, the font dialog's state.
 * ChangeSelectionFont reads the selection through SelectionReader, loads the common values into
 * FontCls with takeFrom, and runs the dialog with ShowFont. It then writes the choice through
 * CharFormatTarget, whose format is merged into the selection. An attribute that differs across
 * the selection is read as empty, and takeFrom then keeps the old FontCls value for it.
 */
#include "editor/fontcls.h"

#include "editor/editing.h"

#include <QBrush>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include <climits>
#include <cmath>

void CharFormatTarget::setFontName(const QString &name) {
    // An empty name leaves the face unset, so the merge keeps the faces the selection already has.
    if (name.isEmpty())
        return;
    m_format.setFontFamilies(QStringList{name});
}

void CharFormatTarget::setFontSize(double points) {
    // Zero, negative and NaN sizes all fail this test and leave the size unset.
    if (!(points > 0))
        return;
    m_format.setFontPointSize(points);
}

void CharFormatTarget::setBold(bool on) {
    m_format.setFontWeight(on ? QFont::Bold : QFont::Normal);
}

void CharFormatTarget::setItalic(bool on) {
    m_format.setFontItalic(on);
}

void CharFormatTarget::setUnderline(bool on) {
    m_format.setFontUnderline(on);
}

void CharFormatTarget::setStrikeThru(bool on) {
    m_format.setFontStrikeOut(on);
}

void CharFormatTarget::setColour(ColorNumber colour) {
    m_format.setForeground(ResolveColor(colour, m_palette, QPalette::Text));
}

void MergeIntoSelection(QTextCursor &cursor, const CharFormatTarget &target) {
    // With a selection the document takes it as one edit; without one the cursor keeps it as
    // the format of what is typed next.
    cursor.mergeCharFormat(target.format());
}

namespace {

// One attribute read over a selection: the common value, or nothing once two differ.
template <typename T> class Common {
public:
    // Once two values differ, m_value stays empty for good. Example: bold true, false, true gives
    // empty.
    void see(const T &value) {
        if (!m_seen) {
            m_value = value;
            m_seen = true;
        } else if (m_value && *m_value != value) {
            m_value.reset();
        }
    }
    std::optional<T> value() const { return m_value; }

private:
    std::optional<T> m_value;
    // Keeps "nothing seen yet" apart from "seen but mixed", because value() is empty in both
    // cases.
    bool m_seen = false;
};

struct SelectionReader {
    QFont documentFont;
    QColor defaultText;
    Common<QString> name;
    Common<double> points;
    Common<bool> bold, italic, underline, strikeThru;
    Common<ColorNumber> colour;

    void see(const QTextCharFormat &f) {
        const QStringList families = f.fontFamilies().toStringList();
        // The face comes from the families list, then from the FontFamily property, and last from
        // the document's default font.
        QString family = families.value(0);
        if (family.isEmpty())
            family = f.stringProperty(QTextFormat::FontFamily);
        name.see(family.isEmpty() ? documentFont.family() : family);
        points.see(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                             : documentFont.pointSizeF());
        bold.see(f.fontWeight() >= QFont::Bold);
        italic.see(f.fontItalic());
        underline.see(f.fontUnderline());
        strikeThru.see(f.fontStrikeOut());
        const QBrush brush = f.foreground();
        // A format with no foreground brush counts as the default text colour.
        colour.see(ColorNumberOf(brush.style() == Qt::NoBrush ? defaultText : brush.color()));
    }
};

} // namespace

SelectionFont ReadSelectionFont(const QTextCursor &cursor, const QColor &defaultText) {
    const QTextDocument *doc = cursor.document();
    SelectionReader reader{
        doc ? doc->defaultFont() : QFont(), defaultText, {}, {}, {}, {}, {}, {}, {}};
    // With no selection, this reads the format that typed text would get.
    if (!cursor.hasSelection() || !doc) {
        reader.see(cursor.charFormat());
    } else {
        VisitSelectedFormats(cursor, [&reader](const QTextCharFormat &format) {
            reader.see(format);
            return true;
        });
    }
    return {reader.name.value(),   reader.points.value(),    reader.bold.value(),
            reader.italic.value(), reader.underline.value(), reader.strikeThru.value(),
            reader.colour.value()};
}

int RoundPointsHalfToEven(double points) {
    if (!std::isfinite(points))
        return 0;
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(points);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return int(rounded);
}

bool FontCls::ShowFont() {
    std::optional<FontChoice> chosen;
    // If no dialog function is set, chosen stays empty and is handled like a cancel.
    if (m_dialog)
        chosen = m_dialog(m_owner, startChoice());
    if (!chosen) {
        // A cancel leaves every field as it was. It then throws or returns false, depending on
        // m_cancelError.
        if (m_cancelError)
            throw FontDialogCancelled();
        return false;
    }
    takeChoice(*chosen);
    return true;
}

FontChoice FontCls::startChoice() const {
    FontChoice start;
    // The face-name field holds 31 characters and its end mark.
    start.name = m_name.left(31);
    // The dialog takes tenths of a point, so 12 points become 120. Sizes above INT_MAX/10 give
    // INT_MAX, and sizes below INT_MIN/10 give 0.
    start.pointTenths = m_size > INT_MAX / 10 ? INT_MAX : m_size < INT_MIN / 10 ? 0 : m_size * 10;
    start.bold = m_bold;
    start.italic = m_italic;
    start.underline = m_underline;
    start.strikeOut = m_strikeThru;
    start.colour = m_colour;
    return start;
}

void FontCls::takeChoice(const FontChoice &chosen) {
    m_italic = chosen.italic;
    m_underline = chosen.underline;
    m_strikeThru = chosen.strikeOut;
    m_size = chosen.pointTenths / 10; // 10.5 points chosen are 10
    m_colour = chosen.colour;
    m_bold = chosen.bold;
    // An empty face name from the dialog keeps the current name. A new name is cut to 79
    // characters.
    if (!chosen.name.isEmpty())
        m_name = chosen.name.left(79);
}

void FontCls::takeFrom(const SelectionFont &font) {
    if (font.name)
        m_name = *font.name;
    if (font.points)
        m_size = RoundPointsHalfToEven(*font.points);
    if (font.bold)
        m_bold = *font.bold;
    if (font.italic)
        m_italic = *font.italic;
    if (font.strikeThru)
        m_strikeThru = *font.strikeThru;
    if (font.underline)
        m_underline = *font.underline;
    if (font.colour)
        m_colour = *font.colour;
}

void FontCls::applyTo(CharacterTarget &target) const {
    target.setFontName(m_name);
    target.setBold(m_bold);
    target.setColour(m_colour);
    target.setItalic(m_italic);
    // A size of 0 leaves the size unset here, through the check in CharFormatTarget::setFontSize.
    target.setFontSize(m_size);
    target.setUnderline(m_underline);
    target.setStrikeThru(m_strikeThru);
}

bool ChangeSelectionFont(QTextCursor &cursor, FontCls &font, const QPalette &palette) {
    font.setFlags(3);
    const SelectionFont selected =
        ReadSelectionFont(cursor, palette.color(QPalette::Active, QPalette::Text));
    font.takeFrom(selected);
    // Where the selection has no one face or size, the dialog starts without one, and the
    // selection keeps its faces and sizes unless the user picks one.
    if (!selected.name)
        font.setFontName({});
    if (!selected.points)
        font.setFontSize(0);
    if (!font.ShowFont())
        return false;
    CharFormatTarget target(palette);
    font.applyTo(target);
    MergeIntoSelection(cursor, target);
    return true;
}
