/*
 * C entry points to the geometry solver. Each runs its work inside Guarded, which turns a failure
 * into its error number and an allocation failure into kMemoryFull. Null solver or argument
 * pointers fail through FailNIL before any change is made. Goals are built in unique_ptr, handed
 * to the solver, and then written to the optional out pointer. Curve goals first build an engine
 * spline through the function table and delete it again when the points or the goal cannot be
 * made.
 */
#include "GeomSolver.h"

#include <memory>
#include <new>

#include "EngineServices.h"
#include "TBodyCoordinateGoal.h"
#include "TChainLengthGoal.h"
#include "TCoincidentGoal.h"
#include "TOnCurveGoal.h"
#include "TOnLineGoal.h"
#include "TParameterDriver.h"
#include "TPointDragDriver.h"
#include "ZNException.h"

namespace {


// Runs an entry's work and answers its failure's error number.
template <class Body>
int16_t Guarded(Body&& body) {
  try {
    // bad_alloc is caught separately so running out of memory still answers a code.
    return ErrorOfFailure(body);
  } catch (const std::bad_alloc&) {
    return kMemoryFull;
  }
}

TGeometrySolver& SolverOf(TGeometrySolver* solver) {
  FailNIL(solver);
  return *solver;
}

template <class T>
const T& Argument(const T* p) {
  FailNIL(p);
  return *p;
}

// Adds a goal to the solver and hands it out.
template <class Goal, class Out>
void Deliver(TGeometrySolver& s, std::unique_ptr<Goal> goal, Out** out) {
  // Ownership passes to the solver. The out pointer is written only after AddGoal returns, so a
  // failing AddGoal leaves it unwritten.
  Goal* g = goal.release();
  s.AddGoal(g);
  if (out != nullptr) *out = g;
}

template <class Goal>
int16_t AddBodyTerm(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    // The body's frame is added as movable first, and the goal then holds it at the target.
    TLinkedFrame* f = s.AddMovableFrame(key, Argument(frame));
    s.AddGoal(new Goal(f, target));
  });
}

template <class Goal>
int16_t NewChain(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length) {
  return Guarded([&] { Deliver(SolverOf(solver), std::make_unique<Goal>(owner, length), goal); });
}

// A spline of the kind through the points, or null when the engine refuses them.
void* NewCurve(double* points, int32_t count, int16_t kind) {
  // A missing engine entry fails here with -108, and a null spline fails through FailNIL.
  void* spline = EngineFunction(&EngineFunctionTable::EngineNewSpline)(kind);
  FailNIL(spline);
  // Fewer than two points, null points or a non-zero answer from the engine all give a refused
  // spline, which is deleted.
  if (points != nullptr && count > 1 &&
      EngineFunction(&EngineFunctionTable::EngineSetSplinePoints)(spline, count, points) == 0) {
    return spline;
  }
  EngineFunction(&EngineFunctionTable::EngineDeleteSpline)(spline);
  return nullptr;
}

}  // namespace

int16_t GeomSolverNew(TGeometrySolver** solver) {
  return Guarded([&] {
    FailNIL(solver);
    *solver = new TGeometrySolver;
  });
}

TGeometrySolver* GeomSolverDispose(TGeometrySolver* solver) {
  // Returns null so the caller can clear its pointer in one assignment.
  delete solver;
  return nullptr;
}

int16_t GeomSolverSolve(TGeometrySolver* solver, GeomProgressFn progress, void* data, const double* tolerance,
                        FollowerRecord** followers, int32_t* count, double* error, int32_t* converged) {
  const int16_t result = Guarded([&] {
    // The tolerance is read first, since the failure path below uses it.
    const double tol = Argument(tolerance);
    FailNIL(followers), FailNIL(count), FailNIL(error), FailNIL(converged);
    *error = SolverOf(solver).Solve(progress, data, tol, followers, count, converged);
  });
  // For example, a tolerance of 0.001 reports an error of 1.001, so a failed solve never looks
  // converged.
  if (result != 0 && error != nullptr && tolerance != nullptr) *error = *tolerance + 1.0;
  return result;
}

int16_t GeomSolverAddItem(TGeometrySolver* solver, int32_t key, const Frame2D* frame) {
  return Guarded([&] { SolverOf(solver).AddMovableFrame(key, Argument(frame)); });
}

int16_t GeomSolverAddPointItem(TGeometrySolver* solver, int32_t key, const Frame2D* frame, int32_t anchorKey) {
  return Guarded([&] { SolverOf(solver).AddFixedFrame(key, Argument(frame), anchorKey); });
}

int16_t GeomSolverAddBodyTerm1(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target) {
  return AddBodyTerm<TBodyXGoal>(solver, key, frame, target);
}

