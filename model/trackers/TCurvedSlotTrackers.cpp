#include "TCurvedSlotTrackers.h"

#include "TCurvedSlot.h"
#include "TPointTable.h"
#include "TSnapshotWriter.h"

TCurvedSlotVertexTracker::~TCurvedSlotVertexTracker() {
  if (fSlot && fSuspended) fSlot->ResumeMoves(fPreviousSuspension);
}

void TCurvedSlotVertexTracker::ICurvedSlotVertexTracker(TTrackerView* view, TCurvedSlot* slot, int16_t vertex) {
  IResizeTracker(view, slot, 0);
  fSlot = slot;
  fVertex = vertex;
  fPreviousSuspension = slot->SuspendMoves();
  fSuspended = 1;
}

TCommand* TCurvedSlotVertexTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                        Vector2D&, Vector2D&, Vector2D&, int16_t) {
  if (!fSlot || fVertex < 1) return this;
  if (phase == kTrackPress) {
    Vector2D start;
    if (fSlot->GetVertex(fVertex, start)) {
      fSlot->LocalToWorldPoint(start);
      fAnchorPoint = fPreviousPoint = start;
    }
  }
  if (phase == kTrackMove && moved) {
    fSlot->ControlPointDragged(fVertex, fCurrentPoint);
    fChanged = 1;
  }
  if (phase == kTrackRelease && fChanged) fSlot->ControlPointDragEnded();
  return this;
}

void TCurvedSlotVertexTracker::BeforeSnapshot() {
  TResizeTracker::BeforeSnapshot();
  if (!fSlot || !fUndoWriter || !fRedoWriter) return;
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
