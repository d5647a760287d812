// Whole solves through the entry functions, checked against the poses that
// geometry gives for each mechanism.
#include "GeomSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GoalFixture.h"
#include "Numerics.h"
#include "TBodyCoordinateGoal.h"

namespace {

// Key of the ground frame, which Ground adds as a point item.
constexpr int32_t kGround = 100;
constexpr double kTolerance = 1e-9;

// Wraps the solver's entry functions: the constructor creates the solver and the destructor
// disposes of it, and copying is deleted so it is disposed of once. Every helper expects its entry
// call to return 0. Solve collects the follower records that Follower then searches.
class Solver {
public:
  Solver() { EXPECT_EQ(GeomSolverNew(&solver_), 0); }
  ~Solver() { GeomSolverDispose(solver_); }
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // Gives member calls and entry functions the raw solver.
  TGeometrySolver* operator->() { return solver_; }
  TGeometrySolver* get() { return solver_; }

  // Adds a movable frame at the pose under key.
  void Body(int32_t key, double x, double y, double angle) {
    const Frame2D f = PoseFrame(x, y, angle);
    EXPECT_EQ(GeomSolverAddItem(solver_, key, &f), 0);
  }
  // Adds a point item, by default the ground at the origin under kGround.
  void Ground(int32_t key = kGround, double x = 0, double y = 0, double angle = 0) {
    const Frame2D f = PoseFrame(x, y, angle);
    EXPECT_EQ(GeomSolverAddPointItem(solver_, key, &f, 0), 0);
  }
  // Attaches goal to the frame under key at local pose (x, y, angle).
  void Place(TGeomGoal* goal, int32_t key, double x, double y, double angle = 0) {
    const Pose2D p{x, y, angle};
    EXPECT_EQ(GeomSolverAddPlacement(solver_, goal, key, &p), 0);
  }
  // A pin between a point of one frame and a point of another.
  void Pin(int32_t key, double x, double y, int32_t otherKey, double ox, double oy) {
    TGeomGoal* goal = nullptr;
    const Vector2D p{x, y};
    EXPECT_EQ(GeomSolverAddConstraintGoal(solver_, &goal, ++owners_, key, &p), 0);
    Place(goal, otherKey, ox, oy);
  }

  struct Result {
    int16_t code;
    double error;
    int32_t converged;
    int32_t passes;
  };
  // CountPasses receives r.passes as its data, so passes counts the callback's calls. followers_
  // and count_ receive the solved frames.
  Result Solve(double tolerance = kTolerance) {
    Result r{0, 0, 0, 0};
    r.code = GeomSolverSolve(solver_, &CountPasses, &r.passes, &tolerance, &followers_, &count_, &r.error,
                             &r.converged);
    return r;
  }
  // The frame the last solve handed back for a key.
  Frame2D Follower(int32_t key) const {
    for (int32_t i = 0; i < count_; ++i) {
      if (followers_[i].key == key) return followers_[i].frame;
    }
    ADD_FAILURE() << "no follower for " << key;
    return Frame2D();
  }

private:
  // Counts the passes and stops a runaway solve.
  static int32_t CountPasses(void* data, double, double, double) { return ++*static_cast<int32_t*>(data) > 100000; }

