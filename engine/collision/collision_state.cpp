#include "collision/collision_state.h"

#include <algorithm>
#include <cstring>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "collision/outline_crossing.h"
#include "math/box_tests.h"
#include "math/segment_intersection.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/body_outline.h"
#include "objects/circle_arc.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/force_group.h"
#include "objects/shape_holder.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

int32_t list_of(int32_t axis, int32_t upper) { return axis * 2 + upper; }

// Room for more kept contacts than a list brings, so that a contact count
// that grows by a few does not move the kept list at every step.
constexpr int32_t spare_kept = 20;

const sweep_reader body_reader{
    [](model_object* b) { return static_cast<body_base*>(b)->collides != 0; },
    [](model_object* b, double lower[2], double upper[2]) {
      const double* box = static_cast<body_base*>(b)->square_box();
      lower[axis_x] = box[box_min_x];
      lower[axis_y] = box[box_min_y];
      upper[axis_x] = box[box_max_x];
      upper[axis_y] = box[box_max_y];
    }};

box box_of(const double* b) { return {b[box_max_x], b[box_min_x], b[box_max_y], b[box_min_y]}; }

bool shape_boxes_overlap(shape_holder* s1, shape_holder* s2) {
  return box_pair_overlap(box_of(s1->bounding_box()), box_of(s2->bounding_box())) != 0;
}

bool joint_kind(int32_t kind) { return kind >= 20 && kind <= 24; }

double distance(const vec2& a, const vec2& b) {
  vec2 d;
  vec2_sub(a, b, d);
  return vec2_length(d);
}

vec2 centre_of(shape_holder* s) {
  const vec3& p = s->owner_pose();
  return {p.x, p.y};
}

}  // namespace

