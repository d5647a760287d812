/*
 * Holds the movable frames, the fixed frames and the goals, and runs the Newton loop on them.
 * Adding anything unprepares the solver; Prepare then drops obsolete goals, sizes the matrix to
 * three columns per movable frame and one row per equation, attaches follower records and sets the
 * step limit and error history. Each pass of Solve takes the residual, then commits, steps,
 * reverts or stops; Commit copies frames into the followers and Revert copies them back, so the
 * followers hold the last assembled state.
 */
#include "TGeometrySolver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Numerics.h"
#include "ZNException.h"

void TFrameList::InsertAt(int32_t i, TGeomObject* item) {
  TGeomList::InsertAt(i, item);
  RenumberFrom(i);
}

void TFrameList::RemoveAt(int32_t i) {
  // A removed frame gets index -1 so it names no column block; the frames after it move down one
  // block.
  At(i)->SetIndex(-1);
  TGeomList::RemoveAt(i);
  RenumberFrom(i);
}

void TFrameList::RenumberFrom(int32_t i) {
  for (int32_t k = i; k < Count(); ++k) At(k)->SetIndex(k);
}

TGeometrySolver::~TGeometrySolver() {
  fGoals.FreeAll();
  fFixed.FreeAll();
  fMovable.FreeAll();
}

TLinkedFrame* TGeometrySolver::FindFrame(int32_t key) {
  // Key 0 is never found; movable frames are searched before fixed ones.
  if (key == 0) return nullptr;
  for (const TGeomListOf<TLinkedFrame>* list : {static_cast<TGeomListOf<TLinkedFrame>*>(&fMovable), &fFixed}) {
    for (int32_t k = 0; k < list->Count(); ++k) {
      if (list->At(k)->HasKey(key)) return list->At(k);
    }
  }
  return nullptr;
}

namespace {
// Appends a new object to a list, freeing it when the list cannot grow.
template <class T>
T* AppendNew(TGeomList& list, std::unique_ptr<T> item) {
  // Should Append throw, the unique_ptr still owns the item and frees it.
  list.Append(item.get());
  return item.release();
}
}  // namespace

TLinkedFrame* TGeometrySolver::AddMovableFrame(int32_t key, const Frame2D& frame) {
  NoteAddition();
  if (TLinkedFrame* found = FindFrame(key)) return found;
  return AppendNew(fMovable, std::make_unique<TLinkedFrame>(key, frame));
}

TLinkedFrame* TGeometrySolver::AddFixedFrame(int32_t key, const Frame2D& frame, int32_t anchorKey) {
  NoteAddition();
  if (TLinkedFrame* found = FindFrame(key)) {
    // A key already taken by a movable frame cannot become fixed.
    if (!found->IsFixed()) Failure(TGeomGoal::kInconsistentGeometry, 0);
    return found;
  }
  if (key == anchorKey) return AppendNew(fFixed, std::make_unique<TLinkedFrame2>(key, frame));
  // A missing anchor, or key 0, gives a root frame.
  TLinkedFrame* anchor = key != 0 ? FindFrame(anchorKey) : nullptr;
  if (anchor != nullptr) return AppendNew(fFixed, std::make_unique<TRelativeFrame>(key, frame, anchor));
  return AppendNew(fFixed, std::make_unique<TRootFrame>(key, frame));
}

void TGeometrySolver::AddGoal(TGeomGoal* goal) {
  std::unique_ptr<TGeomGoal> owned(goal);
  NoteAddition();
  AppendNew(fGoals, std::move(owned));
}

void TGeometrySolver::SetDriver(TDragDriver* driver) {
  // The driver is also a goal, so the solver frees it.
  AddGoal(driver);
  fDriver = driver;
}

void TGeometrySolver::ForEachFrame(void (*f)(TLinkedFrame&)) {
  for (int32_t k = 0; k < fMovable.Count(); ++k) f(*fMovable.At(k));
  for (int32_t k = 0; k < fFixed.Count(); ++k) f(*fFixed.At(k));
}