int16_t GeomSolverAddBodyTerm2(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target) {
  return AddBodyTerm<TBodyYGoal>(solver, key, frame, target);
}

int16_t GeomSolverAddBodyTerm3(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target) {
  return AddBodyTerm<TBodyAngleGoal>(solver, key, frame, target);
}

int16_t GeomSolverAddConstraintGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                                    const Vector2D* point) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Vector2D& p = Argument(point);
    // A coincident goal at the point, with angle 0.
    Deliver(s, std::make_unique<TCoincidentGoal>(owner, s.FindFrame(key), p.x, p.y, 0), goal);
  });
}

int16_t GeomSolverAddGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key, const Pose2D* pose,
                          double angleFactor) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Pose2D& p = Argument(pose);
    Deliver(s, std::make_unique<TCoincidentAngleGoal>(owner, s.FindFrame(key), p.x, p.y, p.angle, angleFactor),
            goal);
  });
}

int16_t GeomSolverAddSlotGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                              const Pose2D* pose, int32_t keyed, double angleFactor) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Pose2D& p = Argument(pose);
    TLinkedFrame* frame = s.FindFrame(key);
    // A non-zero keyed picks the variant that also weighs the angle.
    if (keyed != 0) {
      Deliver(s, std::make_unique<TOnLineAngleGoal>(owner, frame, p.x, p.y, p.angle, angleFactor), goal);
    } else {
      Deliver(s, std::make_unique<TOnLineGoal>(owner, frame, p.x, p.y, p.angle), goal);
    }
  });
}

int16_t GeomSolverAddCurveGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                               const Pose2D* pose, int32_t, double, double* points, int32_t count, int16_t kind,
                               double tolerance) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Pose2D& p = Argument(pose);
    void* spline = NewCurve(points, count, kind);
    if (spline == nullptr) {
      // A refused curve adds nothing to the solver and is not a failure.
      if (goal != nullptr) *goal = nullptr;
      return;
    }
    std::unique_ptr<TOnCurveGoal> g;
    try {
      g = std::make_unique<TOnCurveGoal>(owner, s.FindFrame(key), p.x, p.y, p.angle, spline, tolerance);
    } catch (...) {
      // If making the goal fails, the spline is deleted before the failure passes on.
      EngineServices().EngineDeleteSpline(spline);
      throw;
    }
    Deliver(s, std::move(g), goal);
  });
}

int16_t GeomSolverNewTerm1(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length) {
  // Term1, Term2 and Term3 give the at-most, exact and at-least chain goals.
  return NewChain<TMaxChainLengthGoal>(solver, goal, owner, length);
}

int16_t GeomSolverNewTerm2(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length) {
  return NewChain<TChainLengthGoal>(solver, goal, owner, length);
}

int16_t GeomSolverNewTerm3(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length) {
  return NewChain<TMinChainLengthGoal>(solver, goal, owner, length);
}

int16_t GeomSolverAddPlacement(TGeometrySolver* solver, TGeomGoal* goal, int32_t key, const Pose2D* pose) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Pose2D& p = Argument(pose);
    // The pose is still checked first, so a null pose fails even when the goal is null.
    if (goal == nullptr) return;
    goal->AddPlacement(s.FindFrame(key), p.x, p.y, p.angle);
    // The solver is told after each added placement.
    s.NoteAddition();
  });
}

int16_t GeomSolverAddPointDragDriver(TGeometrySolver* solver, int32_t key, const Frame2D* frame,
                                     const Vector2D* grab, double scale, TDragDriver** driver) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Vector2D& g = Argument(grab);
    TLinkedFrame* f = s.AddMovableFrame(key, Argument(frame));
    auto made = std::make_unique<TPointDragDriver>(f, g.x, g.y, scale);
    s.SetDriver(made.release());
    // The out driver is read back from the solver, not taken from the released pointer.
    if (driver != nullptr) *driver = s.Driver();
  });
}

int16_t GeomSolverAddRotateDriver(TGeometrySolver* solver, int32_t key, const Frame2D* frame, const Vector2D* start,
                                  const Vector2D* pivot, TDragDriver** driver) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    // The rotate driver's frame is fixed and anchored to its own key.
    TLinkedFrame* f = s.AddFixedFrame(key, Argument(frame), key);
    auto made = std::make_unique<TRotateDriver>(f, Argument(start), Argument(pivot));
    s.SetDriver(made.release());
    if (driver != nullptr) *driver = s.Driver();
  });
}

int16_t GeomSolverSetDriverTarget(TGeometrySolver* solver, TDragDriver* driver, const Vector2D* point) {
  return Guarded([&] {
    TGeometrySolver& s = SolverOf(solver);
    const Vector2D& p = Argument(point);
    // The solver reverts only when a non-null driver accepts the new target.
    if (driver != nullptr && driver->SetTarget(p)) s.Revert();
  });
}
