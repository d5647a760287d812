// The 47 functions through which the engine, evaluating a formula outside a
// run, reads the model: objects by number and their properties, answered from
// the initial conditions and stored properties. No pointer reaches the
// engine: objects cross as 32-bit handles, indices into a table that lives for
// one execute_program call (0 for none), and the context is the handle of the
// object that "self" names. A failure inside a callback never unwinds through
// the engine: it is kept and raised once execute_program has returned.
#pragma once

#include <cstdint>

#include "qleng.h"

class TLink;

struct FormulaVector {
  double x = 0, y = 0, rotation = 0;
};

// What the world knows of its objects for formulas. The defaults find
// bodies, points and constraints among the objects of the context's model
// root by number and answer zero for every value; the world installs its
// own answers.
class FormulaObjectAnswers {
public:
  virtual ~FormulaObjectAnswers() = default;
  virtual TLink* BodyByNumber(TLink* context, int32_t number);
  virtual TLink* ConstraintByNumber(TLink* context, int32_t number);
  virtual TLink* PointByNumber(TLink* context, int32_t number);
  virtual TLink* MeterByNumber(TLink*, int32_t) { return nullptr; }
  virtual double ControlValue(TLink*, int32_t) { return 0; }
  virtual FormulaVector VertexPosition(TLink*, int32_t) { return {}; }
  virtual int32_t VertexCount(TLink*) { return 0; }
  virtual FormulaVector InitialPosition(TLink*) { return {}; }
  virtual FormulaVector InitialVelocity(TLink*) { return {}; }
  // (comX, comY, 0) in the body's frame, not turned by its angle.
  virtual FormulaVector CentreOfMass(TLink*) { return {}; }
  virtual double MassValue(TLink*) { return 0; }
  virtual double MomentValue(TLink*) { return 0; }
  virtual double ChargeValue(TLink*) { return 0; }
  virtual double StaticFrictionValue(TLink*) { return 0; }
  virtual double KineticFrictionValue(TLink*) { return 0; }
  virtual double ElasticityValue(TLink*) { return 0; }
  virtual double WidthValue(TLink*) { return 0; }
  virtual double HeightValue(TLink*) { return 0; }
  virtual double RadiusValue(TLink*) { return 0; }
  virtual FormulaVector PointWorldPosition(TLink*) { return {}; }
  virtual FormulaVector PointVelocity(TLink*) { return {}; }
  virtual FormulaVector PointOffset(TLink*) { return {}; }
  virtual TLink* PointBody(TLink*) { return nullptr; }
  virtual double ConstraintLength(TLink*) { return 0; }
  virtual FormulaVector ConstraintDisplacement(TLink*) { return {}; }
  virtual TLink* ConstraintFirstPoint(TLink*) { return nullptr; }
  virtual TLink* ConstraintSecondPoint(TLink*) { return nullptr; }
  virtual double CurrentControlValue(TLink*) { return 0; }
  // The meter's value in a column (1 to 5) of the row of the first recorded frame.
  virtual double MeterValue(TLink*, int16_t) { return 0; }
  // Whether the owner's world window is being drawn.
  virtual bool IsDrawing(TLink*) { return false; }
};

// Installs the world's answers (null restores the defaults); answers the previous ones.
FormulaObjectAnswers* SetFormulaObjectAnswers(FormulaObjectAnswers* answers);

// Whether the owner's world window is being drawn, through the answers.
bool FormulaAnswersDrawing(TLink* owner);

void InitFormulaCallbackTable();
// The table that execute_program gets.
qleng_formula_callbacks* FormulaCallbackTable();

// One execute_program call: its handle table, filled while it runs, with the
// owner as the context. A failure kept by a callback is raised by Rethrow.
class FormulaEvaluationScope {
public:
  explicit FormulaEvaluationScope(TLink* self);
  ~FormulaEvaluationScope();
  FormulaEvaluationScope(const FormulaEvaluationScope&) = delete;
  FormulaEvaluationScope& operator=(const FormulaEvaluationScope&) = delete;

  intptr_t Context() const { return fContext; }
  void RethrowKeptFailure();

private:
  intptr_t fContext;
};
