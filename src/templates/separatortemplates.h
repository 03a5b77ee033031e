#pragma once

#include "templates/fonttemplates.h"

#include <QString>

#include <array>

class Preferences;
class QPalette;
class QTextCursor;

// The four separator templates: prepared lines of characters in a prepared font that Alt+1 ..
// Alt+4 insert into the note, kept in pref.ini once saved.

struct SeparatorTemplate {
    FontTemplate font;
    QString text; // one line
    bool operator==(const SeparatorTemplate &) const = default;
};

constexpr int kSeparatorTemplateCount = 4;
using SeparatorTemplates = std::array<SeparatorTemplate, kSeparatorTemplateCount>;

// Asterisks in red, hyphens in blue, plus signs in magenta and underscores in the desktop's
// window-text colour, all in the window's own font.
SeparatorTemplates BuiltInSeparatorTemplates();

// The templates a load of the separator window shows: the saved ones once they were saved
// ("Vstavki"/"FirstTime" is 1; a missing line is then an empty separator), else the built-in
// ones.
SeparatorTemplates LoadSeparatorTemplates(const Preferences &prefs);
// Assigns all four for the next save; they count from then on unless the templates were reset
// in this run.
void StoreSeparatorTemplates(Preferences &prefs, const SeparatorTemplates &templates,
                             bool resetThisRun);

// Gives a separator's font in the order a separator is inserted: name, colour, size, bold,
// italic, underline, strike-through.
void ApplySeparatorFont(CharacterTarget &target, const FontTemplate &font);

// Replaces the selection (or inserts at the cursor) by `text` in the separator's font, as one
// undo step; the text typed next at the cursor, now after the separator, takes the format the
// selection had: name, size, colour, bold, italic, underline, strike-through, each one the
// selection mixed read as empty, 0 or off, and an empty name or a size of 0 passed over. No
// line break is added. The caller hands the cursor back to its editor.
void InsertSeparator(QTextCursor &cursor, const FontTemplate &font, const QString &text,
                     const QPalette &palette);

// The separator window's folding: the frame's height and the window's, in twips.
struct SeparatorLayout {
    int frameHeight = 2895;
    int windowHeight = 2985;
    void setFrameOpen(bool open);
    bool operator==(const SeparatorLayout &) const = default;
};

// The source box of a separator is narrow (150 twips) until the pointer rests on it, then half
// as wide as its display box; these are the widths it passes through, one twip at a time.
constexpr int kNarrowSourceWidth = 150;
