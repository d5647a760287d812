// Mechanisms simulated by this engine, Box2D and Chipmunk at the same time
// step, each body pinned to the next, no collision between them:
// - pendulum: a disc of radius 0.05 and mass 1 whose centre hangs 1 m from a
//   pin on the ground, released from rest 30 degrees from the vertical, 20 s;
//   figures: the period from the zero crossings of the angular rate against
//   4 K(sin 15 deg) / w0 with w0^2 = g L / (L^2 + r^2 / 2) (relative error),
//   and the largest energy drift over m g L (1 - cos 30 deg);
// - chain10 and chain50: boxes of 0.1 x 0.02 and mass 0.1 pinned end to end,
//   the top pin on the ground, released horizontal, 1 s; figures: the largest
//   gap of a joint over all frames, and the energy drift at 1 s over
//   m g l N^2 / 2;
// - four_bar: a crank, coupler and rocker of unit mass over a fixed ground,
//   10 s; figures: the largest energy drift, and the largest joint gap.
// Reported: frames per second, the two figures, and the ratios of this
// engine's figures to the peers'.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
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
constexpr double pi = 3.141592653589793;

struct rod {
  double x, y, angle, mass, moment;
};
struct pin {
  int a, b;  // rod indices, -1 for the ground
  double x, y;
};
enum class measure { pendulum, chain, energy };
struct scene {
  std::vector<rod> rods;
  std::vector<pin> pins;
  int frames;
  measure kind;
};

constexpr double pendulum_length = 1.0, pendulum_radius = 0.05, pendulum_release = pi / 6;

scene disc_pendulum() {
  const rod disc{pendulum_length * std::sin(pendulum_release), -pendulum_length * std::cos(pendulum_release), 0,
                 1.0, pendulum_radius * pendulum_radius / 2};
  return {{disc}, {{-1, 0, 0.0, 0.0}}, 2000, measure::pendulum};
}

constexpr double link_length = 0.1, link_width = 0.02, link_mass = 0.1;

// A horizontal chain of boxes from the origin.
scene box_chain(int links) {
  scene s{{}, {}, 100, measure::chain};
  const double moment = link_mass * (link_length * link_length + link_width * link_width) / 12;
  for (int i = 0; i < links; ++i) {
    s.rods.push_back({(i + 0.5) * link_length, 0.0, 0.0, link_mass, moment});
    s.pins.push_back({i - 1, i, i * link_length, 0.0});
  }
  return s;
}

// Crank 1, coupler 3.5 and rocker 2 over a ground of 3, started with the
// crank upright; links of unit mass.
scene four_bar() {
  const double bx = 0, by = 1, dx = 3, dy = 0, l2 = 3.5, l3 = 2;
  const double d = std::hypot(dx - bx, dy - by);
  const double a = (l2 * l2 - l3 * l3 + d * d) / (2 * d), h = std::sqrt(l2 * l2 - a * a);
  const double ux = (dx - bx) / d, uy = (dy - by) / d;
  const double cx = bx + a * ux - h * uy, cy = by + a * uy + h * ux;
  auto link = [](double x0, double y0, double x1, double y1) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    return rod{(x0 + x1) / 2, (y0 + y1) / 2, std::atan2(y1 - y0, x1 - x0), 1.0, length * length / 12.0 + 1e-3};
  };
  scene s{{link(0, 0, bx, by), link(bx, by, cx, cy), link(cx, cy, dx, dy)}, {}, 1000, measure::energy};
  s.pins = {{-1, 0, 0, 0}, {0, 1, bx, by}, {1, 2, cx, cy}, {2, -1, dx, dy}};
  return s;
}

// Per frame: every rod's (x, y, angle, vx, vy, omega).
using trajectory = std::vector<std::vector<double>>;

double energy(const scene& s, const std::vector<double>& state) {
  double e = 0;
  for (size_t i = 0; i < s.rods.size(); ++i) {
    const double* q = &state[i * 6];
    const rod& r = s.rods[i];
    e += 0.5 * r.mass * (q[3] * q[3] + q[4] * q[4]) + 0.5 * r.moment * q[5] * q[5] + r.mass * g * q[1];
  }
  return e;
}

double largest_energy_drift(const scene& s, const trajectory& t) {
  const double e0 = energy(s, t[0]);
  double drift = 0;
  for (const auto& state : t) drift = std::fmax(drift, std::fabs(energy(s, state) - e0));
  return drift;
}

// A pin's point in a rod's own frame at the start.
void local_point(const rod& r, double x, double y, double& lx, double& ly) {
  const double c = std::cos(r.angle), sn = std::sin(r.angle);
  lx = c * (x - r.x) + sn * (y - r.y);
  ly = -sn * (x - r.x) + c * (y - r.y);
}

// Where a pin's point of side k (a rod or the ground) is in a state.
void pin_end(const scene& s, const pin& p, int k, const std::vector<double>& state, double& x, double& y) {
  const int body = k == 0 ? p.a : p.b;
  x = p.x;
  y = p.y;
  if (body < 0) return;
  double lx, ly;
  local_point(s.rods[body], p.x, p.y, lx, ly);
  const double* q = &state[body * 6];
  const double c = std::cos(q[2]), sn = std::sin(q[2]);
  x = q[0] + c * lx - sn * ly;
  y = q[1] + sn * lx + c * ly;
}

double largest_gap(const scene& s, const trajectory& t) {
  double gap = 0;
  for (const auto& state : t) {
    for (const pin& p : s.pins) {
      double x0, y0, x1, y1;
      pin_end(s, p, 0, state, x0, y0);
      pin_end(s, p, 1, state, x1, y1);
      gap = std::fmax(gap, std::hypot(x1 - x0, y1 - y0));
    }
  }
  return gap;
}