namespace {

// The kept contacts of the detection in progress, if any, and the spare
// ones: kept contacts of pairs the pass has gone by without a contact.
object_list* kept_for_detection = nullptr;
object_list* spare_for_detection = nullptr;

struct detection_scope {
  detection_scope(object_list& kept, object_list& spare) {
    kept_for_detection = &kept;
    spare_for_detection = &spare;
  }
  ~detection_scope() { kept_for_detection = spare_for_detection = nullptr; }
  detection_scope(const detection_scope&) = delete;
  detection_scope& operator=(const detection_scope&) = delete;
};

// Starts moving an object's bytes into the cache, without waiting for them.
// The size is a constant, so the loop unrolls to one instruction a line.
template <std::size_t bytes>
void fetch_ahead(const void* object) {
  constexpr std::size_t cache_line = 64;
  const char* at = static_cast<const char*>(object);
#pragma GCC unroll 64
  for (std::size_t offset = 0; offset < bytes; offset += cache_line) __builtin_prefetch(at + offset);
}

// Where the pair pass makes the contacts of bodies a and b.
uint64_t pass_place(const body_base* a, const body_base* b) { return pair_pass_place(a->list_index, b->list_index); }

// Where the pass made a kept contact (a contact without bodies first).
uint64_t pass_place(const constraint& c) {
  body_base *a, *b;
  const_cast<constraint&>(c).points_of(0, a, b);
  return a && b ? pass_place(a, b) : 0;
}

// The next kept contact, or null when none is left.
constraint* top_kept() {
  const object_list* kept = kept_for_detection;
  return kept != nullptr && kept->count() > 0 ? kept->at<constraint>(kept->count() - 1) : nullptr;
}

// Whether c is a contact of two circles that the pass made before place
// (below) or after it (above). Only these are told apart: a circles contact
// made again in place takes no new set-up, and where a contact set gains or
// loses a contact, those after it should still find their own objects.
bool circles_before(const constraint& c, uint64_t place) {
  return c.contact_kind == contact_circles && pass_place(c) < place;
}
bool circles_after(const constraint& c, uint64_t place) {
  return c.contact_kind == contact_circles && pass_place(c) > place;
}

// The next kept contact after the circles contacts of pairs before place,
// which go to the spare ones while they have room.
constraint* next_kept(uint64_t place) {
  object_list* kept = kept_for_detection;
  object_list* spare = spare_for_detection;
  while (kept != nullptr && kept->count() > 0 && spare->count() < spare->capacity() &&
         circles_before(*top_kept(), place)) {
    spare->append(kept->pop());
  }
  return top_kept();
}

// Takes the next kept contact. Kept contacts have gone cold by the time a
// detection takes them again (the step's solves ran between), so each take
// fetches the contact after the next one, and the drives of the next one
// (whose object the take before fetched), while this one is set up. Inline:
// every contact a detection makes takes one.
[[gnu::always_inline]] inline constraint* pop_kept() {
  object_list* kept = kept_for_detection;
  auto* c = static_cast<constraint*>(kept->pop());
  if (kept->count() > 1) fetch_ahead<sizeof(constraint)>(kept->at(kept->count() - 2));
  if (kept->count() > 0) {
    const auto& next = *kept->at<constraint>(kept->count() - 1);
    for (const drive* d : {next.drives[0], next.drives[1]}) {
      if (d != nullptr) fetch_ahead<sizeof(drive)>(d);
    }
  }
  return c;
}

// The kept contact for the pair at place when the next kept one is a
// circles contact: the next kept one after those of earlier pairs, but a
// spare one (or null for a new one) instead of one of a later pair.
[[gnu::noinline]] constraint* take_kept_among_circles(uint64_t place) {
  constraint* next = next_kept(place);
  if (next != nullptr && !circles_after(*next, place)) return pop_kept();
  object_list* spare = spare_for_detection;
  return spare->count() > 0 ? static_cast<constraint*>(spare->pop()) : nullptr;
}

// A kept contact for the pair at place, or null for a new one.
[[gnu::always_inline]] inline constraint* take_kept_contact(uint64_t place) {
  const constraint* next = top_kept();
  if (next == nullptr && (spare_for_detection == nullptr || spare_for_detection->count() == 0))
    return nullptr;
  if (next != nullptr && next->contact_kind != contact_circles) return pop_kept();
  return take_kept_among_circles(place);
}

// A clean contact in c for bodies a and b: a kept one reset in place with its
// own points and drives (as clean as a new one), else a new one. c holds a
// kept one before it is reset, so that a failure of the caller's section
// releases it.
void take_contact(constraint*& c, const body_base* a, const body_base* b) {
  c = take_kept_contact(pass_place(a, b));
  if (c == nullptr) {
    c = static_cast<constraint*>(new_engine_object(object_type::contact));
    return;
  }
  c->drop_all_but_contact_parts();
  c->reset(object_type::contact);
}

// Whether c was set up last as the contact of circles a and b (its first
// body a), which nothing but a reset and a set-up changes.
bool holds_circles(const constraint* c, body_base* a, body_base* b) {
  return c != nullptr && c->contact && c->contact_kind == contact_circles && !c->geometry_given &&
         !c->chained && c->index_i == 0 && c->index_j == 0 && c->attached_vars == nullptr &&
         c->embedded_pair.a == &a->reference_point && c->embedded_pair.b == &b->reference_point;
}

}  // namespace

// Out of line: inlined into its callers it keeps more in memory there.
[[gnu::noinline]] constraint* add_contact(object_list& contacts, body_base* a, body_base* b,
                                          int32_t i, int32_t j, const double* data,
                                          constraint* previous, int32_t kind) {
  constraint* entry = nullptr;
  guarded_pass_on(
      [&] {
        take_contact(entry, a, b);
        entry->setup_contact(a, b, i, j, data, previous, kind);
        contacts.append(entry);
      },
      [&] {
        if (entry) release_engine_object(entry);
      });
  return entry;
}

namespace {

// The contact of circles a and b as add_contact makes it. Two circles'
// contact places no point of its own: a kept contact that holds it already
// is made again in place without a new set-up.
void add_circles_contact(object_list& contacts, body_base* a, body_base* b) {
  // The next kept contact is the one most often; those of pairs the pass
  // has gone by are set aside only when it is not.
  if (!holds_circles(top_kept(), a, b) && !holds_circles(next_kept(pass_place(a, b)), a, b)) {
    add_contact(contacts, a, b, 0, 0, nullptr, nullptr, contact_circles);
    return;
  }
  constraint* entry = pop_kept();
  guarded_pass_on(
      [&] {
        entry->renew_circles_contact(a, b);
        contacts.append(entry);
      },
      [&] { release_engine_object(entry); });
}

}  // namespace

