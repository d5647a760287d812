/*
 * Implements the spring constraints. TSpringBase owns a rest-length formula value and a damping
 * formula value. It exposes them as number properties, as indexed field 21 and as control
 * commands, saves them in tags and records, and writes the force law into the constraint's goal in
 * FillGoals. TLSpring, TLDampSpring and TRSpring add symbols, menus, coefficient dimensions and
 * rest-length adoption. TLDampSpring carries a second damping value: DampingInUse and the "damp"
 * property point to it, and its FillGoals appends it to goal 1. SetExponent may reset the rest
 * length from the current geometry.
 */
#include "TSpringBase.h"

#include <cmath>

#include "Menus.h"
#include "ScaledDimension.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"
#include "ToolboxSubstitutes.h"

namespace {

// The rest length's label is the length label; the rest angle's is the second
// item of the list whose first labels a circle's radius.
constexpr int16_t kRestLengthField = 21, kLinearRestLabelList = 3451, kRotationalRestLabelList = 3450,
                  kRotationalRestLabelItem = 2;
// Dimension codes for the quantities named. They are returned through the fields' dimension
// outputs and passed to ScaledDimension.
constexpr FormulaDimension kTorque = 0x12E00001, kForce = 0x11E00000, kEnergy = 0x12E00000, kLength = 0x01000000,
                           kAngle = 0x00010000;

Str255 Text(const std::string& s) { return Str255::FromCString(s.c_str()); }

}  // namespace

// The spring base.

TSpringBase::~TSpringBase() {
  // DisposeFormulaValue's result is stored back, so the members do not keep the disposed pointers.
  fRestLength = DisposeFormulaValue(fRestLength);
  fDamping = DisposeFormulaValue(fDamping);
}

void TSpringBase::Initialize() {
  // Both pointers are nulled before any allocation. If a NewFormulaValue throws, Free then only
  // sees values that were actually created, and the exception is rethrown.
  fRestLength = fDamping = nullptr;
  TXCnstr::Initialize();
  try {
    fRestLength = NewFormulaValue();
    fDamping = NewFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

void TSpringBase::SetExponent(int16_t exponent) {
  const int16_t old = GetExponent();
  TXCnstr::SetExponent(exponent);
  // Adopts the current length only when the exponent becomes non-zero from zero, or when its sign
  // flips. For example, 0 to 2 and 1 to -1 adopt, 1 to 2 keeps the rest length, and any change to
  // 0 never adopts.
  if (exponent != 0 && (old == 0 || (old > 0) != (exponent > 0))) AdoptCurrentLength();
}

TFormulaValue* TSpringBase::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                              FormulaDimension& dimension, int16_t& enabled) {
  if (code == kRestLengthCode) {
    // The rest length is enabled only for exponents of 1 or more. The minimum and maximum outputs
    // are left as the caller passed them.
    dimension = IsRotational() ? kAngle : kLength;
    enabled = GetExponent() >= 1 ? 1 : 0;
    return fRestLength;
  }
  if (code == kDampingCode) {
    dimension = DampingDimension();
    // For TLDampSpring this is its own damping value, so the "damp" property edits that value
    // rather than fDamping.
    return DampingInUse();
  }
  return TXCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
}

void TSpringBase::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  if (code == kRestLengthCode) {
    // A rest length set while the exponent is 0 or negative is ignored, and the caller's value is
    // not adopted.
    if (GetExponent() > 0) ReplaceFormulaValue(value, fRestLength);
    return;
  }
  if (code == kDampingCode) return ReplaceFormulaValue(value, fDamping);
  TXCnstr::SetNumberProperty(code, value);
}

int32_t TSpringBase::GetIndexedField(int16_t index, double& minimum, double& maximum, FormulaDimension& dimension,
                                     TFormulaValue*& value, int16_t& enabled, int16_t& isSet, double& number,
                                     Str255& label, int16_t& flags) {
  if (index != kRestLengthField)
    return TXCnstr::GetIndexedField(index, minimum, maximum, dimension, value, enabled, isSet, number, label, flags);
  value = GetNumberProperty(kRestLengthCode, minimum, maximum, dimension, enabled);
  // This replaces the exponent test from GetNumberProperty: the field counts as enabled whenever a
  // rest-length value exists.
  enabled = value ? 1 : 0;
  if (IsRotational()) GetIndString(label, kRotationalRestLabelList, kRotationalRestLabelItem);
  else GetIndString(label, kLinearRestLabelList, 1);
  return kHandled;
}

