/*
 * Tests TUnitHandler, which maps dimension codes to unit names and to factors between SI and the
 * user's units. HandlerOnSystem sets a handler on a unit system, which loads a quantity unit for
 * each quantity. For other dimensions the handler builds compound units from those parts and keeps
 * each one once built. The tests cover the English and SI names and factors of compound units, how
 * composition picks its parts, angle wrapping, number formatting, switching systems, the
 * application-wide handler and the notifications sent to linked objects.
 */
#include "TUnitHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "UnitTestSupport.h"
#include "ZNException.h"

namespace {

// Well-known sizes of one foot in meters, one pound-force in newtons, one slug in kilograms and
// one degree in radians, used to build the expected English factors.
constexpr double kFoot = 0.3048, kPoundForce = 4.4482216152605, kSlug = 14.593902937206,
                 kDegree = std::numbers::pi / 180;

std::string UnitName(TUnitHandler& handler, DimensionCode dimension) {
  Str255 name;
  handler.GetUnitName(dimension, name);
  return name.Text();
}

TEST(TUnitHandler, SpecialCompoundUnitsInSIAndEnglish) {
  // Each row gives a dimension, its SI and English names, and how much one English unit is worth
  // in SI. For lbf/ft that is 4.4482216152605 / 0.3048, about 14.594.
  struct Case {
    DimensionCode dimension;
    const char* si;
    const char* english;
    double englishToSI;
  } cases[] = {
      {0x10E00000, "N/m", "lbf/ft", kPoundForce / kFoot},
      {0x1FE00000, "N/m^2", "lbf/ft^2", kPoundForce / (kFoot * kFoot)},
      {0x1EE00000, "N/m^3", "lbf/ft^3", kPoundForce / (kFoot * kFoot * kFoot)},
      {0x10F00000, "N-s/m", "lbf-s/ft", kPoundForce / kFoot},
      {0x1F000000, "N-s^2/m^2", "lbf-s^2/ft^2", kPoundForce / (kFoot * kFoot)},
      {0x1E100000, "N-s^3/m^3", "lbf-s^3/ft^3", kPoundForce / (kFoot * kFoot * kFoot)},
      {kTorqueDimension, "N-m", "lbf-ft", kPoundForce * kFoot},
      {0x12E20000, "J", "lbf-ft", kPoundForce * kFoot},
      {0x13E00000, "N-m^2", "lbf-ft^2", kPoundForce * kFoot * kFoot},
      {0x12EF0000, "N-m/rad", "lbf-ft/deg", kPoundForce * kFoot / kDegree},
      {0x12EE0000, "N-m/rad^2", "lbf-ft/deg^2", kPoundForce * kFoot / (kDegree * kDegree)},
      {0x12FF0000, "N-m-s/rad", "lbf-ft-s/deg", kPoundForce * kFoot / kDegree},
      {0x120E0000, "N-m-s^2/rad^2", "lbf-ft-s^2/deg^2", kPoundForce * kFoot / (kDegree * kDegree)},
      {0x121D0000, "N-m-s^3/rad^3", "lbf-ft-s^3/deg^3", kPoundForce * kFoot / (kDegree * kDegree * kDegree)},
      {0x13C0E000, "N-m^2/C^2", "lbf-ft^2/C^2", kPoundForce * kFoot * kFoot},
      {0xF3E00000, "N-m^2/kg^2", "lbf-ft^2/slug^2", kPoundForce * kFoot * kFoot / (kSlug * kSlug)},
  };
  auto si = HandlerOnSystem(kSIRadians), english = HandlerOnSystem(kEnglishSlugs);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.si);
    EXPECT_EQ(UnitName(*si, c.dimension), c.si);
    // In SI radians, each of these compounds converts with factor 1.
    EXPECT_NEAR(si->ToSIFactor(c.dimension), 1, 1e-15);
    EXPECT_EQ(UnitName(*english, c.dimension), c.english);
    // Compared as a ratio to 1 so the tolerance is relative; the factors span many orders of
    // magnitude, up to the deg^3 rows.
    EXPECT_NEAR(english->ToSIFactor(c.dimension) / c.englishToSI, 1, 1e-14);
    // For each row, ToUserFactor must be the reciprocal of ToSIFactor.
    EXPECT_NEAR(english->ToSIFactor(c.dimension) * english->ToUserFactor(c.dimension), 1, 1e-14);
    const TUnit* unit = english->FindUnit(c.dimension);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->fDimension, c.dimension);
    // The second lookup must return the same pointer, so FindUnit keeps what it builds and finds
    // it again instead of composing a new unit.
    EXPECT_EQ(english->FindUnit(c.dimension), unit) << "made once, then found among the derived units";
  }
}

