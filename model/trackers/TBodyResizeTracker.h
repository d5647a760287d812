// Resizing a body by one of its corner handles: the corner opposite the
// grabbed one stays where it is in the world (the anchor), the body's
// points keep their world places, and the world checks them against the new
// outline. The basic-mass tracker resizes rectangles and squares.
#pragma once

#include <cstdint>

#include "TResizeTracker.h"
#include "TrackerSteps.h"

class TBasicMass;
class TJoinedPoseKeeper;
class TMass;

// The action text of the edit (string list 32609, item 6: "resize the body").
inline constexpr int16_t kResizeBodyAction = 6;

class TBodyResizeTracker : public TResizeTracker {
  ZN_CLASS_ID(TResizeTracker, 677)

public:
  ~TBodyResizeTracker() override;

  // (view, body, corner index 0 to 3); a failure frees the tracker and passes on.
  void IBodyResizeTracker(TTrackerView* view, TMass* body, int16_t corner);
  // The change of one step, from the anchor to the current point.
  virtual void ResizeStep() {}
  // Runs at the press, once the start point is the anchor.
  virtual void StartResize() {}
  const Vector2D& GetAnchor() const { return fAnchor; }

  // Overrides.
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) override;
  bool WantsHotPointSnap() override { return true; }
  bool SnapToHotPoint(Vector2D& point, int16_t flag) override;
  void BeforeSnapshot() override;
  void AfterChange() override;

protected:
  TMass* fBody = nullptr;
  Vector2D fAnchor{0, 0};
  int16_t fSnapped = 0;
  TJoinedPoseKeeper* fKeeper = nullptr;
};

class TBasicMassResizeTracker : public TBodyResizeTracker {
  ZN_CLASS_ID(TBodyResizeTracker, 833)

public:
  void ResizeStep() override;
  void StartResize() override;

private:
  TBasicMass* Body() const;
  AnchorFrame fFrame;
};
