/*
 * Tests the rubber-band tracker by drawing into a 120 by 120 white memory canvas. The fixture
 * makes that canvas and a GrafPort current, and Step imitates one round of the application's
 * tracking loop. Inked and Blank then read pixels to check the outline it draws and erases. A
 * tracker's pending command is either posted to the application's handler or deleted with the
 * tracker. PostingApplication and CountedCommand let the tests see which one happened.
 */
#include <gtest/gtest.h>

#include "CommandDoubles.h"
#include "GrafPort.h"
#include "QDDraw.h"
#include "TRubberBandTracker.h"
#include "TrackerDoubles.h"
#include "platform/application.h"
#include "platform/gdi.h"
#include "tests/platform/Canvas.h"

namespace {

constexpr int kCanvasSize = 120;
constexpr platform::COLORREF kCanvasWhite = platform::RGB(255, 255, 255);
constexpr LongPoint kBandAnchor = {20, 20};

// Keeps what was posted to the application.
struct PostingHandler : TEventHandler {
  std::vector<TCommand*> posted;
  ~PostingHandler() override {
    for (TCommand* command : posted) delete command;
  }
  void PostCommand(TCommand* command) override { posted.push_back(command); }
};

// Routes the application's posts to the collecting handler.
struct PostingApplication : FakeApplication {
  PostingHandler handler;
  TEventHandler* GetHandlerPart() override { return &handler; }
};

// Counts its own destructions through a shared counter.
struct CountedCommand : TCommand {
  int* deletions;
  explicit CountedCommand(int* counter) : deletions(counter) {}
  ~CountedCommand() override { ++*deletions; }
};

// The tracker's view draws into a white memory bitmap; a pixel is a
// hundredth of a world unit and points snap to a grid of ten pixels.
class RubberBandTest : public ::testing::Test {
protected:
  FakeServices services;
  FakeSnapper snapper;
  FakeWorld world;
  FakeView view;
  GrafPort port;
  platform::Canvas canvas{kCanvasSize, kCanvasSize};
  platform::HDC dc = canvas.dc;

  // The platform application is set up once for the whole suite.
  static void SetUpTestSuite() { platform::InitApplication(0, nullptr); }
  void SetUp() override {
    world.snapper = &snapper;
    view.world = &world;
    view.extent = {0, 0, kCanvasSize, kCanvasSize};
    SetPort(&port);
    SetCurrentDC(dc);
  }
  void TearDown() override {
    SetCurrentDC(nullptr);
    SetPort(nullptr);
    // Puts the stock pen back into the canvas's DC and deletes whichever pen was selected there.
    platform::DeleteObject(platform::SelectObject(dc, platform::GetStockObject(platform::BLACK_PEN)));
  }
  // Any pixel that is not pure white counts as drawn.
  bool Inked(int h, int v) const { return platform::GetPixel(dc, h, v) != kCanvasWhite; }
  bool Blank() const {
    for (int v = 0; v < kCanvasSize; ++v)
      for (int h = 0; h < kCanvasSize; ++h)
        if (Inked(h, v)) return false;
    return true;
  }
  TRubberBandTracker* Make() {
    auto* tracker = new TRubberBandTracker;
    tracker->IRubberBandTracker(40, &view);
    // The press at (20, 20) is where every band starts.
    tracker->TakeEventState(PressAt(kBandAnchor, services.now));
    return tracker;
  }
  // One step of the application's tracking loop: constrain, then track.
  static void Step(TRubberBandTracker& t, int16_t phase, LongPoint mouse, bool moved = true) {
    // A release is tracked without constraining first, as in the application's loop.
    if (phase != TCommand::kTrackRelease) t.TrackConstrain(kBandAnchor, kBandAnchor, mouse);
    t.TrackMouse(phase, kBandAnchor, kBandAnchor, mouse, moved);
  }
};

}  // namespace

