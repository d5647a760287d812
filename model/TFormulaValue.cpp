/*
 * Holds a number field that is either a constant or a formula text, with the parsed expression,
 * the compiled program bytes and the last value. Parsing, compiling and evaluating all go through
 * the single evaluator installed with SetFormulaEvaluator; without one, those steps do nothing or
 * answer kNoFormulaEvaluator. Text changes set fNeedsCompile so the next evaluation recompiles
 * first. The reference helpers search a blank-free, lower-cased copy of the text, where "[n]"
 * names object n unless it follows "vertex".
 */
#include "TFormulaValue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Numerics.h"
#include "TScriptObject.h"
#include "ZNException.h"

namespace {

// Shared by every value and not owned here; null until the simulation installs one.
TFormulaEvaluator* gEvaluator = nullptr;
constexpr char kVertexWord[] = "vertex";
constexpr int16_t kConstantDigits = 18;
// Unit factors written into an appended formula keep every digit of a double.
constexpr int16_t kAppendedFactorDigits = 17;

std::string ToStd(const Str255& text) { return std::string(text.Text(), static_cast<size_t>(text.Length())); }

Str255 ToStr255(const std::string& text) {
  Str255 s;
  pstr::SetText(s.AsStringPtr(), 255, text.data(), text.size());
  return s;
}

// Only the space character is removed; tabs and other whitespace stay.
std::string WithoutBlanksLowered(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// True when "vertex" ends right before position at: in "vertex[2]" with at = 6 it answers true.
bool FollowsVertex(const std::string& text, size_t at) {
  const size_t n = std::strlen(kVertexWord);
  return at >= n && text.compare(at - n, n, kVertexWord) == 0;
}

std::string IndexPattern(const std::string& prefix, int32_t number) {
  return prefix + "[" + std::to_string(number) + "]";
}

// Replaces every occurrence of the lower-case pattern, compared without
// regard to case; answers whether anything was replaced.
bool ReplaceAllIgnoringCase(std::string& text, const std::string& pattern, const std::string& replacement) {
  // The lower-cased copy gets the same replacements, so positions in both strings stay aligned.
  // The next search starts after the inserted replacement, so text that was just inserted is never
  // searched again. For example, "Body[1]+body[1]" with pattern "body[1]" replaces both.
  if (pattern.empty()) return false;
  bool replaced = false;
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t at = lowered.find(pattern); at != std::string::npos; at = lowered.find(pattern, at + replacement.size())) {
    text.replace(at, pattern.size(), replacement);
    lowered.replace(at, pattern.size(), replacement);
    replaced = true;
  }
  return replaced;
}

bool ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  bool replaced = false;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    replaced = true;
  }
  return replaced;
}

// Whether the text, blanks at either end aside, is one number (and which).
// An infinity counts only with its sign ("+INF", as the templates write it),
// so that a formula naming "inf" stays a formula.
bool IsWholeNumber(const Str255& text, double& number) {
  // strtod skips leading blanks, and trailing blanks are skipped by hand: " 2.5 " gives 2.5 and
  // "2x" fails. An infinity counts only when the sign is the first character, so " +INF" with a
  // leading blank stays a formula.
  const char* start = text.Text();
  char* end = nullptr;
  number = std::strtod(start, &end);
  if (end == start) return false;
  while (*end == ' ') ++end;
  const bool signedInfinity = std::isinf(number) && (*start == '+' || *start == '-');
  return *end == '\0' && (std::isfinite(number) || signedInfinity);
}

TFormulaValue* MadeValue(TFormulaValue* value) {
  // FailNIL raises on null, so a failed nothrow allocation becomes a raised failure and never a
  // null return.
  FailNIL(value);
  return value;
}

}  // namespace

void SetFormulaEvaluator(TFormulaEvaluator* evaluator) { gEvaluator = evaluator; }
TFormulaEvaluator* GetFormulaEvaluator() { return gEvaluator; }

TFormulaValue* NewFormulaValue() {
  TFormulaValue* value = MadeValue(new (std::nothrow) TFormulaValue);
  // This turns on evaluate-on-read; NewPlainFormulaValue leaves it off, which is the only
  // difference between the two.
  value->SetEvaluateOnRead(true);
  return value;
}

