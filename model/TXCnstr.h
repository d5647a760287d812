// A linear constraint whose force is given rather than solved for: a force
// law in the formula language with an integer exponent on the displacement
// (springs) or the rate (dampers). The law is one force item of record
// 1310, rebuilt whenever the record is written.
#pragma once

#include <string>

#include "TConstraintGoal.h"
#include "TLinearCnstr.h"

inline constexpr uint32_t kExponentCode = FourCC("exp ");

class TXCnstr : public TLinearCnstr {
  ZN_CLASS_ID(TLinearCnstr, 645)

public:
  virtual void SetExponent(int16_t exponent) { fExponent = exponent; }
  int16_t GetExponent() const { return fExponent; }

  // Overrides.
  void Initialize() override;
  int32_t GetPopupProperty(uint32_t code, int16_t& item, int16_t& enabled) override;
  void SetPopupProperty(uint32_t code, int16_t item) override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;

protected:
  // "Constraint[n].dp.x" (the displacement) or ".dv.x" (the rate); ".r" for rotational kinds.
  std::string ExtensionWord(bool rate) const;
  // Appends the term raised to the exponent keeping its sign: term*abs(term)^(e-1);
  // appendTerm appends the term once each time it is called, in parentheses
  // of its own when bracketed.
  template <class AppendTerm>
  void AppendSignedPower(TConstraintGoal& goal, AppendTerm appendTerm, bool bracketed) const;
  // The coil of a spring between x = 0.125 and 0.875, swinging 0.8 about y0:
  // a half step up, then five full steps alternating down and up.
  static void AppendCoilSymbol(std::vector<SymbolStep>& steps, double y0);
  // A damper's cup and plate about y0, from the line that enters it to (0.5, y0).
  static void AppendDamperSymbol(std::vector<SymbolStep>& steps, double y0);
  // The force item: the first item of the class, kind word 2 for a rotational kind.
  TConstraintGoal* ForceItem();

private:
  int16_t fExponent = 0;
};

template <class AppendTerm>
void TXCnstr::AppendSignedPower(TConstraintGoal& goal, AppendTerm appendTerm, bool bracketed) const {
  appendTerm();
  if (fExponent == 1) return;
  const int e = fExponent - 1;
  goal.AppendText(Str255::FromCString(bracketed ? "*abs" : "*abs("));
  appendTerm();
  if (!bracketed) goal.AppendText(Str255::FromCString(")"));
  const std::string power = e < 0 ? "^(" + std::to_string(e) + ")" : "^" + std::to_string(e);
  goal.AppendText(Str255::FromCString(power.c_str()));
}
