// Units of measure: a TUnit is a dimension, a display name and the factors
// between SI and the unit; a TQuantityUnit is the unit chosen for one of the
// twelve quantities the user sets, loaded from that quantity's definitions in
// the unit resources. Compound units are built by multiplying units, which
// also builds their names ("N/m", "N-s/m", "N-m^2/kg^2").
#pragma once

#include <cstdint>

#include "DimensionCode.h"
#include "PString.h"
#include "TFourCC.h"
#include "TObject.h"

// The quantities the user chooses units for; each code is also the resource
// type of the quantity's unit definitions.
constexpr OSType kDistanceQuantity = FourCC("un_D");
constexpr OSType kMassQuantity = FourCC("un_M");
constexpr OSType kTimeQuantity = FourCC("un_T");
constexpr OSType kChargeQuantity = FourCC("unCH");
constexpr OSType kRotationQuantity = FourCC("unRt");
constexpr OSType kVoltageQuantity = FourCC("unVl");
constexpr OSType kForceQuantity = FourCC("unFF");
constexpr OSType kEnergyQuantity = FourCC("unEN");
constexpr OSType kPowerQuantity = FourCC("unWW");
constexpr OSType kFrequencyQuantity = FourCC("unHz");
constexpr OSType kSpeedQuantity = FourCC("unSp");
constexpr OSType kRotationRateQuantity = FourCC("unRV");
constexpr OSType kQuantityCodes[12] = {kDistanceQuantity, kMassQuantity,  kTimeQuantity,   kChargeQuantity,
                                       kRotationQuantity, kVoltageQuantity, kForceQuantity, kEnergyQuantity,
                                       kPowerQuantity,    kFrequencyQuantity, kSpeedQuantity, kRotationRateQuantity};
bool IsQuantityCode(OSType code);

// The rotation unit whose factors are exactly those of degrees.
constexpr int16_t kDegreesUnitNumber = 3;

class TUnit : public TObject {
  ZN_CLASS_ID(TObject, 385)

public:
  TUnit() { TUnit::Reset(); }

  virtual void Reset();
  virtual void ToUser(double& value) const { value *= fToUser; }
  virtual void ToSI(double& value) const { value *= fToSI; }
  virtual void GetName(Str255& name) const;
  virtual void GetLongName(Str63& name) const;
  virtual void MultiplyBy(const TUnit& other, int16_t power);
  virtual void Set(DimensionCode dimension, const Str255& name, double toUser, double toSI, const Str63& longName);
  virtual bool IsDefined() const { return true; }
  virtual bool IsBaseDimension() const;

  DimensionCode fDimension;
  Str255 fName;
  double fToUser;
  double fToSI;
  Str63 fLongName;
};

class TQuantityUnit : public TUnit {
  ZN_CLASS_ID(TUnit, 386)

public:
  virtual void SetQuantity(OSType code);
  // Loads definition n of the quantity; 0 and below change only the number
  // (see the .cpp). A missing definition leaves the number 0 and fails with
  // the resource error when asked, else answers false.
  virtual bool LoadUnit(int16_t n, bool failIfMissing);
  virtual bool SelectUnit(OSType code, int16_t n);
  virtual bool GetChoice(OSType code, int16_t& n, bool& enabled) const;
  virtual bool HasUnit(OSType code, bool& flag) const;
  bool IsDefined() const override { return fUnitNumber != 0; }
  // Selects the first of the definitions 1 to 16 whose long name matches,
  // ignoring case; true whenever the code is this unit's quantity.
  bool SelectUnitByName(OSType code, const Str255& name);

  OSType fQuantity = 0;
  int16_t fUnitNumber = 0;
};