TFormulaValue* NewPlainFormulaValue() { return MadeValue(new (std::nothrow) TFormulaValue); }

TFormulaValue* NewOwnedFormulaValue(TLink* owner) {
  TFormulaValue* value = NewPlainFormulaValue();
  value->SetOwner(owner);
  return value;
}

TFormulaValue* DisposeFormulaValue(TFormulaValue* value) {
  delete value;
  return nullptr;
}

TFormulaValue::TFormulaValue(double constant) {
  // Clear resets the owner, the flags and the cached value before the constant or the text is set.
  Clear();
  SetConstant(constant);
}

TFormulaValue::TFormulaValue(const Str255& text) {
  Clear();
  SetFormulaText(text);
}

TFormulaValue::TFormulaValue(TFormulaValue& other) : TObject() {
  Clear();
  Assign(other);
}

TFormulaValue::~TFormulaValue() {
  FreeExpression();
  // The script object is told that this value is gone, so it no longer points at it.
  if (fScriptObject) fScriptObject->ObjectDeleted();
}

TScriptObject* TFormulaValue::GetScriptObject(TScriptObject* parent) {
  // The script object is made lazily, only when both a parent and a factory exist; the value holds
  // the one reference taken by AddRef.
  if (!fScriptObject && parent && GetScriptObjectFactory()) {
    fScriptObject = GetScriptObjectFactory()->MakeCellObject(this, parent);
    if (fScriptObject) fScriptObject->AddRef();
  }
  return fScriptObject;
}

double TFormulaValue::GetValue() {
  // Only values that evaluate on read and have an owner evaluate here. A raised failure is turned
  // into fLastError, and the answer is whatever fValue holds afterwards.
  if (EvaluatesOnRead() && fOwner) {
    // The display road: a failure leaves the last value and is noted.
    double ignored = 0;
    fLastError = ErrorOfFailure([&] { Evaluate(ignored); });
  }
  return fValue;
}

void TFormulaValue::SetConstant(double value) {
  // Clearing first drops the text, the expression and the program, so IsFormula becomes false.
  ClearFormula();
  fValue = value;
}

bool TFormulaValue::Equals(const TFormulaValue& other) const {
  // Two formulas are never equal, even with the same text.
  return !IsFormula() && !other.IsFormula() && fValue == other.fValue;
}

void TFormulaValue::FormatConstantText(double value, Str255& text) { text = DoubleToString(value, kConstantDigits); }

void TFormulaValue::GetText(Str255& text) const {
  if (IsFormula())
    text = ToStr255(fText);
  else
    FormatConstantText(fValue, text);
}

void TFormulaValue::WriteTextToHandle(Handle handle, bool append) const {
  // Without append the start is 0 and the handle is resized to the text length, which replaces its
  // contents. A 10-byte handle appended with "1.5" grows to 13 bytes, with the text at 10 to 12;
  // no terminator is written.
  if (handle == nullptr) Failure(kNoTextHandle, 0);
  std::string text = fText;
  if (!IsFormula()) {
    Str255 constant;
    FormatConstantText(fValue, constant);
    text.assign(constant.Text(), static_cast<size_t>(constant.Length()));
  }
  const int32_t start = append ? GetHandleSize(handle) : 0;
  SetHandleSizeOrFail(handle, start + static_cast<int32_t>(text.size()));
  if (!text.empty()) std::memcpy(*handle + start, text.data(), text.size());
}

void TFormulaValue::SetText(const std::string& text) {
  // Only the text and the kind change here; callers handle the expression and the compile flag.
  fText = text;
  fIsFormula = 1;
}

void TFormulaValue::ParseText(TFormulaContext* units, FormulaDimension dimension) {
  // GetText gives the constant's formatted text when the value is no formula.
  if (!gEvaluator) return;
  Str255 text;
  GetText(text);
  gEvaluator->Parse(*MakeExpression(), text, units, dimension);
}

void TFormulaValue::SetFormulaText(const Str255& text) {
  Str255 current;
  GetText(current);
  // When the text is unchanged, this returns early and leaves the compiled state alone. An
  // existing expression is not reparsed here; only a missing one is made.
  if (current == text) return;
  SetText(ToStd(text));
  if (!fExpression && gEvaluator) ParseText(nullptr, kNoDimensionGiven);
  fNeedsCompile = 1;
}

