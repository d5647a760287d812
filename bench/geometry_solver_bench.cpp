// The editing-time geometry solver at the display rate: one drag step (a new
// mouse point, then a solve to the assembled state) of a chain of 30 bodies
// joined by pins (90 unknowns, the most the solver's matrix takes) and of a
// four-bar linkage turned by its crank. "budget" is the time per step as a
// fraction of the 1 ms a drag step may take; "passes" the Newton passes per step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "GeomSolver.h"
#include "Numerics.h"

namespace {

constexpr int32_t kGround = 1000;
constexpr double kTolerance = 1e-9;

Frame2D PoseFrame(double x, double y, double angle) {
  Frame2D f;
  f.Set(x, y, angle);
  return f;
}

// A meeting point of the circles of radius r about p and s about q.
Vector2D CircleIntersection(const Vector2D& p, double r, const Vector2D& q, double s) {
  const Vector2D d = q - p;
  const double l = d.Length();
  const double a = (r * r - s * s + l * l) / (2 * l);
  const Vector2D u = ScaledVector(1 / l, d);
  return p + ScaledVector(a, u) + ScaledVector(std::sqrt(r * r - a * a), u.Perpendicular());
}

int32_t CountPasses(void* data, double, double, double) {
  ++*static_cast<int64_t*>(data);
  return 0;
}

void Pin(TGeometrySolver* s, int32_t owner, int32_t key, Vector2D at, int32_t other, Pose2D on) {
  TGeomGoal* goal = nullptr;
  GeomSolverAddConstraintGoal(s, &goal, owner, key, &at);
  GeomSolverAddPlacement(s, goal, other, &on);
}

struct Drag {
  TGeometrySolver* solver = nullptr;
  TDragDriver* driver = nullptr;
  FollowerRecord* followers = nullptr;
  int32_t count = 0;
  int64_t passes = 0;
  int64_t failures = 0;
  double milliseconds = 0;

  // The first solve assembles the start; the steps count from here.
  void Start(const Vector2D& mouse) {
    Step(mouse);
    passes = failures = 0;
    milliseconds = 0;
  }

  void Step(const Vector2D& mouse) {
    const auto start = std::chrono::steady_clock::now();
    GeomSolverSetDriverTarget(solver, driver, &mouse);
    const double tolerance = kTolerance;
    double error = 0;
    int32_t converged = 0;
    GeomSolverSolve(solver, &CountPasses, &passes, &tolerance, &followers, &count, &error, &converged);
    failures += converged == 0;
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
};

void Report(benchmark::State& state, const Drag& drag) {
  state.counters["passes"] = benchmark::Counter(static_cast<double>(drag.passes), benchmark::Counter::kAvgIterations);
  state.counters["failed"] = benchmark::Counter(static_cast<double>(drag.failures));
  state.counters["budget"] = benchmark::Counter(drag.milliseconds, benchmark::Counter::kAvgIterations);
}

// Links of length 1 turning by 0.1 each; the free end is dragged round a
// small circle, as a mouse moves a few pixels a frame.
void BM_PinChainDragStep(benchmark::State& state) {
  constexpr int32_t kBodies = 30;
  Drag drag;
  GeomSolverNew(&drag.solver);
  const Frame2D ground;
  GeomSolverAddPointItem(drag.solver, kGround, &ground, 0);
  Vector2D joint{0, 0};
  Frame2D last;
  for (int32_t k = 0; k < kBodies; ++k) {
    last = PoseFrame(joint.x, joint.y, 0.1 * k);
    GeomSolverAddItem(drag.solver, k + 1, &last);
    joint = TransformPoint(last, {1, 0});
  }
  Pin(drag.solver, 1, kGround, {0, 0}, 1, {0, 0, 0});
  for (int32_t k = 1; k < kBodies; ++k) Pin(drag.solver, k + 1, k, {1, 0}, k + 1, {0, 0, 0});
  const Vector2D grab{1, 0};
  GeomSolverAddPointDragDriver(drag.solver, kBodies, &last, &grab, 0.01, &drag.driver);
  drag.Start(joint);

  double phase = 0;
  for (auto _ : state) {
    phase += 0.02;
    drag.Step({joint.x + 0.5 * (std::cos(phase) - 1), joint.y + 0.5 * std::sin(phase)});
  }
  Report(state, drag);
  GeomSolverDispose(drag.solver);
}
BENCHMARK(BM_PinChainDragStep)->Unit(benchmark::kMicrosecond);

// Crank 1, coupler 3, rocker 2, ground 3; the crank turns 0.05 a step.
void BM_FourBarCrankStep(benchmark::State& state) {
  Drag drag;
  GeomSolverNew(&drag.solver);
  const Frame2D ground;
  GeomSolverAddPointItem(drag.solver, kGround, &ground, 0);
  const Vector2D b{0, 1}, d{3, 0};
  const Vector2D c = CircleIntersection(d, 2, b, 3);
  const double coupler = (c - b).Direction(), rocker = (c - d).Direction();
  const Frame2D crank = PoseFrame(0, 0, Pi / 2);
  const Vector2D pivot{0, 0};
  GeomSolverAddRotateDriver(drag.solver, 1, &crank, &b, &pivot, &drag.driver);
  const Frame2D couplerFrame = PoseFrame(b.x, b.y, coupler), rockerFrame = PoseFrame(d.x, d.y, rocker);
  GeomSolverAddItem(drag.solver, 2, &couplerFrame);
  GeomSolverAddItem(drag.solver, 3, &rockerFrame);
  Pin(drag.solver, 1, 1, {1, 0}, 2, {0, 0, 0});
  Pin(drag.solver, 2, 2, {3, 0}, 3, {2, 0, 0});
  Pin(drag.solver, 3, kGround, d, 3, {0, 0, 0});
  drag.Start(b);

  double angle = Pi / 2;
  for (auto _ : state) {
    angle += 0.05;
    drag.Step({2 * std::cos(angle), 2 * std::sin(angle)});
  }
  Report(state, drag);
  GeomSolverDispose(drag.solver);
}
BENCHMARK(BM_FourBarCrankStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
