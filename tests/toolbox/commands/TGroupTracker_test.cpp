/*
 * Tests a template tracker that places a group of objects read from TemplateData into a
 * TPlacementWorld. The group is read when the tracker is initialised but is only connected when
 * the command is performed. Undo and redo remove the group and bring back the same numbers and
 * values. A failed change leaves the world as it was and clears the snapper's highlight. Malformed
 * data fails during initialisation, and deleting an unperformed tracker gives the group up. Each
 * fixture links the fake world to the model and the view to the world.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PlacedObjects.h"
#include "TrackerDoubles.h"

namespace {

// Lets a test make the change fail with -25002 and turn hot-point snapping on.
struct FailingTemplateTracker : TTemplateTracker {
  bool fail = false, hot = false;
  void DoChange() override {
    if (fail) Failure(-25002, 0);
  }
  bool WantsHotPointSnap() override { return hot; }
};

class PlacementTest : public ::testing::Test {
protected:
  TPlacementWorld model;
  FakeWorld world;
  FakeView view;
  void SetUp() override {
    world.root = &model;
    view.world = &world;
  }
  // Performs the command as the application does, without tracking.
  TCommand* Perform(TCommand* command) {
    TCommand* last = nullptr;
    // No tracking callback is passed, so the command is done directly. last receives the command
    // only if it stays undoable.
    PerformCommandSequence(last, command, nullptr, nullptr);
    return last;
  }
};

// The numbers given to placed objects are compared without depending on link order.
std::vector<int16_t> Sorted(std::vector<int16_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

TEST_F(PlacementTest, UndoAndRedoRemoveAndRecreateTheGroupWithItsNumbers) {
  model.Add(50, 5);
  auto* tracker = new TTemplateTracker;
  tracker->ITemplateTracker(9, &view, TemplateData({10, 20}));
  EXPECT_EQ(tracker->fGroupPlaced, 1);
  EXPECT_EQ(model.Numbers(), (std::vector<int16_t>{50})) << "the group waits for the placement";
  TCommand* last = Perform(tracker);
  ASSERT_EQ(last, tracker);
  // The tracker lets go of its group once the group is in the world.
  EXPECT_EQ(tracker->fGroup, nullptr);
  const std::vector<int16_t> placed = Sorted(model.Numbers());
  // Three objects: the existing 50 plus the two from the template.
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(world.added.size(), 2u) << "each new named object is told it was added";
  EXPECT_EQ(world.calls, (std::vector<std::string>{"RefreshForPlacement", "FinishPending"}));

  world.calls.clear();
  last->UndoIt();
  EXPECT_EQ(model.Numbers(), (std::vector<int16_t>{50}));
  last->RedoIt();
  EXPECT_EQ(Sorted(model.Numbers()), placed) << "the same numbers come back";
  // 10 + 20 = 30, which checks that both values came back whichever number each object got.
  EXPECT_EQ(model.Placed(placed[0])->fValue + model.Placed(placed[1])->fValue, 30);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"RefreshAfterUndo", "RefreshAfterRedo 0 1"}));
  delete last;
}

TEST_F(PlacementTest, AFailedChangeLeavesTheWorldAsBeforeAndClearsTheHighlight) {
  FakeSnapper snapper;
  world.snapper = &snapper;
  model.Add(50, 5);
  auto* tracker = new FailingTemplateTracker;
  tracker->fail = true;
  tracker->hot = true;
  tracker->ITemplateTracker(9, &view, TemplateData({10, 20}));
  try {
    Perform(tracker);
    ADD_FAILURE() << "the failure goes on";
  } catch (ZNException* failure) {
    EXPECT_EQ(failure->fError, -25002);
    delete failure;
  }
  EXPECT_EQ(model.Numbers(), (std::vector<int16_t>{50}));
  // The existing object keeps its value 5, untouched by the failed change.
  EXPECT_EQ(model.Placed(50)->fValue, 5);
  EXPECT_GE(snapper.clears, 1);
}

TEST_F(PlacementTest, MalformedTemplateDataFailsWithTheReadersErrorAndChangesNothing) {
  Handle good = TemplateData({10, 20});
  const int32_t size = GetHandleSize(good);
  struct Case {
    const char* name;
    int32_t keep;  // bytes kept of the good data, or -1 for garbage
  };
  // Three inputs: the first half of the good bytes, only its first 8 bytes, and 64 bytes filled
  // with a pattern.
  for (const Case& c : {Case{"truncated", size / 2}, Case{"header only", 8}, Case{"garbage", -1}}) {
    SCOPED_TRACE(c.name);
    Handle data = NewHandle(c.keep < 0 ? 64 : c.keep);
    for (int32_t i = 0; i < GetHandleSize(data); ++i) (*data)[i] = c.keep < 0 ? static_cast<char>(0xA5 ^ i) : (*good)[i];
    auto* tracker = new TTemplateTracker;
    try {
      tracker->ITemplateTracker(9, &view, data);
      ADD_FAILURE() << "a malformed set fails";
      // The delete is reached only when initialisation unexpectedly succeeds.
      delete tracker;
    } catch (ZNException* failure) {
      // Only a nonzero error is required, since the reader's error differs from case to case.
      EXPECT_NE(failure->fError, 0);
      delete failure;
    }
    EXPECT_TRUE(model.Numbers().empty());
    DisposeHandle(data);
  }
  DisposeHandle(good);
}

TEST_F(PlacementTest, TemplateTrackerVisitsDrawnAndShownObjects) {
  auto* tracker = new TTemplateTracker;
  tracker->ITemplateTracker(9, &view, TemplateData({10, 20}));
  ASSERT_NE(tracker->GetNewObject(), nullptr);
  // One of the new objects is hidden, so two are drawn but only one is shown.
  static_cast<TDrawLink*>(tracker->GetNewObject())->SetShown(0);
  int drawn = 0, shown = 0;
  tracker->EachDrawnObject([](TDrawLink*, void* n) { ++*static_cast<int*>(n); }, &drawn);
  tracker->EachShownObject([](TDrawLink*, void* n) { ++*static_cast<int*>(n); }, &shown);
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(shown, 1);
  // Deleting the tracker without performing it leaves the model empty.
  delete tracker;  // a cancelled drag gives the group up
  EXPECT_TRUE(model.Numbers().empty());
}