// The complete elliptic integral of the first kind, by the
// arithmetic-geometric mean.
double elliptic_k(double k) {
  double a = 1.0, b = std::sqrt(1 - k * k);
  for (int i = 0; i < 40; ++i) {
    const double m = (a + b) / 2;
    b = std::sqrt(a * b);
    a = m;
  }
  return pi / (2 * a);
}

double exact_pendulum_period() {
  const double l = pendulum_length, r = pendulum_radius;
  const double w0 = std::sqrt(g * l / (l * l + r * r / 2));
  return 4 * elliptic_k(std::sin(pendulum_release / 2)) / w0;
}

// The mean period between the first and the last downward zero crossing of
// the angular rate.
double measured_period(const trajectory& t) {
  double first = -1, last = -1;
  int periods = -1;
  for (size_t n = 0; n + 1 < t.size(); ++n) {
    const double w0 = t[n][5], w1 = t[n + 1][5];
    if (!(w0 > 0 && w1 <= 0)) continue;
    last = dt * (n + w0 / (w0 - w1));
    if (first < 0) first = last;
    ++periods;
  }
  return periods > 0 ? (last - first) / periods : 1e9;
}

// The scene's two accuracy figures.
void accuracy(const scene& s, const trajectory& t, double& first, double& second) {
  switch (s.kind) {
    case measure::pendulum: {
      const double exact = exact_pendulum_period();
      first = std::fabs(measured_period(t) - exact) / exact;
      second = largest_energy_drift(s, t) / (s.rods[0].mass * g * pendulum_length * (1 - std::cos(pendulum_release)));
      break;
    }
    case measure::chain: {
      const double n = static_cast<double>(s.rods.size());
      first = largest_gap(s, t);
      second = std::fabs(energy(s, t.back()) - energy(s, t[0])) / (link_mass * g * link_length * n * n / 2);
      break;
    }
    case measure::energy:
      first = largest_energy_drift(s, t);
      second = largest_gap(s, t);
      break;
  }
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
  // Each rod carries its weight as a force at its centre.
  for (size_t i = 0; i < s.rods.size(); ++i) {
    const rod& r = s.rods[i];
    out << i + 1 << " 1202  2 4  0.1 0  0 0\n  1200  2 24  " << r.x << " " << r.y << " " << r.angle
        << "  0 0 0  " << r.mass << " " << r.moment << "  0 0  0 0 0 0  0 0 0  0  0 0 0\n-1\n";
    const int centre = add_point(static_cast<int>(i + 1), 0, 0);
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 " << centre << "  1  0 0 1 "
        << -g * r.mass << "  0 0 0 0 0 0 0\n-1\n";
  }
  for (const pin& p : s.pins) {
    int ends[2];
    const int bodies[2] = {p.a, p.b};
    for (int k = 0; k < 2; ++k) {
      double lx = p.x, ly = p.y;
      if (bodies[k] >= 0) local_point(s.rods[bodies[k]], p.x, p.y, lx, ly);
      ends[k] = add_point(bodies[k] + 1, lx, ly);
    }
    out << ++constraint << " 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  2 " << ends[0] << " " << ends[1]
        << "  2  1 0 0 0  0 0 0 0 0 0 0  1 0 1 0  0 0 0 0 0 0 0\n-1\n";
  }
  return out.str();
}

trajectory run_qleng(const scene& s) {
  trajectory t;
  run_qleng_frames(description(s), s.frames, [&](int, const double* f, int32_t) {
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
    b2MassData mass{static_cast<float>(r.mass), b2Vec2(0, 0), static_cast<float>(r.moment)};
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
  for (int n = 0; n <= s.frames; ++n) {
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
    cpBody* b = cpSpaceAddBody(space, cpBodyNew(r.mass, r.moment));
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
  for (int n = 0; n <= s.frames; ++n) {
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

figure_results results;

template <class Run>
void simulate(benchmark::State& state, const char* scene_name, const scene& s, const char* engine,
              Run run) {
  trajectory t;
  double seconds = 0;
  for (auto _ : state) {
    // Processor time, so that other load on the machine does not count.
    const std::clock_t start = std::clock();
    t = run(s);
    seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(t.data());
  }
  figures& f = results[scene_name][engine];
  f.ms = 1e3 * seconds / (static_cast<double>(state.iterations()) * s.frames * dt);
  accuracy(s, t, f.first, f.second);
  state.counters["ms_per_s"] = f.ms;
  state.counters["first"] = f.first;
  state.counters["second"] = f.second;
}

const struct {
  const char* name;
  scene s;
} scenes[] = {{"pendulum", disc_pendulum()},
              {"chain10", box_chain(10)},
              {"chain50", box_chain(50)},
              {"four_bar", four_bar()}};

void register_all() {
  for (const auto& entry : scenes) {
    const scene* s = &entry.s;
    const char* name = entry.name;
    const struct {
      const char* engine;
      trajectory (*run)(const scene&);
    } engines[] = {{"qleng", run_qleng}, {"box2d", run_box2d}, {"chipmunk", run_chipmunk}};
    for (const auto& e : engines) {
      auto run = e.run;
      const char* engine = e.engine;
      benchmark::RegisterBenchmark((std::string(name) + "/" + engine).c_str(), [=](benchmark::State& st) {
        simulate(st, name, *s, engine, run);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  register_all();
  register_collision_benchmarks();
  benchmark::RunSpecifiedBenchmarks();
  // first, second: the period's relative error and the energy drift
  // (pendulum), the largest joint gap (m) and the energy drift at 1 s
  // (chains), the largest energy drift (J) and joint gap (m) (four_bar).
  print_figure_table(results);
  print_collision_ratios();
  benchmark::Shutdown();
  return 0;
}
