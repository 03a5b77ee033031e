#include "editor/editorkeys.h"

EditorKeyCommand ClassifyEditorKey(int key, Qt::KeyboardModifiers modifiers, bool selectionEmpty) {
    const Qt::KeyboardModifiers shiftState =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);

    if (key == Qt::Key_F5)
        return {EditorKey::Reload, 0, false};
    if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_4 && shiftState == Qt::AltModifier) {
        // The editor would type the digit; Alt+digit only inserts the template.
        return {EditorKey::SeparatorTemplate, key - Qt::Key_1, true};
    }
    if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_5 && shiftState == Qt::ControlModifier &&
        !selectionEmpty)
        return {EditorKey::FontTemplate, key - Qt::Key_1, false};
    // The S key, also under the Russian layout (where it gives Ы, U+042B).
    if ((key == Qt::Key_S || key == 0x042B) && shiftState == Qt::ControlModifier)
        return {EditorKey::Save, 0, false};
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return {EditorKey::Tab, 0, true};
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return {EditorKey::PlainNewLine, 0, false};
    return {};
}
