/*
 * Tests the slot constraint in a fixture world, where Box makes a 4 by 2 rectangle body and SlotOn
 * puts a slot on a body through one point whose local angle sets the slot's direction. The tests
 * check the slot line's two ends against the body's box, the snapping of attached pins onto that
 * line, and how the menu command, goal items and reference body change as a pin and the lock are
 * added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ConstraintFixture.h"
#include "TConstraintGoal.h"
#include "TRectangle.h"
#include "TSlot.h"

class Slots : public ConstraintWorld {
protected:
  // SetSize comes before ComputeBoundingRadius so that the radius is computed from the 4 by 2
  // size.
  TRectangle* Box(int16_t number) {
    auto* r = Make<TRectangle>(number);
    r->SetSize({4, 2});
    r->ComputeBoundingRadius();
    return r;
  }
  // The slot's point takes the number after the slot's, so a slot numbered 20 uses point 21.
  TSlot* SlotOn(TMass* body, double angle, int16_t number = 20) {
    TPoint* p = PointOn(body, static_cast<int16_t>(number + 1));
    p->SetLocalPose({0, 0, angle});
    return Join<TSlot>(number, {p});
  }
};

// The line is cut at the pair of sides it crosses more steeply.
TEST_F(Slots, TheSlotSpansTheBodysBoxAlongItsDirection) {
  const double t30 = std::tan(std::numbers::pi / 6);
  const struct {
    double degrees;
    Vector2D first, second;
  } cases[] = {
      {0, {2, 0}, {-2, 0}},
      {30, {2, 2 * t30}, {-2, -2 * t30}},
      {90, {0, 1}, {0, -1}},
  };
  // Slot n, point n + 1 and box n + 5 give 20, 21 and 25, then 30, 31 and 35, then 40, 41 and 45,
  // so no number repeats across the cases.
  int16_t number = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    TSlot* slot = SlotOn(Box(static_cast<int16_t>(number + 5)), c.degrees * std::numbers::pi / 180, number);
    number = static_cast<int16_t>(number + 10);
    Vector2D first, second;
    slot->ComputeEnds(first, second);
    // The ends may come back in either order. Because each expected second end is minus the first,
    // negating both ends is the same as swapping them. At 90 degrees a first end of (0, -1) gives
    // -1 * 1 < 0, so the sign is -1 and it compares as (0, 1).
    const double sign = first.y * c.first.y < 0 || first.x * c.first.x < 0 ? -1 : 1;
    EXPECT_NEAR(first.x * sign, c.first.x, 1e-9);
    EXPECT_NEAR(first.y * sign, c.first.y, 1e-9);
    EXPECT_NEAR(second.x * sign, c.second.x, 1e-9);
    EXPECT_NEAR(second.y * sign, c.second.y, 1e-9);
  }
}

// Pins go onto the slot line at the nearest multiple of the step, on either side.
TEST_F(Slots, PinsAlignToTheSnappingStep) {
  // On a slot at angle 0 through the origin, each pin keeps only x, snapped to the nearest 0.5:
  // -1.3 goes to -1.5, -0.2 goes to 0 and 0.9 goes to 1.0, and y becomes 0.
  world->gridStep = 0.5;
  TSlot* slot = SlotOn(background, 0);
  TPoint* far = PointOn(background, 2, -1.3, 0.2);
  TPoint* near = PointOn(background, 3, -0.2, -0.1);
  TPoint* ahead = PointOn(background, 4, 0.9, 0);
  for (TPoint* p : {far, near, ahead}) slot->AttachPoint(p);
  slot->AssemblePoints(0, nullptr);
  const std::pair<TPoint*, double> expected[] = {{far, -1.5}, {near, 0}, {ahead, 1.0}};
  for (const auto& [pin, x] : expected) {
    Vector2D at;
    pin->GetPosition(at);
    EXPECT_NEAR(at.x, x, 1e-12);
    EXPECT_NEAR(at.y, 0, 1e-12);
  }
}

TEST_F(Slots, ToolNumbersAndEngineItemsFollowThePinsAndTheLock) {
  TSlot* slot = SlotOn(background, 0);
  ItemLogWriter writer;
  // With no pin the slot writes one goal item and adds no solver goals. After a pin is attached
  // and the lock is set it writes two items, with fThird 1 and 2.
  EXPECT_EQ(slot->GetMenuCommand(), 2536);
  slot->WriteTag(tagEngConstraint, writer);
  EXPECT_EQ(slot->GoalItemCount(), 1);
  int16_t skip = 0;
  EXPECT_EQ(slot->AddSolverGoals(nullptr, 0, skip), nullptr);
  slot->AttachPoint(PointOn(Circle(5, 0, 0), 6));
  EXPECT_EQ(slot->GetMenuCommand(), 2538);
  slot->SetBoolProperty(kLockCode, 1);
  EXPECT_EQ(slot->GetMenuCommand(), 2539);
  slot->WriteTag(tagEngConstraint, writer);
  ASSERT_EQ(slot->GoalItemCount(), 2);
  EXPECT_EQ(slot->GoalAt(1)->fThird, 1);
  EXPECT_EQ(slot->GoalAt(2)->fThird, 2);
  // The reference body is the background that the slot's own point sits on, not the pinned circle.
  EXPECT_EQ(slot->GetReferenceBody(), background);
}
