/*
 * Trackers for curved slots. The drawing tracker records the press and release mouse positions
 * before it passes each phase on. Its press adds control points, each move rewrites the last
 * vertex, and the release drops the trailing vertex. DoChange re-attaches the points at the press
 * position and sets the curve open or closed. The vertex tracker suspends the slot's moves from
 * init until it is destroyed, moves one control point while the mouse moves, and refreshes the
 * curve after undo and redo.
 */
#include "TCurvedSlotTrackers.h"

#include <cstdlib>

#include "TCurvedSlot.h"
#include "TModelRoot.h"
#include "TPointTable.h"
#include "TSnapshotWriter.h"

// Drawing a new slot.

void TCurvedSlotTracker::ICurvedSlotTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                            TCurvedSlot* slot) {
  IConstraintTracker(command, view, trackMode, slot);
  fSlot = slot;
  fPress = fRelease = {0, 0};
}

// The new vertex goes after the current last one, so it becomes the last.
void TCurvedSlotTracker::AddControlPoint(const Vector2D& world) { fSlot->InsertVertexAfter(fSlot->VertexCount(), world); }

TCommand* TCurvedSlotTracker::AdjustTrackedPoints(int16_t phase, LongPoint anchor, LongPoint previous, LongPoint next,
                                                  bool moved, Vector2D& anchorPoint, Vector2D& previousPoint,
                                                  Vector2D& currentPoint, int16_t viewScrolled) {
  // Mouse positions are kept as they come in, for the pixel test in ShouldClose.
  if (phase == kTrackPress) fPressMouse = anchor;
  if (phase == kTrackRelease) fReleaseMouse = next;
  return TConstraintTracker::AdjustTrackedPoints(phase, anchor, previous, next, moved, anchorPoint, previousPoint,
                                                 currentPoint, viewScrolled);
}

void TCurvedSlotTracker::TrackPhase(int16_t phase, bool moved) {
  if (phase == kTrackPress) Press();
  if (phase == kTrackMove && moved && fSlot->VertexCount() > 0) {
    Vector2D local = fCurrentPoint;
    fSlot->WorldToLocalPoint(local);
    // The last row is rewritten in the slot's local frame; earlier vertices stay fixed.
    fSlot->GetControlPoints()->SetRow(fSlot->VertexCount(), local);
    fSlot->CurveChanged(0);
  }
  if (phase == kTrackRelease) Release();
}

// The first press starts the curve with a fixed first control point and a
// last one that follows the mouse; the slot's frame starts at the origin.
void TCurvedSlotTracker::Press() {
  fSlot->SetEditing(true);
  // Later presses add only one vertex, so the vertex that was following the mouse stays where it
  // is.
  if (fSlot->VertexCount() == 0) AddControlPoint(fCurrentPoint);
  AddControlPoint(fCurrentPoint);
  // The base's press puts every point at the press point and sets the snap exclusions.
  TConstraintTracker::TrackPhase(kTrackPress, false);
  TModelRoot* world = fSlot->GetOwner();
  if (world && fSlot->PointCount() > 0) world->PointMoved(fSlot->PointAt(fSlot->PointCount()), 0);
  if (TPoint* base = fSlot->GetBasePoint()) base->SetLocalPose({0, 0, 0});
  fSlot->CurveChanged(0);
  fPress = fCurrentPoint;
}

void TCurvedSlotTracker::Release() {
  fSlot->SetEditing(false);
  // Only a slot with more than two vertices loses the one that followed the mouse. After a single
  // press two vertices remain; after two presses, three become two.
  if (fSlot->VertexCount() > 2) fSlot->DeleteVertex(fSlot->VertexCount());
  fRelease = fCurrentPoint;
  fSlot->Rebuild();
}