void collision_state::prepare(world_model& model) {
  reader = body_reader;
  small_tolerance = model.settings.small_tolerance;
  guarded_pass_on(
      [&] {
        workspace.reserve(20);
        resize(model.bodies.count());
        build_allowed_pairs(model);
        build_endpoints(model.bodies);
      },
      [&] { release(); });
}

void collision_state::find_contacts(world_model& model, object_list& contacts) {
  sort_all(model.bodies.count());
  // Room for every kept contact among the spare ones; where none can be
  // had, those that find none are taken in their order.
  const int32_t objects = spare_contacts_.count() + kept_contacts_.count();
  if (spare_contacts_.capacity() < objects)
    guarded([&] { spare_contacts_.reserve(objects + spare_kept); }, [] {});
  {
    const detection_scope scope(kept_contacts_, spare_contacts_);
    new_searches_.clear();
    last_search_at_ = 0;
    pair_pass(model.bodies, contacts);
    last_searches_.swap(new_searches_);
  }
  // The kept contacts of pairs after the last contact are spare ones now:
  // the next detection's kept contacts are those of the next list kept.
  while (kept_contacts_.count() > 0 && spare_contacts_.count() < spare_contacts_.capacity())
    spare_contacts_.append(kept_contacts_.pop());
}

// Kept last first: detections take the kept contacts from the end, so that
// a steady contact set hands each contact the object of its own place two
// steps before (the steps' lists take turns with the objects), whose
// drives the solver's plans of that step still hold. Room for the whole
// list is made at once; where none can be had, the entries are released
// (a detection makes new ones).
void collision_state::keep_contacts(object_list& contacts) {
  const int32_t n = contacts.count(), kept = kept_contacts_.count();
  if (n == 0) return;  // an empty list stays as it is, its stamp too
  const bool room = kept_contacts_.capacity() >= kept + n ||
                    guarded([&] { kept_contacts_.reserve(kept + n + spare_kept); return true; },
                            [] { return false; });
  for (int32_t k = 0; k < n; ++k) {
    auto* entry = contacts.at<model_object>(n - 1 - k);
    if (room) kept_contacts_.set(kept + k, entry);
    else release_engine_object(entry);
  }
  contacts.truncate(0);
}

void collision_state::release_kept_contacts() {
  for (object_list* list : {&kept_contacts_, &spare_contacts_}) {
    while (list->count() > 0) release_engine_object(static_cast<model_object*>(list->pop()));
    list->free();
  }
}

void collision_state::build_allowed_pairs(world_model& model) {
  const object_list& bodies = model.bodies;
  // Bodies outside the model's body list (the ground body) have no bits.
  auto index_of = [&](model_object* b) {
    const int32_t i = b->list_index;
    return i >= 0 && i < bodies.count() && bodies.at(i) == b ? i : -1;
  };
  auto allow = [&](model_object* a, model_object* b, bool on) {
    const int32_t i = index_of(a), j = index_of(b);
    if (i >= 0 && j >= 0 && i != j) allow_pair(i, j, on);
  };
  for (int32_t g = 0; g < model.collision_groups.count(); ++g) {
    auto* group = model.collision_groups.at<force_group>(g);
    for (int32_t p = 0; p < group->pair_count(); ++p) {
      model_object *a, *b;
      group->pair_members(p, a, b);
      // A pair with a missing member, or one outside the body list, allows nothing.
      if (a == nullptr || b == nullptr || index_of(a) < 0 || index_of(b) < 0) continue;
      if (!static_cast<body_base*>(a)->rigidly_fixed_pair(*static_cast<body_base*>(b))) allow(a, b, true);
    }
  }
  object_list& constraints = model.constraints;
  for (int32_t c = 0; c < constraints.count(); ++c) {
    auto* k = constraints.at<constraint>(c);
    if (!constraint::is_force_kind(k->kind)) continue;
    body_base *b1 = nullptr, *b2 = nullptr;
    k->points_of(0, b1, b2);
    if (b1 && b2) allow(b1, b2, false);
    if (!joint_kind(k->kind)) continue;
    // Bodies joined to one point through two joints are joined as well.
    for (int32_t d = c + 1; d < constraints.count(); ++d) {
      auto* k2 = constraints.at<constraint>(d);
      if (!joint_kind(k2->kind)) continue;
      body_base *c1 = nullptr, *c2 = nullptr;
      k2->points_of(0, c1, c2);
      if (!b1 || !b2 || !c1 || !c2) continue;
      point *p1 = k->points[0], *p2 = k->points[1], *q1 = k2->points[0], *q2 = k2->points[1];
      if (p1 && p1 == q1) allow(b2, c2, false);
      if (p2 && p2 == q1) allow(b1, c2, false);
      if (p1 && p1 == q2) allow(b2, c1, false);
      if (p2 && p2 == q2) allow(b1, c1, false);
    }
  }
}

