#pragma once

#include <Qt>

class QKeyEvent;

// The editor's own keys, looked at before the editor gets a key press.
enum class EditorKey {
    None,              // not one of them: the editor handles the key
    Reload,            // F5, any modifiers: save, load the document again, caret to the start
    SeparatorTemplate, // Alt+1 .. Alt+4: insert separator template 0-3
    FontTemplate,      // Ctrl+1 .. Ctrl+5 over a selection: apply font template 0-4
    Save,              // Ctrl+S: save the document
    Tab,               // Tab, any modifiers: one tab character replaces the selection
    PlainNewLine,      // Enter, any modifiers: a line break after which the line starts plain
    Redo,              // Ctrl+Y: redo, as Ctrl+Shift+Z does
    Format,            // Ctrl+B, Ctrl+I, Ctrl+U: bold (1), italic (2), underline (3) on or off
    Find,              // Ctrl+F: the Find dialog
    Replace,           // Ctrl+H: the Replace dialog
    FindAgain,         // F3: the last search again, down; with Shift (number 1), up
};

struct EditorKeyCommand {
    EditorKey command = EditorKey::None;
    int number = 0;       // template number for the two template commands, the format's number
    bool swallow = false; // the key does not reach the editor
};

// Only Shift, Ctrl and Alt count as modifiers; keypad keys are not the main-row digits.
EditorKeyCommand ClassifyEditorKey(int key, Qt::KeyboardModifiers modifiers, bool selectionEmpty);

// Whether the key would type its character into the note although Ctrl or Alt is held (Alt+5,
// Alt+Shift+1, Ctrl+Alt+1): such a key types nothing. The editor's own shortcuts, such as the
// clipboard keys, undo, redo and select all, are not typing and keep working.
bool TypesUnderCtrlOrAlt(const QKeyEvent &event);
