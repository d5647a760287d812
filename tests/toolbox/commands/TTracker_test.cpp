/*
 * Tests TTracker's handling of the mouse: switching snap mode on a hold or the first move, pixel
 * steps, clamping to a view that may scroll, the small-move threshold, snapping in the grid frame,
 * release outside the view and hot-point snapping. Make builds a TestTracker and feeds it a press
 * at (100, 50). Press, MoveTo and Hold follow the application's order around each step: erase
 * feedback, constrain, track, then draw feedback. Time is advanced through FakeServices' clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CommandDoubles.h"
#include "TrackerDoubles.h"

namespace {

// Counts changes and can fail them; its flags switch hot-point snapping, the grid and plain
// unconstrained points.
struct TestTracker : TTracker {
  int changes = 0;
  bool fail = false, hot = false, gridOn = false, unsnapped = false;
  void DoChange() override {
    ++changes;
    if (fail) Failure(-25002, 0);
  }
  bool WantsHotPointSnap() override { return hot; }
  bool GridIsOn() override { return gridOn; }
  Vector2D ConstrainPoint(const Vector2D& a, const Vector2D& p, const Vector2D& next) override {
    // When unsnapped, the mouse point is returned as it is.
    return unsnapped ? next : TTracker::ConstrainPoint(a, p, next);
  }
};

constexpr LongPoint kAnchor = {100, 50};

class TrackerTest : public ::testing::Test {
protected:
  FakeServices services;  // the clock: 60 ticks a second
  FakeWorld world;
  FakeView view;
  void SetUp() override { view.world = &world; }

  TestTracker* Make(int32_t trackMode, void (*adjust)(TestTracker&) = nullptr) {
    auto* t = new TestTracker;
    // The adjustment runs before ITracker, so flags such as hot are already set when it runs.
    if (adjust) adjust(*t);
    t->ITracker(7, nullptr, &view, nullptr, trackMode);
    t->TakeEventState(PressAt(kAnchor, services.now));
    return t;
  }
  // The application's tracking from the press: feedback around each step.
  static void Press(TTracker& t) {
    t.TrackMouse(TCommand::kTrackPress, kAnchor, kAnchor, kAnchor, false);
    // The feedback call after the press only marks feedback started.
    t.TrackFeedback(kAnchor, kAnchor, true, false);
  }
  static void MoveTo(TTracker& t, LongPoint& next, bool moved = true) {
    // Feedback is erased before the point is constrained, and drawn again after tracking.
    // TrackConstrain updates next in place.
    t.TrackFeedback(kAnchor, next, false, moved);
    t.TrackConstrain(kAnchor, kAnchor, next);
    t.TrackMouse(TCommand::kTrackMove, kAnchor, kAnchor, next, moved);
    t.TrackFeedback(kAnchor, next, true, moved);
  }
  static void Hold(TTracker& t) {
    LongPoint still = kAnchor;
    // An unmoved step at the anchor counts as holding.
    MoveTo(t, still, false);
  }
};

}  // namespace

TEST_F(TrackerTest, HoldingSwitchesTheSnapModeAfterTheWorldsDelay) {
  world.snapSetting = 2;
  TestTracker* t = Make(1);
  // Snap setting 2 gives a hold delay of 20 ticks, a third of a second.
  EXPECT_EQ(t->fHoldDelay, 20);
  EXPECT_EQ(t->fSnapModeShown, 2);
  Press(*t);
  services.now += 19;
  // 19 ticks is one short of the delay, so the mode shown stays 2.
  Hold(*t);
  EXPECT_EQ(t->fSnapModeShown, 2);
  services.now += 1;
  Hold(*t);
  EXPECT_EQ(t->fSnapModeShown, 1);
  EXPECT_EQ(view.snapDisplays.back(), 1);
  delete t;
}

TEST_F(TrackerTest, SnapSettingZeroNeverSwitches) {
  world.snapSetting = 0;
  TestTracker* t = Make(1);
  // Setting 0 gives a delay of 32767, so even 600 ticks of holding changes nothing.
  EXPECT_EQ(t->fHoldDelay, 32767);
  Press(*t);
  services.now += 600;
  Hold(*t);
  EXPECT_EQ(t->fSnapModeShown, 2);
  delete t;
}

TEST_F(TrackerTest, TrackModeTwoSwitchesOnTheFirstMove) {
  for (int16_t setting : {1, 2}) {
    SCOPED_TRACE(setting);
    world.snapSetting = setting;
    TestTracker* t = Make(2);
    // Track mode 2 starts with mode 0 shown.
    EXPECT_EQ(t->fSnapModeShown, 0);
    Press(*t);
    LongPoint next = {130, 50};
    MoveTo(*t, next);
    // The first move sets the mode to 1 for setting 1 and to 2 for setting 2, and stops the
    // waiting.
    EXPECT_EQ(t->fSnapModeShown, setting == 1 ? 1 : 2);
    EXPECT_EQ(t->fWaiting, 0);
    delete t;
  }
}

TEST_F(TrackerTest, TheCursorIsShownOnlyWithShowCursorSet) {
  world.snapSetting = 2;
  for (int16_t show : {0, 1}) {
    SCOPED_TRACE(show);
    view.cursors.clear();
    TestTracker* t = Make(1);
    t->fShowCursor = show;
    Press(*t);
    services.now += 20;
    Hold(*t);
    EXPECT_EQ(t->fSnapModeShown, 1);
    // Two cursor changes with fShowCursor set, and none without.
    EXPECT_EQ(view.cursors.size(), show ? 2u : 0u) << "at the press and at the switch";
    delete t;
  }
}

TEST_F(TrackerTest, PixelStepRoundsTheMousePointDown) {
  for (int16_t step : {1, 4}) {
    SCOPED_TRACE(step);
    TestTracker* t = Make(0);
    t->fPixelStep = step;
    Press(*t);
    LongPoint first = kAnchor;
    MoveTo(*t, first);  // the first constraint sets the anchor
    LongPoint next = {137, 53};
    MoveTo(*t, next);
    // With a step of 4, each coordinate is rounded down to a multiple of 4: 137 to 136 and 53 to
    // 52.
    EXPECT_EQ(next, (step == 1 ? LongPoint{137, 53} : LongPoint{136, 52}));
    delete t;
  }
}

TEST_F(TrackerTest, AViewThatMayScrollClampsTheMouseToItsExtentGrownBy16) {
  view.scrolls = true;
  for (int16_t fixed : {1, 0}) {
    SCOPED_TRACE(fixed);
    TestTracker* t = Make(0);
    t->fViewFixed = fixed;
    Press(*t);
    LongPoint first = kAnchor;
    MoveTo(*t, first);
    LongPoint next = {500, -40};
    MoveTo(*t, next);
    // Unfixed, (500, -40) clamps to (216, -16), and the view records that it scrolled.
    EXPECT_EQ(next, (fixed ? LongPoint{500, -40} : LongPoint{216, -16}));
    EXPECT_EQ(t->fViewScrolled, fixed ? 0 : 1);
    delete t;
  }
}

TEST_F(TrackerTest, SmallMovesLeaveThePointAndDrawNothingWithRedrawOnChange) {
  world.spacing = 0.5;  // a tenth is 5 pixels
  TestTracker* t = Make(0, [](TestTracker& t) { t.unsnapped = true; });
  t->fRedrawOnChange = 1;
  Press(*t);
  EXPECT_EQ(t->fFeedbackStarted, 1);
  EXPECT_EQ(view.feedbackDraws, 0) << "the first feedback call only marks feedback started";
  LongPoint first = kAnchor;
  MoveTo(*t, first);  // the first constraint sets the anchor
  const int drawsBefore = view.feedbackDraws;
  LongPoint small = {103, 50};
  // 3 pixels is under the 5-pixel tenth, so the point stays at 1.0 and nothing is drawn.
  MoveTo(*t, small);
  EXPECT_EQ(t->fPointChanged, 0);
  EXPECT_EQ(view.feedbackDraws, drawsBefore);
  EXPECT_DOUBLE_EQ(t->fCurrentPoint.x, 1.0);
  LongPoint far = {106, 50};
  // 6 pixels passes the threshold, so the point becomes 1.06 and one feedback draw shows it.
  MoveTo(*t, far);
  EXPECT_EQ(t->fPointChanged, 1);
  EXPECT_EQ(view.feedbackDraws, drawsBefore + 1);
  EXPECT_DOUBLE_EQ(t->fCurrentPoint.x, 1.06);
  EXPECT_DOUBLE_EQ(view.shownPoint.x, 1.06);
  delete t;
}

TEST_F(TrackerTest, SnapsThroughTheGridFrameWhenTheGridIsOn) {
  world.spacing = 1;
  // A grid turned by 45 degrees about (1, 0). The mouse anchor (100, 50) is the world point (1, -0.5):
  // in the grid that is (-0.35, -0.35), which rounds to the grid's origin (1, 0); the plain grid
  // rounds it to (1, -1).
  view.frames.grid = TransformFromPose({1, 0, std::numbers::pi / 4});
  struct Case {
    void (*adjust)(TestTracker&);
    Vector2D expected;
  };
  // Without the grid the point rounds to (1, -1); with it, to the grid origin (1, 0).
  for (const Case& c : {Case{nullptr, {1, -1}}, Case{[](TestTracker& t) { t.gridOn = true; }, {1, 0}}}) {
    SCOPED_TRACE(c.expected.y);
    TestTracker* t = Make(0, c.adjust);
    Press(*t);
    LongPoint next = kAnchor;
    MoveTo(*t, next);
    EXPECT_NEAR(t->fCurrentPoint.x, c.expected.x, 1e-12);
    EXPECT_NEAR(t->fCurrentPoint.y, c.expected.y, 1e-12);
    delete t;
  }
}

TEST_F(TrackerTest, WithoutAWorldTheMousesWorldPointIsKept) {
  view.world = nullptr;
  TestTracker* t = Make(1);
  Press(*t);
  LongPoint next = {123, 45};
  t->fFirstStep = 0;
  MoveTo(*t, next);
  // Without a world, (123, 45) maps to (1.23, -0.45) unsnapped, and the hold delay falls back to
  // 32767.
  EXPECT_DOUBLE_EQ(t->fCurrentPoint.x, 1.23);
  EXPECT_DOUBLE_EQ(t->fCurrentPoint.y, -0.45);
  EXPECT_EQ(t->fHoldDelay, 32767);
  delete t;
}

TEST_F(TrackerTest, AReleaseOutsideTheViewStillPerformsTheChange) {
  view.contains = false;
  TCommand plain;
  plain.ICommand(1, nullptr, &view, nullptr);
  // A plain command released outside the view gives no command back.
  EXPECT_EQ(plain.TrackMouse(TCommand::kTrackRelease, kAnchor, kAnchor, {900, 900}, true), nullptr);

  TestTracker* t = Make(0);
  TCommand* last = nullptr;
  // The tracking callback presses, moves to (900, 900) outside the view and releases there. The
  // change is still performed once.
  PerformCommandSequence(
      last, t,
      [](TCommand* command, void*) {
        auto& tracker = *static_cast<TTracker*>(command);
        Press(tracker);
        LongPoint next = {900, 900};
        MoveTo(tracker, next);
        return tracker.TrackMouse(TCommand::kTrackRelease, kAnchor, kAnchor, next, true);
      },
      nullptr);
  EXPECT_EQ(t->changes, 1);
  EXPECT_EQ(last, t);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"EndDrag"}));
  EXPECT_EQ(view.endDrags, 1);
  // The snap display returns to 0 when the drag ends.
  EXPECT_EQ(view.snapDisplays.back(), 0);
  delete last;
}

TEST_F(TrackerTest, AFailedChangeClearsTheSnappersHighlight) {
  FakeSnapper snapper;
  world.snapper = &snapper;
  TestTracker* t = Make(0, [](TestTracker& t) {
    t.hot = true;
    t.fail = true;
  });
  ASSERT_EQ(t->fSnapper, &snapper);
  try {
    // DoIt passes the change's failure on after clearing the highlight.
    t->DoIt();
    ADD_FAILURE() << "the failure goes on";
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25002);
    delete failure;
  }
  EXPECT_GE(snapper.clears, 1);
  delete t;
}

TEST_F(TrackerTest, HotPointSnapping) {
  FakeSnapper snapper;
  snapper.hotPoint = {3, 4};
  world.snapper = &snapper;
  TestTracker* t = Make(0, [](TestTracker& t) { t.hot = true; });
  Vector2D p = {1, 1};
  // Away from the hot point the snap answers false and leaves p alone.
  EXPECT_FALSE(t->SnapToHotPoint(p, 0));
  snapper.near = true;
  EXPECT_TRUE(t->SnapToHotPoint(p, 0));
  EXPECT_EQ(p.x, 3);
  t->DoIt();
  // The highlight is cleared once, after the change.
  EXPECT_EQ(snapper.clears, 1) << "the highlight goes after the change";
  delete t;

  world.snapper = nullptr;
  // With hot-point snapping asked for and no snapper in the world, initialisation fails with
  // -25000.
  EXPECT_EQ(ErrorOfFailure([&] { Make(0, [](TestTracker& t) { t.hot = true; }); }), -25000)
      << "a world without a hot-point snapper fails the tracker";
}