// Every candidate pair once, from the side of its body earlier in the list.
// Making contacts moves no body: the boxes and outline kinds of the bodies
// that collide (every candidate's) are read once and hold for the pass, as
// do the candidate rows.
void collision_state::pair_pass(const object_list& bodies, object_list& contacts) {
  pass_bodies_.resize(static_cast<std::size_t>(bodies.count()));
  for (int32_t i = 0; i < bodies.count(); ++i) {
    auto* b = bodies.at<body_base>(i);
    if (b->collides) {
      pass_bodies_[i] = {box_of(b->bounding_box()), has_curved_outline(*b) != 0,
                         b->type_code() == object_type::circle_body};
    }
  }
  for (int32_t i = 0; i < bodies.count(); ++i) {
    auto* b1 = bodies.at<body_base>(i);
    if (!b1->collides) continue;
    const pass_body& one = pass_bodies_[i];
    for_each_candidate(i, i, [&](int32_t j) {
      const pass_body& two = pass_bodies_[j];
      if (!box_pair_overlap(one.bounds, two.bounds)) return;
      auto* b2 = bodies.at<body_base>(j);
      const int32_t first_new = contacts.count();
      if (one.curved || two.curved) {
        outline_pair(b1, b2, contacts);
      } else if (one.disc && two.disc) {
        circle_circle(b1, b2, contacts);
      } else {
        for (int32_t p = 0; p < b1->piece_count(); ++p) {
          for (int32_t q = 0; q < b2->piece_count(); ++q) {
            shape_pair(b1->piece(p), b2->piece(q), contacts);
          }
        }
      }
      // One new entry repeats none.
      if (contacts.count() - first_new > 1) drop_duplicates(first_new, contacts);
    });
  }
}

void collision_state::shape_pair(shape_holder* s1, shape_holder* s2, object_list& contacts) {
  const int32_t t1 = s1->type_code(), t2 = s2->type_code();
  const bool c1 = t1 == object_type::circle_shape, c2 = t2 == object_type::circle_shape;
  if (c1 && c2) circle_circle(s1->owner, s2->owner, contacts);
  else if (c1) circle_polygon(s1, s2, contacts);
  else if (c2) circle_polygon(s2, s1, contacts);
  // A rectangle's shape box is its body's, which the pair pass has tested.
  else if ((t1 == object_type::rect_shape && t2 == object_type::rect_shape) ||
           shape_boxes_overlap(s1, s2))
    polygon_contacts(s1, s2, contacts);
}

// The pair pass visits the pairs in increasing order of their first, then
// their second body: the look-up walks the last detection's list once.
const kept_search* collision_state::kept_search_of(int32_t first, int32_t second) {
  auto before = [&](const kept_search& k) {
    return k.first < first || (k.first == first && k.second < second);
  };
  while (last_search_at_ < last_searches_.size() && before(last_searches_[last_search_at_]))
    ++last_search_at_;
  if (last_search_at_ == last_searches_.size()) return nullptr;
  const kept_search& k = last_searches_[last_search_at_];
  return k.first == first && k.second == second ? &k : nullptr;
}

