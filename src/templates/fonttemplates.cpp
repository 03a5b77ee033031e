/*
 * Builds the five built-in font templates, overlays them with the ones kept in the preferences,
 * and writes them back. It also applies a template to text, moves one to and from the font dialog,
 * resets a document's formatting, and sizes the template window. Stored templates are matched to
 * built-in ones by index, and they count only once the saved flag is 1, so loading depends on an
 * earlier store having set that flag.
 */
#include "templates/fonttemplates.h"

#include "editor/fontcls.h"
#include "settings/preferences.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// Only name, size, bold, underline and colour are set; italic, strike-through and charset keep the
// values the struct starts with.
FontTemplate font(const char *name, double points, bool bold, bool underline, ColorNumber colour) {
    FontTemplate f;
    f.name = QString::fromLatin1(name);
    f.points = points;
    f.bold = bold;
    f.underline = underline;
    f.colour = colour;
    return f;
}

// A size past this many points is no size a note holds.
constexpr double kLargestTemplateSize = 1638;

} // namespace

FontTemplates BuiltInFontTemplates() {
    const ColorNumber buttonText = SystemColor(SysButtonText);
    // The order matters: stored template i overlays built-in i, and any field that was never
    // stored keeps the built-in value.
    return {font("Arial", 11.25, true, false, ColorNumberOf(0, 128, 0)),
            font("Arial", 11.25, true, false, 0), font("Arial", 9, true, true, 255),
            font("MS Sans Serif", 8.25, true, true, buttonText),
            // The window's own font.
            font("MS Sans Serif", 8.25, false, false, buttonText)};
}

bool UsableTemplateSize(double points) {
    return std::isfinite(points) && points > 0 && points <= kLargestTemplateSize;
}

// Each field is taken only when its stored value converted, so a field that is missing or
// unreadable keeps what the template held before.
void TakeStoredFont(FontTemplate &font, const TemplateFont &stored) {
    if (stored.name.converted())
        font.name = *stored.name;
    // A stored size of 0 or 2000 fails the range check, so the built-in size stays.
    if (stored.sizePoints.converted() && UsableTemplateSize(*stored.sizePoints))
        font.points = *stored.sizePoints;
    if (stored.bold.converted())
        font.bold = *stored.bold;
    if (stored.charset.converted())
        font.charset = *stored.charset;
    if (stored.italic.converted())
        font.italic = *stored.italic;
    if (stored.strikethrough.converted())
        font.strikeThru = *stored.strikethrough;
    if (stored.colour.converted())
        font.colour = ColorNumber(*stored.colour);
}

void StoreFont(TemplateFont &stored, const FontTemplate &font) {
    stored.name = font.name;
    stored.sizePoints = font.points;
    stored.bold = font.bold;
    stored.charset = font.charset;
    stored.italic = font.italic;
    stored.strikethrough = font.strikeThru;
    stored.colour = qint32(font.colour);
}

FontTemplates LoadFontTemplates(const Preferences &prefs) {
    FontTemplates templates = BuiltInFontTemplates();
    // Any value other than 1, including the one kept after a reset, means the built-in templates
    // are used unchanged.
    if (*prefs.fontTemplatesSaved != 1)
        return templates;
    for (int i = 0; i < kFontTemplateCount; ++i)
        TakeStoredFont(templates[i], prefs.fontTemplates[i]);
    return templates;
}

void StoreFontTemplates(Preferences &prefs, const FontTemplates &templates, bool resetThisRun) {
    // After a reset the saved values go into the file but do not count until a later run
    // saves them again.
    if (!resetThisRun)
        prefs.fontTemplatesSaved = 1;
    for (int i = 0; i < kFontTemplateCount; ++i)
        StoreFont(prefs.fontTemplates[i], templates[i]);
}

void ApplyFontTemplate(CharacterTarget &target, const FontTemplate &font) {
    target.setFontName(font.name);
    target.setBold(font.bold);
    target.setColour(font.colour);
    target.setItalic(font.italic);
    target.setFontSize(font.points);
    target.setUnderline(font.underline);
    target.setStrikeThru(font.strikeThru);
}

// The palette goes to the target, and the shared overload fills it before it is merged into the
// cursor's selection.
void ApplyFontTemplate(QTextCursor &cursor, const FontTemplate &font, const QPalette &palette) {
    CharFormatTarget target(palette);
    ApplyFontTemplate(target, font);
    MergeIntoSelection(cursor, target);
}

void PrepareFontCls(FontCls &dialog, const FontTemplate &font) {
    dialog.setFlags(3);
    dialog.setFontName(font.name);
    // The dialog gets the size rounded half to even, not the exact stored points.
    dialog.setFontSize(RoundPointsHalfToEven(font.points));
    dialog.setBold(font.bold);
    dialog.setItalic(font.italic);
    dialog.setStrikeThru(font.strikeThru);
    dialog.setUnderline(font.underline);
    dialog.setFontColor(font.colour);
}

void TakeFontCls(FontTemplate &font, const FontCls &dialog) {
    font.name = dialog.FontName();
    // A size of 0 (a selection read in no size, a dialog answered without one) keeps the
    // template readable.
    if (UsableTemplateSize(dialog.FontSize()))
        font.points = dialog.FontSize();
    font.bold = dialog.Bold();
    font.italic = dialog.Italic();
    font.underline = dialog.Underline();
    font.strikeThru = dialog.StrikeThru();
    font.colour = dialog.FontColor();
}

void RemoveAllFormatting(QTextCursor &cursor) {
    QTextDocument *doc = cursor.document();
    // Without a document there is nothing to select, so the cursor is left as it is.
    if (!doc)
        return;
    CharFormatTarget target(QPalette{});
    target.setFontName(QStringLiteral("Ms Sans Serif"));
    target.setUnderline(false);
    target.setBold(false);
    target.setItalic(false);
    target.setColour(0);
    target.setFontSize(8);
    // One merge is one undo step by itself; an edit block around it would have the document
    // keep its many format changes in a group of their own as well.
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(target.format());
    // Moving the cursor to position 0 drops the whole-document selection and leaves the caret at
    // the start.
    cursor.setPosition(0);
}

// Both setters recompute frame 2's top and the window's height, so either can be called first. For
// example, with frame 1 open (2940) and frame 2 closed (275), frame 2's top is 3010 and the
// window's height is 3335.
void FontTemplateLayout::setFrame1Open(bool open) {
    frame1Height = open ? 2940 : 275;
    frame2Top = frame1Height + 70;
    windowHeight = frame2Top + frame2Height + 50;
}

void FontTemplateLayout::setFrame2Open(bool open) {
    frame2Height = open ? 795 : 275;
    frame2Top = frame1Height + 70;
    windowHeight = frame2Top + frame2Height + 50;
}
