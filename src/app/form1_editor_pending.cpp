#include "app/form1.h"

// Editor commands whose windows are not built yet: the find and replace dialog. Each does nothing
// until its window lands and takes over its body.

void Form1::ShowFindReplace(bool replaceMode) {
    Q_UNUSED(replaceMode);
}
