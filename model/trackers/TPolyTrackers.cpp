/*
 * Implements the polygon and line trackers declared in the header. The create tracker appends a
 * vertex on the press and drags a trailing vertex until the release, which drops that vertex and
 * completes the outline. The resize tracker hands the grabbed corner, in world coordinates, to the
 * polygon's snapshot-based resize. The sketch tracker suspends the polygon's position, holds its
 * attached points and keeps joined poses while one vertex moves; if an edge was clicked, it
 * inserts that vertex first. Each tracker notes its own objects in the undo and redo snapshots
 * after the base class has noted its objects.
 */
#include "TPolyTrackers.h"

#include "TJoinedPoseKeeper.h"
#include "TLine.h"
#include "TModelRoot.h"
#include "TPoint.h"
#include "TPolygon.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {

// The grabbed corner of the local extent for the handle number.
Vector2D GrabbedCornerOf(const DRect& bounds, int16_t corner) {
  // Corners 0 and 2 are the left ones and corners 0 and 1 the top ones, so corner 3 gives (right,
  // bottom).
  const bool left = corner == 0 || corner == 2;
  const bool top = corner < 2;
  return {left ? bounds.left : bounds.right, top ? bounds.top : bounds.bottom};
}

void NoteWholeInSnapshots(TSnapshotWriter* undo, TSnapshotWriter* redo, TLink* object) {
  // A missing object or writer is skipped, so callers may pass a null polygon or vertex table.
  if (!object || !undo || !redo) return;
  undo->NoteObject(object, false);
  redo->NoteObject(object, false);
}

}  // namespace

// ---- Creation

void TPolyCreateTracker::IPolyCreateTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                            TPolygon* polygon) {
  InitTracker(command, view, trackMode, polygon);
  fPolygon = polygon;
}

bool TPolyCreateTracker::AcceptPoint(const Vector2D& world) {
  Vector2D local = world;
  // The duplicate test below compares exact equality in the polygon's local coordinates.
  fPolygon->WorldToLocalPoint(local);
  const int16_t n = fPolygon->VertexCount();
  Vector2D beforeLast;
  // The point is skipped only when it equals vertex n - 1, the one before the moving vertex; with
  // fewer than two vertices it is always appended.
  if (n > 1 && fPolygon->GetVertex(static_cast<int16_t>(n - 1), beforeLast) && beforeLast.x == local.x &&
      beforeLast.y == local.y)
    return true;
  fPolygon->AppendVertex(local);
  return true;
}

// The polygon keeps the clicked vertices and a last one that follows the
// mouse; the release drops the moving vertex and completes the outline.
void TPolyCreateTracker::TrackPhase(int16_t phase, bool moved) {
  if (!fPolygon) return;
  // A move rewrites the trailing vertex only after real motion and only when there is more than
  // one vertex.
  if (phase == kTrackMove && moved && fPolygon->VertexCount() > 1) fPolygon->SetLastVertex(fCurrentPoint);
  if (phase == kTrackRelease) {
    // The trailing vertex that followed the mouse is removed first, so the completed outline holds
    // only clicked vertices.
    fPolygon->RemoveLastVertex();
    // The completion's failure is captured as a code rather than propagated, so the line below
    // decides whether to fail again.
    const int16_t error = ErrorOfFailure([&] { fPolygon->CompleteOutlineEdit(true); });
    // A cancelled warning (error 0) keeps the polygon as drawn.
    if (error != 0) Failure(error, 0);
    fPolygon->UpdateAllLinked();
  }
  if (phase == kTrackPress) {
    // The press appends the anchor and then the current point; the current point becomes the
    // trailing vertex that move phases rewrite.
    AcceptPoint(fAnchorPoint);
    AcceptPoint(fCurrentPoint);
  }
}

// ---- Resizing

void TPolyResizeTracker::IPolyResizeTracker(TTrackerView* view, TPolygon* polygon, int16_t corner) {
  IBodyResizeTracker(view, polygon, corner);
  fPolygon = polygon;
  // The grabbed corner of the local extent, converted to world coordinates.
  fDragged = GrabbedCornerOf(polygon->GetLocalBounds(), corner);
  polygon->LocalToWorldPoint(fDragged);
}

void TPolyResizeTracker::StartResize() { fPolygon->BeginResize(fAnchor, fDragged); }

// Each step resizes from the state saved at the start; the flag is true only when the point was
// not snapped.
void TPolyResizeTracker::ResizeStep() { fPolygon->ResizeFromSnapshot(fCurrentPoint, !fSnapped); }

void TPolyResizeTracker::BeforeSnapshot() {
  TBodyResizeTracker::BeforeSnapshot();
  // The vertex table is noted too, after the base class's objects.
  NoteWholeInSnapshots(fUndoWriter, fRedoWriter, fPolygon ? fPolygon->GetVertexTable() : nullptr);
}

// ---- Sketching

TPolySketchTracker::~TPolySketchTracker() {
  // Ends a suspension still open when the tracker dies before its release phase, then lets go of
  // the points held at setup.
  if (fPolygon && fSuspended) fPolygon->EndSuspendPosition(0);
  if (fPolygon) ReleaseAttachedPoints();
  // The keeper is owned here and is null if setup stopped before creating it.
  delete fKeeper;
}

