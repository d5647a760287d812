/*
 * Implements unit arithmetic and the loading of a quantity's chosen unit from its resource
 * definitions. MultiplyBy folds another unit raised to a power into this one, updating dimension,
 * display name and both factors together. TQuantityUnit's select and query methods act only on
 * their own quantity code and answer false otherwise, so a caller can offer a request to each unit
 * in turn.
 */
#include "TUnit.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "GetResource.h"
#include "Numerics.h"
#include "UnitResources.h"
#include "ZNException.h"

bool IsQuantityCode(OSType code) {
  for (OSType q : kQuantityCodes)
    if (q == code) return true;
  return false;
}

void TUnit::Reset() {
  fDimension = kUnknownDimension;
  fName = Str255();
  fToUser = 1;
  fToSI = 1;
  fLongName = Str63();
}

void TUnit::GetName(Str255& name) const { name = IsDefined() ? fName : Str255(); }

void TUnit::GetLongName(Str63& name) const { name = IsDefined() ? fLongName : Str63(); }

void TUnit::Set(DimensionCode dimension, const Str255& name, double toUser, double toSI, const Str63& longName) {
  fDimension = dimension;
  fName = name;
  fToUser = toUser;
  fToSI = toSI;
  fLongName = longName;
}

bool TUnit::IsBaseDimension() const {
  // A base dimension has exactly one 4-bit field equal to 1 and all others 0, so only the eight
  // shifts 1<<0, 1<<4 up to 1<<28 match.
  for (int field = 0; field < 8; ++field)
    if (fDimension == DimensionCode{1} << (4 * field)) return true;
  return false;
}

void TUnit::MultiplyBy(const TUnit& other, int16_t power) {
  fDimension = DimensionProduct(fDimension, DimensionPower(other.fDimension, power));
  if (!other.fName.IsEmpty()) {
    Str255 s = other.fName;
    const int size = std::abs(power);
    // A compound name containing '-' is bracketed before its power is added, so "N-m" squared
    // becomes "(N-m)^2".
    if (size > 1) {
      if (s.PosCString("-") != 0) {
        s.InsertCString("(", 1);
        s.AppendCString(")");
      }
      s.AppendChar('^');
      s.AppendLong(size);
    }
    // PosCString is 1-based and 0 when absent. Negative powers go after the slash: "N" times m^-1
    // gives "N/m", then times kg^-2 gives "N/m-kg^2". Positive powers go before it: "N/m" times s
    // gives "N-s/m", while "/s" times m gives "m/s".
    const int slash = fName.PosCString("/");
    if (power < 0) {
      fName.AppendCString(slash != 0 ? "-" : "/");
      fName.AppendPString(s);
    } else if (slash != 0) {
      fName.InsertPString(s.AsStringPtr(), slash);
      if (slash != 1) fName.InsertCString("-", slash);
    } else {
      if (!fName.IsEmpty()) fName.AppendChar('-');
      fName.AppendPString(s);
    }
  }
  // A kilometre factor of 1000 at power -2 multiplies fToSI by 1e-6.
  fToSI *= std::exp(power * std::log(other.fToSI));
  fToUser *= std::exp(power * std::log(other.fToUser));
}

void TQuantityUnit::SetQuantity(OSType code) {
  fQuantity = code;
  fUnitNumber = 0;
  Reset();
}

bool TQuantityUnit::LoadUnit(int16_t n, bool failIfMissing) {
  UnitDefinition definition;
  // No definition is loaded here, so name and factors stay. Definition 0 only fills in a dimension
  // still unknown, and 0 is not stored when that dimension is base.
  if (n < 1) {
    if (fDimension == kUnknownDimension && ReadUnitDefinition(fQuantity, 0, definition))
      fDimension = definition.dimension;
    if (n < 0 || !IsBaseDimension()) fUnitNumber = n;
    return true;
  }
  if (!ReadUnitDefinition(fQuantity, n, definition)) {
    fUnitNumber = 0;
    if (failIfMissing) FailNILResource(nullptr);
    return false;
  }
  double toSI = 1, toUser = 1;
  // Degrees get exact factors instead of parsed ones. Other units parse sizeText as the SI factor
  // and take its reciprocal as the user factor. Unparsable text leaves both factors at 1.
  if (definition.dimension == kAngleDimension && n == kDegreesUnitNumber) {
    toSI = std::numbers::pi / 180;
    toUser = 180 / std::numbers::pi;
  } else if (StringToDoubleChecked(definition.sizeText.AsStringPtr(), &toSI)) {
    toUser = 1 / toSI;
  } else {
    toSI = 1;
  }
  fUnitNumber = n;
  Set(definition.dimension, definition.displayName, toUser, toSI, definition.longName);
  return true;
}

bool TQuantityUnit::SelectUnit(OSType code, int16_t n) {
  if (code != fQuantity) return false;
  LoadUnit(n, true);
  return true;
}

bool TQuantityUnit::GetChoice(OSType code, int16_t& n, bool& enabled) const {
  if (code != fQuantity) return false;
  n = fUnitNumber;
  enabled = fUnitNumber > -1;
  return true;
}

bool TQuantityUnit::HasUnit(OSType code, bool& flag) const {
  if (code != fQuantity) return false;
  flag = fUnitNumber > 0;
  return true;
}

bool TQuantityUnit::SelectUnitByName(OSType code, const Str255& name) {
  constexpr int16_t kLastSearched = 16;
  if (code != fQuantity) return false;
  Str255 wanted = name;
  wanted.LowerCase();
  if (wanted.IsEmpty()) {
    LoadUnit(0, false);
    return true;
  }
  const int16_t before = fUnitNumber;
  // Each candidate is loaded into this unit to read its long name, so the last one tried stays
  // loaded until a match returns.
  for (int16_t n = 1; n <= kLastSearched; ++n) {
    if (!LoadUnit(n, false)) continue;
    Str255 candidate = Str255::FromPString(fLongName.AsStringPtr());
    candidate.LowerCase();
    if (candidate == wanted) return true;
  }
  // No unit has that name: the unit held before stays chosen.
  LoadUnit(before, false);
  return true;
}
