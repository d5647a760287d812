// The trackers of simple bodies and points, driven by scripted mouse steps
// over a view double: creation by drag and by click, click-and-click
// creation, squares, corner resizing of a turned rectangle, the pose keeper,
// point placement and the anchor rules with their undo.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ModelDoubles.h"
#include "RegisterModelTrackers.h"
#include "TAnchor.h"
#include "TBodyCreateTracker.h"
#include "TBodyResizeTracker.h"
#include "TDrawWorld.h"
#include "TEventHandler.h"
#include "TGear.h"
#include "TGearTracker.h"
#include "TJoinedPoseKeeper.h"
#include "TLine.h"
#include "ObjectSets.h"
#include "PointTableDouble.h"
#include "TPolyTrackers.h"
#include "TCurvedSlot.h"
#include "TCurvedSlotTrackers.h"
#include "TSplinePoint.h"
#include "TPolygon.h"
#include "TOval.h"
#include "TPointTracker.h"
#include "TRectangle.h"
#include "TSpringBase.h"
#include "TSnapTargetFinder.h"
#include "TZeroMass.h"
#include "ConstraintFixture.h"
#include "MouseSteps.h"
#include "TrackerDoubles.h"

namespace {

// A world that puts a point onto the last body containing it, else on the background.
class TrackingWorld : public TDrawWorld {
public:
  // Converts the point's world position into each body's local frame. The background, number 0, is
  // taken only while no target is set, and any body that contains the point replaces the target.
  // So the last containing body in link order wins. The pose is then set from the world position
  // read before the body changed.
  void ReattachPoint(TThing* thing) override {
    auto* point = static_cast<TPoint*>(thing);
    Vector2D at;
    point->GetPosition(at);
    TMass* target = nullptr;
    EachLinkDo([&](TLink* l) {
      auto* body = dynamic_cast<TMass*>(l);
      if (!body) return;
      Vector2D local = at;
      body->WorldToLocalPoint(local);
      if (body->GetNumber() == 0 ? !target : body->ContainsLocalPoint(local)) target = body;
    });
    point->SetBody(target);
    point->SetPose({at.x, at.y, 0});
  }
  // Tests set the step to 0 to turn grid rounding off.
  double GetGridStep() const override { return gridStep; }
  double gridStep = 0.1;
};

// An application whose pending events a test queues.
class QueuedEvents : public TApplicationContext {
public:
  TEventHandler* GetTarget() const override { return nullptr; }
  void SetTarget(TEventHandler*) override {}
  TEventHandler* GetHandlerPart() override { return nullptr; }
  TObjectList* GetCommandQueue() override { return nullptr; }
  // Returns and removes the first queued event whose type bit, 1 shifted by its what field, is in
  // the mask. Events of other types stay queued.
  bool GetNextEvent(int16_t mask, EventRecord* event) override {
    for (size_t i = 0; i < pending.size(); ++i)
      if (mask & (1 << pending[i].what)) {
        *event = pending[i];
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }
  std::vector<EventRecord> pending;
};

// Links the tracker world double to this root and snapper, and the view to that world. The view is
// stored in a static because the captureless lambda given to RegisterModelTrackers cannot reach
// fixture members.
class Trackers : public WorldTest<TrackingWorld> {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The background is object 0, the number ReattachPoint treats as the fallback body.
    background = Adopt(new TZeroMass, 0);
    trackerWorld.root = world;
    trackerWorld.snapper = &snapper;
    view.world = &trackerWorld;
    gView = &view;
    RegisterModelTrackers([](TModelRoot*) -> TTrackerView* { return gView; });
  }
  void TearDown() override {
    // Tracker registration and the application context are global, so both are cleared before the
    // world goes.
    RegisterModelTrackers(nullptr);
    SetApplicationContext(nullptr);
    WorldTest::TearDown();
  }
  template <class T>
  T* Adopt(T* object, int16_t number) {
    object->Initialize();
    object->SetNumber(number);
    world->Connect(object);
    return object;
  }
  // The bounding radius is computed from the new size before the pose is set.
  TRectangle* AddRectangle(double w, double h, const Pose2D& pose, int16_t number) {
    auto* r = Adopt(new TRectangle, number);
    r->SetSize({w, h});
    r->ComputeBoundingRadius();
    r->SetPose(pose);
    return r;
  }
  static Vector2D WorldPositionOf(TThing* thing) {
    Vector2D p;
    thing->GetPosition(p);
    return p;
  }

