/*
 * Tests linear and rotary pistons joined between a point on a circle body and a background point
 * set a given distance along x. They check which goal items each piston writes for its drive and
 * limit, the dimension of its coefficient, and how a position drive takes its value from the
 * current length. They also check how, after a record read under the older tag, each adjustment
 * folds the length's offset into the value's formula.
 */
#include <gtest/gtest.h>

#include <string>

#include "ModelDoubles.h"
#include "ConstraintFixture.h"
#include "TConstraintGoal.h"
#include "TPiston.h"

class Pistons : public ConstraintWorld {
protected:
  template <class T>
  T* Between(double distance) {
    // Body 1 sits at the origin. Point 2 is on it and point 3 is on the background at (distance,
    // 0), and the two are joined as constraint 5.
    auto* body = Circle(1, 0, 0);
    return Join<T>(5, {PointOn(body, 2), PointOn(background, 3, distance, 0)});
  }
  int32_t GoalsWritten(TConstraint* c) {
    // The goal count is read after the constraint's record has been written.
    ItemLogWriter writer;
    c->WriteTag(tagEngConstraint, writer);
    return c->GoalItemCount();
  }
  // Reads the record under the older format's tag, which marks the value for adjustment.
  void ReadOldRecord(TPiston* p) {
    ItemLogWriter writer;
    p->WriteUIRecord(writer);
    // The older tag heads the record so that ReadTag takes the items as the older format, and the
    // value is marked for adjustment.
    std::vector<LogItem> items{LogItem{tagUIPiston25, 'T', tagUIPiston25}};
    items.insert(items.end(), writer.items.begin(), writer.items.end());
    ItemLogReader reader(items);
    reader.ReadInto(p);
  }
};

TEST_F(Pistons, DriveAndLimitItems) {
  TLPiston* p = Between<TLPiston>(1);
  EXPECT_TRUE(p->HasLimit());
  EXPECT_EQ(GoalsWritten(p), 2);
  EXPECT_EQ(p->GoalAt(2)->fFirst, TPiston::kVelocity);
  EXPECT_EQ(p->GoalAt(2)->fSecond, 2);
  // With the limit kind set to -1, one goal item is left and the limit property answers nullptr.
  p->SetPopupProperty(kLimitKindCode, -1);
  EXPECT_EQ(GoalsWritten(p), 1);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 1;
  EXPECT_EQ(p->GetNumberProperty(kLimitCode, lo, hi, dimension, enabled), nullptr);
  TRPiston* motor = Between<TRPiston>(1);
  motor->SetPopupProperty(kDriveKindCode, TPiston::kVelocity);
  GoalsWritten(motor);
  EXPECT_EQ(motor->GoalAt(1)->fFirst, TPiston::kVelocity);
  EXPECT_EQ(motor->GoalAt(1)->fThird, 2);
  EXPECT_EQ(motor->GetCoefficientDimension(), 0x00F10000u);
}

TEST_F(Pistons, APositionDriveTakesTheCurrentLength) {
  TLPiston* p = Between<TLPiston>(1.5);
  p->SetPopupProperty(kDriveKindCode, TPiston::kPosition);
  EXPECT_DOUBLE_EQ(p->GetValue()->GetValue(), 1.5);
  EXPECT_EQ(p->GetCoefficientDimension(), 0x01000000u);
}

// Each adjustment folds its offset into the one already there.
TEST_F(Pistons, AdjustmentsAfterAnOlderReadFoldTheirOffsets) {
  // Trace: L0 is cached at 1.0 against a length of 1.5, giving "+0.5". The next read caches 1.25
  // and adds 0.25 to 0.5, giving 0.75. A constant 1.25 becomes 1.5 outright, and no adjustment
  // stays pending.
  TLPiston* p = Between<TLPiston>(1.5);
  p->SetPopupProperty(kDriveKindCode, TPiston::kPosition);
  p->GetValue()->SetFormulaText(Str255::FromCString("L0"));
  p->GetValue()->SetCachedValue(1.0);
  ReadOldRecord(p);
  p->GetValue()->SetCachedValue(1.0);
  p->AdjustValueToCurrent();
  EXPECT_EQ(TextOf(*p->GetValue()), "(L0)+0.5");
  ReadOldRecord(p);
  p->GetValue()->SetCachedValue(1.25);
  p->AdjustValueToCurrent();
  EXPECT_EQ(TextOf(*p->GetValue()), "(L0)+0.75");
  ReadOldRecord(p);
  p->GetValue()->SetConstant(1.25);
  p->AdjustValueToCurrent();
  EXPECT_DOUBLE_EQ(p->GetValue()->GetValue(), 1.5);
  EXPECT_FALSE(p->AdjustmentPending());
}