TEST_F(RubberBandTest, InitialisedAsANoChangeHotPointTracker) {
  TRubberBandTracker* t = Make();
  EXPECT_TRUE(t->IsMemberClass(433));
  EXPECT_TRUE(t->IsMemberClass(371));
  EXPECT_EQ(t->fCausesChange, 0);
  EXPECT_EQ(t->fSnapper, &snapper);
  EXPECT_EQ(t->fPendingCommand, nullptr);
  delete t;
}

TEST_F(RubberBandTest, TheOutlineFollowsTheSnappedMouseAndTheReleaseErasesIt) {
  TRubberBandTracker* t = Make();
  Step(*t, TCommand::kTrackPress, kBandAnchor);
  EXPECT_TRUE(Blank());

  // On the grid of ten, (63, 47) snaps to (60, 50), giving a band from (20, 20) to (60, 50) whose
  // right edge lies at column 59.
  Step(*t, TCommand::kTrackMove, {63, 47});  // snaps to (60, 50)
  EXPECT_TRUE(Inked(20, 35)) << "left edge";
  EXPECT_TRUE(Inked(40, 20)) << "top edge";
  EXPECT_TRUE(Inked(59, 35)) << "right edge, the snapped corner excluded";
  EXPECT_FALSE(Inked(40, 35)) << "inside stays clear";

  Step(*t, TCommand::kTrackMove, {90, 80});
  // Column 59 is clear again once the band has moved to (90, 80).
  EXPECT_FALSE(Inked(59, 35)) << "the previous outline is erased";
  EXPECT_TRUE(Inked(89, 50));
  EXPECT_TRUE(Inked(50, 79));

  // (5, 8) snaps to (10, 10). With the corners ordered, the band runs from (10, 10) to (20, 20),
  // so (10, 15) is on its left edge and (15, 10) on its top.
  Step(*t, TCommand::kTrackMove, {5, 8});  // up and left of the press: the corners are put in order
  EXPECT_FALSE(Inked(89, 50));
  EXPECT_TRUE(Inked(10, 15));
  EXPECT_TRUE(Inked(15, 10));

  Step(*t, TCommand::kTrackRelease, {5, 8});
  // The release erases the last outline.
  EXPECT_TRUE(Blank());
  delete t;
}

TEST_F(RubberBandTest, PressWithoutMovingAndDraggingBackLeaveNothing) {
  TRubberBandTracker* still = Make();
  Step(*still, TCommand::kTrackPress, kBandAnchor);
  Step(*still, TCommand::kTrackMove, kBandAnchor, false);
  Step(*still, TCommand::kTrackRelease, kBandAnchor);
  EXPECT_TRUE(Blank());
  delete still;

  TRubberBandTracker* back = Make();
  Step(*back, TCommand::kTrackPress, kBandAnchor);
  Step(*back, TCommand::kTrackMove, {70, 70});
  EXPECT_FALSE(Blank());
  // (22, 18) snaps to (20, 20), an empty band, so nothing is drawn.
  Step(*back, TCommand::kTrackMove, {22, 18});  // snaps onto the press point
  EXPECT_TRUE(Blank());
  Step(*back, TCommand::kTrackRelease, {22, 18});
  EXPECT_TRUE(Blank());
  delete back;
}

TEST_F(RubberBandTest, ThePendingCommandIsPostedOnceOrFreedWithTheTracker) {
  PostingApplication application;
  int deletions = 0;
  TRubberBandTracker* t = Make();
  auto* follow = new CountedCommand(&deletions);
  t->fPendingCommand = follow;
  t->DoIt();
  // DoIt posts the pending command.
  ASSERT_EQ(application.handler.posted.size(), 1u);
  EXPECT_EQ(application.handler.posted[0], follow);
  // A second DoIt posts nothing more.
  t->DoIt();
  EXPECT_EQ(application.handler.posted.size(), 1u);
  delete t;
  // The handler still holds the posted command, so deleting the tracker must not delete it.
  EXPECT_EQ(deletions, 0) << "a posted command belongs to the queue";

  TRubberBandTracker* unposted = Make();
  unposted->fPendingCommand = new CountedCommand(&deletions);
  // A pending command that was never posted is deleted with the tracker.
  delete unposted;
  EXPECT_EQ(deletions, 1);
}
