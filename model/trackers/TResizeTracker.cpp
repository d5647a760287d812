/*
 * Initialises the edit and resize trackers and starts a resize from a recorded press.
 */
#include "TResizeTracker.h"

void TEditTracker::IEditTracker(TTrackerView* view, int32_t trackMode, TDrawLink* object) {
  ITracker(kEditCommand, nullptr, view, nullptr, trackMode);
  fEdited = object;
  fCausesChange = 1;
}

void TResizeTracker::IResizeTracker(TTrackerView* view, TDrawLink* object, int16_t handle) {
  // Track mode 1, under the edit command.
  IEditTracker(view, 1, object);
  fHandle = handle;
}

void TResizeTracker::StartFromPress(int32_t where, int32_t when) {
  EventRecord press;
  // An event record of kind 1 is built from the packed point and tick, and its state is taken.
  press.what = 1;
  press.where = where;
  press.when = when;
  TakeEventState(press);
}