  static inline FakeView* gView = nullptr;
  TZeroMass* background = nullptr;
  FakeSnapper snapper;
  FakeWorld trackerWorld;
  FakeView view;
};

TEST_F(Trackers, AClickMakesADefaultSizedBodyOnTheClickAndUndoTakesItAway) {
  for (bool circle : {false, true}) {
    TBasicMass* body = circle ? static_cast<TBasicMass*>(Adopt(new TOval, 7)) : Adopt(new TRectangle, 7);
    if (circle) body->SetEqualSided();
    auto* tracker = body->MakeCreationTracker(2500, 0, 0, 0);
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(tracker->IsMemberClass(TBodyCreateTracker::kClassId));
    // Press and release at the same spot count as a click. Both sides get DefaultSettingB, the
    // centre lands on the click and the angle stays 0.
    Drag(tracker, {{1.2, -0.7}, {1.2, -0.7}});
    tracker->DoIt();
    EXPECT_DOUBLE_EQ(body->GetSize().x, world->DefaultSettingB());
    EXPECT_DOUBLE_EQ(body->GetSize().y, world->DefaultSettingB());
    Pose2D pose;
    body->GetPose(pose);
    EXPECT_DOUBLE_EQ(pose.x, 1.2);
    EXPECT_DOUBLE_EQ(pose.y, -0.7);
    EXPECT_EQ(pose.angle, 0);
    // Undo takes body 7 out of the world. Redo puts back a body found again by number 7 with the
    // same size.
    tracker->UndoIt();
    EXPECT_EQ(world->FindByNumber(7), nullptr);
    tracker->RedoIt();
    auto* again = dynamic_cast<TBasicMass*>(world->FindByNumber(7));
    ASSERT_NE(again, nullptr);
    EXPECT_DOUBLE_EQ(again->GetSize().x, world->DefaultSettingB());
    delete tracker;
    // Frees the body, so the next pass can reuse number 7.
    again->DisconnectAll();
  }
}

TEST_F(Trackers, ASquareDraggedWithoutSnappingKeepsItsFixedCorner) {
  // With spacing and grid step both 0, no position is rounded or snapped.
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto* square = Adopt(new TRectangle, 3);
  square->SetEqualSided();
  auto* tracker = square->MakeCreationTracker(2502, 0, 0, 0);
  // The drag spans 3 by 1. An equal-sided body takes the smaller side, 1, and grows from the
  // pressed corner (0, 0) toward the drag. It covers x 0 to 1 and y -1 to 0, so its centre is
  // (0.5, -0.5).
  Drag(tracker, {{0, 0}, {1.5, -0.5}, {3, -1}});
  tracker->DoIt();
  EXPECT_DOUBLE_EQ(square->GetSize().x, 1);
  EXPECT_DOUBLE_EQ(square->GetSize().y, 1);
  const Vector2D centre = WorldPositionOf(square);
  EXPECT_DOUBLE_EQ(centre.x, 0.5);
  EXPECT_DOUBLE_EQ(centre.y, -0.5);
  delete tracker;
}

TEST_F(Trackers, ADragOntoAHotPointIsNotRoundedToTheGrid) {
  // The snapper reports the hot point near the release. The size follows the hot point exactly
  // instead of the grid-rounded (0.5, 0.2).
  snapper.near = true;
  snapper.hotPoint = {0.537, 0.251};
  auto* r = Adopt(new TRectangle, 3);
  auto* tracker = r->MakeCreationTracker(2503, 0, 0, 0);
  Drag(tracker, {{0, 0}, {0.5, 0.2}, {0.5, 0.2}});
  tracker->DoIt();
  EXPECT_NEAR(r->GetSize().x, 0.537, 1e-12);
  EXPECT_NEAR(r->GetSize().y, 0.251, 1e-12);
  delete tracker;
}

TEST_F(Trackers, ABodyLeftWithoutWidthFailsSilentlyAndIsNotAdded) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto* r = Adopt(new TRectangle, 3);
  auto* tracker = r->MakeCreationTracker(2503, 0, 0, 0);
  // The drag has no width, only height. DoIt reports 0 through FailureOf and the body is not in
  // the world afterwards.
  Drag(tracker, {{0, 0}, {0, 1}, {0, 1}});
  EXPECT_EQ(FailureOf([&] { tracker->DoIt(); }), 0);
  EXPECT_EQ(world->FindByNumber(3), nullptr);
  delete tracker;
}

