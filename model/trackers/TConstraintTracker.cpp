/*
 * Runs the drag that places a new constraint, and its linear and rotational variants. The object
 * tracker hands each mouse phase to TrackPhase: the press calls BeginTrack and tells the snap
 * finder which ends to skip, and each move poses the last point. DoChange then re-attaches every
 * point and snaps the first end at the press point and the last end at the current point. The
 * linear tracker can also take points one click at a time through AddPoint, and it adopts the
 * current length as the drag goes.
 */
#include "TConstraintTracker.h"

#include <cstdlib>

#include "ObjectSets.h"
#include "TConstraint.h"
#include "TLinearCnstr.h"
#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TSnapshotWriter.h"
#include "ZNException.h"

namespace {

// The template of a plain point.
constexpr int16_t kPointTemplate = 2505;

}  // namespace

// The constraint tracker.

void TConstraintTracker::IConstraintTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                            TConstraint* constraint) {
  // InitTracker makes the constraint the tracked object, so the snapshots note it as new and
  // DoChange fails when it is incomplete.
  InitTracker(command, view, trackMode, constraint);
  fConstraint = constraint;
  fPointList = constraint->GetPointList();
  // TrackPoint ignores moves until this is set.
  fStarted = 1;
}

void TConstraintTracker::BeginTrack() {
  // Without a world the points are still posed, but none is re-attached.
  TModelRoot* world = fConstraint->GetOwner();
  for (int32_t i = 1; i <= fConstraint->PointCount(); ++i) {
    TPoint* point = fConstraint->PointAt(i);
    // Only the position goes to the press point; each point keeps its own angle.
    point->SetPose({fCurrentPoint.x, fCurrentPoint.y, point->GetAngle()});
    if (world) world->ReattachPoint(point);
  }
}

void TConstraintTracker::TrackPoint(const Pose2D& pose, bool moved) {
  // Nothing happens for a phase without real movement, or for a constraint with no points.
  if (!moved || !fStarted || fConstraint->PointCount() == 0) return;
  // Points are numbered from 1, so PointAt(PointCount()) is the last one, the free end.
  TPoint* last = fConstraint->PointAt(fConstraint->PointCount());
  last->SetPose(pose);
  if (TModelRoot* world = fConstraint->GetOwner()) world->PointMoved(last, 0);
}

void TConstraintTracker::TrackPhase(int16_t phase, bool moved) {
  if (phase == kTrackPress) {
    BeginTrack();
    const int32_t count = fConstraint->PointCount();
    // A finder exists only when the world's snapper is a TSnapTargetFinder.
    if (TSnapTargetFinder* finder = SnapTargetFinder(); finder && count > 0) {
      finder->ExcludeTarget(fConstraint->PointAt(1));
      // With one point only the first is excluded; with fSkipSnap set the last end stays a
      // possible target.
      if (!fSkipSnap && count >= 2) finder->ExcludeTarget(fConstraint->PointAt(count));
    }
  }
  // The last point's own angle is passed, so only its position follows the mouse.
  if (phase == kTrackMove && fConstraint->PointCount() > 0)
    TrackPoint({fCurrentPoint.x, fCurrentPoint.y, fConstraint->PointAt(fConstraint->PointCount())->GetAngle()}, moved);
}

// Each point in turn becomes the top point and goes onto the body under it.
void TConstraintTracker::DoChange() {
  // The base's completeness check runs before any point is touched.
  TObjectTracker::DoChange();
  TModelRoot* world = fConstraint->GetOwner();
  for (int32_t i = 1; i <= fConstraint->PointCount(); ++i) {
    fConstraint->SetTopPoint(fConstraint->PointAt(i));
    if (world) world->ReattachPoint(fConstraint->PointAt(i));
  }
  const int32_t count = fConstraint->PointCount();
  // No snapping without a finder, while fSkipSnap is set, or when there are no points.
  if (!SnapTargetFinder() || fSkipSnap || count == 0) return;
  SnapEnd(fConstraint->PointAt(1), fAnchorPoint);
  // A single-point constraint snaps only its first end.
  if (count >= 2) SnapEnd(fConstraint->PointAt(count), fCurrentPoint);
}

void TConstraintTracker::SnapEnd(TPoint* point, const Vector2D& where) {
  // A joint's base point keeps its place once the joint has more than one point.
  if (fConstraint->IsJoint() && fConstraint->PointCount() > 1 && point == fConstraint->GetBasePoint()) return;
  TSnapTarget target;
  Vector2D world;
  if (SnapTargetFinder()->FindSnapTarget(where, world, target, point)) SnapPoint(target, point);
}

