/*
 * Builds, loads, stores and inserts the four separator templates. LoadSeparatorTemplates starts
 * from BuiltInSeparatorTemplates and lays the saved fonts and texts over them only when the saved
 * flag in Preferences is 1. StoreSeparatorTemplates writes them back and sets that flag unless a
 * reset happened in this run. InsertSeparator reads the selection's format, merges
 * ApplySeparatorFont's attributes over the first character's format, replaces the selection in one
 * edit block, and then merges the earlier format back at the cursor. SeparatorLayout derives the
 * window height from the frame height.
 */
#include "templates/separatortemplates.h"

#include "editor/fontcls.h"
#include "settings/preferences.h"

#include <QPalette>
#include <QTextCursor>

namespace {

// Every built-in separator gets the same font name and size. Only the repeated character, its
// count and the colour differ; the other attributes keep FontTemplate's defaults.
SeparatorTemplate separator(QChar character, int count, ColorNumber colour) {
    SeparatorTemplate s;
    s.font.name = QStringLiteral("MS Sans Serif");
    s.font.points = 8.25;
    s.font.colour = colour;
    s.text = QString(count, character);
    return s;
}

} // namespace

SeparatorTemplates BuiltInSeparatorTemplates() {
    return {separator(u'*', 60, 255), separator(u'-', 60, 16711680), separator(u'+', 40, 16711935),
            separator(u'_', 40, SystemColor(SysWindowText))};
}

SeparatorTemplates LoadSeparatorTemplates(const Preferences &prefs) {
    // Starting from the built-in set means an unsaved flag returns them untouched, and
    // TakeStoredFont overwrites only the attributes the file held in convertible text.
    SeparatorTemplates templates = BuiltInSeparatorTemplates();
    if (*prefs.separatorTemplatesSaved != 1)
        return templates;
    for (int i = 0; i < kSeparatorTemplateCount; ++i) {
        TakeStoredFont(templates[i].font, prefs.separatorTemplates[i].font);
        // The text is taken as stored, with no fallback to the built-in text.
        templates[i].text = *prefs.separatorTemplates[i].text;
    }
    return templates;
}

void StoreSeparatorTemplates(Preferences &prefs, const SeparatorTemplates &templates,
                             bool resetThisRun) {
    // After a reset in this run the flag keeps the 0 the reset wrote, so the built-in separators
    // count at the next load even though the values below are still written.
    if (!resetThisRun)
        prefs.separatorTemplatesSaved = 1;
    for (int i = 0; i < kSeparatorTemplateCount; ++i) {
        StoreFont(prefs.separatorTemplates[i].font, templates[i].font);
        prefs.separatorTemplates[i].text = templates[i].text;
    }
}

void ApplySeparatorFont(CharacterTarget &target, const FontTemplate &font) {
    target.setFontName(font.name);
    target.setColour(font.colour);
    target.setFontSize(font.points);
    target.setBold(font.bold);
    target.setItalic(font.italic);
    target.setUnderline(font.underline);
    target.setStrikeThru(font.strikeThru);
}

void InsertSeparator(QTextCursor &cursor, const FontTemplate &font, const QString &text,
                     const QPalette &palette) {
    // The palette's active Text colour is passed to ReadSelectionFont as the default text colour.
    const QColor defaultText = palette.color(QPalette::Active, QPalette::Text);
    // Read before the edit, because the insertion removes the selection whose format is restored
    // at the end.
    const SelectionFont before = ReadSelectionFont(cursor, defaultText);

    // The separator starts from the format of the selection's first character (or of the text
    // typed at the cursor), with the template's attributes over it.
    QTextCursor first = cursor;
    first.clearSelection();
    first.setPosition(cursor.selectionStart());
    // charFormat reports the character before the position. With a selection the cursor therefore
    // steps one right to read the selection's first character; without one it reads the character
    // before the cursor.
    if (cursor.hasSelection())
        first.movePosition(QTextCursor::NextCharacter);
    QTextCharFormat format = first.charFormat();
    // An image's format would make the inserted text an image object, so it is replaced by an
    // empty format, and ObjectType is cleared from any other format.
    if (format.isImageFormat())
        format = QTextCharFormat();
    format.clearProperty(QTextFormat::ObjectType);
    CharFormatTarget separatorFont(palette);
    ApplySeparatorFont(separatorFont, font);
    // Merging lets the template's properties override the first character's, while properties the
    // target did not set stay as they were.
    format.merge(separatorFont.format());

    // The replaced text comes back with one undo.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // With an empty separator text the edit only removes the selection.
    if (!text.isEmpty())
        cursor.insertText(text, format);
    cursor.endEditBlock();

    // What is typed next continues in the selection's own format.
    CharFormatTarget restore(palette);
    restore.setFontName(before.name.value_or(QString()));
    restore.setFontSize(before.points.value_or(0));
    restore.setColour(before.colour.value_or(0));
    restore.setBold(before.bold.value_or(false));
    restore.setItalic(before.italic.value_or(false));
    restore.setUnderline(before.underline.value_or(false));
    restore.setStrikeThru(before.strikeThru.value_or(false));
    // No selection is left at this point, so the merge sets the format of what is typed next,
    // after the separator.
    MergeIntoSelection(cursor, restore);
}

void SeparatorLayout::setFrameOpen(bool open) {
    // The window is the frame plus 45 twips above and 50 below, e.g. 275 + 95 = 370 twips when
    // folded.
    frameHeight = open ? 2895 : 275;
    windowHeight = 45 + frameHeight + 50;
}