int32_t TSpringBase::GetSpringFieldInfo(int16_t first, int16_t command, Str255& firstText, Str255& secondText,
                                        double& value, double& lower, double& upper) {
  // The third command from `first` is the rest length or rest angle. It is answered directly with
  // the dimension that matches the command group.
  if (command == first + 2) {
    TakeFieldForControl(fRestLength, firstText, value, first == kRotationalControls ? kAngle : kLength);
    return 1;
  }
  // The first two commands are mapped to the base class's activity and value commands, so TXCnstr
  // answers them.
  const int16_t base = AliasedCommand(command, {{first, kActiveFieldCommand}, {static_cast<int16_t>(first + 1),
                                                                                kValueFieldCommand}});
  const int32_t answer = TXCnstr::GetFieldInfo(base, firstText, secondText, value, lower, upper);
  // A linear spring's coefficient control runs from a hundredth of the value to the value.
  if (command == kLinearControls + 1) lower = std::min(value / 100, value), upper = std::max(value / 100, value);
  return answer;
}

int32_t TSpringBase::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value,
                                  double& lower, double& upper) {
  return GetSpringFieldInfo(kLinearControls, command, firstText, secondText, value, lower, upper);
}

int32_t TRSpring::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                               double& upper) {
  // Only the three rotational commands take the rotational path. Every other command falls back to
  // the linear handling.
  if (command >= kRotationalControls && command <= kRotationalControls + 2)
    return GetSpringFieldInfo(kRotationalControls, command, firstText, secondText, value, lower, upper);
  return TSpringBase::GetFieldInfo(command, firstText, secondText, value, lower, upper);
}

uint32_t TSpringBase::IndexedFieldKind(int16_t index) {
  return index == kRestLengthField ? kRestLengthCode : TXCnstr::IndexedFieldKind(index);
}

int32_t TSpringBase::ReadTag(int16_t tag, TObjectReader& reader) {
  // The tag body is a short (written as 1 by WriteTag) followed by the damping value. The short is
  // read and discarded, and GoalsChanged rebuilds the goal with the new damping.
  if (tag != tagUISpringDamping) return TXCnstr::ReadTag(tag, reader);
  reader.ReadShort();
  reader.ReadFormulaValue(fDamping);
  GoalsChanged();
  return kHandled;
}

void TSpringBase::WriteTag(int16_t tag, TObjectWriter& writer) {
  if (tag != tagUISpringDamping) return TXCnstr::WriteTag(tag, writer);
  writer.WriteShort(1);
  writer.WriteFormulaValue(fDamping);
}

void TSpringBase::ListTags(TObjectWriter& writer) {
  TXCnstr::ListTags(writer);
  // The damping tag is listed after the base tags, so it is written after them.
  writer.AddTag(this, tagUISpringDamping);
}

void TSpringBase::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // The rest length is reported under the class's UI tag, and the damping value under the damping
  // tag.
  if (value == fRestLength) function(GetUITag(), data);
  else if (value == fDamping) function(tagUISpringDamping, data);
  else TXCnstr::EnumerateEngineObjects(value, function, data);
}

void TSpringBase::ForEachFormulaValue(FormulaFunction function, void* data) {
  TXCnstr::ForEachFormulaValue(function, data);
  // Called after the base class's values. Null values are skipped.
  for (TFormulaValue* value : {fRestLength, fDamping})
    if (value) function(value, data);
}

void TSpringBase::ReadUIRecord(TObjectReader& reader) {
  TXCnstr::ReadUIRecord(reader);
  // The reader must follow the writer's order exactly: the base record, then the rest length, then
  // the call with 2.
  reader.ReadFormulaValue(fRestLength);
  reader.NoteGenericValue(2);
}

