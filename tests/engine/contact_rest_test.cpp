#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dynamics/stepper.h"
#include "dynamics/world.h"
#include "engine_world_fixture.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/point_coupling.h"
#include "objects/point_pair.h"

namespace qleng {
namespace {

// A world of boxes (or discs of diameter side) of mass 1 (or the formula
// mass) on a fixed floor whose top is at y = 0, Kutta-Merson at a fixed step of 0.01 with a frame at
// every step, gravity 9.81 at each body's centre, every body in one collision
// group. Walls, when given, stand on the floor at -walls and walls.
struct box_at {
  double x, y, side;
  bool disc = false;
};

std::string boxes_on_floor(const std::vector<box_at>& boxes, double friction, double walls = 0,
                           const char* mass = "1") {
  std::string t = "0\n0 41  2 24  0 0.01 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n"
                  "1 1203  2 4  40 1  0 0\n  1200  2 24  0 -0.5 0  0 0 0  1 1  0 0  0.6 0.6 0 0  0 0 0  1  0 0 0\n-1\n";
  char line[400];
  std::string members = " 1";
  int32_t count = 1;
  for (int side = -1; walls > 0 && side <= 1; side += 2) {
    const int id = side < 0 ? 8000 : 8001;
    std::snprintf(line, sizeof line,
                  "%d 1203  2 4  0.2 10  0 0\n  1200  2 24  %.17g 5 0  0 0 0  1 1  0 0  %g %g 0 0  0 0 0  1  0 0 0\n-1\n",
                  id, side * (walls + 0.1), friction, friction);
    t += line;
    members += " " + std::to_string(id);
    ++count;
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    const box_at& b = boxes[i];
    const int id = static_cast<int>(i) + 2;
    std::snprintf(line, sizeof line,
                  "%d %s  2 4  %.17g %.17g  0 0\n  1200  2 24  %.17g %.17g 0  0 0 0  %s %.17g  0 0  "
                  "%g %g 0 0  0 0 0  0  0 0 0\n-1\n%d 1500  2 6  %d 0 0 0  0 0\n-1\n%d 1310  2 0  0 0 0 1 0 0 0 0  "
                  "0 0 0 0  1 %d  1  0 0 1 -9.81  0 0 0 0 0 0 0\n-1\n",
                  id, b.disc ? "1202" : "1203", b.side, b.disc ? 0 : b.side, b.x, b.y, mass,
                  b.side * b.side / (b.disc ? 8 : 6), friction, friction, 1000 + id, id, 2000 + id, 1000 + id);
    t += line;
    members += " " + std::to_string(id);
    ++count;
  }
  return t + "9000 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  " + std::to_string(count) + members + "\n-1\n";
}

// What a run shows of a world that should come to rest: the largest
// distance any box moves between the settling frame and the last, the
// largest speed of any box from frame `quiet` on, and the first frame whose
// run answered anything but 0 (a warning such as 2130), -1 when none did;
// and how many frames from `quiet` on solved an impulse phase (more than the
// four stages and the frame's end of a one-step frame).
struct rest_figures {
  double drift = 0, fastest = 0;
  int32_t answered_at = -1, answer = 0;
  int32_t impulse_frames = 0;
};

// Forty discs of diameter 0.25 in seven columns from x = -0.9, rows 0.4
// apart from y = 0.3, every other row shifted by 0.1.
std::vector<box_at> forty_discs() {
  std::vector<box_at> discs;
  for (int i = 0; i < 40; ++i) discs.push_back({-0.9 + (i % 7) * 0.26 + (i / 7 % 2) * 0.1, 0.3 + (i / 7) * 0.4, 0.25, true});
  return discs;
}

// Twenty boxes of side 1 in five rows, 0.1 apart in a row and 0.001 above
// the row below.
std::vector<box_at> pyramid_of_twenty() {
  std::vector<box_at> boxes;
  for (int row = 0; row < 5; ++row) {
    for (int k = 0; k < 6 - row; ++k) boxes.push_back({(k - (5 - row) / 2.0) * 1.1, 0.5 + row * 1.001, 1.0});
  }
  return boxes;
}

class ContactRest : public engine_world {
 protected:
  // Runs frames 0 to frames, calling on(f, code, frame) with each frame's
  // answer and doubles; an error ends the run.
  template <class On>
  void run_frames(int32_t frames, On on) {
    std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 64, 0);
    std::vector<double> frame;
    for (int32_t f = 0; f <= frames; ++f) {
      int32_t status[13];
      int32_t code;
      while ((code = run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()),
                               nullptr, nullptr, status)) == QLENG_HISTORY_FULL) {
        history.resize(history.size() * 2, 0);
      }
      int32_t doubles;
      std::memcpy(&doubles, history.data() + QLENG_HISTORY_FRAME_DOUBLES_AT, 4);
      frame.resize(static_cast<size_t>(doubles));
      std::memcpy(frame.data(), history.data() + QLENG_HISTORY_HEADER_BYTES + static_cast<size_t>(f) * doubles * 8,
                  frame.size() * sizeof(double));
      on(f, code, frame);
      if (code >= 1000 && code < 2000) break;
    }
  }
  rest_figures run_to_rest(size_t count, int32_t frames, int32_t settle, int32_t quiet) {
    rest_figures out;
    std::vector<double> settled;
    run_frames(frames, [&](int32_t f, int32_t code, const std::vector<double>& frame) {
      if (code != 0 && out.answered_at < 0) out.answered_at = f, out.answer = code;
      if (code >= 1000 && code < 2000) return;
      if (f == settle) settled = frame;
      if (f >= quiet && world_of_handle(handle)->statistics.steps > 5) ++out.impulse_frames;
      for (size_t i = 1; i <= count; ++i) {
        if (f >= quiet) out.fastest = std::max(out.fastest, std::hypot(frame[i * 8 + 3], frame[i * 8 + 4]));
        if (f == frames)
          out.drift = std::max(out.drift, std::hypot(frame[i * 8] - settled[i * 8], frame[i * 8 + 1] - settled[i * 8 + 1]));
      }
    });
    return out;
  }
  // Every frame's doubles of a run of text to frames, the solver set by
  // set_up first (a fresh world each call); on(world) after each frame.
  template <class SetUp, class On>
  std::vector<double> all_frames(const std::string& text, int32_t frames, SetUp set_up, On on) {
    if (ran_) {
      set_current_model(nullptr);
      free_world(handle);
      handle = new_world();
    }
    ran_ = true;
    EXPECT_EQ(read(text), 0);
    world* w = world_of_handle(handle);
    set_up(w->solver);
    std::vector<double> all;
    run_frames(frames, [&](int32_t, int32_t code, const std::vector<double>& frame) {
      EXPECT_EQ(code, 0);
      all.insert(all.end(), frame.begin(), frame.end());
      on(*w);
    });
    return all;
  }
  static bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
  }
  // Rest for 10 s at step 0.01: within 1 mm of where the boxes stood at 1 s,
  // none faster than 0.01 m/s after 5 s, and no warning on the way.
  void expect_rest(size_t count) {
    const rest_figures r = run_to_rest(count, 1000, 100, 500);
    EXPECT_LT(r.drift, 1e-3);
    EXPECT_LT(r.fastest, 0.01);
    EXPECT_EQ(r.answer, 0) << "frame " << r.answered_at;
  }

 private:
  bool ran_ = false;
};

