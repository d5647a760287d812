/*
 * Base for trackers that place one object. AdjustTrackedPoints passes each phase to TrackPhase
 * while an object is set, AfterSnapshot notes the object as new before the base's snapshot step,
 * and DoChange rejects an incomplete object.
 */
#include "TObjectTracker.h"

#include "TDrawLink.h"
#include "THotPointSnapper.h"
#include "TSnapTargetFinder.h"
#include "TSnapshotWriter.h"
#include "TThing.h"
#include "TrackerSteps.h"
#include "ZNException.h"

void TObjectTracker::InitTracker(int16_t command, TTrackerView* view, int32_t trackMode, TDrawLink* object) {
  ITracker(command, nullptr, view, nullptr, trackMode);
  fObject = object;
  fCausesChange = 1;
}

TCommand* TObjectTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved, Vector2D&,
                                              Vector2D&, Vector2D&, int16_t) {
  // Once fObject is cleared, phases are no longer passed on.
  if (fObject) TrackPhase(phase, moved);
  return this;
}

void TObjectTracker::TrackPhase(int16_t phase, bool moved) {
  if (phase != kTrackMove || !moved) return;
  // Only a TThing follows the point, and it keeps its angle.
  auto* thing = dynamic_cast<TThing*>(fObject);
  if (thing) thing->SetPose({fCurrentPoint.x, fCurrentPoint.y, thing->GetAngle()});
}

Vector2D TObjectTracker::ConstrainPoint(const Vector2D&, const Vector2D&, const Vector2D& next) {
  bool onHotPoint = false;
  return SnapToHotPointOrGrid(*this, next, fSkipSnap, onHotPoint);
}

void TObjectTracker::AfterSnapshot() {
  if (fObject && fUndoWriter && fRedoWriter) {
    // Undo notes the object as created, so Undo removes it; redo notes it as present.
    fUndoWriter->NoteObject(fObject, true);
    fRedoWriter->NoteObject(fObject, false);
  }
  TTracker::AfterSnapshot();
}

TSnapTargetFinder* TObjectTracker::SnapTargetFinder() const { return dynamic_cast<TSnapTargetFinder*>(fSnapper); }

void TObjectTracker::DoChange() {
  if (fObject && !fObject->IsComplete()) Failure(0, 0);
}
