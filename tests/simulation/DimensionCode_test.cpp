/*
 * Checks the packed dimension codes: arithmetic on them, their distance and containment, their
 * making from the engine's unit records, and their unsigned ordering. kUnknownDimension absorbs
 * every operation it takes part in, and any exponent pushed past its field's range turns the
 * result into it too.
 */
#include "DimensionCode.h"

#include <gtest/gtest.h>

namespace {

// result is computed when the table is built, so each case is one call paired with the code it
// must give.
struct Case {
  const char* what;
  DimensionCode result;
  DimensionCode expected;
};

TEST(DimensionCode, ArithmeticOnCodes) {
  const Case cases[] = {
      {"velocity / time is acceleration", DimensionQuotient(kVelocityDimension, kTimeDimension), kAccelerationDimension},
      {"force * length is energy, never torque", DimensionProduct(kForceDimension, kLengthDimension), kEnergyDimension},
      {"the marker takes part: torque squared", DimensionPower(kTorqueDimension, 2), 0x24C00002},
      {"length^8 leaves the range", DimensionPower(kLengthDimension, 8), kUnknownDimension},
      {"length^-7 stays in range", DimensionPower(kLengthDimension, -7), 0x09000000},
      {"power 0 of a code is dimensionless", DimensionPower(kForceDimension, 0), kDimensionless},
      {"power 0 of unknown stays unknown", DimensionPower(kUnknownDimension, 0), kUnknownDimension},
      {"inverse of frequency is time", DimensionInverse(kFrequencyDimension), kTimeDimension},
      {"inverse of unknown", DimensionInverse(kUnknownDimension), kUnknownDimension},
      {"unknown / unknown stays unknown", DimensionQuotient(kUnknownDimension, kUnknownDimension), kUnknownDimension},
      {"unknown * a code of positive fields", DimensionProduct(kUnknownDimension, 0x11111111), kUnknownDimension},
      {"a code * unknown", DimensionProduct(kMassDimension, kUnknownDimension), kUnknownDimension},
      {"a field overflowing in a product", DimensionProduct(0x07000000, kLengthDimension), kUnknownDimension},
      {"mass / mass^-7 overflows", DimensionQuotient(kMassDimension, DimensionPower(kMassDimension, -7)), kUnknownDimension},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected) << std::hex << c.result;
  }
}

TEST(DimensionCode, DistanceAndContainment) {
  EXPECT_EQ(DimensionDistance(kUnknownDimension, 0), 64);
  EXPECT_EQ(DimensionDistance(kAccelerationDimension, kVelocityDimension), 1);
  EXPECT_EQ(DimensionDistance(kTorqueDimension, kEnergyDimension), 1);

  // Containment goes one way and needs matching signs: velocity lies in acceleration but not in
  // length, time not in frequency; dimensionless lies in every known code, and unknown is neither
  // part nor whole.
  EXPECT_TRUE(DimensionIsPartOf(kLengthDimension, kVelocityDimension));
  EXPECT_TRUE(DimensionIsPartOf(kVelocityDimension, kAccelerationDimension));
  EXPECT_FALSE(DimensionIsPartOf(kVelocityDimension, kLengthDimension));
  EXPECT_FALSE(DimensionIsPartOf(kTimeDimension, kFrequencyDimension));  // opposite signs
  EXPECT_TRUE(DimensionIsPartOf(kDimensionless, kForceDimension));
  EXPECT_FALSE(DimensionIsPartOf(kUnknownDimension, kForceDimension));
  EXPECT_FALSE(DimensionIsPartOf(kLengthDimension, kUnknownDimension));
  EXPECT_FALSE(DimensionIsPartOf(kUnknownDimension, kUnknownDimension));
}

TEST(DimensionCode, FromEngineUnitRecords) {
  // Each record holds five exponents and three more in braces; -128 in all of them gives unknown,
  // and an exponent of 8 is out of range like length^8 above.
  const qleng_kmsr force{1, 1, -2, 0, 0, {}}, torque{1, 2, -2, 1, 0, {}}, power{1, 2, -3, 2, 0, {}},
      charge{0, 0, 1, 0, 1, {}}, none{0, 0, 0, 0, 0, {}}, unknown{-128, -128, -128, -128, -128, {-128, -128, -128}},
      tooLarge{0, 8, 0, 0, 0, {}};
  EXPECT_EQ(DimensionFromUnits(force), kForceDimension);
  EXPECT_EQ(DimensionFromUnits(torque), kTorqueDimension);
  EXPECT_EQ(DimensionFromUnits(power), kPowerDimension);
  EXPECT_EQ(DimensionFromUnits(charge), kChargeDimension);
  EXPECT_EQ(DimensionFromUnits(none), kDimensionless);
  EXPECT_EQ(DimensionFromUnits(unknown), kUnknownDimension);
  EXPECT_EQ(DimensionFromUnits(tooLarge), kUnknownDimension);
}

TEST(DimensionCode, CompareLongsOrdersAsUnsigned) {
  EXPECT_EQ(CompareLongs(kMassDimension, kMassDimension), 0);
  EXPECT_EQ(CompareLongs(kLengthDimension, kMassDimension), -1);
  // A negative mass exponent (top field 9..15) sorts after every positive one.
  EXPECT_EQ(CompareLongs(0xF3E00000, 0x7FFFFFFF), 1);
  EXPECT_EQ(CompareLongs(0x7FFFFFFF, kUnknownDimension), -1);
}

}  // namespace