TEST_F(ContactRest, StackOfTenBoxesRests) {
  std::vector<box_at> boxes;
  for (int k = 0; k < 10; ++k) boxes.push_back({0, 0.2 + k * 0.401, 0.4});
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.5)), 0);
  expect_rest(boxes.size());
}

TEST_F(ContactRest, PyramidOfTwentyBoxesRests) {
  const std::vector<box_at> boxes = pyramid_of_twenty();
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.6)), 0);
  expect_rest(boxes.size());
}

// A distance of at least its length through the centres of three boxes of a
// pyramid's bottom row (a one-sided drive of three points) joins them in one
// row of more than two bodies: the sweeps take it from the listed couplings
// of the island's rows.
TEST_F(ContactRest, PyramidWithADistanceThroughThreeBoxesRests) {
  const std::vector<box_at> boxes = pyramid_of_twenty();
  // Through the gravity points of boxes 2, 3 and 4, 2.2 apart in all: at
  // least that.
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.6) +
                 "30 1310  2 0  -1 0 0 1 0 0 0 0  0 0 0 0  3 1002 1003 1004  1  1 1 0 2.2  0 0 0 0 0 0 0\n-1\n"),
            0);
  expect_rest(boxes.size());
}

// Boxes whose masses grow by their formula as they rest: every evaluation's
// coupling takes the masses of its time (their mass nearly threefold at 9 s).
TEST_F(ContactRest, StackOfBoxesWhoseMassesGrowRests) {
  std::vector<box_at> boxes;
  for (int k = 0; k < 3; ++k) boxes.push_back({0, 0.2 + k * 0.401, 0.4});
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.5, 0, "\"1+0.2*t\"")), 0);
  expect_rest(boxes.size());
}