TEST_F(Trackers, ClickMoveClickCreatesTheBodyBetweenTheTwoClicks) {
  QueuedEvents events;
  SetApplicationContext(&events);
  trackerWorld.spacing = 0;
  auto* r = Adopt(new TRectangle, 3);
  auto* creator = static_cast<TBodyCreateTracker*>(r->MakeCreationTracker(2503, 0, 0, 0));
  // The creation tracker hands over its drag tracker, keeps none itself and becomes the drag
  // tracker's follow-up.
  TBodyDragTracker* drag = creator->HandOverDragTracker(PressAt(MouseAt({0, 0}), 5));
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(creator->GetDragTracker(), nullptr);
  EXPECT_EQ(drag->GetFollowUp(), creator);
  EXPECT_EQ(drag->fCanUndo, 0);  // the creation that follows is what Undo takes back
  // Press and release without moving: the tracker goes on without the button.
  const LongPoint a = MouseAt({0, 0});
  LongPoint next = a;
  // TrackConstrain runs before each TrackMouse, as in a real tracking loop.
  drag->TrackConstrain(a, a, next);
  drag->TrackMouse(TCommand::kTrackPress, a, a, a, false);
  // A release without movement does not end tracking, and asking twice gives the same answer.
  EXPECT_EQ(drag->TrackingEnded(), 0);
  EXPECT_TRUE(drag->IsReleased());
  EXPECT_EQ(drag->TrackingEnded(), 0);
  // It follows the mouse, and the second click ends it.
  next = MouseAt({2, 1});
  drag->TrackConstrain(a, a, next);
  drag->TrackMouse(TCommand::kTrackMove, a, a, next, true);
  EXPECT_DOUBLE_EQ(r->GetSize().x, 2);
  EventRecord click = PressAt(next, 9);
  // The queued press is taken on the next move and ends tracking; TrackingEnded then reports 1.
  events.pending.push_back(click);
  drag->TrackMouse(TCommand::kTrackMove, a, next, next, false);
  EXPECT_EQ(drag->TrackingEnded(), 1);
  drag->TrackMouse(TCommand::kTrackRelease, a, next, next, false);
  EXPECT_DOUBLE_EQ(r->GetSize().x, 2);
  EXPECT_DOUBLE_EQ(r->GetSize().y, 1);
  // The body spans the two clicks, (0, 0) and (2, 1): size 2 by 1 with its centre at (1, 0.5).
  EXPECT_DOUBLE_EQ(WorldPositionOf(r).x, 1);
  EXPECT_DOUBLE_EQ(WorldPositionOf(r).y, 0.5);
  // Without a queue to post to, the follow-up goes with the drag tracker.
  drag->DoIt();
  delete drag;
}

TEST_F(Trackers, ResizingATurnedRectangleByItsTopLeftCornerKeepsTheOppositeCornerAndThePoints) {
  trackerWorld.spacing = 0;
  // A 4 by 2 rectangle at (1, 2), turned by 30 degrees; the point sits at local (0.5, 0.25).
  auto* r = AddRectangle(4, 2, {1, 2, std::numbers::pi / 6}, 3);
  auto* p = Adopt(new TPoint, 4);
  p->SetBody(r);
  p->SetLocalPose({0.5, 0.25, 0});
  const Vector2D pointBefore = WorldPositionOf(p);
  Vector2D corner{2, -1};  // bottom right, the fixed corner of index 0
  r->LocalToWorldPoint(corner);
  Vector2D grabbed{-2, 1};
  r->LocalToWorldPoint(grabbed);
  // The new top-left corner: one unit further out along the body's x axis.
  Vector2D dragTo{-3, 1};
  r->LocalToWorldPoint(dragTo);
  auto* tracker = r->MakeResizeTracker(2001, 0, 0, 0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsMemberClass(TBasicMassResizeTracker::kClassId));
  // Dragging local (-2, 1) to (-3, 1) widens the body from 4 to 5. The centre moves 0.5 along the
  // body's x axis, so the fixed corner, local (2, -1) before, is local (2.5, -1) after. Height and
  // angle stay, and the point's local pose is shifted so its world position stays too.
  Drag(tracker, {grabbed, dragTo, dragTo});
  tracker->DoIt();
  EXPECT_NEAR(r->GetWidth(), 5, 1e-9);
  EXPECT_NEAR(r->GetHeight(), 2, 1e-9);
  EXPECT_NEAR(r->GetAngle(), std::numbers::pi / 6, 1e-12);
  Vector2D cornerAfter{2.5, -1};
  r->LocalToWorldPoint(cornerAfter);
  EXPECT_NEAR(cornerAfter.x, corner.x, 1e-9);
  EXPECT_NEAR(cornerAfter.y, corner.y, 1e-9);
  const Vector2D pointAfter = WorldPositionOf(p);
  EXPECT_NEAR(pointAfter.x, pointBefore.x, 1e-9);
  EXPECT_NEAR(pointAfter.y, pointBefore.y, 1e-9);
  // Undo gives the body its old size back.
  tracker->UndoIt();
  // After undo the body is looked up again by number rather than through r.
  auto* restored = static_cast<TRectangle*>(world->FindByNumber(3));
  EXPECT_NEAR(restored->GetWidth(), 4, 1e-12);
  delete tracker;
}