  TGeometrySolver* solver_ = nullptr;
  // Points at the records the last solve wrote; count_ holds how many there are.
  FollowerRecord* followers_ = nullptr;
  int32_t count_ = 0;
  int32_t owners_ = 0;
};

// Compares the angle modulo 2 pi, so angles that differ by whole turns match.
void ExpectFrame(const Frame2D& f, double x, double y, double angle, double tolerance = 1e-7) {
  EXPECT_NEAR(f.x, x, tolerance);
  EXPECT_NEAR(f.y, y, tolerance);
  EXPECT_NEAR(RemainderWithQuotient(f.angle - angle, 2 * Pi, nullptr), 0, tolerance);
}

// The upper intersection (left of the direction from p to q) of two circles.
Vector2D CircleIntersection(const Vector2D& p, double r, const Vector2D& q, double s) {
  const Vector2D d = q - p;
  const double l = d.Length();
  // a is the distance from p along d to the chord, and h is the half chord. For p = (0, 0), r = 5,
  // q = (8, 0), s = 5: a = 64 / 16 = 4 and h = 3, giving (4, 3). h is NaN when the circles do not
  // meet.
  const double a = (r * r - s * s + l * l) / (2 * l);
  const double h = std::sqrt(r * r - a * a);
  const Vector2D u = ScaledVector(1 / l, d);
  return p + ScaledVector(a, u) + ScaledVector(h, u.Perpendicular());
}

double DirectionOf(const Vector2D& from, const Vector2D& to) { return (to - from).Direction(); }

TEST(GeomSolver, GoalsAlreadyMetConvergeAtTheFirstPass) {
  Solver s;
  s.Ground();
  s.Body(1, 0.25, -1, 0);
  // A body at (0.25, -1) puts its local (0, 1) at (0.25, 0), which is exactly the ground point.
  s.Pin(kGround, 0.25, 0, 1, 0, 1);  // rest pose: the pin sits one above the body origin
  const Frame2D before = s->FindFrame(1)->GetFrame();
  const auto r = s.Solve(1e-12);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.converged, 1);
  EXPECT_EQ(r.passes, 0);
  const Frame2D after = s.Follower(1);
  // No pass ran, so the follower frame equals the starting frame exactly.
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.angle, before.angle);
}

TEST(GeomSolver, PendulumOnAPinFollowsTheDraggedBob) {
  Solver s;
  s.Ground();
  s.Body(1, 0, -1, 0);
  s.Pin(kGround, 0, 0, 1, 0, 1);
  const Frame2D frame = PoseFrame(0, -1, 0);
  // Local (0, -1) on a body at (0, -1) is world (0, -2), two below the pin at the origin.
  const Vector2D grab{0, -1};  // the bob, two below the pin
  TDragDriver* driver = nullptr;
  ASSERT_EQ(GeomSolverAddPointDragDriver(s.get(), 1, &frame, &grab, 0.1, &driver), 0);
  EXPECT_EQ(s.Solve().converged, 1);

  const double theta = 1.0;
  // The mouse sits on the radius-2 circle at angle theta. The body follows by turning theta about
  // the pin, which puts its origin at (sin theta, -cos theta).
  const Vector2D mouse{2 * std::sin(theta), -2 * std::cos(theta)};
  ASSERT_EQ(GeomSolverSetDriverTarget(s.get(), driver, &mouse), 0);
  const auto r = s.Solve();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.converged, 1);
  ExpectFrame(s.Follower(1), std::sin(theta), -std::cos(theta), theta);
}

// A four-bar linkage: crank 1 from the ground pivot A, coupler 3, rocker 2
// from the ground pivot D 3 away.
TEST(GeomSolver, FourBarLinkageFollowsItsCrank) {
  const Vector2D a{0, 0}, d{3, 0};
  // Crank tip b lies on the unit circle about a. Coupler end c lies 3 from b and 2 from d, on the
  // upper side of the direction from d to b.
  const auto pose = [&](double crank) {
    const Vector2D b{std::cos(crank), std::sin(crank)};
    return std::pair{b, CircleIntersection(d, 2, b, 3)};
  };
  const double start = Pi / 2;
  const auto [b0, c0] = pose(start);
  Solver s;
  s.Ground();
  const Frame2D crank = PoseFrame(0, 0, start);
  TDragDriver* driver = nullptr;
  // Body 1 is the crank, driven about pivot a from its start b0. Body 2 is the coupler, based at
  // b; body 3 is the rocker, based at d.
  ASSERT_EQ(GeomSolverAddRotateDriver(s.get(), 1, &crank, &b0, &a, &driver), 0);
  s.Body(2, b0.x, b0.y, DirectionOf(b0, c0));
  s.Body(3, d.x, d.y, DirectionOf(d, c0));
  // The three pins join the crank tip to the coupler base, the coupler end to the rocker end, and
  // ground point d to the rocker base.
  s.Pin(1, 1, 0, 2, 0, 0);
  s.Pin(2, 3, 0, 3, 2, 0);
  s.Pin(kGround, 3, 0, 3, 0, 0);
  EXPECT_EQ(s.Solve().converged, 1);

  // The turns include a backward one, so the driver is checked in both directions from the same
  // solved state.
  for (double turn : {0.5, 1.5, -2.0}) {
    SCOPED_TRACE(turn);
    const double end = start + turn;
    const Vector2D mouse{2 * std::cos(end), 2 * std::sin(end)};
    ASSERT_EQ(GeomSolverSetDriverTarget(s.get(), driver, &mouse), 0);
    const auto r = s.Solve();
    EXPECT_EQ(r.converged, 1);
    const auto [b, c] = pose(end);
    ExpectFrame(s.Follower(1), 0, 0, end);
    ExpectFrame(s.Follower(2), b.x, b.y, DirectionOf(b, c));
    ExpectFrame(s.Follower(3), d.x, d.y, DirectionOf(d, c));
  }
}