// A pyramid's contacts stop asking for impulses once they close: what they
// ask after that is their stabilised separation rates, which move nothing.
// From 1 s on (its last contact closes in the first 0.7 s) no frame solves an
// impulse phase.
TEST_F(ContactRest, SettlingPyramidSolvesNoImpulsesOnceItsContactsClose) {
  const std::vector<box_at> boxes = pyramid_of_twenty();
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.6)), 0);
  EXPECT_EQ(run_to_rest(boxes.size(), 300, 100, 100).impulse_frames, 0);
}

// Forty discs dropped into a box settle into a pile that rests.
TEST_F(ContactRest, DiscsDroppedIntoABoxRest) {
  const std::vector<box_at> discs = forty_discs();
  ASSERT_EQ(read(boxes_on_floor(discs, 0.5, 1.0)), 0);
  const rest_figures r = run_to_rest(discs.size(), 600, 400, 400);
  EXPECT_LT(r.drift, 1e-3);
  EXPECT_LT(r.fastest, 0.01);
}

// Impulses reach the bodies by the islands' flat plans as they would
// through the contacts: the landing of forty discs in a box, whose frames'
// last steps start with impulses again and again, gives every frame to the
// bit either way.
TEST_F(ContactRest, FlatImpulsesGiveTheFramesOfTheContactsPath) {
  const std::string text = boxes_on_floor(forty_discs(), 0.5, 1.0);
  auto frames_of = [&](bool flat, int32_t& impulse_frames) {
    return all_frames(text, 150, [&](force_solver& s) { s.use_flat_impulses = flat; }, [&](world& w) {
      const object_list& started = w.the_stepper->start_contacts();
      bool impulses = false;
      for (int32_t i = 0; i < started.count(); ++i) {
        const constraint& c = *started.at<constraint>(i);
        for (int32_t d = 0; d < c.drive_count; ++d) impulses = impulses || c.drives[d]->impulse != 0.0;
      }
      if (impulses) ++impulse_frames;
    });
  };
  int32_t flat_impulses = 0, contacts_impulses = 0;
  const std::vector<double> flat = frames_of(true, flat_impulses);
  const std::vector<double> through_contacts = frames_of(false, contacts_impulses);
  EXPECT_GT(flat_impulses, 20);
  EXPECT_EQ(flat_impulses, contacts_impulses);
  EXPECT_TRUE(same_bits(flat, through_contacts));
}

// The sweeps visit a pile's rows along their chains through the bodies, not
// in the order of their numbers: rows through one body keep their order, so
// every frame is the same to the bit either way, for discs landing in a box
// (rows of one pair each, to the walls too) and a settling pyramid (boxes
// whose corner contacts bound their friction together).
TEST_F(ContactRest, SweepsAlongChainsGiveTheFramesOfTheNumberedOrder) {
  for (const std::string& text :
       {boxes_on_floor(forty_discs(), 0.5, 1.0), boxes_on_floor(pyramid_of_twenty(), 0.6)}) {
    auto frames_of = [&](bool chains) {
      return all_frames(text, 150, [&](force_solver& s) { s.use_chain_order = chains; }, [](world&) {});
    };
    EXPECT_TRUE(same_bits(frames_of(true), frames_of(false)));
  }
}

