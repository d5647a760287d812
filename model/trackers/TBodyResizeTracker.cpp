/*
 * Resizes a body by dragging one corner while the opposite corner stays fixed in the world.
 * Initialization records that fixed corner in world coordinates and builds a keeper of the poses
 * of joined bodies. On press the body is prepared for the edit and the subclass starts the resize.
 * Each move takes a resize step and then restores the joined poses. Release refreshes derived
 * values and links. Undo and redo snapshots record the body together with all its points, and
 * TBasicMassResizeTracker supplies the frame and step for basic masses.
 */
#include "TBodyResizeTracker.h"

#include "TBasicMass.h"
#include "TJoinedPoseKeeper.h"
#include "TModelRoot.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {

// The fixed corner of the local bounds for the corner index (the grabbed
// corner is the opposite one).
Vector2D FixedCornerOf(const DRect& bounds, int16_t corner) {
  // Corner 0 fixes right-bottom, 1 left-bottom, 2 right-top and 3 left-top.
  const bool left = corner == 1 || corner == 3;
  const bool top = corner >= 2;
  return {left ? bounds.left : bounds.right, top ? bounds.top : bounds.bottom};
}

}  // namespace

// fKeeper may still be null if initialization failed before it was made.
TBodyResizeTracker::~TBodyResizeTracker() { delete fKeeper; }

void TBodyResizeTracker::IBodyResizeTracker(TTrackerView* view, TMass* body, int16_t corner) {
  IResizeTracker(view, body, corner);
  fBody = body;
  try {
    fAnchor = FixedCornerOf(body->GetLocalBounds(), corner);
    // The fixed corner is taken into world coordinates once, at the start, and stays there for the
    // whole drag.
    body->LocalToWorldPoint(fAnchor);
    auto* keeper = new TJoinedPoseKeeper;
    fKeeper = keeper;
    keeper->IJoinedPoseKeeper(body, body->GetOwner());
  } catch (ZNException*) {
    // On failure the tracker frees itself and passes the failure on, so the caller must not use it
    // afterwards.
    Free();
    throw;
  }
}

TCommand* TBodyResizeTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                  Vector2D&, Vector2D&, Vector2D&, int16_t) {
  if (!fBody) return this;
  if (phase == kTrackPress) {
    fBody->BeforeEdit(kResizeBodyAction);
    // The tracker's anchor is forced onto the fixed corner whatever point was pressed.
    fAnchorPoint = fAnchor;
    StartResize();
  }
  if (phase == kTrackMove && moved) {
    ResizeStep();
    // After each step the joined bodies are put back to their recorded poses.
    if (fKeeper) fKeeper->RestorePoses();
  }
  if (phase == kTrackRelease) {
    fBody->ResetDerived();
    fBody->UpdateAllLinked();
  }
  return this;
}

// Only the new point matters: it is snapped to a hot point or the grid, and the anchor and
// previous point are ignored.
Vector2D TBodyResizeTracker::ConstrainPoint(const Vector2D&, const Vector2D&, const Vector2D& next) {
  bool onHotPoint = false;
  return SnapToHotPointOrGrid(*this, next, 0, onHotPoint);
}

bool TBodyResizeTracker::SnapToHotPoint(Vector2D& point, int16_t flag) {
  fSnapped = TResizeTracker::SnapToHotPoint(point, flag);
  return fSnapped != 0;
}

// The body and its points change as a whole: both snapshots hold them whole.
void TBodyResizeTracker::BeforeSnapshot() {
  TResizeTracker::BeforeSnapshot();
  // Nothing extra is noted unless both writers exist.
  if (!fBody || !fUndoWriter || !fRedoWriter) return;
  auto note = [&](TLink* object) {
    fUndoWriter->NoteObject(object, false);
    fRedoWriter->NoteObject(object, false);
  };
  note(fBody);
  TObjectList* points = fBody->GetPoints();
  // The point list is indexed from 1 to its size.
  for (int32_t i = 1; points && i <= points->GetSize(); ++i) note(static_cast<TLink*>(points->At(i)));
}

void TBodyResizeTracker::AfterChange() {
  TResizeTracker::AfterChange();
  if (fBody && fBody->GetOwner()) fBody->GetOwner()->RecheckPoints(1, 0);
}

TBasicMass* TBasicMassResizeTracker::Body() const { return static_cast<TBasicMass*>(fBody); }

// The resize frame sits at the fixed corner, turned by the body's angle.
void TBasicMassResizeTracker::StartResize() { fFrame.Set(fAnchor, fBody->GetAngle()); }

void TBasicMassResizeTracker::ResizeStep() {
  // Grid snapping is turned off while the point is snapped to a hot point.
  Body()->ResizeFromDrag(fAnchor, fCurrentPoint, fFrame.inverse, fFrame.frame, !fSnapped);
}