void TSpringBase::WriteUIRecord(TObjectWriter& writer) {
  TXCnstr::WriteUIRecord(writer);
  writer.WriteFormulaValue(fRestLength);
  writer.NullOperationA(2);
}

// The force law. Every form is a restoring force: exponent 0 gives -K, and
// a power keeps the sign of the displacement, so that a compressed spring
// pushes apart whatever its exponent. The damping is parenthesised, so a
// formula such as a+b damps as a whole.
void TSpringBase::FillGoals() {
  // Without a force item, nothing is written.
  TConstraintGoal* item = ForceItem();
  if (!item) return;
  TFormulaValue& k = *GetValue();
  const bool damped = fDamping && !fDamping->IsZeroConstant();
  bool opened = false;
  // A constant coefficient with exponent 0 becomes a plain constant, -K. Otherwise the text is
  // built up piece by piece. For example, with K = a+b, exponent 0 and a damping D, the result is
  // "-((a+b))-((D) * " followed by ExtensionWord(true) and ")".
  if (GetExponent() == 0 && !k.IsFormula()) {
    item->SetConstant(-k.GetValue());
  } else {
    item->SetFormulaText(Text(damped ? "-((" : "-("));
    // The extra opening parenthesis is written only when damping follows. It is closed after the
    // spring term.
    opened = damped;
    item->AppendFormula(k);
    item->AppendText(Text(")"));
    if (GetExponent() != 0) {
      item->AppendText(Text(" * "));
      // The signed power wraps the displacement text: ExtensionWord(false), minus the
      // parenthesised rest length.
      AppendSignedPower(*item, [&] {
        item->AppendText(Text("(" + ExtensionWord(false) + " - ("));
        item->AppendFormula(*fRestLength);
        item->AppendText(Text("))"));
      }, true);
    }
  }
  if (opened) item->AppendText(Text(")"));
  // A missing or zero constant damping adds no term.
  if (!damped) return;
  item->AppendText(Text("-(("));
  item->AppendFormula(*fDamping);
  item->AppendText(Text(") * " + ExtensionWord(true) + ")"));
}

// The linear spring.

platform::HMENU TLSpring::GetInMenu() { return LoadMenuByName("InSpringMenu"); }

bool TLSpring::HitSymbol(int32_t, double x, double y) {
  const int16_t n = GetCoilCount();
  // With no coils, nothing is hit. Points more than 1.1 away from the axis are misses.
  if (n == 0 || std::fabs(y) > 1.1) return false;
  // The ends of the symbol are excluded. Four coils give a margin of 1/6, so x must lie between
  // about 0.167 and 0.833. Ten coils give 0.1, so x must lie between 0.1 and 0.9.
  const double margin = n <= 4 ? 1.0 / (n + 2) : 1.0 / n;
  return x >= margin && x <= 1 - margin;
}

void TLSpring::GetSymbolSteps(int32_t, std::vector<SymbolStep>& steps) { AppendCoilSymbol(steps, 0); }

void TLSpring::AdoptCurrentLength() {
  TFormulaValue* rest = GetRestLength();
  // A formula rest length is never overwritten. With exponent 0 there is no rest length to adopt.
  if (rest->IsFormula() || GetExponent() == 0) return;
  double current = 0;
  // For a negative exponent, `current` stays 0, so the rest length becomes 0.
  if (GetExponent() > 0) CurrentLength(current);
  SetFormulaConstant(current, rest);
  GoalsChanged();
}

FormulaDimension TLSpring::GetCoefficientDimension() const {
  // Exponent -1 gives the torque dimension. Any other exponent scales force by length with the
  // negated exponent; for example, exponent 1 passes -1.
  return GetExponent() == -1 ? kTorque : ScaledDimension(kForce, kLength, static_cast<int16_t>(-GetExponent()));
}

// The linear spring-damper.

TLDampSpring::~TLDampSpring() { fOwnDamping = DisposeFormulaValue(fOwnDamping); }

