// Doubles of the formula services the number fields use: an evaluator that
// turns a text that is one number into the constant scale x number, keeps any
// other text as a formula and refuses a text with "?" (parser error 17), and a
// unit handler with one factor and unit name per dimension.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "TFieldUnitHandler.h"
#include "TFormulaValue.h"

inline constexpr int16_t kFakeParserError = 17;

// An expression that keeps its text.
class TextExpression : public TFormulaExpression {
public:
  void GetRecord(TExpressionRecord& record) const override { record.text = fText; }
  void SetRecord(const TExpressionRecord& record) override { fText = record.text; }
  std::string Text() const override { return fText; }
  void SetText(const std::string& text) override { fText = text; }
  void ReplaceText(const std::string&, const std::string&) override {}
  std::string BuildSIText(int16_t) const override { return fText; }
  void CopyFrom(const TFormulaExpression& other) override { fText = other.Text(); }

private:
  std::string fText;
};

class NumberTextEvaluator : public TFormulaEvaluator {
public:
  // Installing itself here and clearing the hook in the destructor ties the global evaluator to
  // this object's lifetime.
  NumberTextEvaluator() { SetFormulaEvaluator(this); }
  ~NumberTextEvaluator() override { SetFormulaEvaluator(nullptr); }
  TFormulaExpression* NewExpression() override { return new TextExpression; }
  void Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext*, FormulaDimension) override {
    expression.SetText(text.Text());
  }
  // Dimension is always reset to 0. A constant is stored only when strtod consumes the entire
  // text: with scale 0.01, "3100" becomes 31, while "3 cm" stops at the blank and is kept as a
  // formula. Empty text leaves end at the start and also stays a formula. Either way the result is
  // 0.
  int16_t Compile(TFormulaValue& value, double scale, FormulaDimension& dimension) override {
    dimension = 0;
    const std::string text(value.TextPtr(), static_cast<size_t>(value.TextLength()));
    // A '?' anywhere rejects the text before any number parsing, whatever else it holds.
    if (text.find('?') != std::string::npos) return kFakeParserError;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0') value.SetConstant(scale * number);
    return 0;
  }
  int16_t CompileScaled(TFormulaValue& value, double scale, FormulaDimension& dimension) override {
    return Compile(value, scale, dimension);
  }
  // Evaluate never writes the result, so a caller's output variable keeps whatever it held before.
  void Evaluate(TFormulaValue&, double&) override {}
};

class FakeUnits : public TFieldUnitHandler {
public:
  struct Unit {
    double factor;
    std::string name;
  };
  TFormulaContext* Context() override { return nullptr; }
  double ToSIFactor(FormulaDimension dimension) override { return UnitOf(dimension).factor; }
  void GetUnitName(FormulaDimension dimension, Str255& name) override {
    name = Str255::FromCString(UnitOf(dimension).name.c_str());
  }
  int16_t Digits() const override { return 4; }
  // The value is divided by the dimension's factor, then printed with at most 4 significant
  // digits: 31 with factor 0.01 prints "3100", and a larger requested digit count is cut to 4.
  void FormatValue(double value, FormulaDimension dimension, int16_t digits, Str255& text) override {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits < 4 ? digits : 4, value / UnitOf(dimension).factor);
    text = Str255::FromCString(buffer);
  }
  int16_t BuildText(const TFormulaValue& value, FormulaDimension, int16_t, Str255& text) override {
    Str255 own;
    value.GetText(own);
    // Any text containing "bad" fails with 1 and leaves the output text untouched.
    if (std::strstr(own.Text(), "bad") != nullptr) return 1;
    text = own;
    return 0;
  }
  int16_t Parse(TFormulaValue&, FormulaDimension) override { return 0; }

  std::map<FormulaDimension, Unit> units;

private:
  // A dimension missing from units falls back to factor 1 and an empty name, so its values pass
  // unconverted and unnamed.
  const Unit& UnitOf(FormulaDimension dimension) {
    static const Unit none{1.0, ""};
    auto it = units.find(dimension);
    return it == units.end() ? none : it->second;
  }
};
