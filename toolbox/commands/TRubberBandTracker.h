// A tracker that shows, while the mouse is dragged, the outline of the
// rectangle between the press and the current (snapped) point, drawn with the
// inverting feedback pen so that drawing it again erases it. The base of the
// trackers that make box-shaped objects by dragging; it snaps to hot points
// and can post a follow-up command once its change is performed.
#pragma once

#include <cstdint>

#include "TTracker.h"

class TRubberBandTracker : public TTracker {
  ZN_CLASS_ID(TTracker, 433)

public:
  ~TRubberBandTracker() override;

  void DoChange() override;
  TCommand* AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved,
                                Vector2D& anchorPoint, Vector2D& previousPoint, Vector2D& currentPoint,
                                int16_t viewScrolled) override;
  bool WantsHotPointSnap() override { return true; }

  // (command number, view); a failure frees the tracker and passes on.
  void IRubberBandTracker(int16_t command, TTrackerView* view);
  // Frames the rectangle the two points span, in order; nothing when they are equal.
  virtual void DrawOutline(ZN_CPoint first, ZN_CPoint second, bool on);

  // Posted to the application when the change is performed; owned until then.
  TCommand* fPendingCommand = nullptr;
  ZN_CPoint fFirstCorner;
  ZN_CPoint fSecondCorner;
  // The first-step flag after the previous step: 0 while an outline is on the screen.
  int16_t fOutlineState = 0;

private:
  ZN_CPoint WorldToScreen(const Vector2D& point) const;
};
