#pragma once

#include "editor/fontcls.h"

// What the two template windows keep from one loading to the next, for the whole run: whether
// their templates were reset, and each window's own font dialog object.
struct TemplateSession {
    bool fontTemplatesReset = false;
    bool separatorTemplatesReset = false;
    FontCls fontTemplatesDialog;
    FontCls separatorsDialog;
};
