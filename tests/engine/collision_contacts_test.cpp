#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/engine_codes.h"
#include "collision/pair_search.h"
#include "engine_world_fixture.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/engine_registry.h"

namespace qleng {
namespace {

// Bodies of a test scene: rectangles (width, height) and discs (diameter),
// placed at (x, y, angle); all free and in one collision group.
struct scene_body {
  int32_t id;
  bool disc;
  double w, h;
  double x, y, angle;
};

std::string world_text(const std::vector<scene_body>& bodies) {
  std::string t = "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n";
  std::string members;
  for (const scene_body& b : bodies) {
    const std::string id = std::to_string(b.id);
    t += id + (b.disc ? " 1202  2 4  " + std::to_string(b.w) + " 0  0 0\n"
                      : " 1203  2 4  " + std::to_string(b.w) + " " + std::to_string(b.h) + "  0 0\n");
    t += "  1200  2 24  " + std::to_string(b.x) + " " + std::to_string(b.y) + " " +
         std::to_string(b.angle) + "  0 0 0  1 1  0 0  0.5 0.5 0.2 0  0 0 0  0  0 0 0\n-1\n";
    members += " " + id;
  }
  t += "90 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  " + std::to_string(bodies.size()) +
       members + "\n-1\n";
  return t;
}

struct found_contact {
  int32_t a, b;  // body ids at the first attachment
  int32_t kind, i, j;
  int32_t previous;  // index in the list of the previous contact, -1 for none
};

constexpr double quarter = 0.7853981633974483;

class Contacts : public engine_world {
 protected:
  std::vector<found_contact> contacts_of(const std::vector<scene_body>& bodies) {
    EXPECT_EQ(read(world_text(bodies)), 0);
    world& w = *world_of_handle(handle);
    w.reset_run();
    post_warning(warning_clear);
    object_list list;
    w.collisions.find_contacts(model(), list);
    std::vector<found_contact> out;
    for (int32_t k = 0; k < list.count(); ++k) {
      auto* c = list.at<constraint>(k);
      body_base *a = nullptr, *b = nullptr;
      c->points_of(0, a, b);
      int32_t previous = -1;
      for (int32_t p = 0; p < k; ++p)
        if (list.at(p) == c->next_contact) previous = p;
      out.push_back({a->id, b->id, c->contact_kind, c->index_i, c->index_j, previous});
    }
    for (int32_t k = 0; k < list.count(); ++k) release_engine_object(list.at<model_object>(k));
    list.free();
    warning = *post_warning(0);
    return out;
  }
  warning_record warning{};
};

TEST_F(Contacts, SquareRestingOnAPlankTouchesAtTwoLinkedPoints) {
  const auto found = contacts_of({{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, 0.19, 0}});
  ASSERT_EQ(found.size(), 2u);
  for (const found_contact& c : found) {
    EXPECT_EQ(c.kind, contact_edge);
    // The reference edge is the plank's top edge or the square's bottom edge,
    // which lie equally deep in each other.
    const bool plank = c.a == 1 && c.b == 2 && c.i == 0;
    const bool square = c.a == 2 && c.b == 1 && c.i == 2;
    EXPECT_TRUE(plank || square) << c.a << " " << c.i;
  }
  EXPECT_EQ(found[0].previous, -1);
  EXPECT_EQ(found[1].previous, 0);
}

// Contacts found again at the next step take the forces solved for them
// before and their last impulses, from which the force solver starts; a
// contact that was not there before starts unsolved.
TEST_F(Contacts, AContactFoundAgainTakesTheForcesSolvedForItBefore) {
  ASSERT_EQ(read(world_text({{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, 0.19, 0}})), 0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  object_list before, after, none;
  w.collisions.find_contacts(model(), before);
  w.collisions.find_contacts(model(), after);
  ASSERT_EQ(before.count(), 2);
  ASSERT_EQ(after.count(), 2);
  for (int32_t k = 0; k < before.count(); ++k) {
    constraint& c = *before.at<constraint>(k);
    ASSERT_GT(c.drive_count, 0);
    for (int32_t d = 0; d < c.drive_count; ++d) {
      c.drives[d]->force = 10 * k + d + 1.5, c.drives[d]->solved = 1;
      c.drives[d]->impulse = 0.1 * (10 * k + d) + 0.05;
    }
  }
  w.mark_new_contacts(none, after);
  EXPECT_EQ(after.at<constraint>(0)->drives[0]->solved, 0) << "no contact before: nothing carried";
  EXPECT_EQ(after.at<constraint>(0)->drives[0]->impulse, 0.0);
  // A drive solved already keeps its force (and still takes the impulse);
  // the entry's others still take theirs.
  drive& own = *after.at<constraint>(1)->drives[0];
  own.force = -7, own.solved = 1;
  w.mark_new_contacts(before, after);
  for (int32_t k = 0; k < after.count(); ++k) {
    const constraint& c = *after.at<constraint>(k);
    for (int32_t d = 0; d < c.drive_count; ++d) {
      EXPECT_EQ(c.drives[d]->solved, 1) << k << " " << d;
      EXPECT_EQ(c.drives[d]->force, k == 1 && d == 0 ? -7 : 10 * k + d + 1.5) << k << " " << d;
      EXPECT_EQ(c.drives[d]->impulse, 0.1 * (10 * k + d) + 0.05) << k << " " << d;
    }
  }
  for (object_list* list : {&before, &after}) {
    for (int32_t k = 0; k < list->count(); ++k) release_engine_object(list->at<model_object>(k));
    list->free();
  }
}

// Kept contacts of every kind are made again in place, two circles' without
// a new set-up: each comes out as a new one would.
TEST_F(Contacts, AKeptContactIsMadeAgainAsCleanAsANewOne) {
  // A square on a plank (two linked contacts) and two discs on it (one each)
  // that overlap each other (one).
  ASSERT_EQ(read(world_text({{1, false, 4, 0.2, 0, -0.1, 0},
                             {2, false, 0.4, 0.4, 0.5, 0.19, 0},
                             {3, true, 0.4, 0, -1, 0.19, 0},
                             {4, true, 0.4, 0, -1.38, 0.19, 0}})),
            0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  object_list kept, again, fresh;
  w.collisions.find_contacts(model(), kept);
  ASSERT_EQ(kept.count(), 5);
  std::vector<void*> kept_objects;
  int32_t circle_pairs = 0;
  for (int32_t k = 0; k < kept.count(); ++k) {
    constraint& c = *kept.at<constraint>(k);
    kept_objects.push_back(&c);
    if (c.contact_kind == contact_circles) ++circle_pairs;
    // What a step leaves in a contact.
    for (int32_t d = 0; d < c.drive_count; ++d) {
      c.drives[d]->force = c.drives[d]->impulse = 7.5;
      c.drives[d]->solved = 1;
      c.drives[d]->working[0] = 2.5;
    }
    c.accumulated[0] = {1, 2, 3};
    c.solver_stamp = 11;
    c.formula_handle = 4;
  }
  EXPECT_EQ(circle_pairs, 1);
  w.collisions.keep_contacts(kept);
  EXPECT_EQ(kept.count(), 0);
  w.collisions.find_contacts(model(), again);
  w.collisions.find_contacts(model(), fresh);  // nothing kept is left: new objects
  ASSERT_EQ(again.count(), 5);
  ASSERT_EQ(fresh.count(), 5);
  for (int32_t k = 0; k < again.count(); ++k) {
    constraint& c = *again.at<constraint>(k);
    constraint& n = *fresh.at<constraint>(k);
    EXPECT_EQ(&c, kept_objects[k]) << k << ": each contact takes the object of its own place";
    EXPECT_EQ(std::find(kept_objects.begin(), kept_objects.end(), &n), kept_objects.end()) << k;
    EXPECT_TRUE(c.same_first_points(n)) << k;
    EXPECT_EQ(c.next_contact == nullptr, n.next_contact == nullptr) << k;
    // A chain of contacts ends at the one without a previous contact: the
    // solver pairs the chain's normal drives with that one's friction drive.
    for (constraint* x : {&c, &n}) {
      const constraint& end = x->next_contact ? *x->next_contact : *x;
      EXPECT_EQ(x->chain_end_drive(), end.drives[1]) << k;
    }
    EXPECT_EQ(c.accumulated[0].x, 0.0) << k;
    EXPECT_EQ(c.solver_stamp, 0) << k;
    EXPECT_EQ(c.formula_handle, 0) << k;
    EXPECT_EQ(c.separation(0).x, n.separation(0).x) << k;
    EXPECT_EQ(c.contact_point().x, n.contact_point().x) << k;
    EXPECT_EQ(c.contact_point().y, n.contact_point().y) << k;
    ASSERT_EQ(c.drive_count, n.drive_count) << k;
    for (int32_t d = 0; d < c.drive_count; ++d) {
      const drive &mine = *c.drives[d], &theirs = *n.drives[d];
      EXPECT_EQ(mine.solved, 0) << k << " " << d;
      EXPECT_EQ(mine.force, 0.0) << k << " " << d;
      EXPECT_EQ(mine.impulse, 0.0) << k << " " << d;
      EXPECT_EQ(mine.working[0], 0.0) << k << " " << d;
      EXPECT_EQ(mine.owner, &c) << k << " " << d;
      EXPECT_EQ(mine.kind, theirs.kind) << k << " " << d;
      EXPECT_EQ(mine.sub_kind, theirs.sub_kind) << k << " " << d;
      EXPECT_EQ(mine.component, theirs.component) << k << " " << d;
      EXPECT_EQ(mine.target.stored_value(), theirs.target.stored_value()) << k << " " << d;
    }
  }
  for (object_list* list : {&again, &fresh}) {
    for (int32_t k = 0; k < list->count(); ++k) release_engine_object(list->at<model_object>(k));
    list->free();
  }
}

// A kept contact of two circles is made again in place only for the same two
// bodies: the next kept one of another pair is set up anew.
TEST_F(Contacts, AKeptContactOfOtherCirclesIsSetUpAnew) {
  ASSERT_EQ(read(world_text({{3, true, 0.4, 0, 0, 5, 0}, {4, true, 0.4, 0, 0.38, 5, 0},
                             {5, true, 0.4, 0, 3, 5, 0}})),
            0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  auto place = [&](int32_t id, double x) {
    object<body_base>(id)->set_state(body_state{{x, 5, 0}, {0, 0, 0}});
  };
  auto bodies_of = [](const object_list& list) {
    body_base *a = nullptr, *b = nullptr;
    list.at<constraint>(0)->points_of(0, a, b);
    return std::vector<int32_t>{a->id, b->id};
  };
  object_list kept, again;
  w.collisions.find_contacts(model(), kept);
  ASSERT_EQ(kept.count(), 1);
  EXPECT_EQ(bodies_of(kept), (std::vector<int32_t>{3, 4}));
  void* const object = kept.at(0);
  w.collisions.keep_contacts(kept);
  place(4, 6);      // far from both
  place(5, -0.38);  // touching body 3 on its other side
  w.collisions.find_contacts(model(), again);
  ASSERT_EQ(again.count(), 1);
  EXPECT_EQ(again.at(0), object) << "the kept object, set up anew";
  EXPECT_EQ(bodies_of(again), (std::vector<int32_t>{3, 5}));
  EXPECT_NEAR(again.at<constraint>(0)->separation(0).x, -0.02, 1e-12);
  release_engine_object(again.at<model_object>(0));
  again.free();
  kept.free();
}

// A circles contact made again in place for the same bodies keeps what its
// drives took of them (friction coefficients, least elasticity), as a new
// set-up would take them again; one set up anew for other bodies takes
// theirs, and a formula's value is taken at every request all the same.
TEST_F(Contacts, AContactMadeAgainInPlaceKeepsWhatItsDrivesTookOfItsBodies) {
  std::string text = world_text({{3, true, 0.4, 0, 0, 5, 0}, {4, true, 0.4, 0, 0.38, 5, 0},
                                 {5, true, 0.4, 0, 3, 5, 0}, {6, true, 0.4, 0, 9, 5, 0}});
  const std::string values = "0.5 0.5 0.2";  // static, kinetic friction and elasticity
  text.replace(text.rfind(values), values.size(), "0 0 0.2");  // body 6: frictionless
  text.replace(text.rfind(values), values.size(), "0.9 \"0.1 + t\" 0.1");
  ASSERT_EQ(read(text), 0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  // What the solver asks of a contact's drives: the friction coefficients,
  // the normal's side (which takes the elasticity), each as kept after.
  struct asked {
    double static_coefficient, kinetic, elasticity;
    bool kept;
  };
  auto ask = [](constraint& c) {
    drive &normal = *c.drives[0], &friction = *c.drives[1];
    double s = 0, k = 0, companion = 0;
    friction.friction_coefficients(s, k);
    normal.right_hand_side(1, companion, 0);
    return asked{s, k, normal.kept_elasticity, friction.coefficients_at >= c.set_up_at};
  };
  auto expect = [](const asked& got, const asked& want, const char* what) {
    EXPECT_EQ(got.static_coefficient, want.static_coefficient) << what;
    EXPECT_EQ(got.kinetic, want.kinetic) << what;
    EXPECT_EQ(got.elasticity, want.elasticity) << what;
    EXPECT_EQ(got.kept, want.kept) << what;
  };
  object_list list;
  auto detect_again = [&] {
    void* const object = list.at(0);
    w.collisions.keep_contacts(list);
    w.collisions.find_contacts(model(), list);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), object) << "the kept object";
    return list.at<constraint>(0);
  };
  w.collisions.find_contacts(model(), list);
  ASSERT_EQ(list.count(), 1);
  expect(ask(*list.at<constraint>(0)), {0.5, 0.5, 0.2, true}, "3 and 4");
  constraint* c = detect_again();
  const drive& friction = *c->drives[1];
  EXPECT_GE(friction.coefficients_at, c->set_up_at) << "kept over the renewal";
  EXPECT_GE(c->drives[0]->normal_values_at, c->set_up_at) << "kept over the renewal";
  expect(ask(*c), {0.5, 0.5, 0.2, true}, "3 and 4 again");
  EXPECT_EQ(c->drive_count, 2) << "its friction drive kept";
  EXPECT_EQ(c->chain_end_drive(), c->drives[1]);
  object<body_base>(4)->set_state(body_state{{6, 5, 0}, {0, 0, 0}});
  object<body_base>(5)->set_state(body_state{{-0.38, 5, 0}, {0, 0, 0}});
  c = detect_again();
  EXPECT_LT(c->drives[0]->normal_values_at, c->set_up_at) << "set up anew for 3 and 5";
  expect(ask(*c), {0.5, 0.1, 0.1, false}, "3 and 5");
  for (const double t : {0.3, 0.6, 0.2}) {
    model().set_time(t);
    c = detect_again();
    expect(ask(*c), {0.5, std::min(0.5, 0.1 + t), 0.1, false}, "3 and 5 again");
  }
  // A frictionless body: no friction drive, made again or anew.
  object<body_base>(5)->set_state(body_state{{3, 5, 0}, {0, 0, 0}});
  object<body_base>(6)->set_state(body_state{{0.38, 5, 0}, {0, 0, 0}});
  for (int32_t k = 0; k < 3; ++k) {
    c = detect_again();
    ask(*c);
    EXPECT_EQ(c->drive_count, 1) << k;
    EXPECT_EQ(c->chain_end_drive(), nullptr) << k;
  }
  for (int32_t k = 0; k < list.count(); ++k) release_engine_object(list.at<model_object>(k));
  list.free();
}

// Where a row of touching discs loses its first contact and gains it back,
// the contacts after it still take the objects that held their pairs, and
// each is the contact a detection with nothing kept makes.
TEST_F(Contacts, ContactsAfterOneGainedOrLostTakeTheirOwnObjects) {
  ASSERT_EQ(read(world_text({{3, true, 0.4, 0, 0, 5, 0},
                             {4, true, 0.4, 0, 0.38, 5, 0},
                             {5, true, 0.4, 0, 0.76, 5, 0},
                             {6, true, 0.4, 0, 1.14, 5, 0}})),
            0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  auto pair_of = [](constraint* c) {
    body_base *a = nullptr, *b = nullptr;
    c->points_of(0, a, b);
    return std::pair{a->id, b->id};
  };
  // The objects of the last detection's contacts, by their bodies' ids.
  std::map<std::pair<int32_t, int32_t>, void*> object_of;
  // A detection after one with the list kept, against one with nothing kept.
  auto check_again = [&](const char* what, int32_t expected) {
    std::map<std::pair<int32_t, int32_t>, void*> last;
    last.swap(object_of);
    object_list again, fresh;
    w.collisions.find_contacts(model(), again);
    w.collisions.find_contacts(model(), fresh);
    ASSERT_EQ(again.count(), expected) << what;
    ASSERT_EQ(fresh.count(), expected) << what;
    for (int32_t k = 0; k < again.count(); ++k) {
      constraint &c = *again.at<constraint>(k), &n = *fresh.at<constraint>(k);
      const auto pair = pair_of(&c);
      if (last.count(pair) != 0) {
        EXPECT_EQ(last[pair], &c) << what << " " << k;
      }
      object_of[pair] = &c;
      EXPECT_TRUE(c.same_first_points(n)) << what << " " << k;
      EXPECT_EQ(c.separation(0).x, n.separation(0).x) << what << " " << k;
      EXPECT_EQ(c.contact_point().x, n.contact_point().x) << what << " " << k;
      for (int32_t d = 0; d < c.drive_count; ++d) {
        EXPECT_EQ(c.drives[d]->solved, 0) << what << " " << k;
        EXPECT_EQ(c.drives[d]->impulse, 0.0) << what << " " << k;
        EXPECT_EQ(c.drives[d]->sub_kind, n.drives[d]->sub_kind) << what << " " << k;
        c.drives[d]->force = c.drives[d]->impulse = 7.5;  // what a step leaves in a contact
        c.drives[d]->solved = 1;
      }
    }
    w.collisions.keep_contacts(again);
    for (int32_t k = 0; k < fresh.count(); ++k) release_engine_object(fresh.at<model_object>(k));
    fresh.free();
    again.free();
  };
  auto place = [&](int32_t id, double x) {
    object<body_base>(id)->set_state(body_state{{x, 5, 0}, {0, 0, 0}});
  };
  check_again("all touching", 3);
  check_again("all touching again", 3);
  place(3, -3);
  check_again("the first contact lost", 2);
  place(3, 0);
  check_again("the first contact gained", 3);
  place(6, 1.14 + 3);
  place(4, 0.37);
  check_again("the last contact lost, the others moved", 2);
}

// A detection again takes a pair's last search only while the corners are
// the same: it follows every move of the bodies.
TEST_F(Contacts, ADetectionAgainFollowsEveryMove) {
  ASSERT_EQ(read(world_text({{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, 0.19, 0}})), 0);
  world_of_handle(handle)->reset_run();
  auto square_at = [&](double x, double y) { object<body_base>(2)->set_state(body_state{{x, y, 0}, {0, 0, 0}}); };
  // The contact points' smallest x, or nothing for no contact.
  auto leftmost = [&]() -> double {
    world& w = *world_of_handle(handle);
    object_list list;
    w.collisions.find_contacts(model(), list);
    double x = list.count() > 0 ? 1e200 : -1e200;
    for (int32_t k = 0; k < list.count(); ++k) x = std::min(x, list.at<constraint>(k)->contact_point().x);
    w.collisions.keep_contacts(list);
    list.free();
    return x;
  };
  const double at_rest = leftmost();
  EXPECT_NEAR(at_rest, 0.3, 1e-12);
  EXPECT_EQ(leftmost(), at_rest);
  square_at(0.5 + 1e-3, 0.19);
  EXPECT_NEAR(leftmost(), 0.3 + 1e-3, 1e-12);
  square_at(0.5 + 1e-3, 0.21);  // lifted clear of the plank
  EXPECT_EQ(leftmost(), -1e200);
  square_at(0.5, 0.19);
  EXPECT_EQ(leftmost(), at_rest);
}

TEST_F(Contacts, ASquareInsideAnotherIsReportedAtEveryDetection) {
  ASSERT_EQ(read(world_text({{1, false, 0.2, 0.2, 0, 0, 0}, {2, false, 1, 1, 0, 0, 0}})), 0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  for (int pass = 0; pass < 2; ++pass) {
    post_warning(warning_clear);
    object_list list;
    w.collisions.find_contacts(model(), list);
    EXPECT_EQ(post_warning(0)->code, code_shape_inside) << pass;
    w.collisions.keep_contacts(list);
    list.free();
  }
}

TEST_F(Contacts, TiltedSquareTouchesThePlankWithItsLowestCorner) {
  // Turned by 0.3 rad, its lowest corner reaches 0.01 into the plank.
  const double half_diagonal = 0.2 * 1.4142135623730951;
  const double lowest = half_diagonal * std::cos(quarter - 0.3);
  const auto found =
      contacts_of({{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, lowest - 0.01, 0.3}});
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.back().kind, contact_edge);
  EXPECT_EQ(found.back().a, 1);
  EXPECT_EQ(found.back().i, 0);  // the plank's top edge
  EXPECT_EQ(found.back().j, 2);  // the corner at (-w/2, -h/2) turned lowest
}

TEST_F(Contacts, SeparateShapesWithOverlappingBoxesDoNotTouch) {
  const struct {
    const char* what;
    std::vector<scene_body> bodies;
  } cases[] = {
      {"diamonds", {{1, false, 1, 1, 0, 0, quarter}, {2, false, 1, 1, 1, 1, quarter}}},
      {"circle past a corner", {{1, false, 0.4, 0.4, 0, 0, 0}, {2, true, 0.2, 0, 0.28, 0.28, 0}}},
      {"circles exactly touching", {{1, true, 0.2, 0, 0, 0, 0}, {2, true, 0.2, 0, 0.2, 0, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(contacts_of(c.bodies).empty()) << c.what;
    clear_world(handle);
  }
}

TEST_F(Contacts, CirclesAgainstPolygonsAndCircles) {
  const struct {
    const char* what;
    std::vector<scene_body> bodies;
    found_contact expected;
    int32_t warning;
  } cases[] = {
      // A corner inside the circle: the circle body first, the corner's number.
      {"corner", {{1, false, 0.4, 0.4, 0, 0, 0}, {2, true, 0.2, 0, 0.265, 0.265, 0}},
       {2, 1, contact_vertex, 0, 0, -1}, 0},
      // Across the right edge (edge 3), the centre outside.
      {"edge", {{1, false, 0.4, 0.4, 0, 0, 0}, {2, true, 0.2, 0, 0.28, 0.05, 0}},
       {1, 2, contact_circle_edge, 3, 0, -1}, 0},
      // The centre inside: the nearest edge, and a warning naming the polygon first.
      {"centre inside", {{1, false, 0.4, 0.4, 0, 0, 0}, {2, true, 0.2, 0, 0.15, 0.02, 0}},
       {1, 2, contact_circle_edge, 3, 0, -1}, code_shape_inside},
      {"circles", {{1, true, 0.2, 0, 0, 0, 0}, {2, true, 0.2, 0, 0.19, 0, 0}},
       {1, 2, contact_circles, 0, 0, -1}, 0},
  };
  for (const auto& c : cases) {
    const auto found = contacts_of(c.bodies);
    ASSERT_EQ(found.size(), 1u) << c.what;
    const found_contact& f = found[0];
    EXPECT_EQ(f.a, c.expected.a) << c.what;
    EXPECT_EQ(f.b, c.expected.b) << c.what;
    EXPECT_EQ(f.kind, c.expected.kind) << c.what;
    EXPECT_EQ(f.i, c.expected.i) << c.what;
    EXPECT_EQ(f.j, c.expected.j) << c.what;
    EXPECT_EQ(warning.code, c.warning) << c.what;
    if (c.warning) {
      EXPECT_EQ(warning.first_index, 1) << c.what;
    }
    clear_world(handle);
  }
}

TEST_F(Contacts, SquareWhollyInsideALargerOneIsReportedContainerFirst) {
  contacts_of({{1, false, 0.2, 0.2, 0, 0, 0}, {2, false, 1, 1, 0, 0, 0}});
  EXPECT_EQ(warning.code, code_shape_inside);
  EXPECT_EQ(warning.first_index, 2);
  EXPECT_EQ(warning.second_index, 1);
}

// Whether two searches answered alike: the same reference edge and the same
// points, bit for bit.
bool same_answer(const search_result& a, const search_result& b) {
  if (a.reference != b.reference || a.edge != b.edge || a.count != b.count) return false;
  for (int32_t k = 0; k < a.count; ++k) {
    const search_point& p = a.points[k];
    const search_point& q = b.points[k];
    if (p.index != q.index || std::memcmp(&p.point, &q.point, sizeof p.point) != 0 ||
        std::memcmp(&p.depth, &q.depth, sizeof p.depth) != 0)
      return false;
  }
  return true;
}

// Two rectangles' search, built for their fixed corner count, answers what
// the search of any two polygons answers.
TEST_F(Contacts, TheRectangleSearchAnswersAsTheGeneralSearch) {
  const struct {
    const char* what;
    bool touching;
    std::vector<scene_body> bodies;
  } cases[] = {
      {"resting flat", true, {{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, 0.19, 0}}},
      // Binary fractions: each reaches exactly as deep into the other.
      {"equally deep", true, {{1, false, 4, 0.5, 0, -0.25, 0}, {2, false, 0.5, 0.5, 0.5, 0.125, 0}}},
      {"tilted corner", true, {{1, false, 4, 0.2, 0, -0.1, 0}, {2, false, 0.4, 0.4, 0.5, 0.17, 0.3}}},
      {"crossing squares", true, {{1, false, 1, 1, 0, 0, 0.2}, {2, false, 1, 1, 0.8, 0.3, -0.4}}},
      {"corner through a side", true, {{1, false, 1, 1, 0, 0, 0}, {2, false, 0.3, 0.3, 0.6, 0.1, quarter}}},
      {"diamonds apart", false, {{1, false, 1, 1, 0, 0, quarter}, {2, false, 1, 1, 1, 1, quarter}}},
      {"one inside the other", false, {{1, false, 0.2, 0.2, 0, 0, 0}, {2, false, 1, 1, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(read(world_text(c.bodies)), 0) << c.what;
    world& w = *world_of_handle(handle);
    w.reset_run();
    shape_holder* s1 = &object<rect_body>(1)->shape;
    shape_holder* s2 = &object<rect_body>(2)->shape;
    collision_state& cs = w.collisions;
    search_result general{}, rectangles{};
    EXPECT_EQ(pair_search(cs.workspace, cs.corners, s1, s2, 0.001).run(general), c.touching) << c.what;
    EXPECT_EQ(rectangle_search(cs.workspace, cs.corners, s1, s2, 0.001).run(rectangles), c.touching)
        << c.what;
    if (c.touching) {
      EXPECT_TRUE(same_answer(general, rectangles)) << c.what;
    }
    clear_world(handle);
  }
}

// The force solver's right sides and friction inputs of an island of
// contacts, each variable's as its drive answers it alone: contacts of discs
// (one frictionless), a square's two linked edge contacts (the second without
// a friction drive), and in the second case a described friction drive on a
// line between two discs, which the friction class lists among the contacts'.
TEST_F(Contacts, TheSolversSidesOfContactsAreEachDrivesOwn) {
  auto body = [](int32_t id, const char* shape, double x, double y, vec3 v, double friction) {
    char t[300];
    std::snprintf(t, sizeof t,
                  "%d %s\n  1200  2 24  %.17g %.17g 0  %.17g %.17g %.17g  1 0.01  0 0  %g %g 0.2 0  0 0 0  0  0 0 0\n-1\n",
                  id, shape, x, y, v.x, v.y, v.angle, friction, friction);
    return std::string(t);
  };
  const char* plank = "1203  2 4  4 0.2  0 0";
  const char* square = "1203  2 4  0.4 0.4  0 0";
  const char* disc = "1202  2 4  0.2 0  0 0";
  const std::string bodies =
      "0\n0 41  2 24  2.0 0.001 3 0 0.05 0.01 0 1 0 0.05 1 1 0.05 7 0  0 0 0 0 0 0 0 0\n-1\n" +
      body(1, plank, 0, -0.1, {0, 0, 0}, 0.5) + body(2, square, -1, 0.199, {0.15, -0.02, 0}, 0.5) +
      body(3, disc, 0, 0.099, {0, -0.05, 1.7}, 0.5) + body(4, disc, 0.199, 0.0995, {0, 0, 0}, 0) +
      body(5, disc, 0.398, 0.0992, {0.3, -0.01, -0.5}, 0.4) +
      "90 1802  2 4  0 0 0 0\n  1800  2 9  1 -1  0 0 0 0  5 1 2 3 4 5\n-1\n";
  const std::string described =
      "30 1500  2 6  3 0 0 0  0 0\n-1\n31 1500  2 6  5 0 0 0  0 0\n-1\n"
      "32 1310  2 0  -1 0 0 1 0 0 0 0  0 0 0 0  2 30 31  1  2 3 1 0.1  0 0 0 0 0 0 0\n-1\n";
  for (const bool with_described : {false, true}) {
    ASSERT_EQ(read(bodies + (with_described ? described : "")), 0);
    // A frame run first: the run and its settings are ready.
    std::vector<uint8_t> history(QLENG_HISTORY_HEADER_BYTES + 4 * 128 * 8, 0);
    int32_t status[13];
    ASSERT_EQ(run_world(handle, nullptr, history.data(), static_cast<int32_t>(history.size()), nullptr, nullptr,
                        status),
              0);
    set_current_model(&model());
    world& w = *world_of_handle(handle);
    object_list list;
    w.find_contacts(list);
    object_list& links = w.prepare_contact_phase(list);
    force_solver& s = w.solver;
    s.solve(links, 0, w.contacts, 1, false, false);
    // Solved again over sides that are no number: each is written anew.
    const int32_t n = s.variables.count();
    for (int32_t i = 0; i < n; ++i) s.rhs[i] = s.companion[i] = s.static_coefficient[i] = quiet_nan;
    s.solve(links, 0, w.contacts, 1, false, false);
    ASSERT_EQ(s.variables.count(), n);
    int32_t contact_frictions = 0;
    for (int32_t i = 0; i < n; ++i) {
      drive& d = *s.variables.at<drive>(i);
      double companion = 0.0;
      const double side = d.right_hand_side(1, companion, 0);
      EXPECT_EQ(s.rhs[i], side) << with_described << " " << i;
      if (i < s.mode_ends[2]) {
        EXPECT_EQ(s.companion[i], companion) << with_described << " " << i;
        continue;
      }
      double static_coefficient = 0.0, kinetic = 0.0;
      d.friction_coefficients(static_coefficient, kinetic);
      EXPECT_EQ(s.static_coefficient[i], static_coefficient) << with_described << " " << i;
      EXPECT_EQ(s.companion[i], kinetic) << with_described << " " << i;
      contact_frictions += d.contact;
    }
    // Every kind of contact is there: the discs' and the square's with the
    // plank, the discs' with each other, the frictionless disc's without.
    EXPECT_EQ(s.mode_ends[2] - s.mode_ends[0], 7);
    EXPECT_EQ(contact_frictions, 3);
    EXPECT_EQ(n - s.mode_ends[2], with_described ? 4 : 3);
    // For impulses each contact drive's side is its target rate less its
    // rate, times its restitution factor (its bodies' elasticity asked of
    // them); every other drive's is its own answer.
    for (const bool at_start : {false, true}) {
      s.solve(links, 0, w.contacts, 2, at_start, false);
      ASSERT_EQ(s.variables.count(), n);
      for (int32_t i = 0; i < n; ++i) {
        drive& d = *s.variables.at<drive>(i);
        const int32_t start = at_start ? 1 : 0;
        double expected = 0.0;
        if (d.contact) {
          double value = 0, rate = 0, accel = 0;
          d.target_levels(value, rate, accel);
          const vec3 v = d.owner->total_separation_rate();
          expected = d.restitution_factor(start) * (rate - (d.component == component_first ? v.x : v.y));
        } else {
          double companion = 0.0;
          expected = d.right_hand_side(2, companion, start);
        }
        EXPECT_EQ(s.rhs[i], expected) << with_described << " " << at_start << " " << i;
      }
    }
    for (int32_t k = 0; k < list.count(); ++k) release_engine_object(list.at<model_object>(k));
    list.free();
    clear_world(handle);
  }
}

// The same over many placements of a square about a plank: turned, shifted,
// touching, crossing and apart.
TEST_F(Contacts, TheRectangleSearchAnswersAsTheGeneralSearchWhereverTheSquareLies) {
  ASSERT_EQ(read(world_text({{1, false, 1, 0.2, 0, 0, 0.1}, {2, false, 0.3, 0.3, 0, 0, 0}})), 0);
  world& w = *world_of_handle(handle);
  w.reset_run();
  shape_holder* s1 = &object<rect_body>(1)->shape;
  shape_holder* s2 = &object<rect_body>(2)->shape;
  collision_state& cs = w.collisions;
  std::mt19937 random(16);
  std::uniform_real_distribution<double> along(-0.8, 0.8), across(-0.35, 0.35), turn(-3.2, 3.2);
  int touching = 0;
  for (int n = 0; n < 2000; ++n) {
    object<body_base>(2)->set_state(body_state{{along(random), across(random), turn(random)}, {0, 0, 0}});
    search_result general{}, rectangles{};
    const bool found = pair_search(cs.workspace, cs.corners, s1, s2, 0.001).run(general);
    ASSERT_EQ(rectangle_search(cs.workspace, cs.corners, s1, s2, 0.001).run(rectangles), found) << n;
    if (found) {
      ASSERT_TRUE(same_answer(general, rectangles)) << n;
    }
    touching += found;
  }
  // Both kinds of placement are met often.
  EXPECT_GT(touching, 400);
  EXPECT_LT(touching, 1600);
}

}  // namespace
}  // namespace qleng
