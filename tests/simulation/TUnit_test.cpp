/*
 * Tests TUnit, which holds a dimension code, a name and the two factors between user values and
 * SI, and TQuantityUnit, which loads such a unit by number for one quantity from resource
 * definitions. MultiplyBy folds one unit raised to a power into another, building the compound
 * name, dimension and factors. The resource tests read damaged and intact definitions and unit
 * systems. They also check the listed systems' twelve quantities against their dimensions.
 */
#include "TUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "UnitResources.h"
#include "UnitTestSupport.h"
#include "ZNException.h"

namespace {

constexpr OSType kTestQuantity = FourCC("tsQ1");

std::unique_ptr<TUnit> MakeUnit(DimensionCode dimension, const char* name, double toSI) {
  auto unit = std::make_unique<TUnit>();
  // Both the factor and its reciprocal are passed, so the unit's two factors multiply to 1.
  unit->Set(dimension, Str255::FromCString(name), 1 / toSI, toSI, Str63());
  return unit;
}

std::string Named(const TUnit& unit) { return unit.fName.Text(); }

TEST(TUnit, MultiplyByBuildsCompoundNamesAndFactors) {
  const auto pForce = MakeUnit(kForceDimension, "lbf", 4.4482216152605), pLength = MakeUnit(kLengthDimension, "ft", 0.3048),
             pTime = MakeUnit(kTimeDimension, "s", 1), pMass = MakeUnit(kMassDimension, "slug", 14.593902937206),
             pTorque = MakeUnit(kEnergyDimension, "N-m", 1), pEmpty = MakeUnit(kLengthDimension, "", 2);
  const TUnit &force = *pForce, &length = *pLength, &time = *pTime, &mass = *pMass, &torque = *pTorque, &empty = *pEmpty;
  struct Case {
    std::vector<std::pair<const TUnit*, int16_t>> parts;
    const char* name;
  } cases[] = {
      {{{&force, 1}, {&length, -1}}, "lbf/ft"},
      {{{&force, 1}, {&length, 1}, {&time, 1}}, "lbf-ft-s"},
      {{{&force, 1}, {&length, 2}, {&mass, -2}}, "lbf-ft^2/slug^2"},
      {{{&force, 1}, {&time, 1}, {&length, -1}}, "lbf-s/ft"},
      {{{&force, 1}, {&length, -1}, {&time, 2}}, "lbf-s^2/ft"},
      {{{&force, 1}, {&length, -1}, {&time, -1}}, "lbf/ft-s"},
      {{{&force, 1}, {&torque, -2}}, "lbf/(N-m)^2"},
      {{{&length, -1}, {&force, 1}}, "lbf/ft"},
      {{{&force, 1}, {&empty, 1}}, "lbf"},
  };
  // Each case starts from a dimensionless unit and multiplies in each part with its power.
  // Positive powers are joined with '-' and negative ones follow '/'. Powers above 1 are written
  // ^n, and a compound part raised to a power is wrapped in parentheses. A negative part given
  // first still lands after '/', and an empty name adds nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TUnit unit;
    // MultiplyBy combines into the existing dimension, so the unit starts from dimensionless
    // rather than the unknown dimension a new unit has.
    unit.fDimension = kDimensionless;
    for (const auto& [part, power] : c.parts) unit.MultiplyBy(*part, power);
    EXPECT_EQ(Named(unit), c.name);
  }

  TUnit stiffness;
  stiffness.fDimension = kDimensionless;
  stiffness.MultiplyBy(force, 1);
  stiffness.MultiplyBy(length, -1);
  // Force over length gives the code the handler names N/m. Its SI factor is 4.4482216152605 /
  // 0.3048, about 14.594, and fToUser is its reciprocal.
  EXPECT_EQ(stiffness.fDimension, 0x10E00000u);
  EXPECT_NEAR(stiffness.fToSI, 4.4482216152605 / 0.3048, 1e-12);
  EXPECT_NEAR(stiffness.fToUser * stiffness.fToSI, 1, 1e-14);
}

