// Dampers: a force law -K v^e on the rate of the constraint (linear kinds)
// or of the relative angle at the joint (rotational kinds).
#pragma once

#include "TXCnstr.h"

// The UI record tags of the linear and rotational kinds, returned by their GetUITag.
inline constexpr int16_t tagUILDamper = 5220, tagUIRDamper = 5221;

// The shared damper: force formula, field mapping and UI record; the subclasses differ in symbol,
// icon and coefficient dimension.
class TDamperBase : public TXCnstr {
  ZN_CLASS_ID(TXCnstr, 651)

public:
  platform::HMENU GetInMenu() override;
  void FillGoals() override;
  void ReadUIRecord(TObjectReader& reader) override;
  void WriteUIRecord(TObjectWriter& writer) override;
  int32_t GetFieldInfo(int16_t command, Str255& firstText, Str255& secondText, double& value, double& lower,
                       double& upper) override;
};

// The linear damper: it draws its own symbol and opens dialog 10413.
class TLDamper : public TDamperBase {
  ZN_CLASS_ID(TDamperBase, 652)

public:
  int16_t GetMenuCommand() const override { return 2516; }
  int16_t GetDialogCommand() const override { return 10413; }
  int16_t GetUITag() const override { return tagUILDamper; }
  bool HitSymbol(int32_t index, double x, double y) override;
  void GetSymbolSteps(int32_t index, std::vector<SymbolStep>& steps) override;
  FormulaDimension GetCoefficientDimension() const override;
};

// The rotational damper, marked rotational in Initialize.
class TRDamper : public TDamperBase {
  ZN_CLASS_ID(TDamperBase, 653)

public:
  void Initialize() override;
  int16_t GetMenuCommand() const override { return 2517; }
  int16_t GetUITag() const override { return tagUIRDamper; }
  // The joint icon shows whether the damper is locked.
  const char* GetJointIcon() const override { return IsLocked() ? "RLockDamperCnstrIcon" : "RDamperCnstrIcon"; }
  FormulaDimension GetCoefficientDimension() const override;
};
