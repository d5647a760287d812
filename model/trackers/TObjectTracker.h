// The base of the trackers that place one new object of the world (points,
// anchors, simple bodies): the tracked object, its snapshot notes as a new
// object, the hot-point snapping with its skip state, and the change step
// that fails silently when the object was left incomplete.
#pragma once

#include <cstdint>

#include "TTracker.h"

class TDrawLink;
class TSnapTargetFinder;

class TObjectTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 704)

public:
  // (command number, view, track mode, object). The object is new: the
  // snapshots note it as absent before and created after, so that Undo
  // removes it. A failure frees the tracker and passes on.
  void InitTracker(int16_t command, TTrackerView* view, int32_t trackMode, TDrawLink* object);
  // The step of one mouse phase, after the base's; moves the object with the point while the mouse moves.
  virtual void TrackPhase(int16_t phase, bool moved);

  // Overrides.
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) override;
  bool WantsHotPointSnap() override { return true; }
  void AfterSnapshot() override;
  // A silent failure (error 0) when the object is not complete.
  void DoChange() override;

  TDrawLink* GetTrackedObject() const { return fObject; }

protected:
  // The world's snapper as a finder of snap targets, when it is one.
  TSnapTargetFinder* SnapTargetFinder() const;

  TDrawLink* fObject = nullptr;
  // While set, the point is not moved onto hot points.
  int16_t fSkipSnap = 0;
};
