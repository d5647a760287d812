/*
 * Places a point or an anchor. SnapToHotPoint looks for a snap target during a drag and keeps it
 * in fTarget and fHasTarget. The press puts the point on the target's body, or re-attaches it
 * where it is, and the release binds it with position equations. The anchor tracker then removes
 * the anchors this drop makes redundant, with undo and redo notes.
 */
#include "TPointTracker.h"

#include "Numerics.h"
#include "TAnchor.h"
#include "THotPointSnapper.h"
#include "TModelRoot.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

void TPointTracker::IPointTracker(int16_t command, TTrackerView* view, int32_t trackMode, TPoint* point) {
  InitTracker(command, view, trackMode, point);
  fTrackingCursorId = point->IsSquare() ? kSquarePointCursor : kPointCursor;
}

TPoint* TPointTracker::TrackedPoint() const { return static_cast<TPoint*>(fObject); }


bool TPointTracker::SnapToHotPoint(Vector2D& point, int16_t flag) {
  TSnapTargetFinder* finder = SnapTargetFinder();
  Vector2D world;
  TSnapTarget target;
  // This is worked out again on every call, so it reflects the last snapped position.
  fHasTarget = finder && finder->DragInProgress() && finder->FindSnapTarget(point, world, target, fObject);
  if (!fHasTarget) return TObjectTracker::SnapToHotPoint(point, flag);
  fTarget = target;
  // The point becomes the target's world position.
  point = world;
  return true;
}

void TPointTracker::TrackPhase(int16_t phase, bool moved) {
  TObjectTracker::TrackPhase(phase, moved);
  if (phase == kTrackPress) PlaceAtPress();
  if (phase == kTrackRelease) BindToTarget();
}

void TPointTracker::BindToTarget() {
  TSnapTargetFinder* finder = SnapTargetFinder();
  Str255 textX, textY;
  if (finder && fHasTarget && finder->SnapObject(fTarget, textX, textY))
    finder->SetPositionEquations(TrackedPoint(), textX, textY);
}

void TPointTracker::PlaceAtPress() {
  TPoint* point = TrackedPoint();
  TModelRoot* world = point->GetOwner();
  // The target counts as a body only if it is a TMass; otherwise the point is placed at the
  // current point and re-attached.
  auto* body = fHasTarget ? dynamic_cast<TMass*>(fTarget.object) : nullptr;
  if (body) {
    point->SetBody(body);
    point->SetLocalPose({fTarget.local.x, fTarget.local.y, 0});
  } else {
    point->SetPose({fCurrentPoint.x, fCurrentPoint.y, 0});
    if (world) world->ReattachPoint(point);
  }
  // A point dropped next to the body's origin lands on it exactly.
  const double eps = 0.01 * (world ? world->GetGridStep() : 0);
  Pose2D local = point->GetLocalPose();
  bool rounded = false;
  // Values that are already 0 are left alone, so the local pose is rewritten only when something
  // is rounded.
  for (double* value : {&local.x, &local.y})
    if (*value != 0 && NearlyEqual(*value, 0, eps)) *value = 0, rounded = true;
  if (rounded) point->SetLocalPose(local);
  fPlaced = 1;
}

void TAnchorTracker::IAnchorTracker(int16_t command, TTrackerView* view, int32_t trackMode, TAnchor* anchor) {
  IPointTracker(command, view, trackMode, anchor);
  // Anchor mode 2 gets its own cursor.
  fTrackingCursorId = anchor->GetAnchorMode() == 2 ? kAnchorModeTwoCursor : kAnchorCursor;
}

void TAnchorTracker::DoChange() {
  TPointTracker::DoChange();
  auto* anchor = static_cast<TAnchor*>(fObject);
  if (!anchor) return;
  // The list is owned here and freed on both the normal path and the exception path.
  TObjectList* remove = NewEmptyObjectList();
  try {
    anchor->CollectDroppedAnchors(remove);
    RemoveDroppedAnchors(remove);
  } catch (ZNException*) {
    remove->Free();
    throw;
  }
  remove->Free();
}

void TAnchorTracker::RemoveDroppedAnchors(TObjectList* remove) {
  if (remove->GetSize() == 0) return;
  auto* anchor = static_cast<TAnchor*>(fObject);
  TMass* body = anchor->GetBody();
  const bool notes = fUndoWriter && fRedoWriter;
  if (notes) {
    // The state before the removal, then the removals themselves.
    if (body && body->GetNumber() != 0) fUndoWriter->NoteTag(body, tagEngBody);
    for (int32_t i = 1; i <= remove->GetSize(); ++i) {
      auto* other = static_cast<TLink*>(remove->At(i));
      // The new anchor itself is handled in the next loop, not noted as removed.
      if (other == anchor) continue;
      fUndoWriter->NoteObject(other, false);
      fRedoWriter->NoteObject(other, true);
    }
    // The undo state is written and forgotten before the redo side records the deletions and the
    // body after them.
    fUndoWriter->WriteNoted();
    fUndoWriter->ForgetWritten();
    fRedoWriter->NoteDeletions();
    fRedoWriter->ForgetWritten();
    if (body && body->GetNumber() != 0) fRedoWriter->NoteTag(body, tagEngBody);
  }
  for (int32_t i = 1; i <= remove->GetSize(); ++i) {
    auto* other = static_cast<TLink*>(remove->At(i));
    if (other != anchor) continue;
    // The new anchor goes without a trace: neither snapshot keeps it.
    if (notes) {
      fUndoWriter->ForgetObject(anchor);
      fRedoWriter->ForgetObject(anchor);
    }
    // Clearing fObject stops this tracker from treating the anchor as its object.
    fObject = nullptr;
  }
  // Every listed anchor, the new one included, is disconnected after the notes.
  for (int32_t i = 1; i <= remove->GetSize(); ++i) static_cast<TLink*>(remove->At(i))->DisconnectAll();
}
