/*
 * Defines the dialog machinery's process-wide flags, each starting at zero.
 */
#include "DialogFlags.h"

int16_t gDialogBusy = 0;
int16_t gDefaultCommandSeen = 0;
int16_t gReportingItemError = 0;
int16_t gMouseDownInDialog = 0;
int16_t gModalDialogRunning = 0;
