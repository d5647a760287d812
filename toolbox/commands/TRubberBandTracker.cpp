/*
 * Each tracking step maps the anchor and current world points back to the screen through the
 * inverse view frame. It frames the rectangle between them with the feedback pen, erasing the
 * previous outline before drawing the new one, and erases the last outline on release. DoChange
 * hands any pending command to the application's handler part, or deletes it when there is none;
 * the destructor deletes a command that was never posted.
 */
#include "TRubberBandTracker.h"

#include <algorithm>

#include "QDDraw.h"
#include "QDRect.h"
#include "TEventHandler.h"

TRubberBandTracker::~TRubberBandTracker() { delete fPendingCommand; }

// The mouse points keep going through the tracker's constrain step: it is
// what moves the world points the outline is drawn between.
void TRubberBandTracker::IRubberBandTracker(int16_t command, TTrackerView* view) {
  fPendingCommand = nullptr;
  ITracker(command, nullptr, view, nullptr, 1);
  fCausesChange = 0;
  fOutlineState = 0;
  fFeedbackStarted = 1;
}

void TRubberBandTracker::DoChange() {
  TCommand* pending = fPendingCommand;
  // Cleared before posting, so the destructor never deletes a command the handler now holds and a
  // second DoChange posts nothing.
  fPendingCommand = nullptr;
  if (!pending) return;
  TApplicationContext* application = GetApplicationContext();
  TEventHandler* handler = application ? application->GetHandlerPart() : nullptr;
  if (handler)
    handler->PostCommand(pending);
  else
    delete pending;
}

ZN_CPoint TRubberBandTracker::WorldToScreen(const Vector2D& point) const {
  return TransformToScreenPoint(fViewFrame.Inverse(), point);
}

TCommand* TRubberBandTracker::AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next,
                                                  bool moved, Vector2D& anchorPoint, Vector2D& previousPoint,
                                                  Vector2D& currentPoint, int16_t viewScrolled) {
  TCommand* answer = TTracker::AdjustTrackedPoints(phase, anchor, previous, next, moved, anchorPoint, previousPoint,
                                                   currentPoint, viewScrolled);
  // Both corners start at the anchor, so the first outline is empty and DrawOutline draws nothing
  // for it.
  if (phase == kTrackPress || fFirstStep) {
    fFirstCorner = fSecondCorner = WorldToScreen(anchorPoint);
    DrawOutline(fFirstCorner, fSecondCorner, true);
  }
  if (phase == kTrackRelease) {
    DrawOutline(fFirstCorner, fSecondCorner, false);
  } else if (moved) {
    const ZN_CPoint corner = WorldToScreen(currentPoint);
    // fOutlineState is 0 when an earlier step's outline is still showing, so it is framed again to
    // invert it away. Example: (10,10)-(30,20) is showing and the mouse reaches (40,25);
    // (10,10)-(30,20) is framed to erase it, then (10,10)-(40,25) is framed.
    if (fOutlineState == 0) DrawOutline(fFirstCorner, fSecondCorner, false);
    DrawOutline(fFirstCorner, corner, true);
    fSecondCorner = corner;
  }
  fOutlineState = fFirstStep;
  return answer;
}

void TRubberBandTracker::DrawOutline(ZN_CPoint first, ZN_CPoint second, bool) {
  // Equal corners are skipped both when drawing and when erasing, so draw and erase calls stay
  // paired.
  if (first == second) return;
  PenFeedback();
  // min and max give a proper rectangle for a drag up or to the left: (30,20) and (10,5) give left
  // 10, top 5, right 30, bottom 20.
  FrameRect(RectFromLTRB(std::min(first.h, second.h), std::min(first.v, second.v), std::max(first.h, second.h),
                         std::max(first.v, second.v)));
}
