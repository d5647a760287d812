#include "collision_state.h"

#include "engine_error.h"

namespace qleng {

namespace {

int32_t list_of(int32_t axis, int32_t upper) { return axis * 2 + upper; }

}  // namespace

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
}

void collision_state::release() {
  free_endpoints();
  workspace.release();
  overlap_[axis_x].free();
  overlap_[axis_y].free();
  allowed_.free();
  candidates_.free();
}

void collision_state::resize(int32_t n) {
  free_endpoints();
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

double collision_state::value_of(const sweep_endpoint* e, int32_t axis) const {
  return reader.box_end(e->body, axis, e->upper);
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
  const double ve = value_of(e, axis);
  const double vf = value_of(f, axis);
  // While first sorted, equal values pass each other; later they stay put.
  const bool in_order = initial_sort_ ? vf > ve : vf >= ve;
  if (in_order) return 0;
  if (e->upper != f->upper && e->body_index != f->body_index) {
    if (!e->upper && vf < ve) set_overlap(axis, e->body_index, f->body_index, false);
    if (e->upper && vf <= ve) set_overlap(axis, e->body_index, f->body_index, true);
  }
  sweep_endpoint* before = e->previous;
  sweep_endpoint* after = f->next;
  if (before) before->next = f;
  if (after) after->previous = e;
  f->previous = before;
  f->next = e;
  e->previous = f;
  e->next = after;
  return 1;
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

// A body's ends stop at the first neighbour in order, and the neighbours of a
// body not yet re-sorted may still be out of place; so the passes repeat
// until one moves nothing, which leaves both lists wholly sorted. When the
// bodies moved little, the second pass only compares.
// Equal values pass each other only in the first pass of the initial sort,
// so the repeated passes end.
void collision_state::sort_all(int32_t body_count) {
  int32_t swaps;
  do {
    swaps = 0;
    for (int32_t i = 0; i < body_count; ++i) swaps += sort_body(i);
    initial_sort_ = 0;
  } while (swaps != 0);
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