void TFormulaValue::SetFormulaTextFor(const Str255& text, TFormulaContext* units, FormulaDimension dimension) {
  SetFormulaText(text);
  // The parse is repeated with the given units and dimension after SetFormulaText.
  ParseText(units, dimension);
}

void TFormulaValue::SetFromText(const Str255& text) {
  double number = 0;
  if (IsWholeNumber(text, number))
    SetConstant(number);
  else
    SetFormulaText(text);
}

void TFormulaValue::ReparseAfterAppend() {
  // The old expression is freed, so a fresh one is parsed from the whole new text.
  FreeExpression();
  ParseText(nullptr, kNoDimensionGiven);
  fNeedsCompile = 1;
}

void TFormulaValue::AppendText(const Str255& text) {
  // A constant first becomes its formatted text, and the appended text follows it.
  if (!IsFormula()) {
    Str255 constantText;
    GetText(constantText);
    SetText(ToStd(constantText));
  }
  fText += ToStd(text);
  ReparseAfterAppend();
}

void TFormulaValue::AppendFormula(TFormulaValue& other) {
  // Appending onto a constant replaces it with a copy of the other value. A parsed formula
  // contributes its SI text with 17 digits; an unparsed one contributes its raw text.
  if (!IsFormula()) {
    Assign(other);
    return;
  }
  std::string appended;
  if (other.IsFormula())
    appended = other.fExpression ? other.fExpression->BuildSIText(kAppendedFactorDigits) : other.fText;
  else {
    Str255 constantText;
    other.GetText(constantText);
    appended = ToStd(constantText);
  }
  fText += appended;
  ReparseAfterAppend();
}

void TFormulaValue::Assign(TFormulaValue& other) {
  // Without this guard, a value assigned to itself would still be marked for recompile and
  // evaluated through GetValue.
  if (&other == this) return;
  if (!other.IsFormula()) {
    SetConstant(other.fValue);
    return;
  }
  SetText(other.fText);
  if (other.fExpression) MakeExpression()->CopyFrom(*other.fExpression);
  fNeedsCompile = 1;
  // other.GetValue may evaluate the other value, which is why the argument is not const.
  fValue = other.GetValue();
}

// fValue is left as it was, so a cleared formula keeps its last value.
void TFormulaValue::ClearFormula() {
  FreeExpression();
  fText.clear();
  fIsFormula = 0;
  fNeedsCompile = 0;
  fProgram.clear();
}

void TFormulaValue::Clear() {
  ClearFormula();
  fValue = 0;
  // This overrides the 0 that ClearFormula set.
  fNeedsCompile = 1;
  fEvaluating = 0;
  fEvaluateOnRead = 0;
  fOwner = nullptr;
}

TFormulaExpression* TFormulaValue::MakeExpression() {
  if (!fExpression && gEvaluator) fExpression = gEvaluator->NewExpression();
  return fExpression;
}

void TFormulaValue::FreeExpression() {
  delete fExpression;
  fExpression = nullptr;
}

void TFormulaValue::InstallExpression(TFormulaExpression* expression) {
  // Installing the current pointer again must not delete it; otherwise the value takes ownership
  // of the new expression.
  if (expression == fExpression) return;
  FreeExpression();
  fExpression = expression;
}

// Both compile forms: a constant has no dimension, and without an evaluator
// a formula cannot be compiled.
int16_t TFormulaValue::CompileWith(CompileStep step, double scale, FormulaDimension& dimension) {
  // A constant compiles to dimension 0 with no error; the chosen evaluator step is called through
  // the member pointer.
  if (!IsFormula()) {
    dimension = 0;
    return 0;
  }
  if (!gEvaluator) {
    dimension = kNoDimensionGiven;
    return kNoFormulaEvaluator;
  }
  return (gEvaluator->*step)(*this, scale, dimension);
}

int16_t TFormulaValue::Compile(double scale, FormulaDimension& dimension) {
  return CompileWith(&TFormulaEvaluator::Compile, scale, dimension);
}

