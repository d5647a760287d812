/*
 * Keeps one formula value for a two-point constraint. It is answered as the "a___" number property
 * and as the value field, and it is read and written after the base user-interface record. A read
 * under the alternate tag leaves an adjustment pending. The next AdjustLengthAfterAlternateRead or
 * AdjustValueToCurrent clears it and may shift the value by its difference from the current
 * length: a constant is added to, and a formula gets a trailing signed offset that later shifts
 * fold into.
 */
#include "TLinearCnstr.h"

#include <cmath>
#include <cstdlib>

#include "TModelRoot.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

constexpr int16_t kOffsetDigits = 18;

std::string FormatOffset(double value, TFormulaContext* context, FormulaDimension dimension) {
  Str255 text;
  if (context) context->FormatValue(value, dimension, kOffsetDigits, text);
  else TFormulaValue::FormatConstantText(value, text);
  std::string s(text.Text(), static_cast<size_t>(text.Length()));
  // A positive offset gets an explicit "+" so that it can follow the closing parenthesis; any
  // other value is returned as formatted.
  return value > 0 ? "+" + s : s;
}

// The length of "(inner)" at the start of the text when its parenthesis closes
// before a signed number that ends the text; 0 otherwise.
size_t OffsetPrefixLength(const std::string& text, double& offset) {
  // Only the first parenthesised group counts, because the loop returns where depth first comes
  // back to 0. For "(x*2)+1.5" the tail "+1.5" parses fully, so offset is 1.5 and the answer is 5.
  // For "(a)+(b)" strtod stops at "(", and an unclosed "(" ends the loop, so both answer 0.
  if (text.empty() || text[0] != '(') return 0;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    depth += text[i] == '(' ? 1 : text[i] == ')' ? -1 : 0;
    if (depth != 0) continue;
    const std::string tail = text.substr(i + 1);
    if (tail.size() < 2 || (tail[0] != '+' && tail[0] != '-')) return 0;
    char* end = nullptr;
    offset = std::strtod(tail.c_str(), &end);
    return end && *end == '\0' ? i + 1 : 0;
  }
  return 0;
}

}  // namespace

TLinearCnstr::~TLinearCnstr() { fValue = DisposeFormulaValue(fValue); }

void TLinearCnstr::Initialize() {
  // Both fields are set before the base Initialize so that they hold defined values if a later
  // step fails and Free runs.
  fValue = nullptr;
  fAlternateRead = 0;
  TTwoPointCnstr::Initialize();
  try {
    fValue = NewFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

int16_t TLinearCnstr::UITagFor(int16_t tag) const {
  return GetSaveFormatFlag() && GetAlternateUITag() ? GetAlternateUITag() : tag;
}

TFormulaValue* TLinearCnstr::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                               FormulaDimension& dimension, int16_t& enabled) {
  if (code != kValueCode) return TTwoPointCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  dimension = GetCoefficientDimension();
  return fValue;
}

void TLinearCnstr::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  if (code != kValueCode) return TTwoPointCnstr::SetNumberProperty(code, value);
  ReplaceFormulaValue(value, fValue);
}

int32_t TLinearCnstr::ReadTag(int16_t tag, TObjectReader& reader) {
  // A tag of 0 never matches, since 0 is what GetAlternateUITag answers when the kind has no
  // alternate tag.
  if (tag == 0 || tag != GetAlternateUITag()) return TTwoPointCnstr::ReadTag(tag, reader);
  ReadUIRecord(reader);
  GoalsChanged();
  GeometryChanged();
  // Leaves a one-time shift toward the current length for one of the Adjust methods.
  fAlternateRead = 1;
  return kHandled;
}

void TLinearCnstr::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  if (value == fValue) function(GetUITag(), data);
  else TTwoPointCnstr::EnumerateEngineObjects(value, function, data);
}

void TLinearCnstr::ForEachFormulaValue(FormulaFunction function, void* data) {
  TTwoPointCnstr::ForEachFormulaValue(function, data);
  if (fValue) function(fValue, data);
}

int32_t TLinearCnstr::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value,
                                   double& lower, double& upper) {
  if (command != kValueFieldCommand) return TTwoPointCnstr::GetFieldInfo(command, firstText, secondText, value, lower, upper);
  TakeFieldForControl(fValue, firstText, value, GetCoefficientDimension());
  return 1;
}

void TLinearCnstr::ReadUIRecord(TObjectReader& reader) {
  TTwoPointCnstr::ReadUIRecord(reader);
  // Read after the base record, in the same order as WriteUIRecord writes it.
  reader.ReadFormulaValue(fValue);
}

void TLinearCnstr::WriteUIRecord(TObjectWriter& writer) {
  TTwoPointCnstr::WriteUIRecord(writer);
  writer.WriteFormulaValue(fValue);
}

// Adjustments.

std::string TLinearCnstr::OffsetFormulaText(const std::string& old, double offset, TFormulaContext* context,
                                            FormulaDimension dimension) {
  double previous = 0;
  const size_t prefix = OffsetPrefixLength(old, previous);
  // With no earlier offset, "x*2" moved by 3 becomes "(x*2)+3".
  if (prefix == 0) return "(" + old + ")" + FormatOffset(offset, context, dimension);
  // The offset in the text is in the display unit.
  if (context) context->ToInternalUnits(previous, dimension);
  return old.substr(0, prefix) + FormatOffset(previous + offset, context, dimension);
}

void TLinearCnstr::MoveValueBy(double d, double tolerance) {
  if (std::fabs(d) <= tolerance) return;
  if (fValue->IsFormula()) {
    const std::string old(fValue->TextPtr(), static_cast<size_t>(fValue->TextLength()));
    const std::string text = OffsetFormulaText(old, d, GetFormulaContext(), GetCoefficientDimension());
    fValue->SetFormulaTextFor(Str255::FromCString(text.c_str()), GetFormulaContext(), GetCoefficientDimension());
  } else {
    fValue->SetConstant(fValue->GetValue() + d);
  }
  ValueChanged(fValue);
}

void TLinearCnstr::AdjustLengthAfterAlternateRead() {
  if (!fAlternateRead) return;
  fAlternateRead = 0;
  if (!HasLengthValue() || PointCount() != 2) return;
  double current = 0;
  CurrentLength(current);
  const double d = current - fValue->GetValue();
  // The tolerance is 0.01% of the current length: at 100, a value of 99.995 (d 0.005) stays, while
  // 90 (d 10) becomes 100.
  if (d != 0 && !SkipsLengthAdjust(d)) MoveValueBy(d, std::fabs(current * 0.0001));
}

void TLinearCnstr::AdjustValueToCurrent() {
  // The flag is cleared even when no shift follows, so later calls do nothing until the next
  // alternate read.
  const bool pending = fAlternateRead != 0;
  fAlternateRead = 0;
  if (!pending || !DrivesPosition() || PointCount() != 2) return;
  const double d = CurrentDrivenValue() - fValue->GetValue();
  if (SkipsLengthAdjust(d)) return;
  // The tolerance is a tenth of the owner's grid step, 0.1 for a step of 1; with no owner it is 0,
  // so any nonzero difference moves the value.
  MoveValueBy(d, (GetOwner() ? GetOwner()->GetGridStep() : 0) / 10);
}
