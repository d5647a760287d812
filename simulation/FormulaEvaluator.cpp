/*
 * Installs the formula evaluator, which compiles formula text with the engine's parse_equation and
 * runs the result with execute_program. A compile yields either a constant, stored straight on the
 * value, or a byte program copied onto it. Evaluate compiles lazily, runs the program inside a
 * FormulaEvaluationScope with the callback table, and caches the result. The value's evaluating
 * flag spans each run, so a formula that reaches itself is caught.
 */
#include "FormulaEvaluator.h"

#include <string>
#include <vector>

#include "DimensionCode.h"
#include "EngineServices.h"
#include "EngineToAppError.h"
#include "FormulaCallbackTable.h"
#include "TExpression.h"
#include "TUnitHandler.h"
#include "ZNException.h"

namespace {

// Digits of the unit factors in the text the engine compiles.
constexpr int16_t kEngineTextDigits = 10;
constexpr int16_t kCircularFormula = -25124;
// "determine initial geometry"
constexpr int32_t kCircularFormulaMessage = MessageNumber(32609, 20);

FormulaEvaluator gEvaluator;

struct Compiled {
  int16_t error = 0;
  DimensionCode dimension = kUnknownDimension;
  bool isNumber = false;
  double number = 0;
  std::vector<uint8_t> program;
};

// Compiles the whole text, however long: the engine answers its own error
// for a text beyond its limit.
Compiled CompileText(const std::string& text) {
  // The engine gets a writable, NUL-terminated copy of the text.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  int32_t resultType = 0, programBytes = 0;
  qleng_kmsr units{};
  double constant = 0;
  void* program = nullptr;
  Compiled c;
  c.error = EngineToAppError(EngineFunction(&EngineFunctionTable::parse_equation)(
      buffer.data(), &resultType, &units, &constant, &programBytes, &program));
  if (c.error != 0) return c;
  c.dimension = DimensionFromUnits(units);
  // No program means the text reduced to the constant.
  c.isNumber = program == nullptr;
  c.number = constant;
  // A program pointer with zero bytes gives neither a constant nor any program bytes.
  if (program != nullptr && programBytes > 0)
    c.program.assign(static_cast<const uint8_t*>(program), static_cast<const uint8_t*>(program) + programBytes);
  return c;
}

std::string RawText(const TFormulaValue& value) { return std::string(value.TextPtr(), value.TextLength()); }

}  // namespace

TFormulaExpression* FormulaEvaluator::NewExpression() { return ::NewExpression(); }

void FormulaEvaluator::Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext* units,
                             FormulaDimension dimension) {
  static_cast<TExpression&>(expression).Parse(text, dynamic_cast<TUnitHandler*>(units), dimension);
}

int16_t FormulaEvaluator::Compile(TFormulaValue& value, double scale, FormulaDimension& dimension) {
  const auto* expression = static_cast<const TExpression*>(value.GetExpression());
  // Rebuilt text with 10-digit unit factors is preferred; the raw text is used when there is no
  // expression or it builds to nothing.
  std::string text = expression != nullptr ? expression->BuildFullText(nullptr, expression->fDimension, kEngineTextDigits)
                                           : std::string();
  if (text.empty()) text = RawText(value);
  const Compiled c = CompileText(text);
  // The dimension is reported even on failure, where it stays unknown.
  dimension = c.dimension;
  if (c.error != 0) return c.error;
  if (c.isNumber) {
    value.SetConstant(scale * c.number);
    return 0;
  }
  value.StoreProgram(static_cast<int32_t>(c.program.size()), c.program.data());
  value.SetNeedsCompile(false);
  return 0;
}

int16_t FormulaEvaluator::CompileScaled(TFormulaValue& value, double scale, FormulaDimension& dimension) {
  // Only a constant is kept here; a compiled program is dropped.
  const Compiled c = CompileText(RawText(value));
  dimension = c.dimension;
  if (c.error == 0 && c.isNumber) value.SetConstant(scale * c.number);
  return c.error;
}

void FormulaEvaluator::Evaluate(TFormulaValue& value, double& result) {
  if (value.IsEvaluating()) {
    // Drawing shows the last value; anything else needs the loop broken.
    if (FormulaAnswersDrawing(value.GetOwner())) return;
    Failure(kCircularFormula, kCircularFormulaMessage);
  }
  if (value.NeedsCompile()) {
    FormulaDimension dimension = 0;
    FailOSErr(Compile(value, 1.0, dimension));
    if (!value.IsFormula()) return;
  }
  if (value.ProgramLength() <= 0) return;
  // Starts from the caller's value, which is replaced only on success.
  double computed = result;
  int16_t error = 0;
  value.SetEvaluating(true);
  try {
    FormulaEvaluationScope scope(value.GetOwner());
    error = EngineToAppError(EngineFunction(&EngineFunctionTable::execute_program)(
        value.ProgramLength(), const_cast<uint8_t*>(value.ProgramPtr()), FormulaCallbackTable(), scope.Context(),
        &computed));
    // Raised only after execute_program has returned, so no exception crosses the engine.
    scope.RethrowKeptFailure();
  } catch (ZNException*) {
    // The flag is cleared on every ZNException; otherwise the next evaluation of this value would
    // report a circular formula.
    value.SetEvaluating(false);
    throw;
  }
  value.SetEvaluating(false);
  // A failed run leaves the last value and says so, as a failed compile does.
  FailOSErr(error);
  result = computed;
  value.SetCachedValue(computed);
}

// The table is filled before the evaluator is installed.
void InstallFormulaEvaluator() {
  InitFormulaCallbackTable();
  SetFormulaEvaluator(&gEvaluator);
}
