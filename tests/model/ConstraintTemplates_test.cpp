// The object templates of the constraint tools, read from the resource
// library into a world with its background: each makes its kind with the
// values the tools rely on, attached to the template's points.
#include <gtest/gtest.h>

#include <cmath>

#include "ConstraintFixture.h"
#include "ObjectSets.h"
#include "TDamperBase.h"
#include "TLRope.h"
#include "TPin.h"
#include "TPiston.h"
#include "TRRope.h"
#include "TSlot.h"
#include "TSpringBase.h"

class ConstraintTemplates : public ConstraintWorld {
protected:
  // All body and constraint classes are registered before any template is read, so every class a
  // template names can be made.
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // The template's main object, once read into the world.
  template <class T>
  T* Load(int16_t number) {
    // The template's objects are read into the world, and its first target link is taken as the
    // main object. When the reader is missing or the main object is not of class T, Load returns
    // null after recording a failure, and the caller's ASSERT_NE then stops the test.
    TObjectReader* reader = LoadTemplateObjects(number, world, nullptr, nullptr);
    EXPECT_NE(reader, nullptr) << number;
    if (!reader) return nullptr;
    TLink* main = reader->GetTargetLink(0);
    reader->FinishAndFree(nullptr);
    EXPECT_NE(main, nullptr) << number;
    EXPECT_TRUE(main && main->IsMemberClass(T::kClassId)) << number;
    return main && main->IsMemberClass(T::kClassId) ? static_cast<T*>(main) : nullptr;
  }
  std::string NameOf(TLink* link) {
    Str255 name;
    int16_t enabled = 1;
    link->GetStringProperty(FourCC("name"), name, enabled);
    // Exactly Length characters of the name are copied.
    return std::string(name.Text(), static_cast<size_t>(name.Length()));
  }
};

TEST_F(ConstraintTemplates, RopesRodsAndTheHinge) {
  const struct {
    int16_t number;
    int32_t type;
    int32_t points;
  } ropes[] = {{2501, TLRope::kSeparator, 2}, {2504, TLRope::kRod, 2}, {2508, TLRope::kRope, 2}, {2514, TLRope::kRope, 0}};
  for (const auto& r : ropes) {
    SCOPED_TRACE(r.number);
    auto* rope = Load<TLRope>(r.number);
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->GetType(), r.type);
    EXPECT_EQ(rope->PointCount(), r.points);
    EXPECT_EQ(rope->GetValue()->GetValue(), 1.0);
    EXPECT_TRUE(rope->IsAlwaysActive());
    // The pulley system's tool number comes with its third point.
    EXPECT_EQ(rope->GetMenuCommand(), r.number == 2514 ? 2508 : r.number);
  }
  // The hinge's maximum is a constant infinity rather than a formula, so only its minimum of 1
  // limits it.
  auto* hinge = Load<TRRope>(2515);
  ASSERT_NE(hinge, nullptr);
  EXPECT_EQ(hinge->GetMinimum()->GetValue(), 1.0);
  EXPECT_TRUE(std::isinf(hinge->GetMaximum()->GetValue()));
  EXPECT_FALSE(hinge->GetMaximum()->IsFormula());
  EXPECT_TRUE(hinge->IsRotational());
}

TEST_F(ConstraintTemplates, SpringsAndDampers) {
  auto* spring = Load<TLSpring>(2509);
  ASSERT_NE(spring, nullptr);
  EXPECT_EQ(spring->GetValue()->GetValue(), 50);
  EXPECT_EQ(spring->GetExponent(), 1);
  EXPECT_EQ(spring->PointCount(), 2);
  EXPECT_TRUE(spring->GetSpringDamping()->IsZeroConstant());
  // The rotational spring and the rotational damper come locked, and the spring shows the locked
  // spring icon.
  auto* rotational = Load<TRSpring>(2518);
  ASSERT_NE(rotational, nullptr);
  EXPECT_EQ(rotational->IsLocked(), 1);
  EXPECT_STREQ(rotational->GetJointIcon(), "RLockSpringCnstrIcon");
  EXPECT_EQ(rotational->GetValue()->GetValue(), 10);
  auto* damper = Load<TLDamper>(2516);
  ASSERT_NE(damper, nullptr);
  EXPECT_EQ(damper->GetValue()->GetValue(), 1.0);
  auto* rotDamper = Load<TRDamper>(2517);
  ASSERT_NE(rotDamper, nullptr);
  EXPECT_EQ(rotDamper->IsLocked(), 1);
  auto* both = Load<TLDampSpring>(2543);
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->DampingInUse()->GetValue(), 1.0);
  auto* rotBoth = Load<TRDampSpring>(2544);
  ASSERT_NE(rotBoth, nullptr);
  EXPECT_EQ(rotBoth->GetSpringDamping()->GetValue(), 1.0);
}

TEST_F(ConstraintTemplates, SlotsPistonsAndPins) {
  const struct {
    int16_t number;
    int32_t points;
    int16_t locked;
    double angle;
  } slots[] = {{2536, 1, 0, 0}, {2545, 1, 0, 1.5707963267948966}, {2538, 2, 0, 0}, {2539, 2, 1, 0}};
  for (const auto& s : slots) {
    SCOPED_TRACE(s.number);
    auto* slot = Load<TSlot>(s.number);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->PointCount(), s.points);
    EXPECT_EQ(slot->IsLocked(), s.locked);
    EXPECT_DOUBLE_EQ(slot->GetSlotAngle(), s.angle);
    EXPECT_EQ(slot->GetMenuCommand(), s.number == 2545 ? 2536 : s.number);
  }
  auto* actuator = Load<TLPiston>(2512);
  ASSERT_NE(actuator, nullptr);
  EXPECT_EQ(actuator->GetDriveKind(), TPiston::kForce);
  EXPECT_FALSE(actuator->HasLimit());
  auto* motor = Load<TRPiston>(2513);
  ASSERT_NE(motor, nullptr);
  EXPECT_EQ(motor->GetDriveKind(), TPiston::kVelocity);
  EXPECT_EQ(motor->IsLocked(), 1);
  // 2523 is the square pin. The pins 2524 and 2529 are not square, and each has two points.
  auto* rigid = Load<TPin>(2523);
  ASSERT_NE(rigid, nullptr);
  EXPECT_TRUE(rigid->IsSquare());
  EXPECT_EQ(rigid->GetMenuCommand(), 2523);
  for (int16_t number : {2524, 2529}) {
    auto* pin = Load<TPin>(number);
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(pin->IsSquare());
    EXPECT_EQ(pin->PointCount(), 2);
  }
}
