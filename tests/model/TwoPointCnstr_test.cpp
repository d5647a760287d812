/*
 * Tests two-point constraints. Cases cover hit testing of linear segments, the segment frames that
 * place symbols, and engine records read both as logged items and as native bytes. They also cover
 * pin goals and shape, rope sag and separator bars, rope goals, and the text of formula offsets.
 * Points are fixed at screen locations, so each hit test depends only on the chosen coordinates.
 * Expected byte records are built with the same layout that the writer produces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ConstraintFixture.h"
#include "TConstraintGoal.h"
#include "TLRope.h"
#include "TLinearCnstr.h"
#include "TPin.h"
#include "TRRope.h"

namespace {

// A point at a fixed screen location.
class ScreenPoint : public TPoint {
public:
  // The label point is the fixed location, and the cache update does nothing, so no refresh can
  // move the point.
  void GetLabelPoint(ZN_CPoint& point) override { point = at; }
  void UpdatePositionCache() override {}
  ZN_CPoint at{0, 0};
};

// A linear constraint whose symbol is never hit.
class PlainLinear : public TLinearCnstr {};

// The native bytes of the items: 32-bit integers and 64-bit doubles, as the full mode stores them.
struct Bytes {
  // Bytes are appended in host byte order so they can be compared directly with the writer's
  // record.
  std::vector<unsigned char> data;
  Bytes& Long(int32_t v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    data.insert(data.end(), p, p + 4);
    return *this;
  }
  Bytes& Double(double v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    data.insert(data.end(), p, p + 8);
    return *this;
  }
  // A constant item is the integer 1 followed by the double value.
  Bytes& Constant(double v) { return Long(1).Double(v); }
};

// Writes the object's tag record with a fresh writer and returns a copy of the tag, the length
// word and the bytes that follow.
std::vector<unsigned char> NativeRecord(TLink* object, int16_t tag) {
  TObjectWriter writer;
  writer.IObjectWriter(nullptr);
  writer.WriteTagRecord(object, tag);
  Handle h = writer.TakeHandle();
  // The record: its tag, its length and that many bytes.
  int32_t length = 0;
  // The length word sits right after the 4-byte tag.
  std::memcpy(&length, *h + 4, 4);
  // The min keeps the copy inside the handle. For example, a length of 60 yields 68 bytes,
  // counting the tag and the length word.
  std::vector<unsigned char> bytes(*h, *h + std::min(GetHandleSize(h), length + 8));
  DisposeHandle(h);
  return bytes;
}

}  // namespace

class TwoPointConstraints : public ConstraintWorld {
protected:
  // Makes a numbered point that reports the given screen location.
  ScreenPoint* At(int16_t number, int16_t h, int16_t v) {
    auto* p = Make<ScreenPoint>(number);
    p->at = ZN_CPoint(h, v);
    return p;
  }
};

TEST_F(TwoPointConstraints, ASegmentIsHitWithinFivePixelsButNotNearItsEnds) {
  // The segment runs from (100,100) to (220,100). Points up to 5 pixels off the line hit, and
  // points 6 off miss. Points within 3 pixels of an end miss, while points up to 5 pixels beyond
  // an end still hit.
  auto* c = Join<PlainLinear>(5, {At(1, 100, 100), At(2, 220, 100)});
  const struct {
    int16_t h, v;
    bool hit;
  } cases[] = {
      {160, 105, true},  {160, 95, true},  {160, 106, false}, {160, 94, false},
      {103, 103, false}, {217, 97, false},  // within 3 pixels of an end
      {104, 100, true},  {225, 100, true}, {226, 100, false}, {95, 100, true},  // the grown rectangle
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.h << ", " << k.v);
    EXPECT_EQ(c->ContainsPoint(ZN_CPoint(k.h, k.v)), k.hit);
  }
  // With one point there is no segment, so even the point's own location misses.
  auto* single = Join<PlainLinear>(6, {At(3, 0, 0)});
  EXPECT_FALSE(single->ContainsPoint(ZN_CPoint(0, 0)));
}

TEST_F(TwoPointConstraints, SegmentFramesScaleTheSymbolWidthAcrossTheSegment) {
  auto* c = Make<PlainLinear>(5);
  SegmentFrame frame;
  c->ComputeSegmentFrame(ZN_CPoint(10, 10), ZN_CPoint(130, 10), frame);
  EXPECT_DOUBLE_EQ(frame.s, 0.1);
  // Halfway along a 120-pixel segment starting at h 10, the symbol point lands at h 70 and 6
  // pixels to one side of the line.
  const ZN_CPoint side = TTwoPointCnstr::SymbolPoint(ZN_CPoint(10, 10), frame, 0.5, 0.5);
  EXPECT_EQ(side.h, 70);
  EXPECT_EQ(std::abs(side.v - 10), 6);
  SegmentFrame same;
  // A 7 is set in advance to show that coincident ends overwrite the frame with a 1, c 1 and d 0.
  same.a = 7;
  c->ComputeSegmentFrame(ZN_CPoint(3, 3), ZN_CPoint(3, 3), same);
  EXPECT_EQ(same.a, 1);
  EXPECT_EQ(same.c, 1);
  EXPECT_EQ(same.d, 0);
}

// A pulley system keeps one more frame for each point beyond the second.
TEST_F(TwoPointConstraints, PulleySegmentsAreTestedInOrder) {
  // Three points give two segments: a horizontal one to (100,0), then a vertical one to (100,100).
  auto* c = Join<PlainLinear>(5, {At(1, 0, 0), At(2, 100, 0), At(3, 100, 100)});
  EXPECT_TRUE(c->ContainsPoint(ZN_CPoint(104, 50)));
  EXPECT_TRUE(c->ContainsPoint(ZN_CPoint(50, 4)));
  // Detaching the third point removes the vertical segment, so a point near it no longer hits.
  c->DetachPoint(static_cast<TPoint*>(c->PointAt(3)));
  EXPECT_FALSE(c->ContainsPoint(ZN_CPoint(104, 50)));
}

TEST_F(TwoPointConstraints, EngineRecordsNameTheGroundOnlyForRotationalKinds) {
  auto* body = Circle(1, 0, 0);
  auto* rope = Join<TLRope>(5, {PointOn(body, 2), PointOn(background, 3, 1, 0)});
  auto* hinge = Join<TRRope>(6, {PointOn(body, 7), PointOn(background, 8)});
  ItemLogWriter writer;
  rope->WriteTag(tagEngConstraint, writer);
  hinge->WriteTag(tagEngConstraint, writer);
  // The rope's record starts with -1, meaning it names no ground body.
  EXPECT_EQ(writer.items[0].integer, -1);
  std::vector<LogItem> hingeItems(writer.items.begin() + static_cast<long>(writer.items.size() / 2), writer.items.end());
  bool foundGround = false;
  // Looks for an 'S' item with integer 0 after the first item, which the hinge writes for the
  // ground.
  for (size_t i = 0; i < writer.items.size(); ++i)
    if (writer.items[i].kind == 'S' && writer.items[i].integer == 0 && i > 0) foundGround = true;
  EXPECT_TRUE(foundGround);
  EXPECT_EQ(hinge->GetReferenceBody(), background);
  EXPECT_EQ(rope->GetReferenceBody(), nullptr);
}

// The plain pin: items e + 1 (1, _, 1) and e + 2 (1, _, 0).
TEST_F(TwoPointConstraints, APlainPinWritesItsEngineRecordByteForByte) {
  auto* body = Circle(1, 0, 0);
  auto* pin = Join<TPin>(5, {PointOn(body, 2), PointOn(background, 3)});
  pin->SetAlwaysActive(1);
  Bytes expected;
  expected.Long(tagEngConstraint).Long(0);
  // Remembers where the zero length placeholder sits so it can be patched once the record is
  // complete.
  const size_t lengthAt = expected.data.size() - 4;
  expected.Long(0).Constant(0).Constant(1).Long(0).Long(-1).Constant(0).Long(2).Long(2).Long(3).Long(2);
  expected.Long(1).Long(0).Long(1).Constant(0);
  expected.Long(1).Long(0).Long(0).Constant(0);
  // The length counts only the bytes after the length word.
  const auto length = static_cast<int32_t>(expected.data.size() - lengthAt - 4);
  std::memcpy(expected.data.data() + lengthAt, &length, 4);
  EXPECT_EQ(NativeRecord(pin, tagEngConstraint), expected.data);
}

TEST_F(TwoPointConstraints, ASquarePinAddsTheAngleItem) {
  auto* body = Circle(1, 0, 0);
  TPoint* a = PointOn(body, 2);
  TPoint* b = PointOn(background, 3);
  a->SetSquare(true);
  b->SetSquare(true);
  auto* pin = Make<TPin>(5);
  int16_t selected = 0, enabled = 1;
  // Before any points are attached, formula mode reads as selected but disabled.
  pin->GetChoiceProperty(kPinFormulaModeCode, selected, enabled);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(enabled, 0);
  pin->AttachPoint(a);
  pin->AttachPoint(b);
  EXPECT_TRUE(pin->IsSquare());
  // With two square points, the pin is square and constant mode is both selected and enabled.
  pin->GetChoiceProperty(kPinConstantModeCode, selected, enabled);
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(enabled, 1);
  pin->SetChoiceProperty(kPinFormulaModeCode);
  ItemLogWriter writer;
  pin->WriteTag(tagEngConstraint, writer);
  // A square pin has three goal items with third indices 2, 1 and 0. The first one is a formula
  // with text "(0)".
  ASSERT_EQ(pin->GoalItemCount(), 3);
  EXPECT_EQ(pin->GoalAt(1)->fThird, 2);
  EXPECT_TRUE(pin->GoalAt(1)->IsFormula());
  EXPECT_EQ(std::string(pin->GoalAt(1)->TextPtr(), 3), "(0)");
  EXPECT_EQ(pin->GoalAt(2)->fThird, 1);
  EXPECT_EQ(pin->GoalAt(3)->fThird, 0);
  // A third point takes the pin's shape; "loCk" changes nothing.
  TPoint* c = PointOn(body, 4);
  pin->AttachPoint(c);
  EXPECT_EQ(c->IsSquare(), 1);
  // Clearing the lock has no effect on a pin, and the pin does not handle lock queries.
  pin->SetBoolProperty(kLockCode, 0);
  EXPECT_EQ(pin->IsLocked(), 1);
  EXPECT_EQ(pin->GetBoolProperty(kLockCode, selected, enabled), kNotHandled);
}

TEST_F(TwoPointConstraints, RopesSagSeparatorsShowTheirBars) {
  auto* body = Circle(1, 0, 0);
  // Builds a rope of the given type and length on the body. Point numbers start at number times
  // 10, so the points of different ropes never share a number.
  const auto rope = [&](int16_t number, int32_t type, double length, std::initializer_list<Vector2D> at) {
    auto* r = Make<TLRope>(number);
    int16_t n = static_cast<int16_t>(number * 10);
    for (const Vector2D& p : at) r->AttachPoint(PointOn(body, n++, p.x, p.y));
    r->SetPopupProperty(kRopeTypeCode, static_cast<int16_t>(type));
    r->GetValue()->SetConstant(length);
    r->PrepareSegments();
    return r;
  };
  // (L/d)^2 = 1.05: straight for two points; a pulley shows a wave.
  EXPECT_EQ(rope(1, TLRope::kRope, std::sqrt(1.05), {{0, 0}, {1, 0}})->GetSag(), 0);
  EXPECT_GT(rope(2, TLRope::kRope, 2 * std::sqrt(1.05), {{0, 0}, {1, 0}, {2, 0}})->GetSag(), 0);
  // Length 2 over a distance of 1 gives a sag of sqrt(2² − 1²) = sqrt(3).
  EXPECT_NEAR(rope(3, TLRope::kRope, 2, {{0, 0}, {1, 0}})->GetSag(), std::sqrt(3.0), 1e-12);
  // Ends on one place have no direction to sag in.
  EXPECT_EQ(rope(4, TLRope::kRope, 1, {{0, 0}, {0, 0}})->GetSag(), 0);
  TLRope* stretched = rope(5, TLRope::kSeparator, 1, {{0, 0}, {2, 0}});
  // A separator of length 1 stretched over a distance of 2 sags 0.25, and its bars fall at 0.25
  // and 0.75 along the segment.
  EXPECT_DOUBLE_EQ(stretched->GetSag(), 0.25);
  std::vector<SymbolStep> steps;
  stretched->GetSymbolSteps(1, steps);
  EXPECT_DOUBLE_EQ(steps[1].x, 0.25);
  EXPECT_DOUBLE_EQ(steps[3].x, 0.75);
  // Over a distance of 0.5, the same separator length gives a sag of 0.5.
  EXPECT_DOUBLE_EQ(rope(6, TLRope::kSeparator, 1, {{0, 0}, {0.5, 0}})->GetSag(), 0.5);
  // A rod is a plain line and offers no elasticity.
  TLRope* rod = rope(7, TLRope::kRod, 1, {{0, 0}, {1, 0}});
  // A rod's symbol scale is 0, and it returns no elasticity property while a separator does.
  EXPECT_EQ(rod->GetSymbolScale(ZN_CPoint(100, 0)), 0);
  double lo = 0, hi = 0;
  FormulaDimension dimension = 0;
  int16_t enabled = 1;
  EXPECT_EQ(rod->GetNumberProperty(kElasticityCode, lo, hi, dimension, enabled), nullptr);
  EXPECT_NE(stretched->GetNumberProperty(kElasticityCode, lo, hi, dimension, enabled), nullptr);
}

TEST_F(TwoPointConstraints, RopeGoalsCarryTheTypeAndTheLength) {
  auto* body = Circle(1, 0, 0);
  auto* r = Join<TLRope>(5, {PointOn(body, 2), PointOn(background, 3, 1, 0)});
  r->SetPopupProperty(kRopeTypeCode, TLRope::kRope);
  r->GetValue()->SetConstant(1.5);
  ItemLogWriter writer;
  r->WriteTag(tagEngConstraint, writer);
  // A rope has one goal joining items 1 and 2, and its value is the rope length.
  ASSERT_EQ(r->GoalItemCount(), 1);
  EXPECT_EQ(r->GoalAt(1)->fFirst, 1);
  EXPECT_EQ(r->GoalAt(1)->fSecond, 2);
  EXPECT_EQ(r->GoalAt(1)->GetValue(), 1.5);
  auto* hinge = Join<TRRope>(6, {PointOn(body, 7), PointOn(background, 8)});
  // Setting a hinge maximum adds a second goal whose value is that maximum.
  hinge->GetMaximum()->SetConstant(2);
  hinge->WriteTag(tagEngConstraint, writer);
  ASSERT_EQ(hinge->GoalItemCount(), 2);
  EXPECT_EQ(hinge->GoalAt(2)->fSecond, 2);
  EXPECT_EQ(hinge->GoalAt(2)->fThird, 2);
  EXPECT_EQ(hinge->GoalAt(2)->GetValue(), 2);
}

// An offset already in the text is folded into the new one.
TEST(OffsetFormulaText, AddsOrFoldsTheOffset) {
  const struct {
    const char* old;
    double offset;
    const char* text;
  } cases[] = {
      {"L0", 0.25, "(L0)+0.25"},
      {"L0", -0.25, "(L0)-0.25"},
      {"(L0)+0.5", 0.25, "(L0)+0.75"},
      {"(L0)+0.5", -0.75, "(L0)-0.25"},
      {"(a)+(b)", 1, "((a)+(b))+1"},
  };
  // An old text of the form "(X)+n" has the offset folded into n. Any other text is wrapped in
  // parentheses before the offset is appended.
  for (const auto& c : cases) EXPECT_EQ(TLinearCnstr::OffsetFormulaText(c.old, c.offset, nullptr, 0), c.text) << c.old;
}