// A pyramid and the three lower rows of another, far apart, are two
// islands, each solved from its own body rows while the other's are kept:
// every frame is the same to the bit as when each island finds its rows,
// their sides and their order again at its turn.
TEST_F(ContactRest, KeptRowsOfTwoPilesGiveTheFramesOfRowsFoundAtEachTurn) {
  std::vector<box_at> boxes = pyramid_of_twenty();
  for (box_at& b : boxes) b.x -= 8;
  for (size_t i = 0; i < 15; ++i) boxes.push_back({boxes[i].x + 16, boxes[i].y, boxes[i].side});
  const std::string text = boxes_on_floor(boxes, 0.6);
  size_t last_islands = 0;
  auto frames_of = [&](bool keep) {
    return all_frames(text, 150, [&](force_solver& s) { s.keep_island_rows = keep; },
                      [&](world& w) { last_islands = w.solver.solved_islands.size(); });
  };
  const std::vector<double> kept = frames_of(true);
  // Each pile one island by the end.
  EXPECT_EQ(last_islands, 2u);
  EXPECT_TRUE(same_bits(kept, frames_of(false)));
}

// Discs landing in a box make many islands of one or two contacts, most of
// whose plans share a coupling pattern with the island solved before them:
// those that keep the band's numbering give every frame to the bit as when
// each finds it anew.
TEST_F(ContactRest, IslandsOfOnePatternKeepingTheBandGiveTheFramesOfBandsFoundAnew) {
  const std::string text = boxes_on_floor(forty_discs(), 0.5, 1.0);
  auto frames_of = [&](bool reuse) {
    return all_frames(text, 150, [&](force_solver& s) { s.reuse_band_numbering = reuse; }, [](world&) {});
  };
  EXPECT_TRUE(same_bits(frames_of(true), frames_of(false)));
}

// A contact set up anew may join its pair to other bodies: a flat plan keeps
// its slots' first groups while no constraint is set up, and finds them from
// the pairs again after a setup.
TEST_F(ContactRest, FlatPlanFindsItsSlotGroupsAgainAfterASetup) {
  all_frames(boxes_on_floor(pyramid_of_twenty(), 0.6), 5, [](force_solver&) {}, [](world&) {});
  force_solver& solver = world_of_handle(handle)->solver;
  const force_solver::island_plan& plan = solver.plans[0];
  flat_plan& flat = solver.flat_plans[0];
  ASSERT_TRUE(flat.sources_stand(plan.contents));
  const size_t slots = plan.drives.size() + plan.slot_variables.size();
  std::vector<double> terms(slots * coupling_term_count);
  auto groups = [&](bool keep) {
    std::vector<body_base*> first_groups(slots);
    flat.slot_terms(terms.data(), first_groups.data(), keep);
    return first_groups;
  };
  const std::vector<body_base*> before = groups(true);
  // The first slot's pair joins its bodies the other way round.
  point_pair& pair = *plan.drives[0]->owner->pairs[0];
  std::swap(pair.a, pair.b);
  EXPECT_EQ(groups(true), before);
  ++constraint::setups;
  const std::vector<body_base*> after = groups(true);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, groups(false));
  std::swap(pair.a, pair.b);
}

// A pyramid of 14 rows touching at the start holds more contacts than its
// linear program copes with at once: its bodies are held all the same, and
// no frame calls the stack inconsistent.
TEST_F(ContactRest, LargePyramidTouchingAtTheStartIsConsistent) {
  std::vector<box_at> boxes;
  for (int row = 0; row < 14; ++row) {
    for (int k = 0; k < 14 - row; ++k) boxes.push_back({(k - (13 - row) / 2.0) * 1.1, 0.5 + row * 1.0, 1.0});
  }
  ASSERT_EQ(read(boxes_on_floor(boxes, 0.6)), 0);
  const rest_figures r = run_to_rest(boxes.size(), 10, 0, 0);
  EXPECT_EQ(r.answer, 0) << "frame " << r.answered_at;
}

}  // namespace
}  // namespace qleng
