/*
 * Tracks a plain drag. TrackMouse records whether the mouse has moved since the press, the
 * feedback is drawn between screen points, and the point snaps first to hot points and then to the
 * grid. DoIt hands the follow-up command to the handler, or drops it.
 */
#include "TDragTracker.h"

#include "TEventHandler.h"
#include "TrackerSteps.h"

namespace {

// Both coordinates are cast down to 16 bits.
ZN_CPoint ScreenPointOf(LongPoint p) { return ZN_CPoint(static_cast<int16_t>(p.h), static_cast<int16_t>(p.v)); }

}  // namespace

// A follow-up still held at destruction is dropped; DoIt clears it first.
TDragTracker::~TDragTracker() { DropCommand(fFollowUp); }

void TDragTracker::IDragTracker(int16_t command, TTrackerView* view, int32_t trackMode) {
  ITracker(command, nullptr, view, nullptr, trackMode);
}

TCommand* TDragTracker::TrackMouse(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next, bool moved) {
  if (phase == kTrackPress) fNotMoved = 1;
  // The press resets the flag and any move clears it, even on the press itself.
  if (moved) fNotMoved = 0;
  return TTracker::TrackMouse(phase, anchor, previous, next, moved);
}

void TDragTracker::TrackFeedback(LongPoint anchor, LongPoint next, bool turnOn, bool moved) {
  TTracker::TrackFeedback(anchor, next, turnOn, moved);
  if (turnOn) DrawDragFeedback(ScreenPointOf(anchor), ScreenPointOf(next));
}

Vector2D TDragTracker::ConstrainPoint(const Vector2D&, const Vector2D&, const Vector2D& next) {
  bool onHotPoint = false;
  return SnapToHotPointOrGrid(*this, next, fSkipSnap, onHotPoint);
}

void TDragTracker::DoIt() {
  TTracker::DoIt();
  TCommand* followUp = fFollowUp;
  // Cleared before posting, so the destructor cannot drop a command that was posted.
  fFollowUp = nullptr;
  if (!followUp) return;
  TApplicationContext* application = GetApplicationContext();
  if (application && application->GetHandlerPart())
    application->GetHandlerPart()->PostCommand(followUp);
  else
    DropCommand(followUp);
}