TEST_F(Trackers, APointDroppedNextToTheBodysOriginLandsOnItExactly) {
  auto* r = AddRectangle(4, 2, {1, 1, 0}, 3);
  // The grid step of 1 would round 1.02 to 1. The third case shows the drop is not grid-rounded,
  // and only the rounding to the origin within 0.01 applies.
  world->gridStep = 1;
  trackerWorld.spacing = 0;
  struct Case {
    Vector2D drop, local;
  } cases[] = {
      {{1.004, 0.996}, {0, 0}},     // both within 0.01 of the origin
      {{1.004, 1.5}, {0, 0.5}},     // only x is rounded
      {{1.02, 1.0}, {0.02, 0}},     // x is too far to be rounded
  };
  int16_t number = 10;
  for (const Case& c : cases) {
    auto* p = Adopt(new TPoint, number++);
    auto* tracker = static_cast<TPointTracker*>(p->MakeCreationTracker(2505, 0, 0, 0));
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->fTrackingCursorId, TPointTracker::kPointCursor);
    Drag(tracker, {c.drop, c.drop});
    tracker->DoIt();
    EXPECT_TRUE(tracker->WasPlaced());
    EXPECT_EQ(p->GetBody(), r);
    EXPECT_NEAR(p->GetLocalPosition().x, c.local.x, 1e-12);
    EXPECT_NEAR(p->GetLocalPosition().y, c.local.y, 1e-12);
    // A rounded coordinate must be exactly 0, not merely near it.
    if (c.local.x == 0) {
      EXPECT_EQ(p->GetLocalPosition().x, 0);
    }
    delete tracker;
  }
  // A square point is made with its own cursor.
  auto* square = Adopt(new TPoint, 20);
  square->SetSquare(true);
  auto* tracker = static_cast<TPointTracker*>(square->MakeCreationTracker(2540, 0, 0, 0));
  EXPECT_EQ(tracker->fTrackingCursorId, TPointTracker::kSquarePointCursor);
  delete tracker;
}

