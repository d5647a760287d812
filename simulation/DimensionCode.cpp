/*
 * Does arithmetic on packed dimension codes: each 4-bit field is unpacked into a signed exponent,
 * paired fields are combined, and the result is repacked. An unknown operand short-circuits every
 * operation except the distance. DimensionFromUnits builds a code from the engine's exponent
 * record as a product of powers of the base dimensions.
 */
#include "DimensionCode.h"

#include <cstdlib>

namespace {

constexpr int kFieldCount = 8;
constexpr int kLargestExponent = 7;

int Exponent(DimensionCode code, int field) {
  // Fields are two's-complement nibbles counted from the low end: 0xF reads as -1, 0x7 as 7 and
  // 0x8 as -8.
  const int nibble = static_cast<int>((code >> (4 * field)) & 0xF);
  return nibble >= 8 ? nibble - 16 : nibble;
}

// Combines the codes field by field; a field that leaves the range makes the
// whole result unknown, so no partial code escapes.
template <class Combine>
DimensionCode FieldWise(DimensionCode a, DimensionCode b, Combine combine) {
  DimensionCode result = 0;
  for (int field = 0; field < kFieldCount; ++field) {
    const int exponent = combine(Exponent(a, field), Exponent(b, field));
    // The range is checked after combining, so a field of 4 squared to 8 gives unknown instead of
    // wrapping to -8.
    if (std::abs(exponent) > kLargestExponent) return kUnknownDimension;
    // Masking keeps only the low four bits of a negative exponent, so -2 is stored as 0xE.
    result |= static_cast<DimensionCode>(exponent & 0xF) << (4 * field);
  }
  return result;
}

}  // namespace

DimensionCode DimensionProduct(DimensionCode a, DimensionCode b) {
  if (a == kUnknownDimension || b == kUnknownDimension) return kUnknownDimension;
  return FieldWise(a, b, [](int x, int y) { return x + y; });
}

DimensionCode DimensionQuotient(DimensionCode a, DimensionCode b) {
  if (a == kUnknownDimension || b == kUnknownDimension) return kUnknownDimension;
  return FieldWise(a, b, [](int x, int y) { return x - y; });
}

DimensionCode DimensionPower(DimensionCode a, int16_t n) {
  if (a == kUnknownDimension) return kUnknownDimension;
  // Any known code raised to the power 0 is dimensionless.
  if (n == 0) return kDimensionless;
  return FieldWise(a, 0, [n](int x, int) { return x * n; });
}

DimensionCode DimensionInverse(DimensionCode a) {
  if (a == kUnknownDimension) return kUnknownDimension;
  return FieldWise(a, 0, [](int x, int) { return -x; });
}

int16_t DimensionDistance(DimensionCode a, DimensionCode b) {
  int distance = 0;
  for (int field = 0; field < kFieldCount; ++field) distance += std::abs(Exponent(a, field) - Exponent(b, field));
  return static_cast<int16_t>(distance);
}

bool DimensionIsPartOf(DimensionCode a, DimensionCode b) {
  if (a == kUnknownDimension || b == kUnknownDimension) return false;
  for (int field = 0; field < kFieldCount; ++field) {
    const int x = Exponent(a, field), y = Exponent(b, field);
    if (x == 0) continue;
    // A field of 2 in a passes against 3 in b but fails against 1, 0 or -3.
    if ((x > 0) != (y > 0) || y == 0 || std::abs(y) < std::abs(x)) return false;
  }
  return true;
}

DimensionCode DimensionFromUnits(const qleng_kmsr& units) {
  constexpr DimensionCode kEngineTorque = 0x12E10000;
  constexpr DimensionCode kEnginePower = 0x12D20000;
  DimensionCode code = DimensionPower(kMassDimension, units.mass);
  code = DimensionProduct(code, DimensionPower(kLengthDimension, units.length));
  code = DimensionProduct(code, DimensionPower(kTimeDimension, units.time));
  code = DimensionProduct(code, DimensionPower(kAngleDimension, units.angle));
  code = DimensionProduct(code, DimensionPower(kCurrentDimension, units.current));
  // Only exact matches of the engine's codes are remapped; the torque marker then tells torque
  // from energy.
  if (code == kEngineTorque) return kTorqueDimension;
  if (code == kEnginePower) return kPowerDimension;
  return code;
}

int CompareLongs(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