TEST(TUnit, ResetAndBaseDimensions) {
  TUnit unit;
  // A new unit has the unknown dimension and factor 1.
  EXPECT_EQ(unit.fDimension, kUnknownDimension);
  EXPECT_EQ(unit.fToSI, 1);
  // A code with a single digit of 1, in any of the eight hex places, is a base dimension. A square
  // such as 0x02000000, a mix, or no dimension is not.
  for (DimensionCode base : {0x10000000u, 0x01000000u, 0x00100000u, 0x00010000u, 0x00001000u, 0x00000100u, 0x00000010u,
                             0x00000001u}) {
    unit.fDimension = base;
    EXPECT_TRUE(unit.IsBaseDimension()) << std::hex << base;
  }
  for (DimensionCode compound : {kVelocityDimension, kChargeDimension, 0x02000000u, kDimensionless}) {
    unit.fDimension = compound;
    EXPECT_FALSE(unit.IsBaseDimension()) << std::hex << compound;
  }
}

TEST(TQuantityUnit, LoadsDefinitionsFromTheResources) {
  TQuantityUnit feet;
  feet.SetQuantity(kDistanceQuantity);
  // Distance unit 5 is the foot, so 0.9144 m converts to 3 ft.
  ASSERT_TRUE(feet.LoadUnit(5, true));
  EXPECT_EQ(feet.fDimension, kLengthDimension);
  EXPECT_STREQ(feet.fName.Text(), "ft");
  EXPECT_EQ(feet.fToSI, 0.3048);
  double value = 0.9144;
  feet.ToUser(value);
  EXPECT_NEAR(value, 3, 1e-15);

  TQuantityUnit degrees;
  degrees.SetQuantity(kRotationQuantity);
  ASSERT_TRUE(degrees.LoadUnit(kDegreesUnitNumber, true));
  // Degrees use exactly pi/180 and its inverse as factors.
  EXPECT_EQ(degrees.fToSI, std::numbers::pi / 180);
  EXPECT_EQ(degrees.fToUser, 180 / std::numbers::pi);
  Str63 longName;
  degrees.GetLongName(longName);
  EXPECT_STREQ(longName.Text(), "degrees");
}

TEST(TQuantityUnit, MissingDefinitions) {
  TQuantityUnit unit;
  unit.SetQuantity(kDistanceQuantity);
  // Loading a missing number with false returns false and clears the unit: its number becomes 0,
  // it is undefined, and its name is empty.
  unit.LoadUnit(1, true);
  EXPECT_FALSE(unit.LoadUnit(60, false));
  EXPECT_EQ(unit.fUnitNumber, 0);
  EXPECT_FALSE(unit.IsDefined());
  Str255 name;
  unit.GetName(name);
  EXPECT_TRUE(name.IsEmpty());

  // With true the same miss throws a ZNException pointer, which the catcher owns and must delete;
  // the number is cleared to 0 here too.
  unit.LoadUnit(1, true);
  try {
    unit.LoadUnit(60, true);
    ADD_FAILURE() << "no failure";
  } catch (ZNException* failure) {
    EXPECT_NE(failure->fError, 0);
    delete failure;
  }
  EXPECT_EQ(unit.fUnitNumber, 0);
}

TEST(TQuantityUnit, NumberZeroAndNegative) {
  TQuantityUnit distance;
  distance.SetQuantity(kDistanceQuantity);
  // Number 0 leaves a base quantity such as distance on its current unit 5. A compound quantity
  // like energy goes to no unit and keeps its dimension.
  distance.LoadUnit(5, true);
  EXPECT_TRUE(distance.LoadUnit(0, true));
  EXPECT_EQ(distance.fUnitNumber, 5) << "a base quantity keeps its unit";

  TQuantityUnit energy;
  energy.SetQuantity(kEnergyQuantity);
  energy.fDimension = kEnergyDimension;
  energy.LoadUnit(1, true);
  EXPECT_TRUE(energy.LoadUnit(0, true));
  EXPECT_EQ(energy.fUnitNumber, 0) << "a compound quantity can have no unit of its own";
  EXPECT_EQ(energy.fDimension, kEnergyDimension);
  // Number -1 is reported by GetChoice as -1 and disabled. GetChoice answers false for any other
  // quantity's code.
  energy.LoadUnit(-1, true);
  int16_t n = 0;
  bool enabled = true;
  EXPECT_TRUE(energy.GetChoice(kEnergyQuantity, n, enabled));
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(energy.GetChoice(kDistanceQuantity, n, enabled));
}