void TGeometrySolver::Prepare() {
  if (fPrepared) return;
  int32_t rows = 0;
  // k advances only past kept goals, as DeleteAt shifts the next one into place.
  for (int32_t k = 0; k < fGoals.Count();) {
    TGeomGoal* goal = fGoals.At(k);
    if (goal->IsObsolete()) {
      fGoals.DeleteAt(k);
    } else {
      rows += goal->RowCount();
      ++k;
    }
  }
  fMatrix.Allocate(3 * fMovable.Count(), rows);

  // One record per frame, movable ones first, in the order ForEachFrame walks them.
  fFollowers.assign(fMovable.Count() + fFixed.Count(), FollowerRecord{});
  FollowerRecord* record = fFollowers.data();
  for (int32_t k = 0; k < fMovable.Count(); ++k) fMovable.At(k)->AttachFollower(record++);
  for (int32_t k = 0; k < fFixed.Count(); ++k) fFixed.At(k)->AttachFollower(record++);

  // Driven: half the rows; undriven: 3 times rows squared. With 10 rows that is 5 or 300; the
  // clamp keeps it between 5 and INT32_MAX.
  const int64_t limit = fDriver != nullptr ? rows / 2 : 3 * static_cast<int64_t>(rows) * rows;
  fStepLimit = static_cast<int32_t>(std::clamp<int64_t>(limit, 5, INT32_MAX));
  // A quarter of the limit, at least 4: 300 steps give 75 entries, 5 steps give 4.
  fHistory.assign(std::max(fStepLimit / 4, 4), 0.0);
  ResetHistory();

  bool moved = false;
  // The call comes first so that every goal prepares even after one has moved a frame.
  for (int32_t k = 0; k < fGoals.Count(); ++k) moved = fGoals.At(k)->PrepareToSolve() || moved;
  if (moved) Refresh();
  fPrepared = true;
}

bool TGeometrySolver::FramesAreFinite() {
  for (int32_t k = 0; k < fMovable.Count(); ++k) {
    if (!fMovable.At(k)->GetFrame().IsFinite()) return false;
  }
  return true;
}

// A NaN error, or a frame that is no longer finite, counts as an infinite
// error, so such a state is never taken as assembled.
double TGeometrySolver::Residual() {
  // When the active driver changes frames, cached placements and fixed frames must be rebuilt
  // first.
  if (Running() && fDriver->ApplyToFrames()) Refresh();
  fMatrix.Clear();
  double largest = 0.0;
  for (int32_t k = 0; k < fGoals.Count(); ++k) largest = LargerError(largest, fGoals.At(k)->Residual(&fMatrix));
  // Done before AddDerivatives walks the goals in the same order.
  fMatrix.ResetRows();
  return FramesAreFinite() ? largest : Infinity;
}

void TGeometrySolver::AddDerivatives() {
  for (int32_t k = 0; k < fGoals.Count(); ++k) fGoals.At(k)->AddDerivatives(fMatrix);
}

// The angle of a step is taken within (-pi, pi], so turns of opposite sign
// move by the same amount.
void TGeometrySolver::Step() {
  const double* s = fMatrix.Solve();
  for (int32_t k = 0; k < fMovable.Count(); ++k, s += 3) {
    // Example: 4 radians exceeds pi, so the turn is 4 - 2pi, about -2.28.
    double turn = std::fmod(s[2], 2 * Pi);
    if (turn > Pi) {
      turn -= 2 * Pi;
    } else if (turn <= -Pi) {
      turn += 2 * Pi;
    }
    fMovable.At(k)->OffsetBy(-s[0], -s[1], -turn);
  }
  // Placements cached on the old frames are stale, and fixed frames refresh after the move.
  for (int32_t k = 0; k < fGoals.Count(); ++k) fGoals.At(k)->InvalidatePlacements();
  for (int32_t k = 0; k < fFixed.Count(); ++k) fFixed.At(k)->Refresh();
  fCommitted = false;
}

void TGeometrySolver::Commit() {
  if (!fPrepared || fCommitted) return;
  ForEachFrame([](TLinkedFrame& f) { f.UpdateFollower(); });
  fCommitted = true;
  ResetHistory();
}

