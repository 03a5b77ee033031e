#include "editor/editorkeys.h"

#include <QKeyEvent>
#include <QKeySequence>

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
    // The Y key, also under the Russian layout (where it gives Н, U+041D).
    if ((key == Qt::Key_Y || key == 0x041D) && shiftState == Qt::ControlModifier)
        return {EditorKey::Redo, 0, true};
    if (shiftState == Qt::ControlModifier) {
        // The same keys under the Russian layout: И, Ш, Г, А, Р.
        switch (key) {
        case Qt::Key_B:
        case 0x0418:
            return {EditorKey::Format, 1, true};
        case Qt::Key_I:
        case 0x0428:
            return {EditorKey::Format, 2, true};
        case Qt::Key_U:
        case 0x0413:
            return {EditorKey::Format, 3, true};
        case Qt::Key_F:
        case 0x0410:
            return {EditorKey::Find, 0, true};
        case Qt::Key_H:
        case 0x0420:
            return {EditorKey::Replace, 0, true};
        default:
            break;
        }
    }
    if (key == Qt::Key_F3 && (shiftState == Qt::NoModifier || shiftState == Qt::ShiftModifier))
        return {EditorKey::FindAgain, shiftState == Qt::ShiftModifier ? 1 : 0, true};
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return {EditorKey::Tab, 0, true};
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return {EditorKey::PlainNewLine, 0, true};
    return {};
}

bool TypesUnderCtrlOrAlt(const QKeyEvent &event) {
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    static constexpr QKeySequence::StandardKey kEditing[] = {
        QKeySequence::Undo,
        QKeySequence::Redo,
        QKeySequence::Cut,
        QKeySequence::Copy,
        QKeySequence::Paste,
        QKeySequence::SelectAll,
        QKeySequence::Delete,
        QKeySequence::Backspace,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::DeleteCompleteLine,
        QKeySequence::InsertParagraphSeparator,
        QKeySequence::InsertLineSeparator,
    };
    for (QKeySequence::StandardKey shortcut : kEditing) {
        if (event.matches(shortcut))
            return false;
    }
    // What the editor would insert: a printable or format character, or a character outside
    // the basic plane.
    const QChar c = text.at(0);
    return c.isPrint() || c.isHighSurrogate() || c.category() == QChar::Other_Format ||
           c.category() == QChar::Other_PrivateUse;
}
