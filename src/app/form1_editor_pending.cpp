#include "app/form1.h"

// Editor commands whose windows are not built yet: the find and replace dialog, the font
// dialog, the colour palette and the two template windows. Each does nothing until its window
// lands and takes over its body.

void Form1::ShowFindReplace(bool replaceMode) {
    Q_UNUSED(replaceMode);
}

void Form1::ChangeSelectionFont() {}

void Form1::ShowSeparatorTemplates() {}

void Form1::ShowFontTemplates() {}

void Form1::ShowPalette() {}

void Form1::InsertSeparatorTemplate(int number) {
    Q_UNUSED(number);
}

void Form1::ApplyFontTemplate(int number) {
    Q_UNUSED(number);
}
