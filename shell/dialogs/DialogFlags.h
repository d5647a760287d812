// The process-wide flags of the dialog machinery, shared by the dialog
// windows, their items and the item controls, and the guard that sets
// gDialogBusy for a handler and puts the previous value back on every exit.
#pragma once

#include <cstdint>

#include "ErrorAlert.h"

// 1 while a dialog window or an item handles an event.
extern int16_t gDialogBusy;
// Set when a dialog window receives IDOK (Return's command), cleared by the edit field's key-up.
extern int16_t gDefaultCommandSeen;
// 1 while an invalid-entry alert is being shown (one at a time).
extern int16_t gReportingItemError;
// 1 between a mouse-down in a dialog window and the next hit test of a field.
extern int16_t gMouseDownInDialog;
// 1 except while an alert is showing (kept by the alerts themselves).
inline int16_t& gNoAlertShowing = NumberFieldFocusCheck;
// 1 while a template dialog runs modally: its property commands are performed at once.
extern int16_t gModalDialogRunning;

class TFlagSetter {
public:
  explicit TFlagSetter(int16_t& flag, int16_t value = 1) : fFlag(flag), fSaved(flag) { flag = value; }
  ~TFlagSetter() { fFlag = fSaved; }
  TFlagSetter(const TFlagSetter&) = delete;
  TFlagSetter& operator=(const TFlagSetter&) = delete;
  int16_t Saved() const { return fSaved; }

private:
  int16_t& fFlag;
  int16_t fSaved;
};

class TDialogBusy : public TFlagSetter {
public:
  TDialogBusy() : TFlagSetter(gDialogBusy) {}
};
