/*
 * Tests the drawing world and its draw-order list with two doubles. Body reports itself a mass,
 * keeps its next body, and answers fixed bounds and a 0.25 angle shift. RecordingWorld records
 * every Update and counts reference-frame reads. The tests cover chaining bodies in link order, a
 * reference frame attached to a body and later detached, making frame names distinct, the
 * white-background threshold and the colour dialog, reading a frame record from an item log,
 * marks, and the draw-order list's sort and selection moves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelDoubles.h"
#include "TDrawOrderList.h"
#include "TDrawWorld.h"
#include "TRefFrameRecord.h"
#include "TThing.h"
#include "platform/color_dialog.h"

namespace {

// A body as the world sees it: a thing that is a mass and keeps its next body.
class Body : public TThing {
public:
  bool IsMass() const override { return true; }
  TDrawLink* GetNextInChain() const override { return next; }
  void SetNextInChain(TDrawLink* object, int16_t flag) override {
    // The result of ConnectIfNew is kept as the next body, then the base class is told of the same
    // link as well.
    next = static_cast<TDrawLink*>(ConnectIfNew(next, object));
    TThing::SetNextInChain(object, flag);
  }
  // The attached reference frame reads these fixed answers back, so its X becomes 1.5 and its
  // angle 0.25.
  void GetBounds(DRect& rect) override { rect = DRect{1.5, 2.5, 3, 0}; }
  void LocalToWorldPose(Pose2D& pose) override { pose.angle += 0.25; }
  static Body* Make(int16_t number, const char* name = "") {
    auto* b = new Body;
    b->Initialize();
    b->SetNumber(number);
    b->SetName(Str255::FromCString(name));
    return b;
  }
  TDrawLink* next = nullptr;
};

// A world that records what it is told.
class RecordingWorld : public TDrawWorld {
public:
  void Update(TLink* sender, int16_t code) override { updates.push_back({sender, code}); }
  void RefFrameRead() override { ++framesRead; }
  std::vector<std::pair<TLink*, int16_t>> updates;
  int framesRead = 0;
};

class DrawWorlds : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    world = new RecordingWorld;
    world->Initialize();
  }
  void TearDown() override {
    // Everything linked to the world is detached before the world is deleted.
    world->DetachAllLinked();
    delete world;
    ModelTest::TearDown();
  }
  Body* Add(int16_t number, const char* name = "") {
    Body* b = Body::Make(number, name);
    world->Connect(b);
    return b;
  }
  RecordingWorld* world = nullptr;
};

TEST_F(DrawWorlds, BodiesChainInTheOrderTheyAreLinked) {
  Body* a = Add(1);
  Body* b = Add(2);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(world->Things()->GetSize(), 2);
  // Removing the first body leaves the second at the end of the chain and one mass in the world.
  a->DisconnectAll();
  EXPECT_EQ(b->next, nullptr);
  EXPECT_EQ(world->Masses()->GetSize(), 1);
}

TEST_F(DrawWorlds, RemovingTheFramesThingDetachesTheFrameAndKeepsItsValues) {
  Body* a = Add(1, "Cart");
  world->RefFrame()->AttachTo(a);
  EXPECT_EQ(world->RefFrame()->GetAttachedThing(), a);
  EXPECT_STREQ(world->RefFrame()->GetName().Text(), "Cart");
  EXPECT_EQ(world->RefFrame()->X()->GetValue(), 1.5);
  EXPECT_EQ(world->RefFrame()->Angle()->GetValue(), 0.25);
  Transform2D t;
  EXPECT_EQ(world->GetFrameTransformFor(a, t), 1);
  // Disconnecting the frame's body detaches the frame but keeps its X of 1.5. With no body,
  // GetFrameTransformFor returns 0.
  a->DisconnectAll();
  EXPECT_EQ(world->RefFrame()->GetAttachedThing(), nullptr);
  EXPECT_EQ(world->RefFrame()->X()->GetValue(), 1.5);
  EXPECT_EQ(world->GetFrameTransformFor(nullptr, t), 0);
}

TEST_F(DrawWorlds, FrameNamesAreMadeDistinctWithinTheirLength) {
  struct Case {
    std::string name, distinct;
  } cases[] = {{"Home", "Home#2"}, {"Home#2", "Home#3"}, {"Home#9#x", "Home#10"},
               {std::string(255, 'h'), std::string(253, 'h') + "#2"},
               {std::string(250, 'h') + "#9999", std::string(249, 'h') + "#10000"}};
  for (const Case& c : cases) {
    TRefFrameRecord* frame = world->RefFrame();
    frame->SetName(Str255::FromCString(c.name.c_str()));
    frame->MakeNameDistinct();
    EXPECT_EQ(std::string(frame->GetName().Text()), c.distinct) << c.name;
  }
}

TEST_F(DrawWorlds, WhiteBackgroundNeedsEveryChannelAt65520) {
  // 65520 passes in blue and 65519 fails in green, so every channel must be at least 65520.
  world->SetBackgroundColor({65535, 65535, 65520});
  EXPECT_TRUE(world->HasWhiteBackground());
  world->SetBackgroundColor({65535, 65519, 65535});
  EXPECT_FALSE(world->HasWhiteBackground());
}

TEST_F(DrawWorlds, WhiteChosenInTheColourDialogIsWhite) {
  // The responder answers in place of the dialog. White given as 255 per channel is stored as
  // 65535 per channel, and ChooseBackgroundColor returns 1. A default answer makes it return 0.
  // Setting the responder back to nullptr keeps this stub out of later tests.
  platform::SetColorDialogResponder([](const platform::ColorDialogRequest& request) {
    EXPECT_TRUE(request.fullOpen);
    return platform::ColorDialogAnswer{true, platform::RGB(255, 255, 255), request.custom};
  });
  world->SetBackgroundColor({0, 0, 0});
  EXPECT_EQ(world->ChooseBackgroundColor(), 1);
  EXPECT_EQ(world->GetBackgroundColor(), (RGBColor{65535, 65535, 65535}));
  EXPECT_TRUE(world->HasWhiteBackground());
  platform::SetColorDialogResponder([](const platform::ColorDialogRequest&) { return platform::ColorDialogAnswer{}; });
  EXPECT_EQ(world->ChooseBackgroundColor(), 0);
  platform::SetColorDialogResponder(nullptr);
}

TEST_F(DrawWorlds, FrameRecordReportsChangesOnlyForFormulas) {
  // Builds a frame record's items with the scale item sixth. The 'S' item before it is 1 for a 'D'
  // scale and 0 otherwise.
  auto frameRecord = [](LogItem scale) {
    return std::vector<LogItem>{LogItem{5010, 'T', 5010}, LogItem{0, 'S', -1}, LogItem{0, 'P'}, LogItem{0, 'S', 0},
                                LogItem{0, 'S', scale.kind == 'D' ? 1 : 0}, scale,
                                LogItem{0, 'S', 1}, LogItem{0, 'D'}, LogItem{0, 'S', 1}, LogItem{0, 'D'},
                                LogItem{0, 'S', 1}, LogItem{0, 'D'}};
  };
  LogItem constant{0, 'D'};
  constant.number = 60.0;
  // The scale is set to 60 first, so reading a constant 60 changes nothing: there is no update and
  // no frame read. A formula scale gives one frame read and one kSimulationChange update.
  world->RefFrame()->SetScale(60.0);
  ItemLogReader same(frameRecord(constant));
  same.ReadInto(world);
  EXPECT_TRUE(world->updates.empty());
  EXPECT_EQ(world->framesRead, 0);

  LogItem formula{0, 'P'};
  formula.text = "t*2";
  ItemLogReader changed(frameRecord(formula));
  changed.ReadInto(world);
  EXPECT_EQ(world->framesRead, 1);
  ASSERT_EQ(world->updates.size(), 1u);
  EXPECT_EQ(world->updates[0].second, kSimulationChange);
}

TEST_F(DrawWorlds, MarksAreSetTogetherAndClearedTogether) {
  Body* a = Add(1);
  Body* b = Add(2);
  // MarkObject sets mark A on a, and ForEachMarkedB lists a alone while b stays unmarked.
  // UnmarkAll clears both marks and empties the marked list.
  world->MarkObject(a);
  std::vector<TLink*> seen;
  world->ForEachMarkedB([](TLink* o, void* d) { static_cast<std::vector<TLink*>*>(d)->push_back(o); }, &seen);
  EXPECT_EQ(seen, (std::vector<TLink*>{a}));
  EXPECT_TRUE(a->TestMarkA());
  EXPECT_FALSE(b->TestMarkB());
  world->UnmarkAll();
  EXPECT_FALSE(a->TestMarkA() || a->TestMarkB());
  EXPECT_EQ(world->Marked()->GetSize(), 0);
}

class DrawOrder : public ::testing::Test {
protected:
  void SetUp() override {
    list.IObjectList();
    for (int16_t i = 1; i <= 4; ++i) bodies.push_back(Body::Make(i));
  }
  void TearDown() override {
    for (Body* b : bodies) b->DisconnectAll();
  }
  // Chain links the bodies at the given indices in that order and ends the last with nullptr.
  // Order maps the list's 1-based positions back to body indices.
  void Chain(std::vector<int> order) {
    for (size_t i = 0; i < order.size(); ++i)
      bodies[order[i]]->SetNextInChain(i + 1 < order.size() ? bodies[order[i + 1]] : nullptr, 0);
  }
  std::vector<int> Order() const {
    std::vector<int> out;
    for (int32_t i = 1; i <= list.GetSize(); ++i)
      for (size_t j = 0; j < bodies.size(); ++j)
        if (list.At(i) == bodies[j]) out.push_back(static_cast<int>(j));
    return out;
  }
  TDrawOrderList list;
  std::vector<Body*> bodies;
};

TEST_F(DrawOrder, SortFollowsTheChains) {
  Chain({2, 0, 3, 1});
  for (Body* b : bodies) list.InsertLast(b);
  list.Sort();
  EXPECT_EQ(Order(), (std::vector<int>{2, 0, 3, 1}));
}

TEST_F(DrawOrder, ALoopSortsAndEnds) {
  // Bodies 0 and 1 point at each other, so the chain has no end. Insert must still finish, giving
  // 2, 1, 0.
  bodies[0]->SetNextInChain(bodies[1], 0);
  bodies[1]->SetNextInChain(bodies[0], 0);
  list.InsertLast(bodies[1]);
  list.Insert(bodies[0]);
  list.Insert(bodies[2]);
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 0}));
}

TEST_F(DrawOrder, SelectedObjectsMoveToTheFrontOrTheBack) {
  Chain({0, 1, 2, 3});
  for (Body* b : bodies) list.InsertLast(b);
  bodies[1]->SetSelected(1, 0);
  bodies[2]->SetSelected(1, 0);
  // The selected bodies 1 and 2 move to the end of the list in their order, and body 2's next link
  // is cleared. MoveSelectedAfter(0) then puts them first.
  list.BringSelectedToFront();
  EXPECT_EQ(Order(), (std::vector<int>{0, 3, 1, 2}));
  EXPECT_EQ(bodies[2]->next, nullptr);
  list.MoveSelectedAfter(0);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0, 3}));
  TDrawLink *fs, *ls, *fo, *lo;
  list.SplitSelection(4, fs, ls, fo, lo);
  EXPECT_EQ(fs, nullptr);
  EXPECT_EQ(lo, nullptr);
}

}  // namespace