bool TCurvedSlotTracker::ShouldClose() const {
  const TPoint* base = fSlot->GetBasePoint();
  if (fSlot->PointCount() >= 2 && base && base->GetBody() && base->GetBody()->GetNumber() != 0) return true;
  if (fSlot->IsClosedOutline()) return true;
  // For example, a press at (100,50) and a release at (103,47) are both within 4 pixels, so the
  // curve closes.
  return (fRelease.x == fPress.x && fRelease.y == fPress.y) ||
         (std::abs(fPressMouse.h - fReleaseMouse.h) <= kClosingPixels &&
          std::abs(fPressMouse.v - fReleaseMouse.v) <= kClosingPixels);
}

void TCurvedSlotTracker::DoChange() {
  TConstraintTracker::DoChange();
  TModelRoot* world = fSlot->GetOwner();
  for (int32_t i = 1; i <= fSlot->PointCount(); ++i) {
    TPoint* point = fSlot->PointAt(i);
    fSlot->SetTopPoint(point);
    Pose2D own;
    point->GetPose(own);
    // Each point is put at the press position for a moment, so it is re-attached to the body under
    // the press, and then it gets its own pose back.
    point->SetPose({fPress.x, fPress.y, own.angle});
    if (world) world->ReattachPoint(point);
    point->SetPose(own);
  }
  // This runs after the re-attaching because ShouldClose reads the base point's body.
  fSlot->SetCurveType(ShouldClose() ? kClosedCurve : kOpenCurve);
  fSlot->SetEditing(false);
  fSlot->FinishVertexEdit();
  for (int32_t i = 1; world && i <= fSlot->PointCount(); ++i) world->PointMoved(fSlot->PointAt(i), 0);
  fSlot->CurveChanged(1);
}

// Dragging a control point.

TCurvedSlotVertexTracker::~TCurvedSlotVertexTracker() {
  // The suspension level saved at init is restored only if it was set.
  if (fSlot && fSuspended) fSlot->ResumeMoves(fPreviousSuspension);
}

void TCurvedSlotVertexTracker::ICurvedSlotVertexTracker(TTrackerView* view, TCurvedSlot* slot, int16_t vertex) {
  // The corner argument is 0: the vertex index chooses what is dragged.
  IResizeTracker(view, slot, 0);
  fSlot = slot;
  fVertex = vertex;
  fPreviousSuspension = slot->SuspendMoves();
  fSuspended = 1;
}

TCommand* TCurvedSlotVertexTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                        Vector2D&, Vector2D&, Vector2D&, int16_t) {
  // With no slot or a vertex below 1, the tracker does nothing but return itself.
  if (!fSlot || fVertex < 1) return this;
  if (phase == kTrackPress) {
    Vector2D start;
    if (fSlot->GetVertex(fVertex, start)) {
      fSlot->LocalToWorldPoint(start);
      // The drag starts from the control point's world position rather than from the click.
      fAnchorPoint = fPreviousPoint = start;
    }
  }
  if (phase == kTrackMove && moved) {
    fSlot->ControlPointDragged(fVertex, fCurrentPoint);
    fChanged = 1;
  }
  // A press and release with no movement leaves the drag unended.
  if (phase == kTrackRelease && fChanged) fSlot->ControlPointDragEnded();
  return this;
}

void TCurvedSlotVertexTracker::BeforeSnapshot() {
  TResizeTracker::BeforeSnapshot();
  if (!fSlot || !fUndoWriter || !fRedoWriter) return;
  // The slot and its control-point table are noted as existing in both snapshots; a missing table
  // is skipped.
  for (TLink* object : {static_cast<TLink*>(fSlot), static_cast<TLink*>(fSlot->GetControlPoints())}) {
    if (!object) continue;
    fUndoWriter->NoteObject(object, false);
    fRedoWriter->NoteObject(object, false);
  }
}

void TCurvedSlotVertexTracker::RefreshSlot() {
  if (!fSlot) return;
  fSlot->CurveChanged(1);
  fSlot->InvalidateDisplay();
}

void TCurvedSlotVertexTracker::UndoIt() {
  TResizeTracker::UndoIt();
  RefreshSlot();
}

void TCurvedSlotVertexTracker::RedoIt() {
  TResizeTracker::RedoIt();
  RefreshSlot();
}