// The anchor rules run inside the change and are noted for undo; the
// dropped anchor is deleted after tracking, never while the tracker holds it.
TEST_F(Trackers, AnchorDropsFollowTheRulesAndUndoBringsTheOldStateBack) {
  // Each case gives where the anchor drops, whether the body already has an anchor, and the body's
  // anchor mode and anchor count after the drop.
  struct Case {
    const char* name;
    Vector2D drop;
    bool preAnchored;
    int32_t modeAfter;
    int anchorsAfter;
  } cases[] = {
      {"free body", {0.1, 0.1}, false, 3, 1},
      {"anchored body", {0.1, 0.1}, true, 0, 0},
      {"background", {5, 5}, false, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh 2 by 2 rectangle at the origin each pass. Drops at (0.1, 0.1) fall inside it and (5,
    // 5) falls outside, on the background.
    auto* r = AddRectangle(2, 2, {0, 0, 0}, 3);
    if (c.preAnchored) {
      auto* old = Adopt(new TAnchor, 4);
      old->SetAnchorMode(3);
      old->SetBody(r);
    }
    // Counts the anchors among a body's points, which are numbered from 1.
    auto anchorsOn = [&](TMass* body) {
      int n = 0;
      for (int32_t i = 1; i <= body->GetPoints()->GetSize(); ++i)
        n += static_cast<TLink*>(body->GetPoints()->At(i))->IsMemberClass(TAnchor::kClassId);
      return n;
    };
    const int32_t modeBefore = r->GetAnchorMode();
    auto* anchor = Adopt(new TAnchor, 5);
    anchor->SetAnchorMode(3);
    anchor->SetBody(background);
    auto* tracker = anchor->MakeCreationTracker(2534, 0, 0, 0);
    ASSERT_TRUE(tracker->IsMemberClass(TAnchorTracker::kClassId)) << c.name;
    EXPECT_EQ(static_cast<TAnchorTracker*>(tracker)->fTrackingCursorId, TAnchorTracker::kAnchorCursor);
    Drag(tracker, {c.drop, c.drop});
    tracker->DoIt();
    EXPECT_EQ(r->GetAnchorMode(), c.modeAfter) << c.name;
    EXPECT_EQ(anchorsOn(r), c.anchorsAfter) << c.name;
    // Anchor 5 stays in the world only in the case where it ends up on the body.
    EXPECT_EQ(world->FindByNumber(5) != nullptr, c.anchorsAfter == 1) << c.name;
    EXPECT_EQ(anchorsOn(background), 0) << c.name;
    tracker->UndoIt();
    auto* body = static_cast<TMass*>(world->FindByNumber(3));
    EXPECT_EQ(body->GetAnchorMode(), modeBefore) << c.name;
    EXPECT_EQ(anchorsOn(body), c.preAnchored ? 1 : 0) << c.name;
    // Undo always takes the new anchor out of the world, whatever the drop did.
    EXPECT_EQ(world->FindByNumber(5), nullptr) << c.name;
    tracker->RedoIt();
    body = static_cast<TMass*>(world->FindByNumber(3));
    EXPECT_EQ(body->GetAnchorMode(), c.modeAfter) << c.name;
    EXPECT_EQ(anchorsOn(body), c.anchorsAfter) << c.name;
    delete tracker;
    // Frees whatever is left of numbers 5, 4 and 3, so the next case can reuse them.
    for (int16_t n : {5, 4, 3})
      if (TLink* l = world->FindByNumber(n)) l->DisconnectAll();
  }
}

TEST_F(Trackers, ThePoseKeeperPutsPointsBackWhereTheyWereInTheWorld) {
  auto* r = AddRectangle(4, 2, {0, 0, 0}, 3);
  auto* p = Adopt(new TPoint, 4);
  p->SetBody(r);
  p->SetLocalPose({1, 0.5, 0});
  TJoinedPoseKeeper keeper;
  // The keeper notes the world positions of the body's points when it is set up. At that moment p
  // is at (1, 0.5), since the body sits at the origin unturned.
  keeper.IJoinedPoseKeeper(r, world);
  r->SetPose({3, 0, std::numbers::pi / 2});
  // The body has moved to (3, 0) and turned a quarter turn. Restoring puts p back at its noted
  // world position (1, 0.5).
  keeper.RestorePoses();
  EXPECT_NEAR(WorldPositionOf(p).x, 1, 1e-12);
  EXPECT_NEAR(WorldPositionOf(p).y, 0.5, 1e-12);
}

// A snapper that finds one target on a body and binds points to it.
struct TargetSnapper : FakeSnapper, TSnapTargetFinder {
  bool DragInProgress() const override { return true; }
  bool FindSnapTarget(const Vector2D&, Vector2D& world, TSnapTarget& found, TLink* dragged) override {
    // No target is reported when none is set, or when the target is the object being dragged.
    if (!target.object || dragged == target.object) return false;
    found = target;
    world = targetWorld;
    return true;
  }
  bool SnapObject(const TSnapTarget& t, Str255& x, Str255& y) override {
    EXPECT_EQ(t.object, target.object);
    // Binds any point to fixed formulas on Body[3], so tests can read the formulas back.
    x = Str255::FromCString("Body[3].x"), y = Str255::FromCString("Body[3].y");
    return true;
  }
  void SetPositionEquations(TPoint* point, const Str255& x, const Str255& y) override {
    point->XValue()->SetFormulaText(x);
    point->YValue()->SetFormulaText(y);
    // Records the last point bound and counts the bindings, so tests can see which ends snapped.
    bound = point;
    ++bindings;
  }
  void ExcludeTarget(TLink* object) override { excluded.push_back(object); }
  TSnapTarget target;
  Vector2D targetWorld{0, 0};
  TPoint* bound = nullptr;
  int bindings = 0;
  std::vector<TLink*> excluded;
};

TEST_F(Trackers, APointDroppedOnASnapTargetSitsOnItAndKeepsToItThroughEquations) {
  TargetSnapper targets;
  trackerWorld.snapper = &targets;
  auto* r = AddRectangle(4, 2, {5, 5, 0}, 3);
  // The target sits at local (1, 0.5) on a rectangle centred at (5, 5), which is world (6, 5.5).
  targets.target = {r, {1, 0.5}};
  targets.targetWorld = {6, 5.5};
  auto* p = Adopt(new TPoint, 4);
  p->SetBody(background);
  auto* tracker = static_cast<TPointTracker*>(p->MakeCreationTracker(2505, 0, 0, 0));
  // The point is dropped far from the target. It still goes to the rectangle because the snapper
  // reports the target for every position.
  Drag(tracker, {{0.2, 0.3}, {0.2, 0.3}});
  EXPECT_TRUE(tracker->HoldsSnapTarget());
  tracker->DoIt();
  EXPECT_EQ(p->GetBody(), r);
  EXPECT_EQ(targets.bound, p);
  EXPECT_TRUE(p->XValue()->IsFormula());
  Str255 text;
  p->YValue()->GetText(text);
  EXPECT_EQ(std::string(text.Text()), "Body[3].y");
  delete tracker;
}

// ---- Constraint trackers

class ConstraintSnapping : public Trackers {
protected:
  // Registers the constraint test classes once for the whole suite.
  static void SetUpTestSuite() { RegisterConstraintTestClasses(); }
  // A constraint of the kind with two points on the background.
  template <class T>
  T* Unplaced(int16_t number) {
    // The constraint takes the given number and its two points the next two numbers. Both points
    // start on the background.
    auto* c = Adopt(new T, number);
    for (int16_t k = 1; k <= 2; ++k) {
      auto* p = Adopt(new TPoint, static_cast<int16_t>(number + k));
      p->SetBody(background);
      c->AttachPoint(p);
    }
    return c;
  }
};

// Both ends of a dragged spring snap to the hot points under the press and
// the release; the snapper leaves the dragged ends out of its targets. A
// joint's base point never snaps.
TEST_F(ConstraintSnapping, TheEndsOfADraggedConstraintSnapToHotPoints) {
  TargetSnapper targets;
  trackerWorld.snapper = &targets;
  targets.target = {AddRectangle(4, 2, {5, 5, 0}, 3), {1, 0.5}};
  auto* spring = Unplaced<TLSpring>(10);
  auto* tracker = spring->MakeCreationTracker(2509, 0, 0, 0);
  ASSERT_NE(tracker, nullptr);
  Drag(tracker, {{0.2, 0.3}, {0.6, 0.3}, {1, 1}});
  tracker->DoIt();
  // Both ends of the spring are excluded from the targets, in point order, and both are bound,
  // giving two bindings.
  EXPECT_EQ(targets.excluded, (std::vector<TLink*>{spring->PointAt(1), spring->PointAt(2)}));
  EXPECT_EQ(targets.bindings, 2);
  EXPECT_TRUE(spring->PointAt(1)->XValue()->IsFormula());
  EXPECT_TRUE(spring->PointAt(2)->YValue()->IsFormula());
  delete tracker;

  // Takes numbers 20 to 22. Only its second point binds, so the count goes from 2 to 3 and point 1
  // keeps a plain value.
  auto* pin = Unplaced<TRSpring>(20);
  tracker = pin->MakeCreationTracker(2518, 0, 0, 0);
  Drag(tracker, {{0.2, 0.3}, {1, 1}});
  tracker->DoIt();
  EXPECT_EQ(targets.bindings, 3);
  EXPECT_EQ(targets.bound, pin->PointAt(2));
  EXPECT_FALSE(pin->PointAt(1)->XValue()->IsFormula());
  delete tracker;
}

// A gear dragged from one circle to another never snaps: each end goes to
// its body's centre and the ratio becomes the ratio of the radii.
TEST_F(ConstraintSnapping, AGearDraggedBetweenCirclesJoinsTheirCentres) {
  TargetSnapper targets;
  trackerWorld.snapper = &targets;
  // The only target is the background, so any binding or exclusion would show up in the counts
  // checked below.
  targets.target = {background, {0, 0}};
  auto* big = Adopt(new TOval, 3);
  big->SetSize({4, 4});
  big->ComputeBoundingRadius();
  auto* small = Adopt(new TOval, 4);
  small->SetSize({2, 2});
  small->ComputeBoundingRadius();
  // The big circle has radius 2 at the origin, the small one radius 1 at (5, 0).
  small->SetPose({5, 0, 0});
  TObjectReader* reader = LoadTemplateObjects(2552, world, nullptr, nullptr);
  ASSERT_NE(reader, nullptr);
  auto* gear = static_cast<TGear*>(reader->GetTargetLink(0));
  reader->FinishAndFree(nullptr);
  auto* tracker = gear->MakeCreationTracker(2552, 0, 0, 0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsMemberClass(TGearTracker::kClassId));
  // The press falls in the big circle and the release in the small one. The ends go to the centres
  // (0, 0) and (5, 0), and the ratio of the radii, 2 to 1, gives 2.
  Drag(tracker, {{0.5, 0.5}, {3, 0.2}, {5.2, 0.1}, {5.2, 0.1}});
  tracker->DoIt();
  EXPECT_EQ(gear->PointAt(1)->GetBody(), big);
  EXPECT_EQ(gear->PointAt(2)->GetBody(), small);
  EXPECT_EQ(WorldPositionOf(gear->PointAt(1)).x, 0);
  EXPECT_EQ(WorldPositionOf(gear->PointAt(2)).x, 5);
  EXPECT_EQ(WorldPositionOf(gear->PointAt(2)).y, 0);
  EXPECT_DOUBLE_EQ(gear->GetRatio()->GetValue(), 2);
  EXPECT_DOUBLE_EQ(gear->GetValue()->GetValue(), 2);
  EXPECT_EQ(targets.bindings, 0);
  EXPECT_TRUE(targets.excluded.empty());
  delete tracker;
}

// Drawing a curved slot: its control points run from the press to the
// release; ending where it began closes the curve.
TEST_F(ConstraintSnapping, DrawingACurvedSlotPlacesItsControlPoints) {
  const struct {
    std::vector<Vector2D> drag;
    int32_t curve;
  } cases[] = {{{{0.2, 0.3}, {0.8, 0.3}, {1.5, 0.3}, {1.5, 0.3}}, kOpenCurve},
               {{{0.2, 0.3}, {1, 1}, {0.2, 0.3}, {0.2, 0.3}}, kClosedCurve}};
  int16_t number = 60;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.curve);
    // Each pass takes four new numbers, so the objects of the two passes never share a number.
    auto* table = Adopt(new VectorPointTable, number++);
    auto* spline = Adopt(new TSplinePoint, number++);
    spline->SetBody(background);
    auto* pin = Adopt(new TPoint, number++);
    pin->SetBody(background);
    auto* slot = Adopt(new TCurvedSlot, number++);
    slot->AttachPoint(spline);
    slot->AttachPoint(pin);
    slot->SetControlPoints(table);
    auto* tracker = slot->MakeCreationTracker(2546, 0, 0, 0);
    ASSERT_NE(tracker, nullptr);
    EXPECT_TRUE(tracker->IsMemberClass(TCurvedSlotTracker::kClassId));
    Drag(tracker, k.drag);
    tracker->DoIt();
    EXPECT_EQ(slot->GetCurveType(), k.curve);
    EXPECT_FALSE(slot->IsEditing());
    // Only the press and the release become control points; the moves in between add none.
    ASSERT_EQ(table->rows.size(), 2u);
    // The control points are kept in the slot's frame, which starts at the first one.
    Vector2D first = table->rows[0], last = table->rows[1];
    slot->LocalToWorldPoint(first);
    slot->LocalToWorldPoint(last);
    EXPECT_NEAR(first.x, k.drag.front().x, 1e-9);
    EXPECT_NEAR(first.y, k.drag.front().y, 1e-9);
    EXPECT_NEAR(last.x, k.drag.back().x, 1e-9);
    delete tracker;
  }
}

