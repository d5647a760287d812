#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/engine_memory.h"
#include "engine_world_fixture.h"
#include "objects/body_base.h"
#include "objects/body_outline.h"
#include "objects/constraint.h"
#include "objects/curve_segment.h"
#include "objects/engine_registry.h"

namespace qleng {
namespace {

// Bodies of a test scene, all in one collision group: rectangles (w by h),
// discs (diameter w) and curved polygons through their vertices, placed at
// (x, y, angle).
enum class shape { rectangle, disc, curved };

struct scene_body {
  int32_t id;
  shape kind;
  double w, h;
  double x, y, angle;
  std::vector<vec2> vertices = {};
  bool fixed = false;
};

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// Vertices of a regular polygon of n corners on a circle of radius r, the
// first at angle `from`, counter-clockwise.
std::vector<vec2> ring(int n, double r, double from) {
  std::vector<vec2> v;
  for (int k = 0; k < n; ++k) {
    const double a = from + 2 * std::numbers::pi * k / n;
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

std::string world_text(const std::vector<scene_body>& bodies) {
  std::string t = "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  std::string members;
  for (const scene_body& b : bodies) {
    const std::string id = std::to_string(b.id);
    switch (b.kind) {
      case shape::rectangle:
        t += id + " 1203  2 4  " + number(b.w) + " " + number(b.h) + "  0 0\n";
        break;
      case shape::disc:
        t += id + " 1202  2 4  " + number(b.w) + " 0  0 0\n";
        break;
      case shape::curved: {
        const std::string table = std::to_string(b.id + 100);
        std::string rows;
        for (const vec2& v : b.vertices) rows += "  " + number(v.x) + " " + number(v.y);
        t += table + " 1701  2 " + std::to_string(2 + 2 * b.vertices.size()) + "  2 " +
             std::to_string(b.vertices.size()) + rows + "\n-1\n";
        t += id + " 1201  2 5  1 0  2 3  " + table + " 0 0\n";
        break;
      }
    }
    t += "  1200  2 24  " + number(b.x) + " " + number(b.y) + " " + number(b.angle) +
         "  0 0 0  1 0.05  0 0  0.5 0.5 0.2 0  0 0 0  " + (b.fixed ? "1" : "0") + "  0 0 0\n-1\n";
    members += " " + id;
  }
  t += "90 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  " + std::to_string(bodies.size()) +
       members + "\n-1\n";
  return t;
}

struct found_contact {
  int32_t a, b;  // body ids at the first attachment
  int32_t kind;
};

// A near-circle of radius 1: the curve through twelve points of the unit
// circle, vertex k at 15 + 30 k degrees, so that each of its segments spans
// 30 degrees from one vertex to the next.
const std::vector<vec2> round12 = ring(12, 1.0, std::numbers::pi / 12);

class OutlineContacts : public engine_world {
 protected:
  void prepare(const std::vector<scene_body>& bodies) {
    ASSERT_EQ(read(world_text(bodies)), 0);
    world_of_handle(handle)->reset_run();
    post_warning(warning_clear);
  }
  std::vector<found_contact> contacts_of(const std::vector<scene_body>& bodies) {
    prepare(bodies);
    object_list list;
    world_of_handle(handle)->collisions.find_contacts(model(), list);
    return taken(list);
  }
  static std::vector<found_contact> taken(object_list& list) {
    std::vector<found_contact> out;
    for (int32_t k = 0; k < list.count(); ++k) {
      auto* c = list.at<constraint>(k);
      body_base *a = nullptr, *b = nullptr;
      c->points_of(0, a, b);
      out.push_back({a->id, b->id, c->contact_kind});
      EXPECT_EQ(c->index_i, 0);
      EXPECT_EQ(c->index_j, 0);
      EXPECT_EQ(c->next_contact, nullptr);
    }
    for (int32_t k = 0; k < list.count(); ++k) release_engine_object(list.at<model_object>(k));
    list.free();
    return out;
  }
  body_outline& outline_of(int32_t id) { return *object<body>(id)->outline; }
};

TEST_F(OutlineContacts, OnePairOfIntersectionsMakesOneContactOfTheFittingKind) {
  const struct {
    const char* what;
    std::vector<scene_body> bodies;
    found_contact expected;
  } cases[] = {
      // A disc of radius 0.25 crossing the bottom segment twice: its centre at
      // 0.85 lies inside the circle fitted to the outline (radius about 1)...
      {"disc within reach",
       {{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::disc, 0.5, 0, 0, -0.85, 0}},
       {1, 2, contact_inner_offsets}},
      // ...and at 1.15 it does not, nor does the fitted circle's centre lie in the disc.
      {"disc beyond reach",
       {{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::disc, 0.5, 0, 0, -1.15, 0}},
       {1, 2, contact_offset_circles}},
      // Resting on a plank: both intersections on the plank's top edge, the
      // straight body first.
      {"one straight edge",
       {{1, shape::curved, 0, 0, 0, 0.95, 0, round12}, {2, shape::rectangle, 4, 0.2, 0, -0.1, 0}},
       {2, 1, contact_edge_value}},
      // Over a square's corner: one intersection on its top edge, one on its
      // right edge. The entry's pair runs from the curved body's fitted
      // centre to the square's outline point.
      {"two straight edges",
       {{1, shape::rectangle, 1, 1, 0, 0, 0}, {2, shape::curved, 0, 0, 1.1, 1.1, 0, round12}},
       {2, 1, contact_outer_value}},
  };
  for (const auto& c : cases) {
    const auto found = contacts_of(c.bodies);
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(found[0].a, c.expected.a) << c.what;
    EXPECT_EQ(found[0].b, c.expected.b) << c.what;
    EXPECT_EQ(found[0].kind, c.expected.kind) << c.what;
    clear_world(handle);
  }
}

TEST_F(OutlineContacts, CurvedBodiesApartOrWhollyOutsideMakeNoContact) {
  const std::vector<scene_body> scenes[] = {
      // Boxes overlap (the curved body's box is its control points'), outlines do not.
      {{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::rectangle, 0.4, 0.4, 1.0, 1.0, 0}},
      {{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::disc, 0.4, 0, 1.0, 1.0, 0}},
      // A disc wholly inside: no intersections at all.
      {{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::disc, 0.4, 0, 0.1, 0, 0}},
  };
  for (const auto& bodies : scenes) {
    EXPECT_TRUE(contacts_of(bodies).empty());
    clear_world(handle);
  }
}

TEST_F(OutlineContacts, OverlapAroundTheStartOfTheOutlinePairsItsFirstIntersectionWithTheLast) {
  // A thin curved bar through the near-circle along 45 degrees, where the
  // near-circle's outline starts (segment 0 begins at vertex 1). The walk
  // meets the bar's edge just past 45 degrees first, then the two edges at
  // 225 degrees, and last the edge just before 45 degrees.
  const std::vector<vec2> bar = {{-2, -0.1}, {2, -0.1}, {2, 0.1}, {-2, 0.1}};
  const auto found = contacts_of({{1, shape::curved, 0, 0, 0, 0, 0, round12},
                                  {2, shape::curved, 0, 0, 0, 0, std::numbers::pi / 4, bar}});
  ASSERT_EQ(found.size(), 2u);
  for (const found_contact& c : found) {
    EXPECT_TRUE(c.kind == contact_inner_offsets || c.kind == contact_offset_circles);
  }
  // The contact made last joins the first intersection with the last: its
  // chord lies across the outline's start, not from 45 to 225 degrees.
  const segment& chord = outline_of(1).contact;
  const vec2 start = round12[1];
  EXPECT_LT(std::hypot(chord.p[0] - start.x, chord.p[1] - start.y), 0.3);
  EXPECT_LT(std::hypot(chord.q[0] - start.x, chord.q[1] - start.y), 0.3);
}

// The curved body's first world segments replaced by cubics that cross the
// other body's outline once or three times; the rest of its outline lies far
// above the other body.
struct replaced_segment {
  vec2 points[4];
};

class OutlineCrossings : public OutlineContacts {
 protected:
  int32_t pass_with(const scene_body& other, const std::vector<replaced_segment>& segments,
                    std::vector<found_contact>& found) {
    prepare({{1, shape::curved, 0, 0, 0, 5, 0, round12}, other});
    auto* curved = object<body>(1);
    curved->world_vertex(0);  // the outline is placed
    for (size_t k = 0; k < segments.size(); ++k) {
      curve_segment& s = curved->outline->world_segments[k];
      for (int i = 0; i < 4; ++i) {
        s.p[i]->x = segments[k].points[i].x;
        s.p[i]->y = segments[k].points[i].y;
      }
    }
    object_list list;
    const int32_t total =
        world_of_handle(handle)->collisions.outline_pair(curved, object<body_base>(2), list);
    found = taken(list);
    return total;
  }
};

TEST_F(OutlineCrossings, ThreeOnOneSegmentPairOrAnOddOneLeftOverMakeNoContact) {
  const scene_body plank{2, shape::rectangle, 4, 0.2, 0, -0.1, 0};
  const scene_body disc{2, shape::disc, 1, 0, 0, 0, 0};
  const replaced_segment across_plank_thrice{{{-1, -0.1}, {-0.3, 0.6}, {0.3, -0.6}, {1, 0.1}}};
  const replaced_segment into_plank{{{0, -0.05}, {0, 0.3}, {0, 0.6}, {0, 1}}};
  const replaced_segment across_disc_thrice{{{-0.3, 0.35}, {-0.1, 1}, {0.1, 0}, {0.3, 0.65}}};
  const replaced_segment into_disc{{{0.3, -0.2}, {0.5, -0.2}, {0.7, -0.2}, {0.9, -0.2}}};
  const struct {
    const char* what;
    scene_body other;
    std::vector<replaced_segment> segments;
    int32_t total;
  } cases[] = {
      {"three", plank, {across_plank_thrice}, 3},
      {"one", plank, {into_plank}, 1},
      // An even total, yet the single intersection left over has no partner
      // waiting at the outline's start.
      {"three then one against a disc", disc, {across_disc_thrice, into_disc}, 4},
  };
  for (const auto& c : cases) {
    std::vector<found_contact> found;
    EXPECT_EQ(pass_with(c.other, c.segments, found), c.total) << c.what;
    EXPECT_TRUE(found.empty()) << c.what;
    clear_world(handle);
  }
}

TEST_F(OutlineContacts, AFailedSegmentComparisonPassesTheFailureOn) {
  prepare({{1, shape::curved, 0, 0, 0, 0, 0, round12}, {2, shape::disc, 0.5, 0, 0, -0.85, 0}});
  object_list list;
  collision_state& collisions = world_of_handle(handle)->collisions;
  // Each comparison allocates its copies and pieces: a budget too small for
  // the walk fails inside it, and the disc's arc goes with the rest.
  set_allocation_budget(20);
  const int32_t code = guarded(
      [&] {
        collisions.outline_pair(object<body_base>(1), object<body_base>(2), list);
        return 0;
      },
      [] { return raise_error(raise_query); });
  set_allocation_budget(-1);
  EXPECT_EQ(code, code_out_of_memory);
  EXPECT_TRUE(taken(list).empty());
}

// The lowest point of a chain of segments.
double lowest_point(const curve_segment* segments, int32_t count) {
  double lowest = 1e200;
  for (int32_t s = 0; s < count; ++s) {
    for (int k = 0; k <= 50; ++k) lowest = std::min(lowest, segments[s].point_at(k / 50.0).y);
  }
  return lowest;
}

TEST_F(OutlineContacts, CurvedPolygonComesToRestOnARectangle) {
  ASSERT_EQ(read(engine_fixture("curved_rest.txt")), 0);
  std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 302 * 64 * 8, 0);
  double deepest = 1e200;
  std::vector<vec3> poses;
  vec3 velocity{};
  for (int32_t f = 0; f < 300; ++f) {
    int32_t status[13];
    ASSERT_EQ(run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()),
                        nullptr, nullptr, status),
              0)
        << "frame " << f;
    set_current_model(&model());
    auto* curved = object<body>(1);
    poses.push_back(curved->pose());
    velocity = curved->velocity();
    curved->world_vertex(0);
    deepest = std::min(deepest, lowest_point(curved->outline->world_segments.get(),
                                             curved->outline->segment_count));
  }
  // Upright on its bottom bulge, the body rests on the lowest point of its
  // curve, well above its control triangle's bottom edge.
  const body_outline& o = outline_of(1);
  const double resting = -lowest_point(o.local_segments.get(), o.segment_count);
  ASSERT_NEAR(resting, 0.175, 0.01);
  // Settled half a second after landing; the tolerances leave room for the
  // slow sinking of resting contacts.
  EXPECT_NEAR(poses[50].y, resting, 0.01);
  EXPECT_GT(deepest, -0.02);  // it never passes into the plank
  for (size_t f = 50; f < poses.size(); ++f) {
    EXPECT_NEAR(poses[f].x, 0.0, 1e-3) << "frame " << f;
    EXPECT_NEAR(poses[f].angle, 0.0, 1e-3) << "frame " << f;
  }
  EXPECT_NEAR(std::hypot(velocity.x, velocity.y), 0.0, 0.02);
  EXPECT_NEAR(velocity.angle, 0.0, 0.05);
}

}  // namespace
}  // namespace qleng