TEST(TUnitHandler, FindsQuantityUnitsAndComposesOthers) {
  auto english = HandlerOnSystem(kEnglishPounds);
  // kEnglishPounds gives lb for mass. ft/s, ft/s^2 and deg/s are built from the distance, time and
  // rotation units, while energy gets lbf-ft.
  EXPECT_EQ(UnitName(*english, kLengthDimension), "ft");
  EXPECT_EQ(UnitName(*english, kMassDimension), "lb");
  EXPECT_EQ(UnitName(*english, kVelocityDimension), "ft/s");
  EXPECT_EQ(UnitName(*english, kAccelerationDimension), "ft/s^2");
  EXPECT_EQ(UnitName(*english, kAngularVelocityDimension), "deg/s");
  EXPECT_EQ(UnitName(*english, kEnergyDimension), "lbf-ft");
  EXPECT_EQ(UnitName(*english, kMomentOfInertiaDimension), "ft^2-lb") << "the closest part first";
  // Acceleration converts by the foot's factor alone, because each second contributes a factor of
  // 1.
  EXPECT_NEAR(english->ToSIFactor(kAccelerationDimension), kFoot, 1e-15);

  // Neither dimensionless nor unknown has a unit: FindUnit gives null and both factors are exactly
  // 1.
  for (DimensionCode none : {kDimensionless, kUnknownDimension}) {
    EXPECT_EQ(english->FindUnit(none), nullptr);
    EXPECT_EQ(english->ToSIFactor(none), 1);
    EXPECT_EQ(english->ToUserFactor(none), 1);
  }
  // Current to the power 7 has no unit to build it from.
  EXPECT_EQ(english->FindUnit(0x00007000), nullptr);
  // With no unit found, ConvertToSI leaves the value unchanged rather than failing.
  double value = 2;
  english->ConvertToSI(0x00007000, value);
  EXPECT_EQ(value, 2);
}

TEST(TUnitHandler, ComposingAvoidsFrequencyAndEnergy) {
  // Built by hand with IUnitHandler plus five quantity units. Each is loaded as unit 1 with true,
  // so a missing definition raises a failure.
  TUnitHandler handler;
  handler.IUnitHandler();
  // Hertz comes first in the order, where it would be the best candidate.
  const std::pair<OSType, int16_t> units[] = {{kFrequencyQuantity, 1}, {kEnergyQuantity, 1}, {kTimeQuantity, 1},
                                              {kForceQuantity, 1}, {kDistanceQuantity, 1}};
  for (const auto& [code, number] : units) {
    auto* unit = new TQuantityUnit;
    unit->SetQuantity(code);
    unit->LoadUnit(number, true);
    handler.AddQuantityUnit(unit);
  }
  // Frequency itself is named Hz, but its square comes out as /s^2 and another compound as N/s.
  // Composition passes over Hz and energy and uses time and force instead.
  EXPECT_EQ(UnitName(handler, kFrequencyDimension), "Hz");
  EXPECT_EQ(UnitName(handler, 0x00E00000), "/s^2");
  EXPECT_EQ(UnitName(handler, 0x11D00000), "N/s");
  // Torque is still named N-m even though ComposeUnit returns null for it, so that name does not
  // come from composition.
  EXPECT_EQ(UnitName(handler, kTorqueDimension), "N-m");
  EXPECT_EQ(handler.ComposeUnit(kTorqueDimension), nullptr) << "the marker comes from no unit but energy";
}

TEST(TUnitHandler, AnglesWrapOnlyAsAngles) {
  // 3π/2 radians is 270 degrees. With wrapping on, the angle comes out as -90, while an angular
  // velocity of the same size stays 270.
  auto handler = HandlerOnSystem(kSIDegrees);
  double angle = 3 * std::numbers::pi / 2;
  handler->SetWrapAngles(true);
  handler->ConvertToUser(kAngleDimension, angle);
  EXPECT_NEAR(angle, -90, 1e-12);

  double rate = 3 * std::numbers::pi / 2;
  handler->ConvertToUser(kAngularVelocityDimension, rate);
  EXPECT_NEAR(rate, 270, 1e-12);

  // With wrapping off the angle stays 270, and ConvertToSI takes it back to 3π/2.
  handler->SetWrapAngles(false);
  angle = 3 * std::numbers::pi / 2;
  handler->ConvertToUser(kAngleDimension, angle);
  EXPECT_NEAR(angle, 270, 1e-12);
  handler->ConvertToSI(kAngleDimension, angle);
  EXPECT_NEAR(angle, 3 * std::numbers::pi / 2, 1e-15);
}

