// Contact scenes simulated for 10 s of model time by this engine, Box2D and
// Chipmunk at the same step, restitution and friction: pyramids of 21 and
// 105 unit boxes on a fixed floor, 200 discs falling into a fixed box, and a
// ball dropped on the floor.
// Reported: processor time per simulated second and two accuracy figures. For the pyramids and
// the discs: the mean and the largest resting drift (the distance the bodies
// move from the settled time to 10 s, when everything should be at rest).
// For the ball: the relative error of its first rebound apex against e^2 h,
// and its deepest penetration into the floor. For this engine's resting
// scenes also whether they rest: the fastest body after 5 s (below 0.01 m/s)
// and the first warning a frame answered (none on a consistent stack).
#include "collision_scenes.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "../bench_ratio.h"
#include "../qleng_frames.h"
#include "qleng.h"

namespace {

constexpr double g = 9.81;
constexpr double dt = 0.01;
constexpr int frames = 1000;  // 10 s

struct piece {
  bool disc;
  bool fixed;
  double w, h;  // a disc's diameter in w
  double x, y;
};
struct scene {
  std::vector<piece> pieces;
  double friction, restitution;
  int settled_frame;  // for the drift figures
};
using positions = std::vector<std::vector<double>>;  // frame -> x, y of every body

const piece floor_plank = {false, true, 40, 1, 0, -0.5};

// A full pyramid of unit boxes, rows 1 m apart, boxes 1.1 m apart in a row.
scene pyramid(int rows) {
  scene s = {{floor_plank}, 0.6, 0.0, 100};
  for (int row = 0; row < rows; ++row) {
    const int row_length = rows - row;
    for (int k = 0; k < row_length; ++k) {
      s.pieces.push_back({false, false, 1, 1, (k - (row_length - 1) / 2.0) * 1.1, row + 0.5});
    }
  }
  return s;
}

scene falling_discs(int discs) {
  scene s = {{{false, true, 6, 1, 0, -0.5}, {false, true, 1, 20, -3.5, 10}, {false, true, 1, 20, 3.5, 10}},
             0.5, 0.0, 500};
  for (int i = 0; i < discs; ++i) {
    s.pieces.push_back({true, false, 0.25, 0, -2.5 + (i % 20) * 0.26 + (i / 20 % 2) * 0.1, 1 + (i / 20) * 0.4});
  }
  return s;
}

constexpr double drop_height = 1.0, ball_radius = 0.1, ball_elasticity = 0.8;

scene ball_drop() {
  return {{floor_plank, {true, false, 2 * ball_radius, 0, 0, drop_height + ball_radius}}, 0.0, ball_elasticity, 0};
}

// One collision group holds at most 16375 pairs (181 bodies). Larger scenes
// are cut into blocks of 90 bodies, and a group for every two blocks lets
// every pair collide.
std::string collision_groups(int bodies) {
  constexpr int block = 90;
  auto group = [](int id, const std::vector<int>& members) {
    std::string t = std::to_string(id) + " 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  " +
                    std::to_string(members.size());
    for (int m : members) t += " " + std::to_string(m);
    return t + "\n-1\n";
  };
  auto ids = [&](int first_block, int count) {
    std::vector<int> out;
    for (int b = first_block; b < first_block + count; ++b) {
      for (int id = b * block + 1; id <= std::min(bodies, (b + 1) * block); ++id) out.push_back(id);
    }
    return out;
  };
  const int blocks = (bodies + block - 1) / block;
  if (blocks <= 2) return group(9000, ids(0, blocks));
  std::string t;
  for (int a = 0; a < blocks; ++a) {
    for (int b = a + 1; b < blocks; ++b) {
      std::vector<int> members = ids(a, 1), second = ids(b, 1);
      members.insert(members.end(), second.begin(), second.end());
      t += group(9000 + a * blocks + b, members);
    }
  }
  return t;
}

// Frame step and integration step alike: the peers step once per frame.
std::string description(const scene& s) {
  std::string t = "0\n0 41  2 24  0 0.01 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  char line[400];
  for (size_t i = 0; i < s.pieces.size(); ++i) {
    const piece& p = s.pieces[i];
    const int id = static_cast<int>(i) + 1;
    const double moment = p.disc ? p.w * p.w / 8 : (p.w * p.w + p.h * p.h) / 12;
    std::snprintf(line, sizeof line,
                  "%d %s  2 4  %.17g %.17g  0 0\n  1200  2 24  %.17g %.17g 0  0 0 0  1 %.17g  0 0  "
                  "%g %g %g 0  0 0 0  %d  0 0 0\n-1\n",
                  id, p.disc ? "1202" : "1203", p.w, p.h, p.x, p.y, moment, s.friction, s.friction,
                  s.restitution, p.fixed ? 1 : 0);
    t += line;
    if (p.fixed) continue;
    std::snprintf(line, sizeof line,
                  "%d 1500  2 6  %d 0 0 0  0 0\n-1\n%d 1310  2 0  0 0 0 1 0 0 0 0  0 0 0 0  1 %d  1  "
                  "0 0 1 %g  0 0 0 0 0 0 0\n-1\n",
                  10000 + id, id, 20000 + id, 10000 + id, -g);
    t += line;
  }
  return t + collision_groups(static_cast<int>(s.pieces.size()));
}

// This engine's rest check of a scene's last run.
struct rest_check {
  double fastest = 0;  // the largest speed of a movable body from 5 s on
  int32_t warning = 0, warned_at = -1;
};
std::map<const scene*, rest_check> rest_checks;
constexpr int quiet_frame = 500;

positions run_qleng(const scene& s) {
  positions out;
  rest_check& check = rest_checks[&s] = rest_check{};
  run_qleng_frames(description(s), frames, [&](int n, const double* f, int32_t code) {
    std::vector<double> frame;
    for (size_t i = 0; i < s.pieces.size(); ++i) {
      frame.insert(frame.end(), {f[i * 8], f[i * 8 + 1]});
      if (n >= quiet_frame && !s.pieces[i].fixed)
        check.fastest = std::fmax(check.fastest, std::hypot(f[i * 8 + 3], f[i * 8 + 4]));
    }
    if (code != 0 && check.warned_at < 0) check.warning = code, check.warned_at = n;
    out.push_back(frame);
  });
  return out;
}

positions run_box2d(const scene& s) {
  b2World world(b2Vec2(0.0f, static_cast<float>(-g)));
  std::vector<b2Body*> bodies;
  for (const piece& p : s.pieces) {
    b2BodyDef def;
    def.type = p.fixed ? b2_staticBody : b2_dynamicBody;
    def.allowSleep = false;  // the drift figures compare moving bodies
    def.position.Set(static_cast<float>(p.x), static_cast<float>(p.y));
    b2Body* b = world.CreateBody(&def);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (p.disc) {
      circle.m_radius = static_cast<float>(p.w / 2);
      fixture.shape = &circle;
      fixture.density = static_cast<float>(1.0 / (3.141592653589793 * p.w * p.w / 4));
    } else {
      box.SetAsBox(static_cast<float>(p.w / 2), static_cast<float>(p.h / 2));
      fixture.shape = &box;
      fixture.density = static_cast<float>(1.0 / (p.w * p.h));
    }
    fixture.friction = static_cast<float>(s.friction);
    fixture.restitution = static_cast<float>(s.restitution);
    b->CreateFixture(&fixture);
    bodies.push_back(b);
  }
  positions out;
  for (int n = 0; n <= frames; ++n) {
    if (n > 0) world.Step(static_cast<float>(dt), 8, 3);
    std::vector<double> frame;
    for (b2Body* b : bodies) frame.insert(frame.end(), {b->GetPosition().x, b->GetPosition().y});
    out.push_back(frame);
  }
  return out;
}

positions run_chipmunk(const scene& s) {
  cpSpace* space = cpSpaceNew();
  cpSpaceSetGravity(space, cpv(0, -g));
  cpSpaceSetIterations(space, 10);
  std::vector<cpBody*> bodies;
  std::vector<cpShape*> shapes;
  for (const piece& p : s.pieces) {
    cpBody* b;
    if (p.fixed) {
      b = cpSpaceAddBody(space, cpBodyNewStatic());
    } else {
      const cpFloat moment = p.disc ? cpMomentForCircle(1, 0, p.w / 2, cpvzero) : cpMomentForBox(1, p.w, p.h);
      b = cpSpaceAddBody(space, cpBodyNew(1, moment));
    }
    cpBodySetPosition(b, cpv(p.x, p.y));
    cpShape* shape = p.disc ? cpCircleShapeNew(b, p.w / 2, cpvzero) : cpBoxShapeNew(b, p.w, p.h, 0);
    // Chipmunk multiplies the two shapes' coefficients of a pair (the others
    // take the smaller or the larger): each shape takes the square root.
    cpShapeSetFriction(shape, std::sqrt(s.friction));
    cpShapeSetElasticity(shape, std::sqrt(s.restitution));
    cpSpaceAddShape(space, shape);
    bodies.push_back(b);
    shapes.push_back(shape);
  }
  positions out;
  for (int n = 0; n <= frames; ++n) {
    if (n > 0) cpSpaceStep(space, dt);
    std::vector<double> frame;
    for (cpBody* b : bodies) frame.insert(frame.end(), {cpBodyGetPosition(b).x, cpBodyGetPosition(b).y});
    out.push_back(frame);
  }
  for (cpShape* shape : shapes) {
    cpSpaceRemoveShape(space, shape);
    cpShapeFree(shape);
  }
  for (cpBody* b : bodies) {
    cpSpaceRemoveBody(space, b);
    cpBodyFree(b);
  }
  cpSpaceFree(space);
  return out;
}


// The mean and the largest distance the movable bodies travel from the
// settled frame to the last.
void resting_drift(const scene& s, const positions& p, figures& f) {
  if (p.size() <= static_cast<size_t>(s.settled_frame)) {  // the run stopped early
    f.first = f.second = 1e200;
    return;
  }
  double sum = 0;
  int count = 0;
  for (size_t i = 0; i < s.pieces.size(); ++i) {
    if (s.pieces[i].fixed) continue;
    const double dx = p.back()[2 * i] - p[s.settled_frame][2 * i];
    const double dy = p.back()[2 * i + 1] - p[s.settled_frame][2 * i + 1];
    sum += std::hypot(dx, dy);
    f.second = std::fmax(f.second, std::hypot(dx, dy));
    ++count;
  }
  f.first = count ? sum / count : 0;
}

// The ball's first rebound apex against e^2 h (relative error) and its
// deepest penetration into the floor.
void rebound(const scene&, const positions& p, figures& f) {
  double deepest = 0, apex = -1e200;
  bool bounced = false;
  for (size_t n = 1; n < p.size(); ++n) {
    const double bottom = p[n][3] - ball_radius, before = p[n - 1][3] - ball_radius;
    deepest = std::fmax(deepest, -bottom);
    if (bottom > before) bounced = true;
    if (bounced && bottom < before) break;  // past the first apex
    if (bounced) apex = bottom;
  }
  const double expected = ball_elasticity * ball_elasticity * drop_height;
  f.first = std::fabs(apex - expected) / expected;
  f.second = deepest;
}

figure_results results;

using measure = void (*)(const scene&, const positions&, figures&);

template <class Run>
void simulate(benchmark::State& state, const std::string& scene_name, const scene& s, measure m,
              const char* engine, Run run) {
  positions p;
  double seconds = 0;
  for (auto _ : state) {
    // Processor time, so that other load on the machine does not count.
    const std::clock_t start = std::clock();
    p = run(s);
    seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(p.data());
  }
  figures& f = results[scene_name][engine];
  f.ms = 1e3 * seconds / (static_cast<double>(state.iterations()) * frames * dt);
  m(s, p, f);
  state.counters["ms_per_s"] = f.ms;
  state.counters["first"] = f.first;
  state.counters["second"] = f.second;
}

const struct {
  const char* name;
  scene s;
  measure m;
} scenes[] = {{"pyramid21", pyramid(6), resting_drift},
              {"pyramid105", pyramid(14), resting_drift},
              {"discs200", falling_discs(200), resting_drift},
              {"ball", ball_drop(), rebound}};

}  // namespace

void register_collision_benchmarks() {
  for (const auto& entry : scenes) {
    const std::string name = entry.name;
    const scene* s = &entry.s;
    const measure m = entry.m;
    const struct {
      const char* engine;
      positions (*run)(const scene&);
    } engines[] = {{"qleng", run_qleng}, {"box2d", run_box2d}, {"chipmunk", run_chipmunk}};
    for (const auto& e : engines) {
      auto run = e.run;
      const char* engine = e.engine;
      benchmark::RegisterBenchmark(("contact:" + name + ":" + engine).c_str(), [=](benchmark::State& st) {
        simulate(st, name, *s, m, engine, run);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

void print_collision_ratios() {
  // first, second: mean and largest drift (m), or for the ball the apex's
  // relative error and the deepest penetration (m).
  print_figure_table(results);
  for (const auto& entry : scenes) {
    const auto check = rest_checks.find(&entry.s);
    if (entry.m != resting_drift || check == rest_checks.end()) continue;
    std::printf("%-10s rest: fastest after 5 s %.3g m/s, first warning %d (frame %d)\n", entry.name,
                check->second.fastest, static_cast<int>(check->second.warning), check->second.warned_at);
  }
}