// Crank 1, connecting rod 3, and a slider keyed to the world x axis.
TEST(GeomSolver, SliderCrankSlidesWhereTheRodReaches) {
  // Slider x for crank 1 and rod 3: cos + sqrt(9 - sin^2). At pi / 2 this is sqrt(8).
  const auto sliderX = [](double crank) { return std::cos(crank) + std::sqrt(9 - Square(std::sin(crank))); };
  const double start = Pi / 2;
  const Vector2D b0{0, 1}, p0{sliderX(start), 0};
  Solver s;
  s.Ground();
  const Frame2D crank = PoseFrame(0, 0, start);
  const Vector2D pivot{0, 0};
  TDragDriver* driver = nullptr;
  ASSERT_EQ(GeomSolverAddRotateDriver(s.get(), 1, &crank, &b0, &pivot, &driver), 0);
  s.Body(2, b0.x, b0.y, DirectionOf(b0, p0));
  s.Body(3, p0.x, 0, 0);
  s.Pin(1, 1, 0, 2, 0, 0);
  s.Pin(2, 3, 0, 3, 0, 0);
  TGeomGoal* slot = nullptr;
  const Pose2D axis{0, 0, 0};
  // The slot lies on the ground frame along its x axis. Body 3 placed on it must end at y = 0 with
  // angle 0.
  ASSERT_EQ(GeomSolverAddSlotGoal(s.get(), &slot, 9, kGround, &axis, 1, 1.0), 0);
  s.Place(slot, 3, 0, 0);
  EXPECT_EQ(s.Solve().converged, 1);

  const double end = start - 0.7;
  const Vector2D mouse{std::cos(end), std::sin(end)};
  ASSERT_EQ(GeomSolverSetDriverTarget(s.get(), driver, &mouse), 0);
  EXPECT_EQ(s.Solve().converged, 1);
  ExpectFrame(s.Follower(3), sliderX(end), 0, 0);
}

TEST(GeomSolver, RopeHoldsAtMostItsLength) {
  // With rope length 2, a body at 3 is pulled in to 2, while one at 1.5 is already within reach
  // and stays.
  for (double x : {3.0, 1.5}) {
    SCOPED_TRACE(x);
    Solver s;
    s.Ground();
    s.Body(1, x, 0, 0);
    const Frame2D frame = PoseFrame(x, 0, 0);
    EXPECT_EQ(GeomSolverAddBodyTerm2(s.get(), 1, &frame, 0), 0);
    EXPECT_EQ(GeomSolverAddBodyTerm3(s.get(), 1, &frame, 0), 0);
    TGeomGoal* rope = nullptr;
    ASSERT_EQ(GeomSolverNewTerm1(s.get(), &rope, 5, 2.0), 0);
    s.Place(rope, kGround, 0, 0);
    s.Place(rope, 1, 0, 0);
    EXPECT_EQ(s.Solve().converged, 1);
    ExpectFrame(s.Follower(1), std::min(x, 2.0), 0, 0);
  }
}

TEST(GeomSolver, PointIsHeldOnAnEngineCurve) {
  Solver s;
  s.Ground(kGround, 0, 0, Pi / 2);  // the curve's line y = 1 runs along world x = -1
  s.Body(1, -1.4, 0.3, 0);
  const Frame2D frame = PoseFrame(-1.4, 0.3, 0);
  EXPECT_EQ(GeomSolverAddBodyTerm2(s.get(), 1, &frame, 0.3), 0);
  EXPECT_EQ(GeomSolverAddBodyTerm3(s.get(), 1, &frame, 0), 0);
  // Four points on the line y = 1 of the ground frame. With the ground turned a quarter turn,
  // local (x, 1) maps to world (-1, x).
  double points[] = {-4, 1, -1, 1, 2, 1, 5, 1};
  TGeomGoal* curve = nullptr;
  const Pose2D at{0, 0, 0};
  ASSERT_EQ(GeomSolverAddCurveGoal(s.get(), &curve, 3, kGround, &at, 0, 0, points, 4, 0, 1e-12), 0);
  ASSERT_NE(curve, nullptr);
  s.Place(curve, 1, 0, 0);
  EXPECT_EQ(s.Solve().converged, 1);
  // The body moves sideways onto x = -1 and keeps its y of 0.3.
  ExpectFrame(s.Follower(1), -1, 0.3, 0);
}

