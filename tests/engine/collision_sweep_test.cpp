/*
 * Checks a two-axis sweep collision state against a brute-force box overlap test. Each test_body
 * is passed to the sweep as a model_object, and test_reader hands back its collides flag and its
 * box. The fixture creates a registry for each test. build() refills the object list, sizes the
 * state, allows pairs and builds the endpoints. Tests then move the boxes in place and call
 * sort_all to re-sort them. TearDown releases the state before it checks that no endpoint blocks
 * stay allocated, and only then frees the list and destroys the registry.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "api/world_slots.h"
#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_startup.h"
#include "collision/collision_state.h"

using namespace qleng;

namespace {

// A body of the sweep: its square box, and whether it collides.
struct test_body {
  double min[2];
  double max[2];
  bool collides = true;
};

// The list holds addresses of test_body values, so casting back through void* gives the same body
// that was appended.
test_body* as_test_body(model_object* body) {
  return static_cast<test_body*>(static_cast<void*>(body));
}

// The first function tells the sweep whether a body takes part; the second copies the box's bounds
// into lower and upper, one axis at a time.
const sweep_reader test_reader{
    [](model_object* body) { return as_test_body(body)->collides; },
    [](model_object* body, double lower[2], double upper[2]) {
      const test_body* b = as_test_body(body);
      for (int axis = 0; axis < 2; ++axis) {
        lower[axis] = b->min[axis];
        upper[axis] = b->max[axis];
      }
    }};

class Sweep : public testing::Test {
 protected:
  void SetUp() override {
    // The registry becomes the engine's current one before any state call; TearDown clears it
    // again only after destroying it.
    registry = static_cast<engine_registry*>(create_engine_registry());
    engine.current_registry = registry;
    state.reader = test_reader;
  }
  void TearDown() override {
    // Released first, so that every endpoint block is back in the pool before the count is
    // checked.
    state.release();
    EXPECT_EQ(registry->sweep_endpoints.blocks_allocated(), 0);
    list.free();
    registry->destroy(true);
    engine.current_registry = nullptr;
  }

  // The list stores pointers into bodies, so the vector must not grow while the state is in use.
  // With allow_all false, no pair may collide until the caller allows it.
  void build(std::vector<test_body>& bodies, bool allow_all = true) {
    list.free();
    for (test_body& b : bodies) list.append(&b);
    const auto n = static_cast<int32_t>(bodies.size());
    state.resize(n);
    if (allow_all) {
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) state.allow_pair(i, j, true);
    }
    state.build_endpoints(list);
  }

  // Bounds are closed, so boxes that only touch count as overlapping: box_at(0,0,1) has max 1 and
  // box_at(2,0,1) has min 1, and 1 > 1 is false.
  static bool boxes_overlap(const test_body& a, const test_body& b) {
    for (int axis = 0; axis < 2; ++axis) {
      if (a.min[axis] > b.max[axis] || b.min[axis] > a.max[axis]) return false;
    }
    return true;
  }

  // expected is filled in ascending j, and the vectors are compared element by element, so the
  // candidates must come out in that order too. A body that does not collide must have none.
  void expect_brute_force(const std::vector<test_body>& bodies) {
    const auto n = static_cast<int32_t>(bodies.size());
    for (int32_t i = 0; i < n; ++i) {
      std::vector<int32_t> expected, found;
      for (int32_t j = 0; j < n; ++j) {
        if (j != i && bodies[i].collides && bodies[j].collides && boxes_overlap(bodies[i], bodies[j]))
          expected.push_back(j);
      }
      state.for_each_candidate(i, -1, [&](int32_t j) { found.push_back(j); });
      ASSERT_EQ(found, expected) << "body " << i;
    }
  }

  engine_registry* registry = nullptr;
  collision_state state;
  object_list list;
};

// A square of side 2*half centred on (x, y) that collides.
test_body box_at(double x, double y, double half) { return {{x - half, y - half}, {x + half, y + half}}; }

TEST_F(Sweep, FindsTheSamePairsAsABruteForceTestOnRandomScenes) {
  // A fixed seed makes every scene the same from run to run.
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> place(0.0, 20.0), size(0.2, 2.0), move(-0.3, 0.3);
  for (int scene = 0; scene < 20; ++scene) {
    std::vector<test_body> bodies;
    for (int i = 0; i < 60; ++i) bodies.push_back(box_at(place(random), place(random), size(random)));
    // Each scene turns off a different body, indices 0 to 19.
    bodies[scene].collides = false;
    build(bodies);
    expect_brute_force(bodies);
    // The bodies drift; the insertion sort follows them.
    for (int pass = 0; pass < 30; ++pass) {
      for (test_body& b : bodies) {
        const double dx = move(random), dy = move(random);
        b.min[0] += dx, b.max[0] += dx, b.min[1] += dy, b.max[1] += dy;
      }
      // Each pass moves a box by at most 0.3 per axis, so a re-sort only has to shift endpoints a
      // short way.
      state.sort_all(static_cast<int32_t>(bodies.size()));
      expect_brute_force(bodies);
    }
  }
}

// Boxes that hold NaN or an infinity among finite ones, as a body whose
// state is no longer finite has: building and re-sorting the lists end, and a
// box of NaN overlaps nothing.
TEST_F(Sweep, BoxesThatAreNotFiniteStillLetTheSortEnd) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 random(777);
  std::uniform_real_distribution<double> place(0.0, 10.0);
  std::vector<test_body> bodies;
  for (int i = 0; i < 40; ++i) bodies.push_back(box_at(place(random), place(random), 0.5));
  bodies[3] = {{nan, nan}, {nan, nan}};
  bodies[7] = {{-inf, 0}, {inf, 1}};
  bodies[11] = {{inf, inf}, {inf, inf}};
  bodies[19] = {{nan, 2}, {inf, 3}};
  build(bodies);
  for (int pass = 0; pass < 5; ++pass) {
    // Every even body's x extent becomes -inf on even passes and NaN on odd ones, so the sort
    // meets both kinds among finite values.
    for (size_t i = 0; i < bodies.size(); i += 2) bodies[i].min[0] = bodies[i].max[0] = pass % 2 ? nan : -inf;
    state.sort_all(static_cast<int32_t>(bodies.size()));
  }
  // Body 3 is all NaN, so it is a candidate with no body, itself included.
  for (int32_t j = 0; j < static_cast<int32_t>(bodies.size()); ++j) EXPECT_FALSE(state.candidate(3, j)) << j;
}

// One re-sort takes a body past every other in a single move, both ways,
// and the pairs it passes on the way overlap no longer.
TEST_F(Sweep, ABodyThatJumpsPastTheWholeRowIsSortedInOnePass) {
  std::vector<test_body> bodies;
  // Boxes sit 3 apart and are 2 wide, leaving a gap of 1 between neighbours.
  for (int i = 0; i < 12; ++i) bodies.push_back(box_at(3.0 * i, 0, 1));
  // Body 5 spans 15.5 to 17.5 and body 6 spans 17 to 19.
  bodies[5] = box_at(16.5, 0, 1);  // overlaps body 6
  build(bodies);
  expect_brute_force(bodies);
  // Body 5 spans -11 to -9, left of every box; body 0 spans 39 to 41, right of body 11's upper
  // bound of 34.
  bodies[5] = box_at(-10, 0, 1);
  bodies[0] = box_at(40, 0, 1);
  state.sort_all(static_cast<int32_t>(bodies.size()));
  expect_brute_force(bodies);
  // Body 5 spans 33 to 35 and body 11 spans 32 to 34, so they overlap by 1.
  bodies[5] = box_at(34, 0.5, 1);  // overlaps body 11
  state.sort_all(static_cast<int32_t>(bodies.size()));
  expect_brute_force(bodies);
}

TEST_F(Sweep, TouchingBoxesAreCandidatesOnlyAtTheStart) {
  std::vector<test_body> bodies = {box_at(0, 0, 1), box_at(2, 0, 1)};
  build(bodies);
  EXPECT_TRUE(state.candidate(0, 1));

  std::vector<test_body> apart = {box_at(0, 0, 1), box_at(2.5, 0, 1)};
  build(apart);
  EXPECT_FALSE(state.candidate(0, 1));
  // A box that comes to touch during a re-sort does not become a candidate, although boxes_overlap
  // would count it; only overlapping by 0.1 at 1.9 does.
  apart[1] = box_at(2, 0, 1);  // comes to touch exactly
  state.sort_all(2);
  EXPECT_FALSE(state.candidate(0, 1));
  apart[1] = box_at(1.9, 0, 1);
  state.sort_all(2);
  EXPECT_TRUE(state.candidate(0, 1));
}

TEST_F(Sweep, PairsThatMayNotCollideAreNeverCandidates) {
  std::vector<test_body> bodies = {box_at(0, 0, 1), box_at(0.5, 0, 1), box_at(1, 0, 1)};
  bodies[2].collides = false;
  // No pair is allowed here; body 2 is then allowed with body 0 but does not collide.
  build(bodies, false);
  state.allow_pair(0, 2, true);
  EXPECT_FALSE(state.candidate(0, 1));  // not allowed
  EXPECT_FALSE(state.candidate(0, 2));  // body 2 has no endpoints
  state.allow_pair(0, 1, true);
  EXPECT_TRUE(state.candidate(0, 1));
}

TEST_F(Sweep, ExhaustedPoolReturnsTheBodysRecordsAndPassesTheFailureOn) {
  std::vector<test_body> bodies = {box_at(0, 0, 1), box_at(1, 0, 1)};
  list.free();
  for (test_body& b : bodies) list.append(&b);
  state.resize(2);
  std::vector<void*> held;
  // Takes 9994 endpoint records out of the pool, so that build_endpoints runs out partway through
  // the two bodies.
  for (int i = 0; i < 10000 - 6; ++i) held.push_back(take_pool_record(engine_registry::sweep_endpoints_code));
  int32_t status[3];
  // guarded runs the build; on failure, the second lambda reads the error into status and its
  // result becomes code.
  const int32_t code = guarded([&] { state.build_endpoints(list); return 0; },
                               [&] { return get_error(status); });
  EXPECT_EQ(code, code_out_of_memory);
  // Once the held records and the state's records are all returned, no block may stay allocated,
  // so the partial build has given back what it took.
  for (void* r : held) free_pool_record(engine_registry::sweep_endpoints_code, r);
  state.release();
  EXPECT_EQ(registry->sweep_endpoints.blocks_allocated(), 0);
}

}  // namespace
