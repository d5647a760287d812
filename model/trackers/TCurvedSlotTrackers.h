// The sketch tool's tracker of a curved slot: it drags one control point,
// with the slot's own moves suspended while it lasts.
#pragma once

#include <cstdint>

#include "TResizeTracker.h"

class TCurvedSlot;

class TCurvedSlotVertexTracker : public TResizeTracker {
  ZN_CLASS_ID(TResizeTracker, 792)

public:
  ~TCurvedSlotVertexTracker() override;
  // (view, slot, the dragged control point).
  void ICurvedSlotVertexTracker(TTrackerView* view, TCurvedSlot* slot, int16_t vertex);

  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  void BeforeSnapshot() override;
  void UndoIt() override;
  void RedoIt() override;

private:
  void RefreshSlot();

  TCurvedSlot* fSlot = nullptr;
  int16_t fVertex = 0;
  int16_t fChanged = 0;
  int16_t fSuspended = 0;
  int16_t fPreviousSuspension = 0;
};