TEST(GeomSolver, RedundantPinsStillConverge) {
  Solver s;
  s.Ground();
  s.Body(1, 1.2, 0.9, 0.1);
  // Local (0, 0) held at (1, 1) and local (1, 0) held at (2, 1) fix the body at (1, 1) with angle
  // 0.
  s.Pin(kGround, 1, 1, 1, 0, 0);
  s.Pin(kGround, 2, 1, 1, 1, 0);
  s.Pin(kGround, 1, 1, 1, 0, 0);  // the same pin again: six rows of rank three
  const auto r = s.Solve();
  EXPECT_EQ(r.converged, 1);
  ExpectFrame(s.Follower(1), 1, 1, 0);
}

TEST(GeomSolver, CoincidentRopeEndsNeitherConvergeNorMoveTheFrames) {
  Solver s;
  s.Ground();
  s.Body(1, 0, 0, 0);
  TGeomGoal* rod = nullptr;
  // Both ends of the length-5 goal sit at the same origin, so the solve reports no convergence. It
  // leaves body 1 exactly where it was and its frame finite.
  ASSERT_EQ(GeomSolverNewTerm2(s.get(), &rod, 4, 5.0), 0);
  s.Place(rod, kGround, 0, 0);
  s.Place(rod, 1, 0, 0);
  const auto r = s.Solve();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.converged, 0);
  EXPECT_GT(r.error, kTolerance);
  const Frame2D f = s.Follower(1);
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.angle, 0);
  EXPECT_TRUE(s->FindFrame(1)->GetFrame().IsFinite());
}

TEST(GeomSolver, ContradictoryGoalsStopWithinTheStepLimit) {
  Solver s;
  s.Body(1, 0, 0, 0);
  const Frame2D frame = PoseFrame(0, 0, 0);
  // There is no ground, and the two BodyTerm1 goals on one body ask for 1 and 2, so they cannot
  // both hold.
  EXPECT_EQ(GeomSolverAddBodyTerm1(s.get(), 1, &frame, 1), 0);
  EXPECT_EQ(GeomSolverAddBodyTerm1(s.get(), 1, &frame, 2), 0);
  const auto r = s.Solve();
  EXPECT_EQ(r.converged, 0);
  EXPECT_EQ(s->StepLimit(), 12);  // 3 R^2 for two rows
  EXPECT_LE(r.passes, 12);
}

TEST(GeomSolver, StepLimitAndHistoryFollowTheRows) {
  // Two solvers over the same five pinned bodies, one with a rotate driver and one without, show
  // that the step limit and history capacity depend on the rows.
  Solver driven;
  driven.Ground();
  const Frame2D frame = PoseFrame(0, 0, 0);
  const Vector2D start{1, 0}, pivot{0, 0};
  ASSERT_EQ(GeomSolverAddRotateDriver(driven.get(), 1, &frame, &start, &pivot, nullptr), 0);
  Solver free;
  free.Ground();
  for (Solver* s : {&driven, &free}) {
    for (int32_t k = 2; k <= 6; ++k) {
      s->Body(k, k, 0, 0);
      s->Pin(kGround, k, 0, k, 0, 0);
    }
    s->Solve();
  }
  EXPECT_EQ(driven->StepLimit(), 5);
  EXPECT_EQ(driven->HistoryCapacity(), 4);
  EXPECT_EQ(free->StepLimit(), 300);
}

// An angle goal that leaves the body where it is when the solve is prepared.
class UnplacedAngleGoal : public TBodyAngleGoal {
public:
  using TBodyAngleGoal::TBodyAngleGoal;
  // Returning false leaves the body at angle 0, so the single step below starts from there.
  bool PrepareToSolve() override { return false; }
};

