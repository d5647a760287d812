// Dialog objects by window-template number: every property dialog, settings
// dialog and floating palette is made here, initialised for its document.
// The palettes (10000, 10100) come back existing but hidden.
#pragma once

#include "TActionDialog.h"

inline constexpr int16_t kMoreButtonCommand = 10000;

// The dialog object of the number, or null for a number without one.
TMacDialog* MakeTemplateWindowObject(int16_t number, TDialogDocument* document);
