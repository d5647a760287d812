// The geometry solver's entry functions. Each catches every failure of its
// work and returns the failure's error number (0 for success); on a failure
// no out argument is written unless said. Keys name the model objects that
// frames stand for; 0 is none. Callers raise a non-zero answer again.
#pragma once

#include <cstdint>

#include "Frame2D.h"
#include "TGeometrySolver.h"

extern "C" {

int16_t GeomSolverNew(TGeometrySolver** solver);
// Deletes the solver (null is ignored) and answers null.
TGeometrySolver* GeomSolverDispose(TGeometrySolver* solver);
// On a failure the out error is the tolerance plus 1.0.
int16_t GeomSolverSolve(TGeometrySolver* solver, GeomProgressFn progress, void* data, const double* tolerance,
                        FollowerRecord** followers, int32_t* count, double* error, int32_t* converged);

int16_t GeomSolverAddItem(TGeometrySolver* solver, int32_t key, const Frame2D* frame);
int16_t GeomSolverAddPointItem(TGeometrySolver* solver, int32_t key, const Frame2D* frame, int32_t anchorKey);
// Hold the body's world x, world y or angle at the target.
int16_t GeomSolverAddBodyTerm1(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target);
int16_t GeomSolverAddBodyTerm2(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target);
int16_t GeomSolverAddBodyTerm3(TGeometrySolver* solver, int32_t key, const Frame2D* frame, double target);

// Placements held onto a point of the key's frame.
int16_t GeomSolverAddConstraintGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                                    const Vector2D* point);
// The same, keeping the relative angle (weighted by the factor).
int16_t GeomSolverAddGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key, const Pose2D* pose,
                          double angleFactor);
// Placements held on the x axis of the pose; keyed also keeps the angle.
int16_t GeomSolverAddSlotGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                              const Pose2D* pose, int32_t keyed, double angleFactor);
// Placements held on a curve through the control points, given in the pose's
// coordinates. When the engine refuses the points the out goal is null and
// the answer 0.
int16_t GeomSolverAddCurveGoal(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, int32_t key,
                               const Pose2D* pose, int32_t keyed, double angleFactor, double* points, int32_t count,
                               int16_t kind, double tolerance);
// Chains of placements at most, exactly or at least the length long.
int16_t GeomSolverNewTerm1(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length);
int16_t GeomSolverNewTerm2(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length);
int16_t GeomSolverNewTerm3(TGeometrySolver* solver, TGeomGoal** goal, int32_t owner, double length);
// A placement on the key's frame (fixed in the world when there is none); a
// null goal (a refused curve) takes nothing.
int16_t GeomSolverAddPlacement(TGeometrySolver* solver, TGeomGoal* goal, int32_t key, const Pose2D* pose);

int16_t GeomSolverAddPointDragDriver(TGeometrySolver* solver, int32_t key, const Frame2D* frame,
                                     const Vector2D* grab, double scale, TDragDriver** driver);
int16_t GeomSolverAddRotateDriver(TGeometrySolver* solver, int32_t key, const Frame2D* frame, const Vector2D* start,
                                  const Vector2D* pivot, TDragDriver** driver);
int16_t GeomSolverSetDriverTarget(TGeometrySolver* solver, TDragDriver* driver, const Vector2D* point);
}
