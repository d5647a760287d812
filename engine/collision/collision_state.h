// Collision detection of one world: which pairs of bodies may collide, the
// sweep over the bodies' square boxes that keeps the pairs whose boxes overlap
// on both axes, and the narrow phase that turns overlapping pairs into contact
// entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/handle_list.h"
#include "base/object_list.h"
#include "base/scratch_block.h"
#include "collision/pair_search.h"
#include "math/bit_matrix.h"
#include "math/box_tests.h"
#include "math/engine_vector.h"
#include "objects/engine_registry.h"

namespace qleng {

class body_base;
class constraint;
class model_object;
class shape_holder;
class world_model;

// One end of a body's interval on one axis, linked into the sorted list of
// that axis.
struct sweep_endpoint {
  pool_record header;
  model_object* body;
  int32_t body_index;
  int32_t upper;  // 0 the lower end, 1 the upper end
  sweep_endpoint* previous;
  sweep_endpoint* next;
  double value;  // the end's value, read when a sort starts
};
static_assert(sizeof(sweep_endpoint) <= engine_registry::sweep_endpoint_bytes);

enum sweep_axis : int32_t { axis_x = 0, axis_y = 1 };

// What the sweep reads of a body: whether it takes part, and the lower and
// upper ends of its square box (the box of half-side the bounding radius
// around its reference position), x then y.
struct sweep_reader {
  bool (*collides)(model_object* body) = nullptr;
  void (*box_ends)(model_object* body, double lower[2], double upper[2]) = nullptr;
};

// Two rectangles' search as a detection made it. The search reads nothing of
// the pair but the eight corners (and the run's tolerance), so the same
// corners, bit for bit, give the same result: a resting stack's next
// detection takes it again.
struct kept_search {
  int32_t first = 0, second = 0;  // the bodies' list indices
  vec2 corners[8];
  bool touching = false;
  search_result result{};
};

// Where the pair pass visits the pair of bodies of list indices i and j,
// given either way round: in increasing order of the earlier, then the
// later index.
inline uint64_t pair_pass_place(int32_t i, int32_t j) {
  const auto a = static_cast<uint32_t>(i), b = static_cast<uint32_t>(j);
  return a < b ? uint64_t{a} << 32 | b : uint64_t{b} << 32 | a;
}

// The most bodies a world can run: the flag matrices of more would not fit
// one memory block.
inline constexpr int32_t max_bodies = 512;

class collision_state {
 public:
  collision_state();
  ~collision_state();
  collision_state(const collision_state&) = delete;
  collision_state& operator=(const collision_state&) = delete;

  // Matrices at their smallest size, no endpoints, the workspace empty.
  void construct();
  // Returns every endpoint to its pool and frees the lists, the workspace and
  // the matrices' blocks.
  void release();

  // Lists reserved for n bodies, every matrix rebuilt for n and cleared.
  void resize(int32_t n);
  // Marks the pair (i, j) as one that may collide.
  void allow_pair(int32_t i, int32_t j, bool on);
  // Four endpoints for every body of the list that collides (the body's index
  // is its position in the list), sorted with equal values passing each other.
  // A failure returns the endpoints of the body being added and passes on.
  void build_endpoints(const object_list& bodies);
  // Re-sorts the endpoints of the first body_count bodies (every body's that
  // has them) until both lists are in order, with the bodies' boxes as they
  // are now.
  void sort_all(int32_t body_count);

  // Whether bodies i and j are a candidate pair: allowed, their intervals
  // overlapping on x and on y.
  bool candidate(int32_t i, int32_t j) const { return candidates_.test(i, j); }
  // Calls visit(j) for every candidate partner j of body i after `after`
  // (-1 for all), in increasing order; the candidates must not change meanwhile.
  template <class Visit>
  void for_each_candidate(int32_t i, int32_t after, Visit&& visit) const {
    candidates_.for_each_in_row(i, after, visit);
  }

  // At run start: workspace for 20 vertices, the lists and matrices sized for
  // the model's bodies, the allowed pairs and the endpoints. A failure releases
  // the whole state and passes on.
  void prepare(world_model& model);
  // The contacts of the bodies' current state, appended to the list; kept
  // contacts are made again in place before new ones are taken.
  void find_contacts(world_model& model, object_list& contacts);
  // Keeps the entries of a contact list a step is done with for the next
  // detection, and empties the list.
  void keep_contacts(object_list& contacts);

  void build_allowed_pairs(world_model& model);
  void pair_pass(const object_list& bodies, object_list& contacts);
  void shape_pair(shape_holder* s1, shape_holder* s2, object_list& contacts);
  void polygon_contacts(shape_holder* s1, shape_holder* s2, object_list& contacts);
  void circle_polygon(shape_holder* circle, shape_holder* polygon, object_list& contacts);
  void circle_circle(body_base* b1, body_base* b2, object_list& contacts);
  // Intersects the two bodies' outlines (a circle body's as one arc) and makes
  // one contact entry per overlap region; answers the intersections found.
  int32_t outline_pair(body_base* b1, body_base* b2, object_list& contacts);
  static void drop_duplicates(int32_t first_new, object_list& contacts);

  sweep_reader reader;
  scratch_block workspace;
  handle_list corners{sizeof(vec2)};
  double small_tolerance = 0.0;

 private:
  void read_values(int32_t body_count);
  // Re-sorts the endpoints of body i after it moved; answers the swaps made.
  int32_t sort_body(int32_t i);
  int32_t swap_step(sweep_endpoint* e, sweep_endpoint* f, int32_t axis);
  void swap_ends(sweep_endpoint* e, sweep_endpoint* f, int32_t axis);
  void set_overlap(int32_t axis, int32_t i, int32_t j, bool on);
  int32_t sort_axis(sweep_endpoint* lower, sweep_endpoint* upper, int32_t axis);
  void insert_in_order(int32_t axis);
  void add_body_endpoints(model_object* body, int32_t index);
  void chain(sweep_endpoint* tail[2], int32_t index);
  void free_endpoints();
  void release_kept_contacts();
  // The search of two shapes; false when they do not touch. A pair of
  // rectangles whose corners have not changed since the last detection
  // takes its kept result.
  bool search_pair(shape_holder* s1, shape_holder* s2, search_result& found);
  const kept_search* kept_search_of(int32_t first, int32_t second);

  object_list ends_[4];  // x-lower, x-upper, y-lower, y-upper, by body index
  sweep_endpoint* head_[2] = {nullptr, nullptr};  // the first endpoint on x and on y
  bit_matrix overlap_[2];
  bit_matrix allowed_;
  bit_matrix candidates_;
  int32_t initial_sort_ = 0;
  object_list kept_contacts_;
  // Kept contacts that the last detections passed by, for contacts that
  // none of the kept ones held.
  object_list spare_contacts_;
  // The last detection's rectangle searches and this one's, both in the
  // order the pair pass visits the pairs, and where the look-up stands.
  std::vector<kept_search> last_searches_, new_searches_;
  std::size_t last_search_at_ = 0;
  // What the pair pass reads of each body that collides, by list index.
  struct pass_body {
    box bounds;
    bool curved;
    bool disc;  // a circle body
  };
  std::vector<pass_body> pass_bodies_;
};

// A contact entry of kind `kind` set up and appended (during a detection,
// a kept contact made again); a failure releases it and passes on.
constraint* add_contact(object_list& contacts, body_base* a, body_base* b, int32_t i, int32_t j,
                        const double* data, constraint* previous, int32_t kind);

}  // namespace qleng