void TConstraintTracker::SnapPoint(const TSnapTarget& target, TPoint* point) {
  TSnapTargetFinder* finder = SnapTargetFinder();
  Str255 textX, textY;
  // Position equations are set only when the finder fills both texts; otherwise the point stays
  // where it was placed.
  if (finder && target.object && point && finder->SnapObject(target, textX, textY))
    finder->SetPositionEquations(point, textX, textY);
}

// The linear tracker.

void TLinearCnstrTracker::ILinearCnstrTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                              TLinearCnstr* constraint) {
  fPlaceWithoutSnap = 0;
  IConstraintTracker(command, view, trackMode, constraint);
  // A constraint that starts with no points is built click by click; this flag turns off the
  // length fix-up on release.
  fCreating = constraint->PointCount() == 0 ? 1 : 0;
}

bool TLinearCnstrTracker::AddPoint(ZN_CPoint click, const Vector2D& where) {
  const int32_t count = fConstraint->PointCount();
  // At most kMostPoints points: a 14th click is refused.
  if (count >= kMostPoints) return false;
  if (count > 2) {
    ZN_CPoint fixed;
    fConstraint->PointAt(count - 1)->GetLabelPoint(fixed);
    // Compares the click with the point before the last, which is the last fixed one. For example,
    // a label at (103,98) and a click at (100,100) differ by 3 and 2, both within kSamePlace, so
    // the click is refused.
    if (std::abs(click.h - fixed.h) <= kSamePlace && std::abs(click.v - fixed.v) <= kSamePlace) return false;
  }
  TModelRoot* world = fConstraint->GetOwner();
  TObjectReader* reader = LoadTemplateObjects(kPointTemplate, world, nullptr, nullptr);
  FailNIL(reader);
  TLink* made = reader->GetTargetLink(0);
  // The reader is finished and freed before its result is checked.
  reader->FinishAndFree(nullptr);
  FailNIL(made);
  if (!made->IsPoint()) Failure(-108, 0);
  auto* point = static_cast<TPoint*>(made);
  // The new point takes angle 0 and is re-attached to the body under it before the constraint
  // takes it.
  point->SetPose({where.x, where.y, 0});
  if (world) world->ReattachPoint(point);
  fConstraint->AttachPoint(point);
  if (world) world->PointMoved(point, 0);
  // Noted as new: absent in the undo snapshot and present in the redo one.
  if (fUndoWriter && fRedoWriter) {
    fUndoWriter->NoteObject(point, true);
    fRedoWriter->NoteObject(point, false);
  }
  return true;
}

// The length follows the ends while they are dragged; a click without a
// drag moves the first end aside, so that the ends never coincide.
void TLinearCnstrTracker::TrackPhase(int16_t phase, bool moved) {
  TConstraintTracker::TrackPhase(phase, moved);
  auto* linear = static_cast<TLinearCnstr*>(fConstraint);
  // The length is adopted at the press and at each real move.
  if (phase == kTrackPress || (phase == kTrackMove && moved)) linear->AdoptCurrentLength();
  // The fix-up runs only on the release of an existing constraint with at least two points.
  if (phase != kTrackRelease || fCreating || fConstraint->PointCount() < 2) return;
  double length = 0;
  fConstraint->CurrentLength(length);
  if (length != 0) return;
  TPoint* first = fConstraint->PointAt(1);
  Pose2D pose;
  first->GetPose(pose);
  // For example, both ends at (2,3) with no world: the first end moves to (2.1,3) before the
  // length is adopted.
  pose.x += fConstraint->GetOwner() ? fConstraint->GetOwner()->DefaultSettingB() : 0.1;
  first->SetPose(pose);
  linear->AdoptCurrentLength();
}

// The rotational tracker.

void TRotCnstrTracker::IRotCnstrTracker(int16_t command, TTrackerView* view, int32_t trackMode,
                                        TTwoPointCnstr* constraint) {
  IConstraintTracker(command, view, trackMode, constraint);
  // The cursor follows the lock state at init; SetPivotCursor can change it later.
  fTrackingCursorId = constraint->IsLocked() ? kLockedPivotCursor : kPivotCursor;
}

void TRotCnstrTracker::TrackPhase(int16_t phase, bool moved) {
  TConstraintTracker::TrackPhase(phase, moved);
  // Once set, fPressed is not cleared here; WasPressed reports it.
  if (phase == kTrackPress) fPressed = 1;
}