// ---- Polygon and line trackers

struct PolygonInWorld {
  TPolygon* polygon;
  VectorPointTable* table;
};

// The vertex table is numbered 50 above the polygon so their numbers never collide. It is linked
// and attached before the bounding radius is computed from its vertices.
PolygonInWorld AddPolygon(Trackers& fixture, TModelRoot* world, std::vector<Vector2D> vertices, int16_t number) {
  auto* table = new VectorPointTable;
  table->Initialize();
  table->SetNumber(static_cast<int16_t>(number + 50));
  table->rows = std::move(vertices);
  world->Connect(table);
  auto* polygon = new TPolygon;
  polygon->Initialize();
  polygon->SetNumber(number);
  world->Connect(polygon);
  polygon->SetVertexTable(table);
  polygon->ComputeBoundingRadius();
  (void)fixture;
  return {polygon, table};
}

// Vertices are numbered from 1 and returned in world coordinates.
Vector2D WorldVertex(TPolygon* polygon, int16_t i) {
  Vector2D v;
  polygon->GetVertex(i, v);
  polygon->LocalToWorldPoint(v);
  return v;
}

TEST_F(Trackers, ClickingAPolygonsNextVertexCompletesIt) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto [polygon, table] = AddPolygon(*this, world, {{0, 0}, {2, 0}}, 3);
  auto* tracker = polygon->MakeCreationTracker(2511, 0, 0, 0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsMemberClass(TPolyCreateTracker::kClassId));
  // The press adds a third vertex at (0, 1), closing a triangle with (0, 0) and (2, 0) of area 1.
  Drag(tracker, {{0, 1}, {0.5, 1.5}, {0, 1}});
  tracker->DoIt();
  ASSERT_EQ(polygon->VertexCount(), 3);
  EXPECT_NEAR(polygon->GetArea(), 1, 1e-12);
  auto* create = static_cast<TPolyCreateTracker*>(tracker);
  const int16_t before = polygon->VertexCount();
  Vector2D last = WorldVertex(polygon, before);
  // The far point adds one vertex. The repeat of the last vertex adds none, so the count rises by
  // one.
  create->AcceptPoint({5, 5});
  create->AcceptPoint(last);
  EXPECT_EQ(polygon->VertexCount(), before + 1) << "a point repeating the one before the moving vertex is not added";
  delete tracker;
}

