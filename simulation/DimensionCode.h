// Physical dimensions packed into 32 bits: eight signed 4-bit exponents, from
// the top mass, length, time, angle, electric current, two unused fields and
// a torque marker that tells torque from energy. Every operation that would
// push a field out of -7..+7 answers the unknown dimension, and an unknown
// operand always gives an unknown result.
#pragma once

#include <cstdint>

#include "BaseDimensions.h"
#include "qleng.h"

using DimensionCode = uint32_t;

constexpr DimensionCode kDimensionless = 0;
constexpr DimensionCode kUnknownDimension = 0x88888888;

constexpr DimensionCode kTimeDimension = 0x00100000;
constexpr DimensionCode kCurrentDimension = 0x00001000;
constexpr DimensionCode kVelocityDimension = 0x01F00000;
constexpr DimensionCode kAccelerationDimension = 0x01E00000;
constexpr DimensionCode kAngularVelocityDimension = 0x00F10000;
constexpr DimensionCode kAngularAccelerationDimension = 0x00E10000;
constexpr DimensionCode kFrequencyDimension = 0x00F00000;
constexpr DimensionCode kForceDimension = 0x11E00000;
constexpr DimensionCode kEnergyDimension = 0x12E00000;
constexpr DimensionCode kTorqueDimension = 0x12E00001;
constexpr DimensionCode kPowerDimension = 0x12D00000;
constexpr DimensionCode kMomentOfInertiaDimension = 0x12000000;
constexpr DimensionCode kTorqueMarker = 0x00000001;

DimensionCode DimensionProduct(DimensionCode a, DimensionCode b);
DimensionCode DimensionQuotient(DimensionCode a, DimensionCode b);
DimensionCode DimensionPower(DimensionCode a, int16_t n);
DimensionCode DimensionInverse(DimensionCode a);
// Sum over the eight fields of the absolute differences of the exponents.
int16_t DimensionDistance(DimensionCode a, DimensionCode b);
// Whether every non-zero exponent of a has the same sign in b and at most
// b's size; false when either is unknown.
bool DimensionIsPartOf(DimensionCode a, DimensionCode b);
// The code of the exponent record that parse_equation answers; the engine's
// torque (energy times angle) and power (times angle squared) are mapped to
// the program's codes.
DimensionCode DimensionFromUnits(const qleng_kmsr& units);
// -1, 0 or 1 as the two codes compare as unsigned numbers.
int CompareLongs(uint32_t a, uint32_t b);
