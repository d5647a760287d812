// The linear tracker builds a pulley system point by point.
#include <gtest/gtest.h>

#include "ConstraintFixture.h"
#include "TConstraintTracker.h"
#include "TLRope.h"

class ConstraintTrackers : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
};

// A screen point at (x, y) pixels, which the points report as their location.
class PlacedPoint : public TPoint {
public:
  void GetLabelPoint(ZN_CPoint& point) override { point = at; }
  ZN_CPoint at{0, 0};
};

// Without a world window there is no hot-point snapper to ask.
class UnsnappedTracker : public TLinearCnstrTracker {
public:
  bool WantsHotPointSnap() override { return false; }
};

TEST_F(ConstraintTrackers, APulleyTakesAtMostThirteenPointsAndNoneOnTheLastFixedOne) {
  auto* pulley = Make<TLRope>(5);
  TOval* wheel = Circle(6, 0, 0);
  // The new points go onto a body of their own (the template puts them on the background).
  const auto onWheel = [&] { pulley->PointAt(pulley->PointCount())->SetBody(wheel); };
  auto* tracker = new UnsnappedTracker;
  tracker->ILinearCnstrTracker(2514, nullptr, 0, pulley);
  EXPECT_TRUE(tracker->IsCreating());
  for (int i = 0; i < 3; ++i) {
    auto* p = Make<PlacedPoint>(static_cast<int16_t>(10 + i));
    p->at = ZN_CPoint(static_cast<int16_t>(100 * i), 0);
    pulley->AttachPoint(p);
  }
  // Point 2 is the last fixed one: a click within 4 pixels of it adds nothing.
  EXPECT_FALSE(tracker->AddPoint(ZN_CPoint(104, 4), {1, 0}));
  EXPECT_EQ(pulley->PointCount(), 3);
  EXPECT_TRUE(tracker->AddPoint(ZN_CPoint(105, 0), {1.05, 0}));
  EXPECT_EQ(pulley->PointCount(), 4);
  Vector2D at;
  pulley->PointAt(4)->GetPosition(at);
  EXPECT_DOUBLE_EQ(at.x, 1.05);
  onWheel();
  while (pulley->PointCount() < TLinearCnstrTracker::kMostPoints) {
    ASSERT_TRUE(tracker->AddPoint(ZN_CPoint(static_cast<int16_t>(1000 + pulley->PointCount() * 50), 0), {2, 0}));
    onWheel();
  }
  EXPECT_FALSE(tracker->AddPoint(ZN_CPoint(3000, 0), {3, 0}));
  EXPECT_EQ(pulley->PointCount(), 13);
  EXPECT_EQ(pulley->GetMenuCommand(), 2514);
  tracker->Free();
}
