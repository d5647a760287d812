// The dimension codes of mass, length, angle and charge, which the bodies
// and the dimension arithmetic of the simulation layer name alike: eight
// signed 4-bit exponents from the top (mass, length, time, angle, current).
#pragma once

#include <cstdint>

inline constexpr uint32_t kMassDimension = 0x10000000, kLengthDimension = 0x01000000, kAngleDimension = 0x00010000,
                          kChargeDimension = 0x00101000;
