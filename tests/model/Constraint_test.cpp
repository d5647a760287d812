/*
 * Tests constraints: attaching and detaching points, the activity choices and their formula, the
 * engine record as written and read through item logs, and the goal item count as the goals are
 * rebuilt, joined and split. EngineRecord builds a tagEngConstraint record with chosen point and
 * goal counts, and ReadFailure feeds a sequence of items to a reader and returns the failure code.
 * OneGoalJoint numbers each of its class goals, so tests can tell class goals apart from goals
 * read from a record. Make, Circle, PointOn and Join come from the ConstraintWorld fixture.
 */
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "TConstraintGoal.h"
#include "TCustomConstraint.h"
#include "TJointCnstr.h"
#include "TUICnstr.h"

namespace {

// A joint whose class contributes one goal item, as the base does.
class OneGoalJoint : public TJointCnstr {
public:
  int16_t GetUITag() const override { return 5230; }
  // Goal indices run from 1 to GoalCount; an index for which ClassGoal returns null is skipped,
  // and every other goal gets 1 as its first number and its index as its second.
  void FillGoals() override {
    for (int32_t i = 1; i <= GoalCount(); ++i)
      if (TConstraintGoal* goal = ClassGoal(i)) goal->SetNumbers(1, static_cast<uint8_t>(i));
  }
};

// Short items carry their value in the integer field; double items carry it in number, which is
// set after construction.
LogItem ShortItem(int32_t v) { return LogItem{0, 'S', v}; }
LogItem DoubleItem(double v) {
  LogItem i{0, 'D'};
  i.number = v;
  return i;
}

// Record 1310 with the counts given and one constant goal value per goal item.
std::vector<LogItem> EngineRecord(int32_t points, int32_t goals) {
  // The layout matches what WriteTag emits in ARecordWithoutPointsWritesTheSharedZeroAngle, except
  // for the constants 1 and 0.5; the point count is the last short before the point numbers.
  std::vector<LogItem> items{LogItem{tagEngConstraint, 'T', tagEngConstraint},
                             ShortItem(-1),
                             ShortItem(1), DoubleItem(0),
                             ShortItem(1), DoubleItem(1),
                             ShortItem(0),
                             ShortItem(-1),
                             ShortItem(1), DoubleItem(0.5),
                             ShortItem(points)};
  // Point references are numbered 10, 11 and so on, so EngineRecord(2, 0) names objects 10 and 11.
  for (int32_t i = 0; i < points; ++i) items.push_back(ShortItem(10 + i));
  items.push_back(ShortItem(goals));
  // Each goal item has five values, the last being the constant i + 0.25; goal i = 1 therefore
  // carries 1.25, the value checked after reading.
  for (int32_t i = 0; i < goals; ++i)
    for (const LogItem& item : {ShortItem(1), ShortItem(0), ShortItem(i), ShortItem(1), DoubleItem(i + 0.25)})
      items.push_back(item);
  return items;
}

// The items are taken by value and moved into the reader; the lambda runs the read so that
// FailureOf can catch the failure and return its code.
int16_t ReadFailure(TLink* object, std::vector<LogItem> items) {
  ItemLogReader reader(std::move(items));
  return FailureOf([&] { reader.ReadInto(object); });
}

}  // namespace

class Constraints : public ConstraintWorld {};

// Attaching a twice still leaves two points. The points at (0, 0) and (3, 4) make a 3-4-5
// triangle, so the current length is 5.
TEST_F(Constraints, PointsAttachOnceAndTheBasePointMovesOnWhenRemoved) {
  auto* c = Make<TCustomConstraint>(5);
  auto* body = Circle(1, 0, 0);
  TPoint* a = PointOn(body, 2);
  TPoint* b = PointOn(body, 3, 3, 4);
  c->AttachPoint(a);
  c->AttachPoint(a);
  c->AttachPoint(b);
  EXPECT_EQ(c->PointCount(), 2);
  EXPECT_EQ(c->GetBasePoint(), a);
  EXPECT_TRUE(a->GetAttached()->Contains(c));
  double length = 0;
  c->CurrentLength(length);
  EXPECT_DOUBLE_EQ(length, 5);
  c->DetachPoint(PointOn(body, 4));  // never attached: nothing changes
  c->DetachPoint(a);
  EXPECT_EQ(c->GetBasePoint(), b);
  EXPECT_FALSE(a->GetAttached()->Contains(c));
  // Once the last point is detached, base and top are both null, and the span, which was set to
  // (1, 1) beforehand, is reset to zero along with the length.
  c->DetachPoint(b);
  EXPECT_EQ(c->GetBasePoint(), nullptr);
  EXPECT_EQ(c->GetTopPoint(), nullptr);
  Vector2D span{1, 1};
  c->GetSpan(span);
  c->CurrentLength(length);
  EXPECT_EQ(span.x, 0);
  EXPECT_EQ(length, 0);
}