TEST_F(Trackers, ResizingAPolygonKeepsTheFixedCorner) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto [polygon, table] = AddPolygon(*this, world, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 3);
  // Corner 3 is the right bottom one; the left top corner stays.
  auto* tracker = polygon->MakeResizeTracker(2001, 3, 0, 0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsMemberClass(TPolyResizeTracker::kClassId));
  // The moved corner goes from (1, -1) to (3, -2) while (-1, 1) stays. The box becomes 4 by 3,
  // area 12.
  Drag(tracker, {{1, -1}, {3, -2}, {3, -2}});
  tracker->DoIt();
  EXPECT_NEAR(WorldVertex(polygon, 4).x, -1, 1e-9);
  EXPECT_NEAR(WorldVertex(polygon, 4).y, 1, 1e-9);
  EXPECT_NEAR(WorldVertex(polygon, 2).x, 3, 1e-9);
  EXPECT_NEAR(WorldVertex(polygon, 2).y, -2, 1e-9);
  EXPECT_NEAR(polygon->GetArea(), 12, 1e-9);
  delete tracker;
}

TEST_F(Trackers, SketchingDragsAVertexOrInsertsOneOnAnEdge) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto [polygon, table] = AddPolygon(*this, world, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 3);
  // At pose (1, 1), vertex 3, local (2, 2), lies at world (3, 3), where the drag starts.
  polygon->SetPose({1, 1, 0});
  auto* drag = polygon->MakeSketchTracker(2012, 3, 0);
  ASSERT_NE(drag, nullptr);
  Drag(drag, {{3, 3}, {4, 4}, {4, 4}});
  drag->DoIt();
  EXPECT_NEAR(WorldVertex(polygon, 3).x, 4, 1e-9);
  EXPECT_NEAR(WorldVertex(polygon, 3).y, 4, 1e-9);
  delete drag;
  auto* insert = polygon->MakeSketchTracker(2012, 0, 1);
  // The press at (2, 1) falls on the edge between world (1, 1) and (3, 1). The new vertex is
  // inserted as vertex 2, selected, and dragged to (2, 0).
  Drag(insert, {{2, 1}, {2, 0}, {2, 0}});
  insert->DoIt();
  ASSERT_EQ(polygon->VertexCount(), 5);
  EXPECT_EQ(polygon->GetSelectedVertex(), 2);
  EXPECT_NEAR(WorldVertex(polygon, 2).x, 2, 1e-9);
  EXPECT_NEAR(WorldVertex(polygon, 2).y, 0, 1e-9);
  delete insert;
}

