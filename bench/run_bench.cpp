// Mechanisms simulated for 10 s of model time by this engine, Box2D and
// Chipmunk at the same time step: a chain pendulum of 1, 10 and 50 links and
// a four-bar linkage, each link a body pinned to the next. Reported: frames
// per second, and the error against the reference (the exact period of the
// single pendulum, the largest energy drift for the others). Ratios of this
// engine to the peers follow the benchmark table.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "collision/collision_scenes.h"
#include "qleng.h"
#include "qleng_frames.h"

namespace {

constexpr double g = 9.81;
constexpr double dt = 0.01;
constexpr int frames = 1000;  // 10 s
constexpr double pi = 3.141592653589793;

// Bodies are rods of mass 1 between joints; joints pin consecutive rods.
struct rod {
  double x, y, angle, length;
};
struct pin {
  int a, b;  // rod indices, -1 for the ground
  double x, y;
};
struct scene {
  std::vector<rod> rods;
  std::vector<pin> pins;
  bool single = false;
};

double moment_of(const rod& r) { return r.length * r.length / 12.0 + 1e-3; }

// A horizontal chain of unit rods from the origin.
scene chain(int links) {
  scene s;
  for (int i = 0; i < links; ++i) {
    s.rods.push_back({i + 0.5, 0.0, 0.0, 1.0});
    s.pins.push_back({i - 1, i, static_cast<double>(i), 0.0});
  }
  s.single = links == 1;
  return s;
}

// Crank 1, coupler 3.5 and rocker 2 over a ground of 3, started with the
// crank upright.
scene four_bar() {
  const double bx = 0, by = 1, dx = 3, dy = 0, l2 = 3.5, l3 = 2;
  const double d = std::hypot(dx - bx, dy - by);
  const double a = (l2 * l2 - l3 * l3 + d * d) / (2 * d), h = std::sqrt(l2 * l2 - a * a);
  const double ux = (dx - bx) / d, uy = (dy - by) / d;
  const double cx = bx + a * ux - h * uy, cy = by + a * uy + h * ux;
  auto link = [](double x0, double y0, double x1, double y1) {
    return rod{(x0 + x1) / 2, (y0 + y1) / 2, std::atan2(y1 - y0, x1 - x0), std::hypot(x1 - x0, y1 - y0)};
  };
  scene s;
  s.rods = {link(0, 0, bx, by), link(bx, by, cx, cy), link(cx, cy, dx, dy)};
  s.pins = {{-1, 0, 0, 0}, {0, 1, bx, by}, {1, 2, cx, cy}, {2, -1, dx, dy}};
  return s;
}

// Per frame: every rod's (x, y, angle, vx, vy, omega).
using trajectory = std::vector<std::vector<double>>;

double energy(const scene& s, const std::vector<double>& state) {
  double e = 0;
  for (size_t i = 0; i < s.rods.size(); ++i) {
    const double* q = &state[i * 6];
    e += 0.5 * (q[3] * q[3] + q[4] * q[4]) + 0.5 * moment_of(s.rods[i]) * q[5] * q[5] + g * q[1];
  }
  return e;
}

// The single pendulum's period, exact for release from the horizontal.
double exact_period(const scene& s) {
  const double pivot_moment = moment_of(s.rods[0]) + 0.25;
  double a = 1.0, b = std::sqrt(0.5);
  for (int i = 0; i < 40; ++i) {
    const double m = (a + b) / 2;
    b = std::sqrt(a * b);
    a = m;
  }
  return 4 * std::sqrt(pivot_moment / (g * 0.5)) * pi / (2 * a);
}

double error_of(const scene& s, const trajectory& t) {
  if (s.single) {
    for (size_t n = 100; n + 1 < t.size(); ++n) {
      const double w0 = t[n][5], w1 = t[n + 1][5];
      if (w0 > 0 && w1 <= 0) return std::fabs(dt * (n + w0 / (w0 - w1)) - exact_period(s));
    }
    return 1e9;
  }
  const double e0 = energy(s, t[0]);
  double drift = 0;
  for (const auto& state : t) drift = std::fmax(drift, std::fabs(energy(s, state) - e0));
  return drift;
}

// This engine, through its exports, on a world description of the scene.
std::string description(const scene& s) {
  std::ostringstream out;
  out.precision(17);
  out << "0\n0 41  2 24  0 " << dt << " 3 0 0.05 " << dt
      << " 0 0 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  int point = 1000, constraint = 5000;
  auto add_point = [&](int body, double x, double y) {
    out << ++point << " 1500  2 6  " << body << " " << x << " " << y << " 0  0 0\n-1\n";
    return point;
  };
  for (size_t i = 0; i < s.rods.size(); ++i) {
    const rod& r = s.rods[i];
    out << i + 1 << " 1202  2 4  0.1 0  0 0\n  1200  2 24  " << r.x << " " << r.y << " " << r.angle
        << "  0 0 0  1 " << moment_of(r) << "  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
    const int centre = add_point(static_cast<int>(i + 1), 0, 0);
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 " << centre << "  1  0 0 1 "
        << -g << "  0 0 0 0 0 0 0\n-1\n";
  }
  // A pin's point in a rod's own frame.
  auto local = [&](int i, double x, double y, double& lx, double& ly) {
    const rod& r = s.rods[i];
    const double c = std::cos(r.angle), sn = std::sin(r.angle);
    lx = c * (x - r.x) + sn * (y - r.y);
    ly = -sn * (x - r.x) + c * (y - r.y);
  };
  for (const pin& p : s.pins) {
    int ends[2];
    const int bodies[2] = {p.a, p.b};
    for (int k = 0; k < 2; ++k) {
      double lx = p.x, ly = p.y;
      if (bodies[k] >= 0) local(bodies[k], p.x, p.y, lx, ly);
      ends[k] = add_point(bodies[k] + 1, lx, ly);
    }
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 " << ends[0] << " " << ends[1]
        << "  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  }
  return out.str();
}

trajectory run_qleng(const scene& s) {
  trajectory t;
  run_qleng_frames(description(s), frames, [&](int, const double* f) {
    std::vector<double> state(s.rods.size() * 6);
    for (size_t i = 0; i < s.rods.size(); ++i) std::memcpy(&state[i * 6], f + i * 8, 48);
    t.push_back(state);
  });
  return t;
}

trajectory run_box2d(const scene& s) {
  b2World world(b2Vec2(0.0f, static_cast<float>(-g)));
  b2BodyDef ground_def;
  b2Body* ground = world.CreateBody(&ground_def);
  std::vector<b2Body*> bodies;
  for (const rod& r : s.rods) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(static_cast<float>(r.x), static_cast<float>(r.y));
    def.angle = static_cast<float>(r.angle);
    b2Body* b = world.CreateBody(&def);
    b2MassData mass{1.0f, b2Vec2(0, 0), static_cast<float>(moment_of(r))};
    b->SetMassData(&mass);
    bodies.push_back(b);
  }
  for (const pin& p : s.pins) {
    b2RevoluteJointDef def;
    def.Initialize(p.a < 0 ? ground : bodies[p.a], p.b < 0 ? ground : bodies[p.b],
                   b2Vec2(static_cast<float>(p.x), static_cast<float>(p.y)));
    world.CreateJoint(&def);
  }
  trajectory t;
  for (int n = 0; n <= frames; ++n) {
    if (n > 0) world.Step(static_cast<float>(dt), 8, 3);
    std::vector<double> state;
    for (b2Body* b : bodies) {
      const b2Vec2 x = b->GetPosition(), v = b->GetLinearVelocity();
      state.insert(state.end(), {x.x, x.y, b->GetAngle(), v.x, v.y, b->GetAngularVelocity()});
    }
    t.push_back(state);
  }
  return t;
}

trajectory run_chipmunk(const scene& s) {
  cpSpace* space = cpSpaceNew();
  cpSpaceSetGravity(space, cpv(0, -g));
  cpSpaceSetIterations(space, 10);
  std::vector<cpBody*> bodies;
  for (const rod& r : s.rods) {
    cpBody* b = cpSpaceAddBody(space, cpBodyNew(1.0, moment_of(r)));
    cpBodySetPosition(b, cpv(r.x, r.y));
    cpBodySetAngle(b, r.angle);
    bodies.push_back(b);
  }
  cpBody* ground = cpSpaceGetStaticBody(space);
  std::vector<cpConstraint*> joints;
  for (const pin& p : s.pins) {
    joints.push_back(cpSpaceAddConstraint(
        space, cpPivotJointNew(p.a < 0 ? ground : bodies[p.a], p.b < 0 ? ground : bodies[p.b],
                               cpv(p.x, p.y))));
  }
  trajectory t;
  for (int n = 0; n <= frames; ++n) {
    if (n > 0) cpSpaceStep(space, dt);
    std::vector<double> state;
    for (cpBody* b : bodies) {
      const cpVect x = cpBodyGetPosition(b), v = cpBodyGetVelocity(b);
      state.insert(state.end(), {x.x, x.y, cpBodyGetAngle(b), v.x, v.y, cpBodyGetAngularVelocity(b)});
    }
    t.push_back(state);
  }
  for (cpConstraint* c : joints) {
    cpSpaceRemoveConstraint(space, c);
    cpConstraintFree(c);
  }
  for (cpBody* b : bodies) {
    cpSpaceRemoveBody(space, b);
    cpBodyFree(b);
  }
  cpSpaceFree(space);
  return t;
}

struct figures {
  double fps = 0, error = 0;
};
std::map<std::string, std::map<std::string, figures>> results;  // scene -> engine -> figures

template <class Run>
void simulate(benchmark::State& state, const char* scene_name, const scene& s, const char* engine,
              Run run) {
  trajectory t;
  for (auto _ : state) {
    t = run(s);
    benchmark::DoNotOptimize(t.data());
  }
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
  const double error = error_of(s, t);
  state.counters["error"] = error;
  results[scene_name][engine].error = error;
}

const scene scenes[] = {chain(1), chain(10), chain(50), four_bar()};
const char* scene_names[] = {"pendulum", "chain10", "chain50", "four_bar"};

void register_all() {
  for (int i = 0; i < 4; ++i) {
    const scene* s = &scenes[i];
    const char* name = scene_names[i];
    benchmark::RegisterBenchmark((std::string(name) + "/qleng").c_str(), [=](benchmark::State& st) {
      simulate(st, name, *s, "qleng", run_qleng);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(name) + "/box2d").c_str(), [=](benchmark::State& st) {
      simulate(st, name, *s, "box2d", run_box2d);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string(name) + "/chipmunk").c_str(), [=](benchmark::State& st) {
      simulate(st, name, *s, "chipmunk", run_chipmunk);
    })->Unit(benchmark::kMillisecond);
  }
}

// Frames per second from the reporter's processor times, as the fps counter
// counts them, so that other load on the machine does not enter the ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.benchmark_name();
      const size_t slash = name.find('/');
      const double seconds = r.GetAdjustedCPUTime() / 1e3;  // milliseconds per iteration
      if (slash != std::string::npos && seconds > 0) {
        results[name.substr(0, slash)][name.substr(slash + 1)].fps = frames / seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_all();
  register_collision_benchmarks();
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!results.empty()) {
    std::printf("\n%-10s %14s %14s %14s %14s\n", "scene", "fps/box2d", "fps/chipmunk",
                "error/box2d", "error/chipmunk");
  }
  for (auto& [name, engines] : results) {
    std::printf("%-10s %14s %14s %14s %14s\n", name.c_str(),
                figure_text(engines, &figures::fps, "box2d").c_str(),
                figure_text(engines, &figures::fps, "chipmunk").c_str(),
                figure_text(engines, &figures::error, "box2d").c_str(),
                figure_text(engines, &figures::error, "chipmunk").c_str());
  }
  print_collision_ratios();
  benchmark::Shutdown();
  return 0;
}