bool collision_state::search_pair(shape_holder* s1, shape_holder* s2, search_result& found) {
  if (s1->type_code() != object_type::rect_shape || s2->type_code() != object_type::rect_shape)
    return pair_search(workspace, corners, s1, s2, small_tolerance).run(found);
  const vec2* corners1 = static_cast<rect_body*>(s1->owner)->placed_corners();
  const vec2* corners2 = static_cast<rect_body*>(s2->owner)->placed_corners();
  constexpr std::size_t corner_bytes = 4 * sizeof(vec2);
  const kept_search* kept = kept_search_of(s1->owner->list_index, s2->owner->list_index);
  if (kept && std::memcmp(kept->corners, corners1, corner_bytes) == 0 &&
      std::memcmp(kept->corners + 4, corners2, corner_bytes) == 0) {
    new_searches_.push_back(*kept);
    found = kept->result;
    return kept->touching;
  }
  rectangle_search search(workspace, corners, s1, s2, small_tolerance);
  const bool touching = search.run(found);
  // A search that posts a warning is made again, to post it again.
  if (search.warned()) return touching;
  kept_search& now = new_searches_.emplace_back();
  now.first = s1->owner->list_index;
  now.second = s2->owner->list_index;
  std::memcpy(now.corners, corners1, corner_bytes);
  std::memcpy(now.corners + 4, corners2, corner_bytes);
  now.touching = touching;
  if (touching) now.result = found;
  return touching;
}

void collision_state::polygon_contacts(shape_holder* s1, shape_holder* s2, object_list& contacts) {
  search_result found;
  if (!search_pair(s1, s2, found)) return;
  shape_holder* reference = found.reference == 0 ? s1 : s2;
  shape_holder* incident = found.reference == 0 ? s2 : s1;
  const int32_t edge = reference->vertex_index(found.edge);
  constraint* previous = nullptr;
  for (int32_t pass = 0; pass < 2; ++pass) {  // crossing points first, then inside vertices
    for (int32_t k = 0; k < found.count; ++k) {
      const search_point& p = found.points[k];
      if ((p.index == -1) != (pass == 0)) continue;
      const double data[2] = {p.point.x, p.point.y};
      previous = p.index == -1
                     ? add_contact(contacts, reference->owner, incident->owner, edge, 0, data,
                                   previous, contact_edge)
                     : add_contact(contacts, reference->owner, incident->owner, edge,
                                   incident->vertex_index(p.index), nullptr, previous, contact_edge);
    }
  }
}

void collision_state::circle_polygon(shape_holder* circle, shape_holder* polygon,
                                     object_list& contacts) {
  if (!shape_boxes_overlap(circle, polygon)) return;
  const vec2 c = centre_of(circle);
  const double r = circle->owner_radius();
  const box circle_box = box_of(circle->bounding_box());
  const int32_t n = polygon->vertex_count();
  bool edge_found = false, vertex_found = false;
  int32_t edge = 0, vertex = 0;
  double nearest = 1e200;
  for (int32_t i = 0; i < n && !edge_found; ++i) {
    if (polygon->inner_edge(i)) continue;
    vec2 a, b;
    polygon->edge(i, a, b);
    if (!segment_box_overlap({a, b}, circle_box)) continue;
    const int relation = segment_circle_relation(a, b, r, c);
    if (relation == circle_cuts_side) {
      edge_found = true;
      vertex_found = false;
      edge = i;
    } else if (relation == circle_holds_start || relation == circle_holds_end) {
      vertex_found = true;
      const int32_t v = relation == circle_holds_start ? i : (i + 1) % n;
      const double d = distance(polygon->vertex(v), c);
      if (d < nearest) {
        nearest = d;
        vertex = v;
      }
    }
  }
  body_base* cb = circle->owner;
  body_base* pb = polygon->owner;
  if (edge_found) {
    add_contact(contacts, pb, cb, polygon->vertex_index(edge), 0, nullptr, nullptr,
                contact_circle_edge);
  } else if (vertex_found) {
    add_contact(contacts, cb, pb, 0, polygon->vertex_index(vertex), nullptr, nullptr,
                contact_vertex);
  } else if (polygon->contains(c)) {
    add_contact(contacts, pb, cb, polygon->vertex_index(polygon->nearest_edge(c)), 0, nullptr,
                nullptr, contact_circle_edge);
    post_warning(code_shape_inside, pb->id, cb->id);
  } else if (n > 0 && distance(c, polygon->vertex(0)) < r) {
    post_warning(code_shape_inside, pb->id, cb->id);
  }
}