TEST_F(Trackers, DraggingALineEndMovesOnlyThatEnd) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto* line = Adopt(new TLine, 3);
  line->SetEnd1({0, 0}, true);
  line->SetEnd2({1, 0}, true);
  auto* tracker = line->MakeResizeTracker(2001, 1, 0, 0);
  ASSERT_NE(tracker, nullptr);
  // The press is on end 2 at (1, 0). It moves to (3, 2), and end 1 stays at (0, 0).
  Drag(tracker, {{1, 0}, {3, 2}, {3, 2}});
  tracker->DoIt();
  EXPECT_EQ(line->GetEnd1().x, 0);
  EXPECT_NEAR(line->GetEnd2().x, 3, 1e-9);
  EXPECT_NEAR(line->GetEnd2().y, 2, 1e-9);
  delete tracker;
}

TEST_F(Trackers, DraggingACurvedSlotsLastPointOntoItsFirstClosesIt) {
  trackerWorld.spacing = 0;
  world->gridStep = 0;
  auto* table = Adopt(new VectorPointTable, 30);
  table->rows = {{0, 0}, {1, 1}, {2, 0}};
  auto* spline = Adopt(new TSplinePoint, 31);
  spline->SetBody(background);
  spline->SetLocalPose({0, 0, 0});
  auto* slot = Adopt(new TCurvedSlot, 32);
  slot->AttachPoint(spline);
  slot->SetControlPoints(table);
  auto* tracker = slot->MakeSketchTracker(2012, 3, 0);
  ASSERT_NE(tracker, nullptr);
  EXPECT_TRUE(tracker->IsMemberClass(TCurvedSlotVertexTracker::kClassId));
  // The last control point, (2, 0), is dragged onto the first at (0, 0). Its row takes x 0 and the
  // curve becomes closed.
  Drag(tracker, {{2, 0}, {0, 0}, {0, 0}});
  tracker->DoIt();
  EXPECT_EQ(table->rows[2].x, 0);
  EXPECT_EQ(slot->GetCurveType(), kClosedCurve);
  delete tracker;
}

}  // namespace
