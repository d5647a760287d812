/*
 * Keeps the installed dialogs pointer, unowned, behind a setter and getter.
 */
#include "TModelDialogs.h"

namespace {
TModelDialogs* gModelDialogs = nullptr;
}

void SetModelDialogs(TModelDialogs* dialogs) { gModelDialogs = dialogs; }
TModelDialogs* GetModelDialogs() { return gModelDialogs; }
