// Drag drivers: goals that move a body after the mouse in stages. A driver
// advances part of the remaining way after every assembled state, and when
// the assembly cannot follow it retreats towards the last assembled state and
// tries a shorter step. The solver holds at most one.
#pragma once

#include "TGeomGoal.h"

class TDragDriver : public TGeomGoal {
public:
  TDragDriver() : TGeomGoal(0) {}

  // Takes a new mouse point unless it counts as the same; answers whether the
  // driver changed what it asks for.
  virtual bool SetTarget(const Vector2D& point);
  virtual bool Advance(double) { return false; }
  virtual bool Retreat(double) { return false; }
  virtual void Accept() {}
  // Puts a driven fixed frame where the driver wants it; answers whether it moved.
  virtual bool ApplyToFrames() { return false; }
  virtual bool TargetChanged(const Vector2D& point);
  virtual bool IsSameTarget(const Vector2D& point) { return VectorsEqualXY(point, fTarget); }
  virtual void GetState(double state[3]) { state[0] = state[1] = state[2] = 0; }

  bool IsActive() const { return fActive; }

protected:
  Vector2D fTarget{0, 0};
  bool fActive = true;
};
