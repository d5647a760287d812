// Making a rectangle, square or circle by dragging it out in the world
// view: the creation tracker, and the inner drag tracker that also lets the
// user create by click, move, click. A click without a drag gives the
// world's default size centred on the click.
#pragma once

#include <cstdint>

#include "TDragTracker.h"
#include "TObjectTracker.h"
#include "TrackerSteps.h"

class TBasicMass;

class TBodyDragTracker : public TDragTracker {
  ZN_CLASS_ID(TDragTracker, 832)

public:
  void IBodyDragTracker(int16_t command, TTrackerView* view, int32_t trackMode, TBasicMass* body);
  bool IsReleased() const { return fReleased != 0; }

  // Overrides.
  int16_t TrackingEnded() override;
  Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) override;
  bool SnapToHotPoint(Vector2D& point, int16_t flag) override;
  double GetGridSpacing() override;
  void DrawDragFeedback(ZN_CPoint from, ZN_CPoint to) override;
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;

private:
  TBasicMass* fBody = nullptr;
  int16_t fSnapped = 0;
  int16_t fReleased = 0;
  AnchorFrame fFrame;
};

class TBodyCreateTracker : public TObjectTracker {
  ZN_CLASS_ID(TObjectTracker, 831)

public:
  ~TBodyCreateTracker() override;

  // (command number, view, track mode, body); a failure frees the tracker and passes on.
  void IBodyCreateTracker(int16_t command, TTrackerView* view, int32_t trackMode, TBasicMass* body);
  // The click-and-click start: the inner drag tracker takes the press and
  // this tracker as the command to post when it finishes; the caller owns
  // it, and this tracker no longer tracks the mouse.
  TBodyDragTracker* HandOverDragTracker(const EventRecord& press);
  TBodyDragTracker* GetDragTracker() const { return fInner; }

  // Overrides.
  void TrackPhase(int16_t phase, bool moved) override;
  bool SnapToHotPoint(Vector2D& point, int16_t flag) override;
  void AfterSnapshot() override;
  void DoChange() override;

private:
  TBasicMass* fBody = nullptr;
  TBodyDragTracker* fInner = nullptr;
  int16_t fSnapped = 0;
  AnchorFrame fFrame;
};