TEST(TQuantityUnit, SelectUnitByName) {
  TQuantityUnit unit;
  unit.SetQuantity(kDistanceQuantity);
  unit.LoadUnit(1, true);
  // A name is matched only for the unit's own quantity, and regardless of letter case: "FEET"
  // finds unit 5.
  EXPECT_FALSE(unit.SelectUnitByName(kMassQuantity, Str255::FromCString("feet")));
  EXPECT_TRUE(unit.SelectUnitByName(kDistanceQuantity, Str255::FromCString("FEET")));
  EXPECT_EQ(unit.fUnitNumber, 5);
  // Every one of the 16 searched numbers loads for distance: a name that none
  // has still keeps the unit held before rather than the last one tried.
  EXPECT_TRUE(unit.SelectUnitByName(kDistanceQuantity, Str255::FromCString("furlongs")));
  EXPECT_EQ(unit.fUnitNumber, 5);
  EXPECT_STREQ(unit.fName.Text(), "ft");
}

TEST(UnitResources, DamagedResourcesCountAsMissing) {
  auto libraries = WithUnitFixtures();
  UnitDefinition definition;
  // Definitions 1 to 3 of the test quantity are damaged and read as missing; 4 is intact, with
  // long name "Test Units" and display name "tu".
  EXPECT_FALSE(ReadUnitDefinition(kTestQuantity, 1, definition)) << "short";
  EXPECT_FALSE(ReadUnitDefinition(kTestQuantity, 2, definition)) << "long name without NUL";
  EXPECT_FALSE(ReadUnitDefinition(kTestQuantity, 3, definition)) << "display name without NUL";
  ASSERT_TRUE(ReadUnitDefinition(kTestQuantity, 4, definition));
  EXPECT_STREQ(definition.longName.Text(), "Test Units");
  EXPECT_STREQ(definition.displayName.Text(), "tu");

  std::vector<UnitSystemEntry> entries;
  // Systems 90, 91 and 93 have a bad count and read as missing. System 92 holds one entry, the
  // test quantity's unit 4.
  EXPECT_FALSE(ReadUnitSystem(90, entries)) << "count beyond the data";
  EXPECT_FALSE(ReadUnitSystem(91, entries)) << "count not in digits";
  EXPECT_FALSE(ReadUnitSystem(93, entries)) << "count cut short";
  ASSERT_TRUE(ReadUnitSystem(92, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].quantity, kTestQuantity);
  EXPECT_EQ(entries[0].unitNumber, 4);

  TQuantityUnit unit;
  unit.SetQuantity(kTestQuantity);
  // LoadUnit reads the same definitions, so 3 fails and 4 loads with factor 2 and inverse 0.5.
  EXPECT_FALSE(unit.LoadUnit(3, false));
  EXPECT_TRUE(unit.LoadUnit(4, false));
  EXPECT_EQ(unit.fToSI, 2);
  EXPECT_EQ(unit.fToUser, 0.5);
}

TEST(UnitResources, EverySystemNamesTheTwelveQuantitiesWithTheirDimensions) {
  const std::pair<OSType, DimensionCode> dimensions[] = {
      {kDistanceQuantity, kLengthDimension}, {kMassQuantity, kMassDimension},       {kTimeQuantity, kTimeDimension},
      {kChargeQuantity, kChargeDimension},   {kRotationQuantity, kAngleDimension}, {kVoltageQuantity, 0x12D0F000},
      {kForceQuantity, kForceDimension},     {kEnergyQuantity, kEnergyDimension},  {kPowerQuantity, kPowerDimension},
      {kFrequencyQuantity, kFrequencyDimension}, {kSpeedQuantity, kVelocityDimension},
      {kRotationRateQuantity, kAngularVelocityDimension}};
  // Each of these systems lists the same twelve quantities in the same order with the dimensions
  // above. Entries with a unit number of 0 or less are not checked against a definition; the
  // others must load with a matching dimension.
  for (int16_t system : {1, 2, 4, 5, 7, 8, 9}) {
    SCOPED_TRACE(system);
    std::vector<UnitSystemEntry> entries;
    ASSERT_TRUE(ReadUnitSystem(system, entries));
    ASSERT_EQ(entries.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(entries[i].quantity, dimensions[i].first);
      EXPECT_EQ(entries[i].dimension, dimensions[i].second);
      UnitDefinition definition;
      if (entries[i].unitNumber > 0) {
        EXPECT_TRUE(ReadUnitDefinition(entries[i].quantity, entries[i].unitNumber, definition));
        EXPECT_EQ(definition.dimension, entries[i].dimension);
      }
    }
  }
}

}  // namespace