// Choosing "always" stores the constant 1, which reads back as "always";
// a formula reads as "when".
TEST_F(Constraints, ActivityChoicesAndProperties) {
  auto* c = Make<OneGoalJoint>(5);
  int16_t selected = 0, enabled = 1;
  c->SetChoiceProperty(kActiveWhenCode);
  EXPECT_TRUE(c->GetActiveValue()->IsFormula());
  c->GetChoiceProperty(kActiveWhenCode, selected, enabled);
  EXPECT_EQ(selected, 1);
  c->SetChoiceProperty(kAlwaysActiveCode);
  EXPECT_FALSE(c->GetActiveValue()->IsFormula());
  EXPECT_EQ(c->GetActiveValue()->GetValue(), 1.0);
  c->GetChoiceProperty(kAlwaysActiveCode, selected, enabled);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(c->IsAlwaysActive());

  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  enabled = 1;
  // While the activity is the constant "always", the formula property returns no value and clears
  // enabled.
  EXPECT_EQ(c->GetNumberProperty(kActiveFormulaCode, lo, hi, dimension, enabled), nullptr);
  EXPECT_EQ(enabled, 0);
  TFormulaValue formula(Str255::FromCString("time > 1"));
  c->SetNumberProperty(kActiveFormulaCode, &formula);
  EXPECT_FALSE(c->IsAlwaysActive());
  // Turning "always" on and then off leaves a zero constant, which means never active, rather than
  // restoring the formula.
  c->SetBoolProperty(kAlwaysActiveCode, 1);
  c->SetBoolProperty(kAlwaysActiveCode, 0);
  EXPECT_TRUE(c->GetActiveValue()->IsZeroConstant());
}

TEST_F(Constraints, ARecordWithoutPointsWritesTheSharedZeroAngle) {
  auto* c = Make<TCustomConstraint>(5);
  ItemLogWriter writer;
  c->WriteTag(tagEngConstraint, writer);
  // Eleven kind and value pairs: the goal count, the final 'S' 0, follows the point count, 'S' 0,
  // and no point numbers come between them.
  const std::vector<int32_t> expected{'S', -1, 'S', 1, 'D', 0, 'S', 1, 'D', 0, 'S', 0,
                                      'S', -1, 'S', 1, 'D', 0, 'S', 0, 'S', 0};
  std::vector<int32_t> got;
  for (const LogItem& item : writer.items) {
    got.push_back(item.kind);
    // Double values are truncated to int for the comparison, which holds because every double in
    // this record is 0.
    got.push_back(item.kind == 'D' ? static_cast<int32_t>(item.number) : item.integer);
  }
  EXPECT_EQ(got, expected);
}

// The class's goals follow the extra goals while joined; a split write
// keeps only the document's.
TEST_F(Constraints, GoalItemsFollowTheExtraGoalsWhileJoined) {
  auto* c = Make<OneGoalJoint>(5);
  {
    // The extra goal count of 2 comes before the engine record's five goals; afterwards only two
    // goal items are kept, and the 1.25 in item 2 shows that the record's goal i = 1 is one of
    // them.
    std::vector<LogItem> items{LogItem{tagUIConstraint2, 'T', tagUIConstraint2}, ShortItem(2), ShortItem(0)};
    for (const LogItem& item : EngineRecord(0, 5)) items.push_back(item);
    ItemLogReader reader(items);
    reader.ReadInto(c);
  }
  EXPECT_EQ(c->GoalItemCount(), 2);
  EXPECT_DOUBLE_EQ(c->GoalAt(2)->GetValue(), 1.25);
  // Writing the record rebuilds the goals, so the count is read after WriteTag: the class's goal
  // joins the two extra goals to make 3, and its first number, 1, comes from FillGoals.
  const auto goalCountWritten = [&] {
    ItemLogWriter writer;
    c->WriteTag(tagEngConstraint, writer);
    return c->GoalItemCount();
  };
  EXPECT_EQ(goalCountWritten(), 3);
  EXPECT_EQ(c->GoalAt(3)->fFirst, 1);
  // The rigid choice raises the written count to 5. The pivot choice clears the built goals and
  // brings the count back to 3. A split write keeps only the 2 extra goals, and joining again
  // restores 3.
  c->SetChoiceProperty(kRigidChoiceCode);
  EXPECT_EQ(goalCountWritten(), 5);
  c->SetChoiceProperty(kPivotChoiceCode);
  EXPECT_FALSE(c->GoalsBuilt());
  EXPECT_EQ(goalCountWritten(), 3);
  c->Split(0);
  EXPECT_EQ(goalCountWritten(), 2);
  c->Join(0);
  EXPECT_EQ(goalCountWritten(), 3);
}

TEST_F(Constraints, CountsBeyondTheEngineLimitsAreFormatErrors) {
  // Each case must fail with -25002: 16 points, 16 goals, a negative goal count, an extra goal
  // count of 3 against a record holding only 2 goals, and an extra goal record with a count of 16.
  const struct {
    const char* name;
    std::vector<LogItem> items;
  } cases[] = {
      {"16 points", EngineRecord(16, 0)},
      {"16 goals", EngineRecord(0, 16)},
      {"negative goal count", EngineRecord(0, -1)},
      {"extra goals beyond the record's", [] {
         std::vector<LogItem> items{LogItem{tagUIConstraint2, 'T', tagUIConstraint2}, ShortItem(3), ShortItem(0)};
         for (const LogItem& item : EngineRecord(0, 2)) items.push_back(item);
         return items;
       }()},
      {"extra count 16", {LogItem{tagUIExtraGoals, 'T', tagUIExtraGoals}, ShortItem(16)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFailure(Make<OneGoalJoint>(5), c.items), -25002);
  }
}

// References resolve to points only; a reference to a body is no point.
TEST_F(Constraints, PointReferencesAttachOnlyPoints) {
  auto* c = Make<TCustomConstraint>(5);
  auto* body = Circle(10, 0, 0);
  TPoint* p = PointOn(body, 11);
  // Reference 10 names the circle and 11 the point p. After the references are resolved only p is
  // attached, and it becomes the base point.
  ItemLogReader reader(EngineRecord(2, 0));
  reader.world = world;
  reader.ReadInto(c);
  reader.ResolveReferences();
  EXPECT_EQ(c->PointCount(), 1);
  EXPECT_EQ(c->GetBasePoint(), p);
}
