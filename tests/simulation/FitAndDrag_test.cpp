/*
 * Checks two view operations against fakes that record what they are told. FitToObjects reads the
 * flagged objects' bounds, joins them with the origin and sets one transform that fits that box in
 * the view's pixels. BeginPointDrag places a dragged point: it snaps a coordinate near zero, and
 * it either joins a mass's hot point or attaches the point to the world. EndPointDrag passes the
 * point's position codes to a snapper when one is given and it snaps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FitToObjects.h"
#include "PointDragStep.h"
#include "TLink.h"

namespace {

// Objects are numbered from 1, as the view's callers number them, so index i reads objects[i - 1].
class FakeView : public TFitView {
public:
  struct Object {
    bool flagged;
    WorldBounds bounds;
  };
  int32_t CountDrawnObjects() override { return static_cast<int32_t>(objects.size()); }
  bool HasFlags(int32_t i) override { return objects[static_cast<size_t>(i - 1)].flagged; }
  WorldBounds BoundsOf(int32_t i) override { return objects[static_cast<size_t>(i - 1)].bounds; }
  int32_t PixelWidth() override { return width; }
  int32_t PixelHeight() override { return height; }
  void SetTransform(double s, double h, double v, double r) override {
    // Each call adds to sets. Rotation starts at -1, so a rotation of 0 shows that SetTransform
    // really ran.
    ++sets, scale = s, horizontal = h, vertical = v, rotation = r;
  }
  std::vector<Object> objects;
  int32_t width = 401, height = 301;
  int sets = 0;
  double scale = 0, horizontal = 0, vertical = 0, rotation = -1;
};

TEST(FitToObjects, ObjectsAwayFromTheOriginKeepItInView) {
  FakeView view;
  // The second box is unflagged and much larger, but it does not widen the fit, as the expected
  // scale shows.
  view.objects = {{true, {2, 3, 4, 1}}, {false, {-100, 100, 100, -100}}};
  FitToObjects(view);
  ASSERT_EQ(view.sets, 1);
  // The box runs from the origin to (4, 3): scale 0.9 x min(401 / 4, 301 / 3).
  EXPECT_DOUBLE_EQ(view.scale, 0.9 * (401.0 / 4));
  // 200 − 4 × 90.225 / 2 = 19.55.
  EXPECT_DOUBLE_EQ(view.horizontal, 200 - 4 * view.scale / 2);
  // −150 − 3 × 90.225 / 2 = −285.3375.
  EXPECT_DOUBLE_EQ(view.vertical, -150 - 3 * view.scale / 2);
  EXPECT_EQ(view.rotation, 0.0);
  // The origin and the far corner land inside the view.
  EXPECT_GE(view.horizontal, 0);
  // 19.55 + 4 × 90.225 = 380.45, which lies within the 401 pixels.
  EXPECT_LE(view.horizontal + 4 * view.scale, 401);
}

TEST(FitToObjects, NothingToFitLeavesTheView) {
  FakeView point;
  point.objects = {{true, {0, 0, 0, 0}}};
  FitToObjects(point);
  FakeView empty;
  empty.objects = {{true, {1, 2, 3, 1}}};
  empty.width = 0;
  FitToObjects(empty);
  // A box that is only the origin, or a view with zero width, gives no transform, so the sum of
  // calls stays 0.
  EXPECT_EQ(point.sets + empty.sets, 0);
}

// Answers IsMass, so a hot point on it counts as a body for the drag.
class Mass : public TLink {
public:
  bool IsMass() const override { return true; }
};

// Records the body it is attached to and its position. Only SetPosition counts as a move. The
// position codes 1 and 2 reach the snapper at the end of a drag.
class FakePoint : public TDraggedPoint {
public:
  void AttachToBody(TLink* b) override { body = b; }
  void SetPose(const Pose2D& p) override { position = {p.x, p.y}; }
  Vector2D GetPosition() override { return position; }
  void SetPosition(const Vector2D& p) override {
    position = p;
    ++moves;
  }
  void GetPositionCodes(uint32_t& x, uint32_t& y) override { x = 1, y = 2; }
  TLink* body = nullptr;
  Vector2D position{0, 0};
  int moves = 0;
};

class FakeDragWorld : public TDragWorld {
public:
  void AttachPoint(TDraggedPoint&) override { ++attached; }
  double GridSpacing() override { return 1.0; }
  int attached = 0;
};

// Gives fixed equation texts and reports snaps. It keeps the codes it is handed, so a test can
// tell whether the equations were set.
class FakeSnapper : public THotPointSnapper {
public:
  bool SnapObject(const HotPoint&, Str255& x, Str255& y) override {
    x = Str255::FromCString("a.x"), y = Str255::FromCString("a.y");
    return snaps;
  }
  void SetPositionEquations(TDraggedPoint&, const Str255&, const Str255&, uint32_t x, uint32_t y) override {
    codes = {x, y};
  }
  bool snaps = true;
  std::vector<uint32_t> codes;
};

// x = 0.004 becomes 0. At x = 0.02 SetPosition is never called, so the snap window lies between
// these two values.
TEST(PointDrag, CoordinatesNearZeroSnapToZero) {
  FakePoint point;
  FakeDragWorld world;
  EXPECT_TRUE(BeginPointDrag(point, nullptr, {0.004, 5.0}, world));
  EXPECT_EQ(point.position.x, 0.0);
  EXPECT_EQ(point.position.y, 5.0);
  EXPECT_EQ(world.attached, 1);
  FakePoint far;
  BeginPointDrag(far, nullptr, {0.02, -3.0}, world);
  EXPECT_EQ(far.moves, 0);
}

// A hot point on a mass gives its body and its position (2, 1.5) instead of the click (2.3, 1.1),
// and the world attaches nothing. A hot point on a plain link is ignored: the click position stays
// and the point is attached to the world.
TEST(PointDrag, StartOnABodysHotPointTakesItsPositionAndBody) {
  Mass body;
  TLink notBody;
  FakeDragWorld world;
  const HotPoint hot{&body, {2.0, 1.5}};
  FakePoint point;
  BeginPointDrag(point, &hot, {2.3, 1.1}, world);
  EXPECT_EQ(point.body, &body);
  EXPECT_EQ(point.position.x, 2.0);
  EXPECT_EQ(point.position.y, 1.5);
  EXPECT_EQ(world.attached, 0);
  const HotPoint other{&notBody, {2.0, 1.5}};
  FakePoint free;
  BeginPointDrag(free, &other, {2.3, 1.1}, world);
  EXPECT_EQ(free.body, nullptr);
  EXPECT_EQ(free.position.x, 2.3);
  EXPECT_EQ(world.attached, 1);
}

// Equations are set only when a snapper and a hot point are both given and SnapObject returns
// true. Codes {1, 2} come from FakePoint::GetPositionCodes.
TEST(PointDrag, EndSetsPositionFormulasOnlyWithSnapperAndHotPoint) {
  Mass body;
  const HotPoint hot{&body, {0, 0}};
  FakePoint point;
  FakeSnapper snapper;
  EndPointDrag(point, nullptr, &snapper);
  EndPointDrag(point, &hot, nullptr);
  EXPECT_TRUE(snapper.codes.empty());
  snapper.snaps = false;
  EndPointDrag(point, &hot, &snapper);
  EXPECT_TRUE(snapper.codes.empty());
  snapper.snaps = true;
  EndPointDrag(point, &hot, &snapper);
  EXPECT_EQ(snapper.codes, std::vector<uint32_t>({1, 2}));
}

}  // namespace
