// The editing-time geometry solver: keeps joints assembled while the user
// edits by moving the movable bodies' frames with Newton steps until every
// goal is met within the tolerance. Each step solves the linearised system of
// all goals at once (unknowns beyond its rank stay 0) and moves every frame
// by minus the solution. An optional drag driver moves its target in stages.
// The solved frames go back to the caller through follower records, written
// only at assembled states.
#pragma once

#include <cstdint>
#include <vector>

#include "TDragDriver.h"
#include "TGeomGoal.h"
#include "TGeomList.h"
#include "TLinkedFrame.h"
#include "TSmallMatrix.h"

// The movable frames: a frame's place in the list is its column block.
class TFrameList : public TGeomListOf<TLinkedFrame> {
public:
  void InsertAt(int32_t i, TGeomObject* item) override;
  void RemoveAt(int32_t i) override;

private:
  void RenumberFrom(int32_t i);
};

// Called as (data, reference error, error, tolerance); nonzero stops the solve.
using GeomProgressFn = int32_t (*)(void* data, double referenceError, double error, double tolerance);

class TGeometrySolver : public TGeomObject {
public:
  TGeometrySolver() = default;
  ~TGeometrySolver() override;

  TLinkedFrame* FindFrame(int32_t key);
  TLinkedFrame* AddMovableFrame(int32_t key, const Frame2D& frame);
  TLinkedFrame* AddFixedFrame(int32_t key, const Frame2D& frame, int32_t anchorKey);
  // Takes over the goal; it is solved and freed with the solver.
  void AddGoal(TGeomGoal* goal);
  void SetDriver(TDragDriver* driver);
  TDragDriver* Driver() const { return fDriver; }
  void NoteAddition() { fPrepared = false; }

  // Answers the last converged error, or the last error when none was reached.
  double Solve(GeomProgressFn progress, void* data, double tolerance, FollowerRecord** followers, int32_t* count,
               int32_t* converged);

  void Prepare();
  double Residual();
  void AddDerivatives();
  void Step();
  void Commit();
  void Revert();
  void Refresh();
  bool ShouldContinue(double error);

  int32_t StepLimit() const { return fStepLimit; }
  int32_t HistoryCapacity() const { return static_cast<int32_t>(fHistory.size()); }
  TSmallMatrix& Matrix() { return fMatrix; }

private:
  bool Running() { return fDriver != nullptr && fDriver->IsActive(); }
  bool FramesAreFinite();
  void ResetHistory();
  void PushError(double error);
  void ForEachFrame(void (*f)(TLinkedFrame&));

  TFrameList fMovable;
  TGeomListOf<TLinkedFrame> fFixed;
  TGeomListOf<TGeomGoal> fGoals;
  bool fPrepared = false;
  TSmallMatrix fMatrix{-1, -1};
  TDragDriver* fDriver = nullptr;
  std::vector<double> fHistory;
  double fWindowMinimum = 0;
  int32_t fRingPosition = -1;
  int32_t fHistoryLength = 0;
  int32_t fStepCount = 0;
  int32_t fStepLimit = 0;
  std::vector<FollowerRecord> fFollowers;
  bool fCommitted = false;
  double fLastConvergedError = 0;
  bool fConverged = false;
  double fReferenceError = 1.0;
};