// A circle shape is its owner's circle: the owner's position and radius.
void collision_state::circle_circle(body_base* b1, body_base* b2, object_list& contacts) {
  const vec3 &p1 = b1->pose(), &p2 = b2->pose();
  const double gap = distance({p2.x, p2.y}, {p1.x, p1.y}) - b2->radius - b1->radius;
  if (gap < 0) add_circles_contact(contacts, b1, b2);
}

namespace {

// A body's outline as the comparison walks it: a circle body's is one whole
// arc round its current centre.
struct outline_walk {
  explicit outline_walk(body_base* b) : side(b) {
    if (side.circle) {
      arc = std::make_unique<circle_arc>(side.centre, side.radius);
      count = 1;
    } else if (side.outline) {
      count = side.outline->segment_count;
    }
  }
  const curve_segment& segment(int32_t i) const {
    return arc ? *arc : side.outline->world_segments[i];
  }

  outline_body side;
  std::unique_ptr<circle_arc> arc;
  int32_t count = 0;
};

}  // namespace

// The outlines are walked segment against segment, body 1's outline outside.
// Intersections pair up in the order found, each pair bounding one overlap
// region; one that waits is pending. When the walk starts inside an overlap,
// its first intersection waits in first for the last one.
int32_t collision_state::outline_pair(body_base* b1, body_base* b2, object_list& contacts) {
  outline_walk one(b1), two(b2);
  const bool with_circle = one.side.circle || two.side.circle;
  auto* maker = !with_circle && !(one.side.curved && two.side.curved) ? &outline_polygon_contact
                                                                       : &outline_contact;
  outline_crossing pending, first;
  outline_crossing found[max_intersections + 1];
  int32_t total = 0;
  for (int32_t i = 0; i < one.count; ++i) {
    for (int32_t j = 0; j < two.count; ++j) {
      segment_cuts cuts;
      guarded_pass_on([&] { cut_pair(two.segment(j), one.segment(i), cuts); }, [] {});
      const int32_t cut_count = cuts.hits.count;
      for (int32_t k = 0; k < cut_count; ++k) {
        found[k].reset();
        found[k].set(cuts.b[k].point(3), i, j, cuts.hits.b[k], cuts.hits.a[k], b1, b2,
                     one.segment(i), two.segment(j));
      }
      total += cut_count;
      if (cut_count == 1) {
        if (pending.is_set) maker(pending, found[0], contacts);
        else pending.take(found[0]);
      } else if (cut_count == 2) {
        if (pending.is_set) {
          const int earlier = found[0].parameter1 < found[1].parameter1 ? 0 : 1;
          maker(found[earlier], pending, contacts);
          pending.take(found[1 - earlier]);
        } else {
          maker(found[0], found[1], contacts);
        }
      }
      // More crossings of one segment pair bound no region that can be told.
    }
    if (pending.is_set && total == 1 && pending.sense == 0) {
      first.take(pending);
      pending.reset();
    }
  }
  // Only a waiting first intersection can close the region the walk began in.
  if (total % 2 == 0 && pending.is_set && first.is_set &&
      ((pending.sense == 1 && first.sense == 0) || with_circle)) {
    maker(pending, first, contacts);
  }
  return total;
}

// A new entry that repeats an earlier new entry of the same pair is dropped
// when it links to a previous contact; the first contact of a pair stays.
void collision_state::drop_duplicates(int32_t first_new, object_list& contacts) {
  auto same = [](constraint* a, constraint* b) {
    body_base *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *b2 = nullptr;
    a->points_of(0, a1, a2);
    b->points_of(0, b1, b2);
    return a1 == b1 && a2 == b2 && a->contact_kind == b->contact_kind &&
           a->index_i == b->index_i && a->index_j == b->index_j &&
           a->geometry_given == b->geometry_given &&
           (a->next_contact != nullptr) == (b->next_contact != nullptr);
  };
  for (int32_t i = contacts.count() - 1; i >= first_new; --i) {
    auto* entry = contacts.at<constraint>(i);
    if (entry->next_contact == nullptr) continue;
    for (int32_t j = first_new; j < i; ++j) {
      if (same(contacts.at<constraint>(j), entry)) {
        contacts.remove_at(i);
        release_engine_object(entry);
        break;
      }
    }
  }
}