TEST(GeomSolver, StepTurnsWithinHalfATurnEitherWay) {
  for (double target : {3.5, -3.5}) {
    SCOPED_TRACE(target);
    Solver s;
    TLinkedFrame* body = s->AddMovableFrame(1, PoseFrame(0, 0, 0));
    s->AddGoal(new UnplacedAngleGoal(body, target));
    // One pass done by hand, in the order a pass needs: prepare, residual, derivatives, then step.
    s->Prepare();
    s->Residual();
    s->AddDerivatives();
    s->Step();
    const double turn = body->GetFrame().angle;
    // For a target of 3.5 the step turns by 3.5 - 2 pi, about -2.78, staying within half a turn.
    // The result still meets the target modulo 2 pi.
    EXPECT_NEAR(std::fabs(turn), 2 * Pi - 3.5, 1e-12);
    EXPECT_NEAR(RemainderWithQuotient(turn - target, 2 * Pi, nullptr), 0, 1e-12);
  }
}

TEST(GeomSolver, FailuresAnswerTheirNumbers) {
  Solver s;
  s.Body(1, 0, 0, 0);
  const Frame2D frame = PoseFrame(0, 0, 0);
  // Key 1 is already a body, so adding it again as a point item fails.
  EXPECT_EQ(GeomSolverAddPointItem(s.get(), 1, &frame, 0), -25104);
  TLinkedFrame* fixed = s->AddFixedFrame(2, frame, 0);
  // Adding a fixed frame twice under key 2 returns the first frame.
  EXPECT_EQ(s->AddFixedFrame(2, frame, 0), fixed);
  const Vector2D grab{0, 0};
  // A point driver on the fixed frame is accepted when added, and only the solve refuses it.
  EXPECT_EQ(GeomSolverAddPointDragDriver(s.get(), 2, &frame, &grab, 1, nullptr), 0);
  EXPECT_EQ(s.Solve().code, -25104);  // a point driver on a fixed frame
  // A null solver or a null frame gives -108.
  EXPECT_EQ(GeomSolverAddItem(nullptr, 1, &frame), -108);
  EXPECT_EQ(GeomSolverAddItem(s.get(), 3, nullptr), -108);
}

TEST(GeomSolver, PreparationFailureAnswersItsNumberAndNoConvergence) {
  Solver s;
  s.Ground(kGround);
  s.Ground(kGround + 1, 1, 0, 0);
  TGeomGoal* pin = nullptr;
  const Vector2D at{0, 0};
  // A pin between points on two ground items set 1 apart cannot be met by moving anything.
  // Preparation fails and reports an error of 1.5.
  ASSERT_EQ(GeomSolverAddConstraintGoal(s.get(), &pin, 0, kGround, &at), 0);
  s.Place(pin, kGround + 1, 0, 0);
  const auto r = s.Solve(0.5);
  EXPECT_EQ(r.code, -25104);
  EXPECT_EQ(r.error, 1.5);
}

TEST(GeomSolver, TooManyBodiesForTheMatrixFail) {
  Solver s;
  s.Ground();
  // Three unknowns and four pin rows per body: 31 bodies give 93 and 124.
  for (int32_t k = 1; k <= 31; ++k) {  // 93 unknowns and 124 rows
    s.Body(k, k, 0, 0);
    s.Pin(kGround, k, 0, k, 0, 0);
    s.Pin(kGround, k + 1, 0, k, 1, 0);
  }
  EXPECT_EQ(s.Solve().code, -108);
}

TEST(GeomSolver, RefusedCurvePointsGiveNoGoal) {
  Solver s;
  s.Ground();
  double points[] = {0, 0, std::numeric_limits<double>::quiet_NaN(), 1};
  // The curve pointer is preset to a non-null value so the test shows that the call writes
  // nullptr.
  TGeomGoal* curve = reinterpret_cast<TGeomGoal*>(&points);
  const Pose2D at{0, 0, 0};
  // The NaN point makes the call give no goal while still returning 0. Placing the null goal is
  // accepted, and a solve with nothing to meet converges.
  EXPECT_EQ(GeomSolverAddCurveGoal(s.get(), &curve, 3, kGround, &at, 0, 0, points, 2, 0, 1e-9), 0);
  EXPECT_EQ(curve, nullptr);
  s.Place(curve, kGround, 0, 0);
  EXPECT_EQ(s.Solve().converged, 1);
}

}  // namespace
