// Formula values: a number field of a model object that holds either a
// constant or a formula text, with the parsed expression and the compiled
// program of that text and the last value it gave. Parsing, compiling and
// evaluating need the engine and the units; they go through the evaluator
// that the simulation installs (TFormulaEvaluator). Everything else, the
// text, the constant and the object references inside the text, is here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Handle.h"
#include "PString.h"
#include "TObject.h"

class TFormulaContext;
class TFormulaValue;
class TLink;
class TScriptObject;

// The packed physical dimension of a number (signed 4-bit exponents of mass,
// length, time, angle and current); this code means that none was given.
using FormulaDimension = uint32_t;
inline constexpr FormulaDimension kNoDimensionGiven = 0x88888888u;

// What the file format stores of a parsed expression: its marked text, the
// unit factor of the formula, a second factor (kept, used nowhere), the
// dimension and one factor and dimension per marked term, in text order.
struct TExpressionRecordTerm {
  double factor = 1;
  FormulaDimension dimension = kNoDimensionGiven;
};
struct TExpressionRecord {
  std::string text;
  double factor = 1;
  double secondFactor = 1;
  FormulaDimension dimension = kNoDimensionGiven;
  std::vector<TExpressionRecordTerm> terms;
};

// The parsed form of a formula text, made and read by the evaluator.
class TFormulaExpression {
public:
  virtual ~TFormulaExpression() = default;
  // The stored form, for writers and readers of the file format.
  virtual void GetRecord(TExpressionRecord& record) const = 0;
  virtual void SetRecord(const TExpressionRecord& record) = 0;
  // The text the expression was parsed from, as it is kept.
  virtual std::string Text() const = 0;
  // Replaces the kept text (the parse stays as it is).
  virtual void SetText(const std::string& text) = 0;
  // Replaces every occurrence of `from` in the kept text by `to`.
  virtual void ReplaceText(const std::string& from, const std::string& to) = 0;
  // The text converted to SI units with that many digits.
  virtual std::string BuildSIText(int16_t digits) const = 0;
  virtual void CopyFrom(const TFormulaExpression& other) = 0;
};

// What the simulation provides for formula values: making and parsing
// expressions, compiling through the engine and evaluating.
class TFormulaEvaluator {
public:
  virtual ~TFormulaEvaluator() = default;
  virtual TFormulaExpression* NewExpression() = 0;
  // Parses the text into the expression with the unit context (or none) for the dimension.
  virtual void Parse(TFormulaExpression& expression, const Str255& text, TFormulaContext* units,
                     FormulaDimension dimension) = 0;
  // Compiles the value's formula; answers the program's error number (0 on
  // success) and the formula's dimension. A text that is one number makes the
  // value the constant scale x number.
  virtual int16_t Compile(TFormulaValue& value, double scale, FormulaDimension& dimension) = 0;
  // The checking form: parses the raw text, keeps no program.
  virtual int16_t CompileScaled(TFormulaValue& value, double scale, FormulaDimension& dimension) = 0;
  // Evaluates a formula (compiling it first when needed) into result, which
  // holds the cached value on entry; raises circular and compile failures.
  virtual void Evaluate(TFormulaValue& value, double& result) = 0;
};

// Installs the evaluator (null removes it); the caller keeps ownership.
void SetFormulaEvaluator(TFormulaEvaluator* evaluator);
TFormulaEvaluator* GetFormulaEvaluator();

// The error of writing a value's text to no handle (as the toolbox's copy into a handle).
inline constexpr int16_t kNoTextHandle = -46;

// The error a formula compile answers while no evaluator is installed.
inline constexpr int16_t kNoFormulaEvaluator = -25124;

class TFormulaValue : public TObject {
  ZN_CLASS_ID(TObject, 624)

public:
  using ReferenceFunction = void (*)(int32_t number, void* data);

  TFormulaValue() { Clear(); }
  explicit TFormulaValue(double constant);
  explicit TFormulaValue(const Str255& text);
  TFormulaValue(TFormulaValue& other);
  ~TFormulaValue() override;

  // The value's script object, made on the first call that gives a parent.
  virtual TScriptObject* GetScriptObject(TScriptObject* parent);

  // Kind and value.
  bool IsFormula() const { return fIsFormula != 0; }
  // Evaluates first when the value evaluates on read and has an owner; never
  // raises: a failure keeps the last value and is kept as the last error.
  double GetValue();
  int16_t LastError() const { return fLastError; }
  void SetConstant(double value);
  void SetCachedValue(double value) { fValue = value; }
  void SetIsFormula(bool on) { fIsFormula = on ? 1 : 0; }
  bool IsZeroConstant() const { return !IsFormula() && fValue == 0; }
  bool IsNonZeroConstant() const { return !IsFormula() && fValue != 0; }
  bool IsNotPositiveConstant() const { return !IsFormula() && !(fValue > 0); }
  bool Equals(const TFormulaValue& other) const;