collision_state::collision_state() { construct(); }

collision_state::~collision_state() { release(); }

void collision_state::construct() {
  overlap_[axis_x].init(0);
  overlap_[axis_y].init(0);
  allowed_.init(0);
  candidates_.init(0);
  initial_sort_ = 0;
}

void collision_state::free_endpoints() {
  for (object_list& list : ends_) {
    for (int32_t i = 0; i < list.count(); ++i) {
      if (void* e = list.at(i)) free_pool_record(engine_registry::sweep_endpoints_code, e);
    }
    list.free();
  }
  head_[axis_x] = head_[axis_y] = nullptr;
}

void collision_state::release() {
  release_kept_contacts();
  std::vector<kept_search>().swap(last_searches_);
  std::vector<kept_search>().swap(new_searches_);
  std::vector<pass_body>().swap(pass_bodies_);
  free_endpoints();
  workspace.release();
  corners.free();
  overlap_[axis_x].free();
  overlap_[axis_y].free();
  allowed_.free();
  candidates_.free();
}

void collision_state::resize(int32_t n) {
  if (n > max_bodies) raise_error(code_too_many_bodies);
  free_endpoints();
  last_searches_.clear();
  for (object_list& list : ends_) {
    list.reserve(n);
    list.clear();
  }
  for (bit_matrix* m : {&overlap_[axis_x], &overlap_[axis_y], &allowed_, &candidates_}) {
    m->resize(n);
    m->clear();
  }
}

void collision_state::allow_pair(int32_t i, int32_t j, bool on) {
  allowed_.set_and_combine(on, i, j, overlap_[axis_x], overlap_[axis_y], allowed_, candidates_);
}

// The bodies do not move while their endpoints are sorted: each end's value
// is read once, when a sort starts, each body's box once for its four ends.
void collision_state::read_values(int32_t body_count) {
  for (int32_t i = 0, n = std::min(body_count, ends_[0].count()); i < n; ++i) {
    auto* first = ends_[0].at<sweep_endpoint>(i);
    if (first == nullptr) continue;
    double ends[2][2];  // lower, upper
    reader.box_ends(first->body, ends[0], ends[1]);
    for (int32_t axis : {axis_x, axis_y}) {
      for (int32_t upper : {0, 1})
        ends_[list_of(axis, upper)].at<sweep_endpoint>(i)->value = ends[upper][axis];
    }
  }
}

void collision_state::set_overlap(int32_t axis, int32_t i, int32_t j, bool on) {
  overlap_[axis].set_and_combine(on, i, j, overlap_[axis_x], overlap_[axis_y], allowed_,
                                 candidates_);
}

// One insertion step: when f (e's successor) belongs before e, the two trade
// places, and where a lower and an upper end of two bodies pass each other the
// pair's overlap on this axis begins or ends. Answers 1 when it swapped.
int32_t collision_state::swap_step(sweep_endpoint* e, sweep_endpoint* f, int32_t axis) {
  if (e == nullptr || f == nullptr) return 0;
  const double ve = e->value;
  const double vf = f->value;
  // While first sorted, equal values pass each other; later they stay put.
  // A value that is not a number is in order with every other, so each swap
  // undoes one inversion among the numbers and the sort ends whatever the
  // boxes hold.
  const bool out_of_order = initial_sort_ ? vf <= ve : vf < ve;
  if (!out_of_order) return 0;
  swap_ends(e, f, axis);
  return 1;
}

void collision_state::swap_ends(sweep_endpoint* e, sweep_endpoint* f, int32_t axis) {
  const double ve = e->value;
  const double vf = f->value;
  if (e->upper != f->upper && e->body_index != f->body_index) {
    if (!e->upper && vf < ve) set_overlap(axis, e->body_index, f->body_index, false);
    if (e->upper && vf <= ve) set_overlap(axis, e->body_index, f->body_index, true);
  }
  sweep_endpoint* before = e->previous;
  sweep_endpoint* after = f->next;
  if (before) before->next = f;
  else head_[axis] = f;
  if (after) after->previous = e;
  f->previous = before;
  f->next = e;
  e->previous = f;
  e->next = after;
}