void TGeometrySolver::Revert() {
  if (!fPrepared || fCommitted) return;
  ResetHistory();
  ForEachFrame([](TLinkedFrame& f) { f.RestoreFromFollower(); });
  for (int32_t k = 0; k < fGoals.Count(); ++k) fGoals.At(k)->InvalidatePlacements();
  for (int32_t k = 0; k < fFixed.Count(); ++k) fFixed.At(k)->Invalidate();
  fCommitted = true;
}

void TGeometrySolver::Refresh() {
  fCommitted = false;
  for (int32_t k = 0; k < fGoals.Count(); ++k) fGoals.At(k)->InvalidatePlacements();
  for (int32_t k = 0; k < fFixed.Count(); ++k) fFixed.At(k)->Invalidate();
}

void TGeometrySolver::ResetHistory() {
  fRingPosition = -1;
  fHistoryLength = 0;
  fStepCount = 0;
}

void TGeometrySolver::PushError(double error) {
  const int32_t capacity = HistoryCapacity();
  // fHistory is a ring: with capacity 4 the positions run 0, 1, 2, 3, 0.
  fRingPosition = (fRingPosition + 1) % capacity;
  fHistory[fRingPosition] = error;
  if (fHistoryLength < capacity) {
    // While filling, the minimum is kept in passing; once full an entry is overwritten, so it is
    // found again over all entries.
    if (++fHistoryLength == 1 || error < fWindowMinimum) fWindowMinimum = error;
  } else {
    fWindowMinimum = *std::min_element(fHistory.begin(), fHistory.end());
  }
  ++fStepCount;
}

// Whether a driven solve that has not converged should keep stepping: while
// the history fills, then while the smallest recent error keeps falling,
// within the step limit.
bool TGeometrySolver::ShouldContinue(double error) {
  if (error == Infinity || IsNaN(error)) return false;
  if (fHistoryLength < HistoryCapacity()) {
    PushError(error);
    return true;
  }
  // The minimum before this error; with history 5, 4, 3, 2, pushing 2.5 replaces 5 and leaves the
  // minimum at 2, so the solve stops.
  const double remembered = fWindowMinimum;
  PushError(error);
  if (fStepCount > fStepLimit) return false;
  return fStepCount <= 3 || fWindowMinimum < remembered;
}

double TGeometrySolver::Solve(GeomProgressFn progress, void* data, double tolerance, FollowerRecord** followers,
                              int32_t* count, int32_t* converged) {
  const bool wasUnprepared = !fPrepared;
  gGeomTolerance = tolerance;
  Prepare();
  *converged = 0;
  *followers = fFollowers.data();
  *count = static_cast<int32_t>(fFollowers.size());
  const auto stopped = [&](double error) {
    return progress != nullptr && progress(data, fReferenceError, error, tolerance) != 0;
  };
  double error;
  for (;;) {
    error = Residual();
    // Only a call that had to prepare sets the reference error, from each residual it takes.
    if (wasUnprepared) fReferenceError = error;
    if (error <= tolerance) {
      fLastConvergedError = error;
      fConverged = true;
      // Reports convergence only when the frames moved since the last commit, or when an earlier
      // pass already reported it.
      if (*converged != 0 || !fCommitted) *converged = 1;
      Commit();
      if (!Running()) break;
      fDriver->Accept();
      // The driver takes the assembled stage and moves on; when Advance answers false or progress
      // asks to stop, the loop ends.
      if (!fDriver->Advance(tolerance) || stopped(error)) break;
    } else if (error == Infinity) {
      // Nothing finite to step from: the frames go back to the assembled state.
      Revert();
      break;
    } else if (fDriver == nullptr) {
      // Undriven solves count their own steps up to the limit.
      if (fStepCount >= fStepLimit) break;
      ++fStepCount;
      AddDerivatives();
      Step();
    } else if (ShouldContinue(error)) {
      AddDerivatives();
      Step();
    } else if (Running() && fDriver->Retreat(tolerance)) {
      Revert();
    } else {
      break;
    }
    if (stopped(error)) break;
  }
  // fConverged is cleared so the next call starts unconverged.
  if (!fConverged) return error;
  fConverged = false;
  return fLastConvergedError;
}
