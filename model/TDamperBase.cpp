/*
 * Builds each damper's force formula into its constraint goal and keeps its UI record in step with
 * the generic constraint record. It also gives the linear kind its symbol, hit test and
 * coefficient dimension, and the rotational kind its flag and dimension. The coefficient's
 * dimension depends on the exponent, so changing the exponent changes the unit the coefficient is
 * shown in.
 */
#include "TDamperBase.h"

#include <cmath>

#include "Menus.h"
#include "ScaledDimension.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

platform::HMENU TDamperBase::GetInMenu() { return LoadMenuByName("InDamperMenu"); }

// Exponent 0 copies the coefficient; otherwise -(K) * v^e, the power
// keeping the sign of the rate, so that a damper always takes energy out.
void TDamperBase::FillGoals() {
  // With no force item there is nothing to fill, and the goal is left as it was.
  TConstraintGoal* item = ForceItem();
  if (!item) return;
  if (GetExponent() == 0) return item->Assign(*GetValue());
  item->SetFormulaText(Str255::FromCString("-("));
  item->AppendFormula(*GetValue());
  item->AppendText(Str255::FromCString(") * "));
  // The rate's text is fetched once, and AppendSignedPower is given a callback that writes it, so
  // the rate can go wherever the signed power needs it.
  const std::string rate = ExtensionWord(true);
  AppendSignedPower(*item, [&] { item->AppendText(Str255::FromCString(rate.c_str())); }, false);
}

// After the base record, slot 2 is noted as a generic value; WriteUIRecord writes the matching
// placeholder in the same order, so the two must change together.
void TDamperBase::ReadUIRecord(TObjectReader& reader) {
  TXCnstr::ReadUIRecord(reader);
  reader.NoteGenericValue(2);
}

void TDamperBase::WriteUIRecord(TObjectWriter& writer) {
  TXCnstr::WriteUIRecord(writer);
  writer.NullOperationA(2);
}

// The index is ignored; a hit needs x in 0.43 to 0.63 and y within 1.1 of the axis, so (0.5, -1.0)
// hits and (0.7, 0) misses.
bool TLDamper::HitSymbol(int32_t, double x, double y) { return std::fabs(y) <= 1.1 && x >= 0.43 && x <= 0.63; }

void TLDamper::GetSymbolSteps(int32_t, std::vector<SymbolStep>& steps) {
  AppendDamperSymbol(steps, 0);
}

FormulaDimension TLDamper::GetCoefficientDimension() const {
  // The scale is 1 minus the exponent: exponent 1 passes 0, exponent 2 passes -1.
  return ScaledDimension(0x10F00000, 0x01F00000, static_cast<int16_t>(1 - GetExponent()));
}

void TRDamper::Initialize() {
  TDamperBase::Initialize();
  // The rotational flag is set after the base initialisation, so it follows whatever the base set.
  SetRotational(1);
}

FormulaDimension TRDamper::GetCoefficientDimension() const {
  // Exponent 0 takes a fixed dimension; otherwise the scale is minus the exponent, so exponent 2
  // passes -2.
  return GetExponent() == 0 ? 0x12E00001 : ScaledDimension(0x12E00000, 0x00F10000, static_cast<int16_t>(-GetExponent()));
}

int32_t TDamperBase::GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value,
                                  double& lower, double& upper) {
  // Commands 5340 and 5341 are answered as the generic active and value fields.
  const int16_t base = AliasedCommand(command, {{5340, kActiveFieldCommand}, {5341, kValueFieldCommand}});
  return TXCnstr::GetFieldInfo(base, firstText, secondText, value, lower, upper);
}