void TPolySketchTracker::IPolySketchTracker(TTrackerView* view, TPolygon* polygon, int16_t vertex, int16_t edge) {
  IResizeTracker(view, polygon, 0);
  try {
    // This is thrown before any state is set, so the catch frees a tracker with nothing suspended.
    if (!polygon->HasEditableVertices()) Failure(0, 0);
    fPolygon = polygon;
    fVertex = vertex;
    fEdge = edge;
    polygon->BeginSuspendPosition();
    // The flag is set right after suspending, so the destructor knows to end the suspension.
    fSuspended = 1;
    auto* keeper = new TJoinedPoseKeeper;
    // The keeper is stored before its initialiser runs, so a failure there still leaves it for the
    // destructor to delete.
    fKeeper = keeper;
    keeper->IJoinedPoseKeeper(polygon, polygon->GetOwner());
    HoldAttachedPoints();
  } catch (ZNException*) {
    Free();
    throw;
  }
}

void TPolySketchTracker::SetAttachedPointsHeld(bool hold) {
  TObjectList* points = fPolygon->GetPoints();
  // The list is walked from index 1 through its size, and a null list ends the loop at once.
  for (int32_t i = 1; points && i <= points->GetSize(); ++i) {
    // Entries that are not points are skipped.
    auto* point = dynamic_cast<TPoint*>(static_cast<TLink*>(points->At(i)));
    if (!point) continue;
    if (hold) point->Hold(1);
    else point->Release(1);
  }
}

void TPolySketchTracker::HoldAttachedPoints() { SetAttachedPointsHeld(true); }

void TPolySketchTracker::ReleaseAttachedPoints() { SetAttachedPointsHeld(false); }

TCommand* TPolySketchTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                                  Vector2D&, Vector2D&, Vector2D&, int16_t) {
  if (!fPolygon) return this;
  if (phase == kTrackPress) {
    // BeforeEdit runs on every press, before any insertion.
    fPolygon->BeforeEdit(kActionReshape);
    // A click on an edge inserts the current point after that edge; the new vertex is fEdge + 1
    // (edge 3 gives vertex 4), and it counts as a change even without motion.
    if (fVertex == 0 && fEdge > 0) {
      fPolygon->InsertVertexAfter(fEdge, fCurrentPoint);
      fVertex = static_cast<int16_t>(fEdge + 1);
      fChanged = 1;
    }
    if (fVertex != 0) fPolygon->SelectVertex(fVertex);
    Vector2D start;
    // The anchor and previous point become the vertex's world position, so the first move is
    // measured from the vertex rather than from the press.
    if (fPolygon->GetVertex(fVertex, start)) {
      fPolygon->LocalToWorldPoint(start);
      fAnchorPoint = fPreviousPoint = start;
    }
  }
  if (phase == kTrackMove && moved && fVertex != 0) {
    fPolygon->MoveVertexTo(fVertex, fPreviousPoint, fCurrentPoint);
    // After each move, the keeper puts the joined poses back.
    if (fKeeper) fKeeper->RestorePoses();
    fChanged = 1;
  }
  if (phase == kTrackRelease) {
    // The recomputation, the crossing warning and the linked updates happen only after a change,
    // but the suspension ends on every release.
    if (fChanged) {
      fPolygon->ComputeProperties();
      fPolygon->WarnIfEdgesCross(false);
      fPolygon->UpdateAllLinked();
    }
    fPolygon->EndSuspendPosition(0);
    fSuspended = 0;
  }
  return this;
}

void TPolySketchTracker::BeforeSnapshot() {
  TResizeTracker::BeforeSnapshot();
  NoteWholeInSnapshots(fUndoWriter, fRedoWriter, fPolygon);
  NoteWholeInSnapshots(fUndoWriter, fRedoWriter, fPolygon ? fPolygon->GetVertexTable() : nullptr);
}

void TPolySketchTracker::ResetPolygonAfterSnapshot() {
  if (!fPolygon) return;
  // After a snapshot restore, the polygon's geometry is reset and linked objects updated; undo and
  // redo both run this after the base class.
  fPolygon->ResetGeometry();
  fPolygon->UpdateAllLinked();
}

void TPolySketchTracker::UndoIt() {
  TResizeTracker::UndoIt();
  ResetPolygonAfterSnapshot();
}

void TPolySketchTracker::RedoIt() {
  TResizeTracker::RedoIt();
  ResetPolygonAfterSnapshot();
}

// ---- Line ends

void TLineEndTracker::ILineEndTracker(TTrackerView* view, TLine* line, int16_t end) {
  // This is checked before base initialisation, so a missing line sets no tracker state.
  if (!line) Failure(-108, 0);
  IResizeTracker(view, line, end);
  fLine = line;
}

TCommand* TLineEndTracker::AdjustTrackedPoints(int16_t phase, LongPoint, LongPoint, LongPoint, bool moved,
                                               Vector2D&, Vector2D&, Vector2D&, int16_t) {
  if (!fLine) return this;
  // The anchor is the grabbed end at the press: handle 1 gives end 2, and any other handle gives
  // end 1.
  if (phase == kTrackPress) fAnchorPoint = fHandle == 1 ? fLine->GetEnd2() : fLine->GetEnd1();
  if (phase == kTrackMove && moved) {
    if (fHandle == 1) fLine->SetEnd2(fCurrentPoint, true);
    else fLine->SetEnd1(fCurrentPoint, true);
    fLine->Moved();
    fMoved = 1;
  }
  // The release repeats Moved and updates linked objects only if a move happened, so a click
  // without motion changes nothing.
  if (phase == kTrackRelease && fMoved) {
    fLine->Moved();
    fLine->UpdateAllLinked();
  }
  return this;
}

void TLineEndTracker::BeforeSnapshot() {
  TResizeTracker::BeforeSnapshot();
  NoteWholeInSnapshots(fUndoWriter, fRedoWriter, fLine);
}
