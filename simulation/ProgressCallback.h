// Progress of long geometry computations. The callback does nothing in the
// first two seconds and then at most every 20 ticks; when it acts it shows
// the percentage done in a modeless dialog, lets the application handle its
// events once so that Cancel can be pressed, and turns a failure or a cancel
// into a stop request. A failure caught there waits in the record until the
// computation raises it with ReportProgressError.
#pragma once

#include <cstdint>

#include "platform/windef.h"

class TRunProgressDialog;
class ProgressDialogWindow;

struct TProgressRecord {
  explicit TProgressRecord(int16_t ownerValue);

  int32_t fNextTick;    // ticks before which the callback does nothing
  int16_t fOwnerValue;  // the caller's own value
  int16_t fReserved = 0;
  int16_t fError = 0;   // a failure caught inside the callback
  int32_t fMessage = 0;
};

// What the callback needs of the application shell: its clock, its main
// window, one event poll and the platform dialog from template 11111.
class ProgressEnvironment {
public:
  virtual ~ProgressEnvironment() = default;
  virtual int32_t Ticks() = 0;
  virtual platform::HWND MainWindow() = 0;
  // Performs ready commands and dispatches one window message.
  virtual void PollEvent() = 0;
  // A new modeless dialog window over the main window, or null.
  virtual ProgressDialogWindow* NewDialogWindow() = 0;
};

// The environment the callback uses (the shell installs its own); answers
// the previous one.
ProgressEnvironment* SetProgressEnvironment(ProgressEnvironment* environment);

// Non-zero asks the computation to stop.
int32_t ProgressCallback(TProgressRecord* record, double first, double second, double third);
void ReportProgressError(const TProgressRecord& record);

// Closes the dialog when it is shown (the computation is done or failed).
void CloseProgressDialog();
