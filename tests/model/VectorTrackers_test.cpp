// Dragging a body's velocity vector: a new vector from the body's origin and
// the x part of a shown one, with undo and redo through the snapshots.
#include <gtest/gtest.h>

#include <cmath>

#include "ConstraintFixture.h"
#include "MouseSteps.h"
#include "TGlobalVectorHandler.h"
#include "TRectangle.h"
#include "TVectorDisplay.h"
#include "TVectorTracker.h"
#include "TrackerDoubles.h"
#include "VectorDrawing.h"

namespace {

// A world shown at 100 pixels a unit, y upward.
class ScreenWorld : public GridWorld {
public:
  void WorldToScreen(const Vector2D& point, ZN_CPoint& screen) override {
    screen = ZN_CPoint(static_cast<int16_t>(std::lround(point.x * 100)), static_cast<int16_t>(std::lround(-point.y * 100)));
  }
};

}  // namespace

class VectorTrackers : public ConstraintWorld {
protected:
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  void SetUp() override {
    ModelTest::SetUp();
    TConstraint::MakeSharedValues();
    world = new ScreenWorld;
    world->Initialize();
    background = Make<TZeroMass>(0);
    SetVectorDisplayFactory(NewVectorDisplayOfKind);
    handler = Make<TGlobalVectorHandler>(9988);
    body = Make<TRectangle>(5);
    body->SetSize({1, 1});
    body->ComputeBoundingRadius();
    body->SetPose({1, 1, 0});
    trackerWorld.root = world;
    view.world = &trackerWorld;
  }
  Vector2D Velocity() {
    TFormulaValue *x, *y, *r;
    body->GetVelocityFormulas(x, y, r);
    return {x->GetValue(), y->GetValue()};
  }
  TGlobalVectorHandler* handler = nullptr;
  TRectangle* body = nullptr;
  FakeWorld trackerWorld;
  FakeView view;
};

TEST_F(VectorTrackers, ANewVectorReleasedWhereItWasPressedLeavesNoVelocity) {
  auto* tracker = new TNewVectorTracker;
  tracker->StartVectorTracking(&view, body, 0, handler);
  Drag(tracker, {{1, 1}, {1.2, 1.4}, {1, 1}});
  EXPECT_EQ(Velocity().x, 0);
  EXPECT_EQ(Velocity().y, 0);
  EXPECT_FALSE(body->VectorShown(0));
  EXPECT_EQ(gPaintEnabled, 1);
  delete tracker;
}

TEST_F(VectorTrackers, DraggingTheXTipChangesOnlyVx) {
  body->SetVelocity({2, 3});
  body->SetVectorProperty(kVelocityVector, 1);
  ASSERT_TRUE(body->HasVectorDisplay(0));
  // The body finds the velocity's tip under the mouse, (0.4, 0.6) from its origin.
  int16_t index = -1;
  EXPECT_EQ(body->HitVectorTip(ZN_CPoint(140, -160), index), kResultantPart);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(body->HitVectorTip(ZN_CPoint(100, -100), index), 0);
  auto* tracker = new TVectorTipTracker;
  tracker->StartVectorTracking(&view, body, 0, handler, TVectorTipTracker::kDragX);
  // From the x tip at (1.4, 1) to (1.8, 1.5): the mouse is held to y = 1.
  Drag(tracker, {{1.4, 1}, {1.6, 1.3}, {1.8, 1.5}, {1.8, 1.5}});
  tracker->DoIt();
  EXPECT_NEAR(Velocity().x, 4, 1e-9);
  EXPECT_NEAR(Velocity().y, 3, 1e-9);
  tracker->UndoIt();
  EXPECT_EQ(Velocity().x, 2);
  tracker->RedoIt();
  EXPECT_NEAR(Velocity().x, 4, 1e-9);
  delete tracker;
}

// Only a body's velocity can be dragged by its tip.
TEST_F(VectorTrackers, ATipTrackerNeedsTheVelocityDisplay) {
  auto* tracker = new TVectorTipTracker;
  EXPECT_EQ(FailureOf([&] { tracker->StartVectorTracking(&view, body, 0, handler, TVectorTipTracker::kDragBoth); }),
            -108);
  body->SetVectorProperty(kAccelerationVector, 1);
  tracker = new TVectorTipTracker;
  EXPECT_EQ(FailureOf([&] { tracker->StartVectorTracking(&view, body, 1, handler, TVectorTipTracker::kDragBoth); }),
            -25007);
  auto* fresh = new TNewVectorTracker;
  EXPECT_EQ(FailureOf([&] { fresh->StartVectorTracking(nullptr, body, 0, handler); }), -108);
}
