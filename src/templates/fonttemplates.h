#pragma once

#include "editor/colornumbers.h"

#include <QString>

#include <array>

class CharacterTarget;
class FontCls;
class Preferences;
class QPalette;
class QTextCursor;
struct TemplateFont;

// The five font templates: prepared character formats that the editor's selection takes with
// one click or Ctrl+1 .. Ctrl+5, kept in pref.ini once saved.

// The font of a font template or a separator template.
struct FontTemplate {
    QString name;
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThru = false;
    int charset = 204; // kept and stored, never applied
    ColorNumber colour = 0;
    bool operator==(const FontTemplate &) const = default;
};

constexpr int kFontTemplateCount = 5;
using FontTemplates = std::array<FontTemplate, kFontTemplateCount>;

// The templates as the program comes: bold Arial in green and black, underlined red, and two
// in the button-text colour of the desktop.
FontTemplates BuiltInFontTemplates();

// Whether a stored size can be used: a size of 0 or less, or one past any sensible size,
// would make the text invisible or its layout endless, so it counts as not convertible.
bool UsableTemplateSize(double points);

// Takes a stored font over `font`: each attribute the file held in a convertible text; the
// others (and the underline, which is never stored) keep the value `font` has.
void TakeStoredFont(FontTemplate &font, const TemplateFont &stored);
// Puts every stored attribute of `font` into `stored` for the next save.
void StoreFont(TemplateFont &stored, const FontTemplate &font);

// The templates a load of the font-template window shows: the saved ones once they were saved
// ("Option"/"FirstTime" is 1), else the built-in ones.
FontTemplates LoadFontTemplates(const Preferences &prefs);
// Assigns all five templates for the next save; they count from then on unless the templates
// were reset in this run, in which case the built-in ones stay in force.
void StoreFontTemplates(Preferences &prefs, const FontTemplates &templates, bool resetThisRun);

// Gives a template to a target in the order a template is applied: name, bold, colour, italic,
// size, underline, strike-through. The character set is not applied.
void ApplyFontTemplate(CharacterTarget &target, const FontTemplate &font);
// Gives the selection (or the text typed next at the cursor) the template, in one step.
void ApplyFontTemplate(QTextCursor &cursor, const FontTemplate &font, const QPalette &palette);

// Prepares the font dialog's object from a template (the size rounded to whole points) and
// takes the dialog's properties back into it.
void PrepareFontCls(FontCls &dialog, const FontTemplate &font);
void TakeFontCls(FontTemplate &font, const FontCls &dialog);

// Removes the decoration of the whole document in one undo step: every character becomes
// "Ms Sans Serif", 8 points, black, neither underlined, bold nor italic. Strike-through, the
// character set and the paragraphs' formats stay. The cursor ends at the start, nothing
// selected.
void RemoveAllFormatting(QTextCursor &cursor);

// The font-template window's folding: heights and tops in twips of its two frames and of the
// window, as the design places them, changed by the frames' check boxes.
struct FontTemplateLayout {
    int frame1Height = 2940;
    int frame2Top = 3020;
    int frame2Height = 795;
    int windowHeight = 3020 + 795 + 50;
    void setFrame1Open(bool open);
    void setFrame2Open(bool open);
    bool operator==(const FontTemplateLayout &) const = default;
};
