#include "TResizeTracker.h"

void TEditTracker::IEditTracker(TTrackerView* view, int32_t trackMode, TDrawLink* object) {
  ITracker(kEditCommand, nullptr, view, nullptr, trackMode);
  fEdited = object;
  fCausesChange = 1;
}

void TResizeTracker::IResizeTracker(TTrackerView* view, TDrawLink* object, int16_t handle) {
  IEditTracker(view, 1, object);
  fHandle = handle;
}

void TResizeTracker::StartFromPress(const EventRecord& event) { TakeEventState(event); }
