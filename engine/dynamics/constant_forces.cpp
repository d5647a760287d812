#include "dynamics/constant_forces.h"

#include <algorithm>
#include <cmath>

#include "formula/formula_levels.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/pair_residual.h"
#include "objects/point.h"
#include "objects/point_pair.h"

namespace qleng {

namespace {

// A force beyond any kinematics keeps its warning: it goes through its
// constraint at every evaluation.
bool within_kinematics(const vec3& v) {
  return std::fabs(v.x) <= 1e200 && std::fabs(v.y) <= 1e200 && std::fabs(v.angle) <= 1e200;
}

// A point at its body's centre of mass for good: a free body (no offset of
// its reference, no weld) and fixed offsets of zero.
bool fixed_at_centre(point& p) {
  body_base* b = p.body;
  if (b == nullptr || b->offset_flag != 0 || b->welded() || p.refreshes()) return false;
  const vec3& local = p.local_position();
  return p.local_fixed && local.x == 0 && local.y == 0;
}

}  // namespace

void constant_forces::apply(object_list& valued) {
  if (!taken_ || taken_setups_ != constraint::described_setups) take(valued);
  for (const body_sum& s : sums_) s.body->add_force_sum(force_applied, s.sum);
  for (constraint* c : others_) {
    for (int32_t k = 0; k < c->point_count(); ++k) c->apply_results(k, 0);
  }
}

void constant_forces::release() {
  taken_ = false;
  sums_.clear();
  others_.clear();
  sum_of_body_.clear();
}

bool constant_forces::is_constant(constraint& c, vec3& local) {
  if (c.contact || c.group || c.pair_count != 1 || c.drive_count == 0) return false;
  if (holds_formula(c.active) || !(formula_now(c.active) > 0)) return false;
  double acc[3] = {0, 0, 0};
  for (int32_t i = 0; i < c.drive_count; ++i) {
    drive& d = *c.drives[i];
    if (d.kind != drive_value || holds_formula(d.target)) return false;
    d.results(0, acc, acc);
  }
  local = {acc[0], acc[1], acc[2]};
  point_pair& pair = *c.pairs[0];
  // Along the ground's axes turned by a constant offset, against the ground.
  const attachment* frame = pair.link;
  if (pair.mode != pair_frame || frame == nullptr || frame->reference != 0 || holds_formula(frame->angle_offset))
    return false;
  if (pair.a == nullptr || pair.a->body == nullptr || pair.a->body->takes_forces) return false;
  return pair.b != nullptr && fixed_at_centre(*pair.b) && within_kinematics(local);
}

void constant_forces::take(object_list& valued) {
  taken_ = false;
  sums_.clear();
  others_.clear();
  std::fill(sum_of_body_.begin(), sum_of_body_.end(), -1);
  for (int32_t i = 0; i < valued.count(); ++i) {
    constraint& c = *valued.at<constraint>(i);
    vec3 local;
    if (!is_constant(c, local)) {
      others_.push_back(&c);
      continue;
    }
    // What applying its results would keep: the local components.
    c.accumulated[0] = local;
    const double parts[3] = {local.x, local.y, local.angle};
    if (!point_pair::force_to_apply(parts)) continue;
    const vec3 force = c.pairs[0]->transform_terms(local);
    body_base* body = c.pairs[0]->body_b();
    const size_t index = static_cast<size_t>(body->list_index);
    if (sum_of_body_.size() <= index) sum_of_body_.resize(index + 1, -1);
    if (sum_of_body_[index] < 0) {
      sum_of_body_[index] = static_cast<int32_t>(sums_.size());
      sums_.push_back({body, force});
    } else {
      vec3& sum = sums_[sum_of_body_[index]].sum;
      sum = {sum.x + force.x, sum.y + force.y, sum.angle + force.angle};
    }
  }
  taken_ = true;
  taken_setups_ = constraint::described_setups;
}

}  // namespace qleng
