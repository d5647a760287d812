/*
 * Combines two dimension codes by unpacking each of eight 4-bit fields as a signed exponent. The
 * factor's exponent times the power is added to the base's, and the sums are packed back.
 */
#include "ScaledDimension.h"

#include <cstdlib>

namespace {

constexpr int kDimensionFields = 8;
constexpr int kLargestDimensionExponent = 7;

int DimensionExponent(FormulaDimension code, int field) {
  const int nibble = static_cast<int>((code >> (4 * field)) & 0xF);
  // Nibbles 8 to 15 read as -8 to -1, so 0xE is -2.
  return nibble >= 8 ? nibble - 16 : nibble;
}

}  // namespace

FormulaDimension ScaledDimension(FormulaDimension base, FormulaDimension factor, int16_t power) {
  if (base == kNoDimensionGiven || factor == kNoDimensionGiven) return kNoDimensionGiven;
  FormulaDimension result = 0;
  for (int field = 0; field < kDimensionFields; ++field) {
    // A base field of 1 with a factor field of -1 and power 2 gives 1 - 2 = -1, stored as 0xF.
    const int exponent = DimensionExponent(base, field) + DimensionExponent(factor, field) * power;
    if (std::abs(exponent) > kLargestDimensionExponent) return kNoDimensionGiven;
    result |= static_cast<FormulaDimension>(exponent & 0xF) << (4 * field);
  }
  return result;
}
