// The trackers of a curved slot: drawing a new slot, whose control points
// run from the press to the release, and the sketch tool's drag of one
// control point, with the slot's own moves suspended while it lasts.
#pragma once

#include <cstdint>

#include "TConstraintTracker.h"
#include "TResizeTracker.h"

class TCurvedSlot;

class TCurvedSlotTracker : public TConstraintTracker {
  ZN_CLASS_ID(TConstraintTracker, 791)

public:
  // A press and a release closer than this many pixels close the curve.
  static constexpr int32_t kClosingPixels = 4;

  // (command number, view, track mode, slot).
  void ICurvedSlotTracker(int16_t command, TTrackerView* view, int32_t trackMode, TCurvedSlot* slot);
  // One more control point at the world position.
  virtual void AddControlPoint(const Vector2D& world);

  // Overrides.
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  void TrackPhase(int16_t phase, bool moved) override;
  // The constraint tracker's ending; then every point goes onto the body at
  // the press and the curve closes when it should.
  void DoChange() override;

private:
  void Press();
  void Release();
  // A drawn curve closes when its pins sit off the background, or when it ends where it began.
  bool ShouldClose() const;

  TCurvedSlot* fSlot = nullptr;
  Vector2D fPress{0, 0}, fRelease{0, 0};
  LongPoint fPressMouse{0, 0}, fReleaseMouse{0, 0};
};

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
