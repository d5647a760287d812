/*
 * Keeps the exponent of a given-force constraint as a popup property and stores it as one short
 * after the base class's UI record. It also builds the formula words that name the constraint's
 * displacement or rate, fills in the force item and appends the step lists for spring and damper
 * symbols.
 */
#include "TXCnstr.h"

#include "TConstraintGoal.h"
#include "TObjectReader.h"
#include "TObjectWriter.h"

void TXCnstr::Initialize() {
  TLinearCnstr::Initialize();
  fExponent = 1;
}

int32_t TXCnstr::GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) {
  if (code != kExponentCode) return TLinearCnstr::GetPopupProperty(code, item, enabled);
  item = fExponent;
  return kHandled;
}

void TXCnstr::SetPopupProperty(uint32_t code, int16_t item) {
  if (code != kExponentCode) return TLinearCnstr::SetPopupProperty(code, item);
  SetExponent(item);
  // GoalsChanged follows the change so the constraint's goals reflect the new exponent.
  GoalsChanged();
}

void TXCnstr::ReadUIRecord(TObjectReader& reader) {
  TLinearCnstr::ReadUIRecord(reader);
  fExponent = static_cast<int16_t>(reader.ReadShort());
  reader.NoteGenericValue(2);
}

void TXCnstr::WriteUIRecord(TObjectWriter& writer) {
  TLinearCnstr::WriteUIRecord(writer);
  writer.WriteShort(fExponent);
  writer.NullOperationA(2);
}

std::string TXCnstr::ExtensionWord(bool rate) const {
  // For example, number 3 with rate true on a non-rotational kind gives "Constraint[3].dv.x".
  return "Constraint[" + std::to_string(GetNumber()) + (rate ? "].dv." : "].dp.") + (IsRotational() ? "r" : "x");
}

TConstraintGoal* TXCnstr::ForceItem() {
  // The goals are filled first so that ClassGoal(1) has an item to return.
  TLinearCnstr::FillGoals();
  TConstraintGoal* item = ClassGoal(1);
  if (item && IsRotational()) item->fThird = 2;
  return item;
}

void TXCnstr::AppendCoilSymbol(std::vector<SymbolStep>& steps, double y0) {
  steps.push_back({0.125, y0, true});
  double x = 0.125 + 0.0625;
  // The six middle points fall at x 0.1875, 0.3125 and so on up to 0.8125, with even steps at y0 +
  // 0.8 and odd steps at y0 - 0.8.
  for (int i = 0; i < 6; ++i, x += 0.125) steps.push_back({x, y0 + (i % 2 == 0 ? 0.8 : -0.8), true});
  steps.push_back({0.875, y0, true});
}

void TXCnstr::AppendDamperSymbol(std::vector<SymbolStep>& steps, double y0) {
  steps.insert(steps.end(), {{0.4, y0, true},        {0.6, y0 + 0.7, false}, {0.4, y0 + 0.7, true},
                             {0.4, y0 - 0.7, true},  {0.6, y0 - 0.7, true},  {0.5, y0 + 0.4, false},
                             {0.5, y0 - 0.4, true},  {0.5, y0, false}});
}

