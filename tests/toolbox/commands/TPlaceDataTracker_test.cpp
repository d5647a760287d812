/*
 * Tests the trackers that place data into a TPlacementWorld: TPlaceDataTracker,
 * TPlacePictureTracker and TPasteObjectsTracker. Each is performed as the application performs it,
 * with Perform reporting the error that escapes. The tests check which handle ends up owned by the
 * placed object, which handles the tracker disposes when placement fails, and that a failure
 * leaves nothing to undo and an unchanged world.
 */
#include <gtest/gtest.h>

#include "CommandDoubles.h"
#include "PlacedObjects.h"
#include "TrackerDoubles.h"

namespace {

// Treats a master record whose size is -1 as a disposed handle.
bool IsDisposed(Handle h) { return reinterpret_cast<MasterRecord*>(h)->size == -1; }

class PlaceDataTest : public ::testing::Test {
protected:
  FakeServices services;
  TPlacementWorld model;
  FakeWorld world;
  FakeView view;
  void SetUp() override {
    world.root = &model;
    view.world = &world;
  }
  // Performs as the application does; answers the error, 0 when it succeeded.
  int16_t Perform(TCommand* command, TCommand*& last) {
    // Failures are caught, so a test reads the error, or 0 on success.
    return ErrorOfFailure([&] { PerformCommandSequence(last, command, nullptr, nullptr); });
  }
};

}  // namespace

TEST_F(PlaceDataTest, LowMemoryFailsThePlacementAndLeavesNothingToUndo) {
  // Low memory makes the placement fail with -108.
  services.memoryLow = true;
  Handle data = NewHandle(8);
  auto* tracker = new TPlaceDataTracker;
  tracker->IPlaceDataTracker(kPasteObjectsCommand, &view, data);
  TCommand* last = nullptr;
  EXPECT_EQ(Perform(tracker, last), -108);
  EXPECT_EQ(last, nullptr);
  EXPECT_TRUE(model.Numbers().empty());
  EXPECT_TRUE(IsDisposed(data)) << "the tracker disposes the handle it still holds";
}

TEST_F(PlaceDataTest, PlacesTheTemplateOfTheCommandNumber) {
  auto* tracker = new TPlaceDataTracker;
  // With no handle, the tracker places the template of its command number, here one object with
  // value 30.
  tracker->IPlaceDataTracker(kPasteObjectsCommand, &view, nullptr);
  TCommand* last = nullptr;
  EXPECT_EQ(Perform(tracker, last), 0);
  ASSERT_EQ(model.Numbers().size(), 1u);
  EXPECT_EQ(model.Placed(model.Numbers()[0])->fValue, 30);
  last->UndoIt();
  EXPECT_TRUE(model.Numbers().empty());
  delete last;
}

TEST_F(PlaceDataTest, APictureKeepsTheHandle) {
  Handle picture = NewHandle(16);
  auto* tracker = new TPlacePictureTracker;
  tracker->IPlacePictureTracker(&view, picture);
  EXPECT_EQ(tracker->fCommandNumber, kPlacePictureCommand);
  TCommand* last = nullptr;
  ASSERT_EQ(Perform(tracker, last), 0);
  // The tracker clears its own field, so the handle passes to the placed object and survives
  // deleting the command.
  EXPECT_EQ(tracker->fData, nullptr);
  delete last;
  ASSERT_EQ(model.Numbers().size(), 1u);
  EXPECT_EQ(model.Placed(model.Numbers()[0])->fData, picture);
  EXPECT_FALSE(IsDisposed(picture));
}

TEST_F(PlaceDataTest, PasteConfiguresTheMainObjectUnderTheWaitCursor) {
  Handle data = NewHandle(16);
  auto* tracker = new TPasteObjectsTracker;
  tracker->IPasteObjectsTracker(&view, data);
  TCommand* last = nullptr;
  ASSERT_EQ(Perform(tracker, last), 0);
  TPlacedObject* object = model.Placed(model.Numbers()[0]);
  EXPECT_EQ(object->fData, data);
  // FinishConfigure ran once after the data was set.
  EXPECT_EQ(object->fFollowUps, 1);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"wait on", "wait off"}));
  delete last;
}

TEST_F(PlaceDataTest, AMalformedPasteHandleFailsWithTheWorldUnchanged) {
  // Two bytes is under the four that ConfigureWithData accepts, so it fails with -25002.
  Handle data = NewHandle(2);  // too short for the object
  auto* tracker = new TPasteObjectsTracker;
  tracker->IPasteObjectsTracker(&view, data);
  TCommand* last = nullptr;
  EXPECT_EQ(Perform(tracker, last), -25002);
  EXPECT_EQ(last, nullptr) << "Undo has nothing to undo";
  EXPECT_TRUE(model.Numbers().empty());
  EXPECT_TRUE(IsDisposed(data));
  // The wait cursor is turned off even when the paste fails.
  EXPECT_EQ(services.calls.back(), "wait off");
}
