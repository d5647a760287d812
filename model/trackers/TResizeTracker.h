// The edit tracker (command 2001) and its resize tracker: the base of the
// trackers that change an existing object by one of its handles. The resize
// tracker keeps which handle was grabbed and starts from the mouse-down
// event.
#pragma once

#include <cstdint>

#include "TTracker.h"

class TDrawLink;

inline constexpr int16_t kEditCommand = 2001;

class TEditTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 481)

public:
  // (view, track mode, edited object) under the edit command.
  void IEditTracker(TTrackerView* view, int32_t trackMode, TDrawLink* object);
  TDrawLink* GetEditedObject() const { return fEdited; }

protected:
  TDrawLink* fEdited = nullptr;
};

class TResizeTracker : public TEditTracker {
  ZN_CLASS_ID(TEditTracker, 487)

public:
  // (view, object, grabbed handle); a failure frees the tracker and passes on.
  void IResizeTracker(TTrackerView* view, TDrawLink* object, int16_t handle);
  // The start step: the snap state and position of the press at the packed point and tick.
  void StartFromPress(int32_t where, int32_t when);
  int16_t GetHandle() const { return fHandle; }

protected:
  int16_t fHandle = 0;
};
