// Drivers of one parameter of a driven fixed frame. The parameter heads for
// the wanted value T: each assembled state accepts the current value N as A
// and moves N half-way on to T; a failed state moves N back to a quarter of
// the way from A.
#pragma once

#include "TDragDriver.h"

class TParameterDriver : public TDragDriver {
public:
  explicit TParameterDriver(TLinkedFrame* frame) : fFrame(frame) {}

  bool TargetChanged(const Vector2D& point) override;
  void Accept() override { fAccepted = fCurrent; }
  bool Advance(double tolerance) override;
  bool Retreat(double tolerance) override;

  // The wanted parameter for a mouse point, and the first value to try.
  virtual void ParameterFor(const Vector2D&, double& wanted, double& firstStep) { wanted = firstStep = fWanted; }
  virtual void ApplyParameter() {}

  bool SetCurrent(double v);
  double Wanted() const { return fWanted; }
  double Accepted() const { return fAccepted; }
  double Current() const { return fCurrent; }

protected:
  TLinkedFrame* fFrame;
  double fWanted = 0;
  double fAccepted = 0;
  double fCurrent = 0;
};

// Turns a body about a pivot towards the mouse direction; the parameter is
// the turn from the body's angle at creation.
class TRotateDriver : public TParameterDriver {
public:
  // start in world coordinates, pivot in the frame's own.
  TRotateDriver(TLinkedFrame* frame, const Vector2D& start, const Vector2D& pivot);

  void ParameterFor(const Vector2D& point, double& wanted, double& firstStep) override;
  void ApplyParameter() override;
  bool ApplyToFrames() override;

private:
  Vector2D fPivot;
  Vector2D fPivotWorld;
  double fAngle;
  double fAngleCos, fAngleSin;
  double fBaseAngle;
  double fStartDirection;
};

// x moved by whole turns to lie within half a turn of ref.
double AngleNear(double x, double ref);