TEST(TUnitHandler, FormatValue) {
  auto handler = HandlerOnSystem(kSIRadians);
  struct Case {
    int16_t format, digits, maximum;
    double value;
    const char* text;
  } cases[] = {
      {kAutomaticFormat, 3, 10, 12345.678, "1.235e+04"},
      {kAutomaticFormat, 3, 10, 0.5, "0.500"},
      {kAutomaticFormat, 3, 1, 0.5, "0.5"},
      {kFixedFormat, 2, 10, 3.14159, "3.14"},
      {kExponentialFormat, 2, 10, 1234.5, "1.23e+03"},
      {kFixedFormat, -5, 10, 2.5, "2"},
      // Digits beyond what a double holds are cut to 17.
      {kFixedFormat, 400, 400, 0.5, "0.50000000000000000"},
      // A fixed text longer than a string holds falls back to exponential.
      {kFixedFormat, 2, 10, 1e300, "1.00e+300"},
  };
  // The number format and digits apply to later FormatValue calls, so each row sets both first.
  // Negative digits give no decimals, so 2.5 prints as 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    handler->SetNumberFormat(c.format);
    Str255 text;
    handler->SetDigits(c.digits);
    handler->FormatValue(kDimensionless, c.maximum, c.value, text);
    EXPECT_STREQ(text.Text(), c.text);
  }
  // FieldWidth follows the last digits set, 2, and adds 4.
  EXPECT_EQ(handler->FieldWidth(), 2 + 4);
}

TEST(TUnitHandler, UnitSystems) {
  auto handler = HandlerOnSystem(kSIDegrees);
  // SI degrees names angles "deg" and holds rotation unit number 3.
  EXPECT_EQ(handler->GetUnitSystem(), kSIDegrees);
  EXPECT_EQ(UnitName(*handler, kAngleDimension), "deg");
  EXPECT_EQ(handler->QuantityUnitOf(kRotationQuantity)->fUnitNumber, 3);

  // A system without resource only sets the number to 0.
  handler->SetUnitSystem(33);
  // Only the number becomes 0; angles still read "deg", so the units held before are kept.
  EXPECT_EQ(handler->GetUnitSystem(), 0);
  EXPECT_EQ(UnitName(*handler, kAngleDimension), "deg");

  // CGS replaces the units: cm, dyn, and the compound cm/s.
  handler->SetUnitSystem(kCGS);
  EXPECT_EQ(UnitName(*handler, kLengthDimension), "cm");
  EXPECT_EQ(UnitName(*handler, kForceDimension), "dyn");
  EXPECT_EQ(UnitName(*handler, kVelocityDimension), "cm/s");
  Str63 longName;
  // Long names are looked up per unit number: distance unit 2 is "centimeters", and unit 1 gives
  // an empty name.
  handler->LongNameOfUnit(kDistanceQuantity, 2, longName);
  EXPECT_STREQ(longName.Text(), "centimeters");
  handler->LongNameOfUnit(kDistanceQuantity, 1, longName);
  EXPECT_TRUE(longName.IsEmpty());
}

TEST(TUnitHandler, ChoosingOneUnitMakesTheSystemCustomAndRebuildsCompounds) {
  auto handler = HandlerOnSystem(kSIRadians);
  EXPECT_EQ(UnitName(*handler, 0x10E00000), "N/m");
  // Choosing one unit by name drops the system to 0 and rebuilds the cached compound, so N/m
  // becomes N/ft and speed converts to user units by 1/0.3048.
  handler->SelectUnitByName(kDistanceQuantity, Str255::FromCString("Feet"));
  EXPECT_EQ(handler->GetUnitSystem(), 0);
  EXPECT_EQ(UnitName(*handler, 0x10E00000), "N/ft");
  EXPECT_NEAR(handler->ToUserFactor(kVelocityDimension), 1 / kFoot, 1e-12);
}

TEST(TUnitHandler, ApplicationHandlerUsesSIRadians) {
  // RegisterUnitHandler creates the application's handler, a TDefaultUnitHandler on SI radians.
  // DisposeUnitHandler removes it, so ApplicationUnitHandler returns null afterwards.
  RegisterUnitHandler();
  ASSERT_NE(ApplicationUnitHandler(), nullptr);
  EXPECT_TRUE(IsMemberOfClass(ApplicationUnitHandler(), TDefaultUnitHandler::kClassId));
  EXPECT_EQ(ApplicationUnitHandler()->GetUnitSystem(), kSIRadians);
  EXPECT_EQ(UnitName(*ApplicationUnitHandler(), kLengthDimension), "m");
  DisposeUnitHandler();
  EXPECT_EQ(ApplicationUnitHandler(), nullptr);
}

// An object that counts the handler's notifications.
class NotedLink : public TLink {
public:
  void UnitsChanged() override { ++units; }
  void FormatChanged() override { ++formats; }
  int units = 0, formats = 0;
};

TEST(TUnitHandler, FormatChangesTellTheLinkedObjects) {
  auto handler = HandlerOnSystem(kSIRadians);
  NotedLink meter;
  handler->Connect(&meter);
  // The number format, angle wrapping and the "  ##" digits property each count as a format
  // change, three in all, and none counts as a unit change. Changing the system sends one unit
  // change.
  handler->SetNumberFormat(2);
  handler->SetWrapAngles(true);
  handler->SetShortProperty(FourCC("  ##"), 5);
  EXPECT_EQ(meter.formats, 3);
  EXPECT_EQ(meter.units, 0);
  handler->SetUnitSystem(kCGS);
  EXPECT_EQ(meter.units, 1);
  // Disconnected before the test ends because meter, declared after the handler, is destroyed
  // first.
  handler->Disconnect(&meter);
}

}  // namespace
