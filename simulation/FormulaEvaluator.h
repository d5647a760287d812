// Formula values made real: expressions are this folder's TExpression, unit
// contexts its TUnitHandler, and compiling and evaluating go to the engine
// (parse_equation, execute_program) through the engine services table, with
// the formula callback table answering for the model.
#pragma once

#include "TFormulaValue.h"

class FormulaEvaluator : public TFormulaEvaluator {
public:
  TFormulaExpression* NewExpression() override;
  void Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext* units,
             FormulaDimension dimension) override;
  int16_t Compile(TFormulaValue& value, double scale, FormulaDimension& dimension) override;
  int16_t CompileScaled(TFormulaValue& value, double scale, FormulaDimension& dimension) override;
  void Evaluate(TFormulaValue& value, double& result) override;
};

// Fills the callback table and makes formula values use the evaluator.
void InstallFormulaEvaluator();