int16_t TFormulaValue::CompileScaled(double scale, FormulaDimension& dimension) {
  return CompileWith(&TFormulaEvaluator::CompileScaled, scale, dimension);
}

void TFormulaValue::Evaluate(double& result) {
  // The result is preset to the cached value, so a constant, an empty text or a missing evaluator
  // answers fValue.
  result = fValue;
  if (!IsFormula() || fText.empty() || !gEvaluator) return;
  gEvaluator->Evaluate(*this, result);
}

bool TFormulaValue::EvaluateFor(TLink* owner, double& result) {
  // The owner stays set after the call. The answer compares the result with the cached value from
  // before: 1 then 1 gives false.
  SetOwner(owner);
  const double before = fValue;
  Evaluate(result);
  return result != before;
}

void TFormulaValue::StoreProgram(int32_t length, const void* program) {
  // A negative length leaves the program empty.
  fProgram.assign(static_cast<size_t>(length < 0 ? 0 : length), 0);
  if (length > 0 && program) std::memcpy(fProgram.data(), program, static_cast<size_t>(length));
}

std::string TFormulaValue::ReferenceText() const {
  if (!IsFormula()) return {};
  return WithoutBlanksLowered(fExpression ? fExpression->Text() : fText);
}

// The pattern includes the brackets, so object 3 matches "[3]" but not "[13]". With
// "body[3]+vertex[3]" the answer is true; with "vertex[3]" alone it is false. The search advances
// one character at a time.
bool TFormulaValue::RefersToObject(int32_t number) const {
  const std::string text = ReferenceText();
  const std::string pattern = IndexPattern("", number);
  for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + 1))
    if (!FollowsVertex(text, at)) return true;
  return false;
}

void TFormulaValue::ForEachObjectReference(ReferenceFunction function, void* data) const {
  std::string text = ReferenceText();
  // Consumed text is erased, so each search starts at the front. For "a[2]+vertex[5]+b[7]" the
  // function is called with 2 and then 7. A '[' with no ']' after it ends the walk, and
  // non-numeric contents give 0 through atol.
  for (size_t open = text.find('['); open != std::string::npos; open = text.find('[')) {
    const size_t close = text.find(']', open);
    if (close == std::string::npos) return;
    if (!FollowsVertex(text, open))
      function(static_cast<int32_t>(std::atol(text.substr(open + 1, close - open - 1).c_str())), data);
    text.erase(0, close + 1);
  }
}

void TFormulaValue::RenameIndexedReference(int32_t oldNumber, int32_t newNumber, const Str255& prefix) {
  if (!IsFormula() || prefix.IsEmpty()) return;
  std::string lowerPrefix = ToStd(prefix);
  for (char& c : lowerPrefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The prefix is lower-cased for matching, but the replacement keeps the prefix as it was given.
  const std::string from = IndexPattern(lowerPrefix, oldNumber), to = IndexPattern(ToStd(prefix), newNumber);
  std::string searched = fExpression ? fExpression->Text() : fText;
  // Nothing changes, not even the compile flag, unless the expression's text (or else the own
  // text) contains the old reference.
  if (!ReplaceAllIgnoringCase(searched, from, to)) return;
  if (MakeExpression()) fExpression->SetText(searched);
  std::string text = fText;
  if (ReplaceAllIgnoringCase(text, from, to)) {
    fText = text;
    fIsFormula = 1;
  }
  fNeedsCompile = 1;
}

bool TFormulaValue::ReplaceInFormula(const Str255& from, const Str255& to) {
  if (!IsFormula() || from.IsEmpty() || fText.empty()) return false;
  if (!fExpression) ParseText(nullptr, kNoDimensionGiven);
  // `from` is matched against the blank-free, lower-cased text, and that form becomes the new
  // formula text.
  std::string text = WithoutBlanksLowered(fText);
  if (!ReplaceAll(text, ToStd(from), ToStd(to))) return false;
  SetFormulaText(ToStr255(text));
  // The expression exists at this point because of the parse above when a gEvaluator is installed.
  // SetFormulaText does not reparse it, so its kept text gets the same replacement here.
  if (fExpression) fExpression->ReplaceText(ToStd(from), ToStd(to));
  return true;
}