  // Text.
  void GetText(Str255& text) const;
  // The constant's text or the whole formula text into the handle, in place
  // of its contents or appended to them; -46 for no handle, -108 for no memory.
  void WriteTextToHandle(Handle handle, bool append) const;
  void SetFormulaText(const Str255& text);
  void SetFormulaTextFor(const Str255& text, TFormulaContext* units, FormulaDimension dimension);
  void SetFromText(const Str255& text);
  void AppendText(const Str255& text);
  void AppendFormula(TFormulaValue& other);
  void Assign(TFormulaValue& other);
  void ClearFormula();
  void Clear();
  int32_t TextLength() const { return static_cast<int32_t>(fText.size()); }
  const char* TextPtr() const { return fText.data(); }
  void ResizeText(int32_t length) { fText.resize(static_cast<size_t>(length < 0 ? 0 : length)); }

  // Expression.
  TFormulaExpression* GetExpression() const { return fExpression; }
  bool HasExpression() const { return fExpression != nullptr; }
  TFormulaExpression* MakeExpression();
  void FreeExpression();
  // Takes the expression over in place of the value's own (the reader's way).
  void InstallExpression(TFormulaExpression* expression);

  // Compilation and evaluation.
  int16_t Compile(double scale, FormulaDimension& dimension);
  int16_t CompileScaled(double scale, FormulaDimension& dimension);
  void Evaluate(double& result);
  bool EvaluateFor(TLink* owner, double& result);
  bool NeedsCompile() const { return fNeedsCompile != 0; }
  void SetNeedsCompile(bool on) { fNeedsCompile = on ? 1 : 0; }
  bool IsEvaluating() const { return fEvaluating != 0; }
  void SetEvaluating(bool on) { fEvaluating = on ? 1 : 0; }
  bool EvaluatesOnRead() const { return fEvaluateOnRead != 0; }
  void SetEvaluateOnRead(bool on) { fEvaluateOnRead = on ? 1 : 0; }
  void SetOwner(TLink* owner) { fOwner = owner; }
  TLink* GetOwner() const { return fOwner; }
  const uint8_t* ProgramPtr() const { return fProgram.empty() ? nullptr : fProgram.data(); }
  int32_t ProgramLength() const { return static_cast<int32_t>(fProgram.size()); }
  void StoreProgram(int32_t length, const void* program);

  // Object references inside the formula: an object kind, "[", a number and
  // "]"; the index of "vertex[n]" is no object reference.
  bool RefersToObject(int32_t number) const;
  void ForEachObjectReference(ReferenceFunction function, void* data) const;
  void RenameIndexedReference(int32_t oldNumber, int32_t newNumber, const Str255& prefix);
  bool ReplaceInFormula(const Str255& from, const Str255& to);

  // The text of a constant: 18 significant digits.
  static void FormatConstantText(double value, Str255& text);

private:
  // The text the reference operations search: the expression's, else the
  // value's own, without blanks and in lower case.
  std::string ReferenceText() const;
  void SetText(const std::string& text);
  void ReparseAfterAppend();
  void ParseText(TFormulaContext* units, FormulaDimension dimension);
  using CompileStep = int16_t (TFormulaEvaluator::*)(TFormulaValue&, double, FormulaDimension&);
  int16_t CompileWith(CompileStep step, double scale, FormulaDimension& dimension);

  TScriptObject* fScriptObject = nullptr;
  double fValue = 0;
  int16_t fIsFormula = 0;
  std::string fText;
  TFormulaExpression* fExpression = nullptr;
  std::vector<uint8_t> fProgram;
  int16_t fNeedsCompile = 1;
  int16_t fEvaluating = 0;
  int16_t fEvaluateOnRead = 0;
  TLink* fOwner = nullptr;
  int16_t fLastError = 0;
};

// A value evaluated when read; raises -108 when memory is short.
TFormulaValue* NewFormulaValue();
// A value that is not evaluated when read.
TFormulaValue* NewPlainFormulaValue();
TFormulaValue* NewOwnedFormulaValue(TLink* owner);
// Deletes the value (null allowed); answers null.
TFormulaValue* DisposeFormulaValue(TFormulaValue* value);

// The unit context of a world (its unit handler): conversions between the
// internal and the display units of a dimension and number formatting.
class TFormulaContext {
public:
  virtual ~TFormulaContext() = default;
  virtual void ToDisplayUnits(double& value, FormulaDimension dimension) const = 0;
  virtual void ToInternalUnits(double& value, FormulaDimension dimension) const = 0;
  // The value in the display unit, in the context's number format, with at most maxDigits digits.
  virtual void FormatValue(double value, FormulaDimension dimension, int16_t maxDigits, Str255& text) const = 0;
};
