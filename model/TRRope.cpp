/*
 * Adds a minimum and a maximum angle, each a formula value owned by the constraint, to a two-point
 * constraint that Initialize makes rotational. Every override handles the two angle values, codes
 * or commands itself and passes everything else to TTwoPointCnstr. As a result, property access,
 * enumeration, goals, UI records and fields see both limits alongside the base data. Initialize
 * must run before the other methods, and the destructor disposes both values.
 */
#include "TRRope.h"

#include "Menus.h"
#include "TConstraintGoal.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

namespace {

// The dimension reported for both angle limits, to property lookups and to field controls.
constexpr FormulaDimension kRopeAngleDimension = 0x00010000;

}  // namespace

TRRope::~TRRope() {
  fMaximum = DisposeFormulaValue(fMaximum);
  fMinimum = DisposeFormulaValue(fMinimum);
}

void TRRope::Initialize() {
  // Cleared before the base runs, so that if either allocation throws, Free sees only null or
  // newly made values.
  fMaximum = fMinimum = nullptr;
  TTwoPointCnstr::Initialize();
  try {
    fMinimum = NewFormulaValue();
    fMaximum = NewFormulaValue();
  } catch (...) {
    // Frees the partly built object, then rethrows the same failure to the caller.
    Free();
    throw;
  }
  SetRotational(1);
}

TFormulaValue* TRRope::GetNumberProperty(uint32_t code, double& minimum, double& maximum,
                                         FormulaDimension& dimension, int16_t& enabled) {
  // Only the two angle codes are answered here; for them minimum, maximum and enabled are left as
  // the caller passed them.
  if (code != kMinimumAngleCode && code != kMaximumAngleCode)
    return TTwoPointCnstr::GetNumberProperty(code, minimum, maximum, dimension, enabled);
  dimension = kRopeAngleDimension;
  return code == kMinimumAngleCode ? fMinimum : fMaximum;
}

void TRRope::SetNumberProperty(uint32_t code, TFormulaValue* value) {
  // Each angle code is handled here and returns at once; any other code falls through to the base.
  if (code == kMinimumAngleCode) return ReplaceFormulaValue(value, fMinimum);
  if (code == kMaximumAngleCode) return ReplaceFormulaValue(value, fMaximum);
  TTwoPointCnstr::SetNumberProperty(code, value);
}

void TRRope::EnumerateEngineObjects(TFormulaValue* value, TagFunction function, void* data) {
  // Either limit maps to this constraint's own UI tag; any other value is searched for by the
  // base.
  if (value == fMinimum || value == fMaximum) function(GetUITag(), data);
  else TTwoPointCnstr::EnumerateEngineObjects(value, function, data);
}

void TRRope::ForEachFormulaValue(FormulaFunction function, void* data) {
  TTwoPointCnstr::ForEachFormulaValue(function, data);
  // Base values come first, then the two limits, skipping either one that is null.
  for (TFormulaValue* value : {fMinimum, fMaximum})
    if (value) function(value, data);
}

platform::HMENU TRRope::GetInMenu() { return LoadMenuByName("InRRopeMenu"); }

// The two angle limits, then the lock items when locked.
void TRRope::FillGoals() {
  TTwoPointCnstr::FillGoals();
  const struct {
    int32_t index;
    uint8_t second;
    TFormulaValue* value;
  } limits[] = {{1, 1, fMinimum}, {2, 2, fMaximum}};
  for (const auto& limit : limits)
    if (TConstraintGoal* goal = ClassGoal(limit.index)) {
      goal->Assign(*limit.value);
      goal->fFirst = 1, goal->fSecond = limit.second, goal->fThird = 2;
    }
}

void TRRope::ReadUIRecord(TObjectReader& reader) {
  TTwoPointCnstr::ReadUIRecord(reader);
  // Minimum then maximum after the base record, the same order WriteUIRecord writes them.
  reader.ReadFormulaValue(fMinimum);
  reader.ReadFormulaValue(fMaximum);
}

void TRRope::WriteUIRecord(TObjectWriter& writer) {
  TTwoPointCnstr::WriteUIRecord(writer);
  writer.WriteFormulaValue(fMinimum);
  writer.WriteFormulaValue(fMaximum);
}

int32_t TRRope::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                             double& upper) {
  // Command 5351 is served by the maximum angle alone and reports one field. Commands 5350 and
  // 5352 are first mapped to the base's active and elasticity commands, then handled by the base.
  if (command == 5351) {
    TakeFieldForControl(fMaximum, firstText, value, kRopeAngleDimension);
    return 1;
  }
  const int16_t base = AliasedCommand(command, {{5350, kActiveFieldCommand}, {5352, kElasticityFieldCommand}});
  return TTwoPointCnstr::GetFieldInfo(base, firstText, secondText, value, lower, upper);
}