// The upper end moves forward first and the lower end backward first, which
// keeps a body's lower end before its upper end.
int32_t collision_state::sort_axis(sweep_endpoint* lower, sweep_endpoint* upper, int32_t axis) {
  int32_t swaps = 0;
  while (swap_step(upper, upper->next, axis)) ++swaps;
  while (swap_step(lower, lower->next, axis)) ++swaps;
  while (swap_step(lower->previous, lower, axis)) ++swaps;
  while (swap_step(upper->previous, upper, axis)) ++swaps;
  return swaps;
}

int32_t collision_state::sort_body(int32_t i) {
  if (i >= ends_[0].count() || ends_[0].at(i) == nullptr) return 0;
  int32_t swaps = 0;
  for (int32_t axis : {axis_x, axis_y}) {
    swaps += sort_axis(ends_[list_of(axis, 0)].at<sweep_endpoint>(i),
                       ends_[list_of(axis, 1)].at<sweep_endpoint>(i), axis);
  }
  return swaps;
}

// The initial sort lets equal values pass each other in its first pass over
// the bodies (a body's ends stop at the first neighbour in order, and the
// neighbours of a body not yet re-sorted may still be out of place). Every
// later ordering only swaps neighbours whose values are out of order, each
// pair that is out of order once, so that any order of the swaps leaves the
// same lists and overlap bits: an insertion sort of each list makes them in
// one walk, which moves nothing in a list in order (a resting world's are).
void collision_state::sort_all(int32_t body_count) {
  read_values(body_count);
  if (initial_sort_) {
    int32_t swaps = 0;
    for (int32_t i = 0; i < body_count; ++i) swaps += sort_body(i);
    initial_sort_ = 0;
    if (swaps == 0) return;
  }
  insert_in_order(axis_x);
  insert_in_order(axis_y);
}

// Each end moves back past the ends before it that are above it (not a
// number is in order with every value, as for the swaps, so the walk ends
// whatever the boxes hold).
void collision_state::insert_in_order(int32_t axis) {
  for (sweep_endpoint* f = head_[axis]; f != nullptr;) {
    sweep_endpoint* const next = f->next;
    while (f->previous != nullptr && f->value < f->previous->value) swap_ends(f->previous, f, axis);
    f = next;
  }
}

void collision_state::add_body_endpoints(model_object* body, int32_t index) {
  sweep_endpoint* taken[4] = {};
  guarded_pass_on(
      [&] {
        for (int32_t k = 0; k < 4; ++k) {
          auto* e = static_cast<sweep_endpoint*>(
              take_pool_record(engine_registry::sweep_endpoints_code));
          e->body = body;
          e->body_index = index;
          e->upper = k & 1;
          e->previous = e->next = nullptr;
          taken[k] = e;
        }
      },
      [&] {
        for (sweep_endpoint* e : taken) {
          if (e) free_pool_record(engine_registry::sweep_endpoints_code, e);
        }
      });
  for (int32_t k = 0; k < 4; ++k) ends_[k].set(index, taken[k]);
}

// Appends body index's interval after the previous body's upper end.
void collision_state::chain(sweep_endpoint* tail[2], int32_t index) {
  for (int32_t axis : {axis_x, axis_y}) {
    auto* lower = ends_[list_of(axis, 0)].at<sweep_endpoint>(index);
    auto* upper = ends_[list_of(axis, 1)].at<sweep_endpoint>(index);
    lower->previous = tail[axis];
    if (tail[axis]) tail[axis]->next = lower;
    else head_[axis] = lower;
    lower->next = upper;
    upper->previous = lower;
    upper->next = nullptr;
    tail[axis] = upper;
  }
}

void collision_state::build_endpoints(const object_list& bodies) {
  sweep_endpoint* tail[2] = {nullptr, nullptr};
  const int32_t n = bodies.count();
  for (int32_t i = 0; i < n; ++i) {
    auto* body = bodies.at<model_object>(i);
    if (!reader.collides(body)) continue;
    add_body_endpoints(body, i);
    chain(tail, i);
  }
  initial_sort_ = 1;
  sort_all(n);
}

}  // namespace qleng
