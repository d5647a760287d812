// The drag tracker: follows the mouse from a press, keeps whether the mouse
// has moved since, snaps to hot points and then to the grid, draws its
// feedback between two screen points, and when it finishes posts the
// command that follows it to the application's queue.
#pragma once

#include <cstdint>

#include "TTracker.h"
#include "ZN_CRect.h"

class TDragTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 433)

public:
  ~TDragTracker() override;

  // (command number, view, track mode).
  void IDragTracker(int16_t command, TTrackerView* view, int32_t trackMode);
  // Feedback from the anchor's screen point to the current one.
  virtual void DrawDragFeedback(ZN_CPoint /*from*/, ZN_CPoint /*to*/) {}
  // The command posted when this one finishes (owned until then), or null.
  void SetFollowUp(TCommand* command) { fFollowUp = command; }
  TCommand* GetFollowUp() const { return fFollowUp; }
  bool HasMovedSincePress() const { return fNotMoved == 0; }

  // Overrides.
  TCommand* TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved) override;
  void TrackFeedback(LongPoint anchor, LongPoint next, bool turnOn, bool moved) override;
  Vector2D ConstrainPoint(const Vector2D& anchor, const Vector2D& previous, const Vector2D& next) override;
  bool WantsHotPointSnap() override { return true; }
  void DoIt() override;

protected:
  int16_t fNotMoved = 1;
  int16_t fSkipSnap = 0;

private:
  TCommand* fFollowUp = nullptr;
};