void TLDampSpring::Initialize() {
  // Nulled before the base initialisation, for the same cleanup reason as in
  // TSpringBase::Initialize.
  fOwnDamping = nullptr;
  TLSpring::Initialize();
  try {
    fOwnDamping = NewFormulaValue();
  } catch (...) {
    Free();
    throw;
  }
}

void TLDampSpring::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  // "damp" reaches only this class's own value. fDamping is then changed only through its record
  // tag.
  if (code == kDampingCode) return ReplaceFormulaValue(value, fOwnDamping);
  TLSpring::SetNumberProperty(code, value);
}

void TLDampSpring::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // The own damping is reported under the class's UI tag. Every other value goes through the
  // spring's handling.
  if (value == fOwnDamping) function(GetUITag(), data);
  else TLSpring::EnumerateEngineObjects(value, function, data);
}

void TLDampSpring::ForEachFormulaValue(FormulaFunction function, void* data) {
  TLSpring::ForEachFormulaValue(function, data);
  if (fOwnDamping) function(fOwnDamping, data);
}

platform::HMENU TLDampSpring::GetInMenu() { return LoadMenuByName("InDampSpringMenu"); }

bool TLDampSpring::HitSymbol(int32_t, double x, double y) {
  // The symbol spans x from 0.1 to 0.9. It is hit in the band y from -1.6 to 0.8, or in the
  // narrower part above it (x 0.37 to 0.63, y 0.8 to 1.5).
  if (x < 0.1 || x > 0.9) return false;
  return (y > -1.6 && y < 0.8) || (x >= 0.37 && x <= 0.63 && y >= 0.8 && y < 1.5);
}

// Cross bars at both ends, a damper above the axis and a spring below it.
void TLDampSpring::GetSymbolSteps(int32_t, std::vector<SymbolStep>& steps) {
  // Points along the axis at y 0: the left end, the cross bar at x 0.1, the cross bar at x 0.9,
  // then back to (0.1, 0.7), where the damper starts.
  steps = {{0.1, 0, true},     {0.1, 0.7, false}, {0.1, -0.7, true}, {0.9, 0.7, false},
           {0.9, -0.7, true},  {0.1, 0.7, false}};
  AppendDamperSymbol(steps, 0.7);
  steps.push_back({0.9, 0.7, true});
  // After the damper reaches x 0.9, the path goes back to (0.1, -0.7) for the coil. It ends on the
  // axis at the right end.
  steps.push_back({0.1, -0.7, false});
  AppendCoilSymbol(steps, -0.7);
  steps.push_back({0.9, -0.7, true});
  steps.push_back({0.9, 0, false});
}

void TLDampSpring::FillGoals() {
  TLSpring::FillGoals();
  // The own damping term is appended to goal 1 even when it is zero, after the spring's force law.
  TConstraintGoal* item = ClassGoal(1);
  if (!item) return;
  item->AppendText(Text("-("));
  item->AppendFormula(*fOwnDamping);
  item->AppendText(Text(") * " + ExtensionWord(true)));
}

void TLDampSpring::ReadUIRecord(TObjectReader& reader) {
  TLSpring::ReadUIRecord(reader);
  // Read after the whole spring record, matching the writer's order.
  reader.ReadFormulaValue(fOwnDamping);
}

void TLDampSpring::WriteUIRecord(TObjectWriter& writer) {
  TLSpring::WriteUIRecord(writer);
  writer.WriteFormulaValue(fOwnDamping);
}

// The rotational spring.

void TRSpring::Initialize() {
  TSpringBase::Initialize();
  // Set after the base initialisation. From then on, IsRotational selects the angle dimension, the
  // rest-angle label and the rotational damping dimension.
  SetRotational(1);
}

platform::HMENU TRSpring::GetInMenu() { return LoadMenuByName("InRSpringMenu"); }

FormulaDimension TRSpring::GetCoefficientDimension() const {
  // Exponent 0 gives the torque dimension. Any other exponent scales energy by angle with the
  // negated exponent.
  return GetExponent() == 0 ? kTorque : ScaledDimension(kEnergy, kAngle, static_cast<int16_t>(-GetExponent()));
}
