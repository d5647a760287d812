#include "dynamics/joint_pass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <map>

#include "dynamics/state_storage.h"
#include "formula/formula_levels.h"
#include "math/band_lu.h"
#include "objects/attachment.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/pair_residual.h"
#include "objects/point.h"
#include "objects/point_coupling.h"
#include "objects/point_kinematics.h"
#include "objects/point_pair.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

constexpr int32_t pin_force_mode = 1;

// A joint's point: its pose, lever arm from its body's centre and velocity.
struct point_motion {
  vec3 pose, offset, velocity;
};

// The direction of a pin's frame: its attachment's, kept constant.
bool constant_frame(const point_pair& pair) {
  return pair.link == nullptr || pair.link->cache_mode == cache_constant;
}

vec2 frame_direction(const point_pair& pair) { return pair.link ? pair.link->direction : vec2{1, 0}; }

// The residuals of a pin's pair in the ground's frame (which does not
// turn), of B's point from A's, on A's body turning at w with acceleration
// al.
[[gnu::always_inline]] inline void pin_residuals(const point_motion& a, const point_motion& b, const vec3& da,
                                                 const vec2& u, double w, double al, vec3 out[3]) {
  frame_residuals(pose_difference(b.pose, a.pose), pose_difference(b.velocity, a.velocity), da, u, w, al, 0.0, 2,
                  out);
}

// The rows (of the first joint, of the second) of a product's couplings in
// turn: a joint's own product takes the first three.
constexpr int32_t coupling_rows[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

bool joint_pass::takes(int64_t contents, const std::vector<drive*>& drives) {
  if (contents != contents_ || contents == 0 || described_ != constraint::described_setups) {
    contents_ = contents;
    described_ = constraint::described_setups;
    fits_ = take(drives);
  }
  return fits_;
}

bool joint_pass::take(const std::vector<drive*>& drives) {
  bodies_.clear();
  joints_.clear();
  blocks_order_ = 0;
  const auto n = static_cast<int32_t>(drives.size());
  for (int32_t i = 0; i < n;) {
    pass_joint joint{};
    if (!take_joint(drives, i, joint)) return false;
    joints_.push_back(joint);
    i += 2;
  }
  return !joints_.empty();
}

bool joint_pass::take_joint(const std::vector<drive*>& drives, int32_t first, pass_joint& joint) {
  constraint& c = *drives[first]->owner;
  if (c.group != nullptr || c.contact != 0 || c.pair_count != 1 || c.pairs[0] == nullptr) return false;
  point_pair& pair = *c.pairs[0];
  if (pair.mode != pair_frame || pair.third != nullptr || pair.a == nullptr || pair.b == nullptr ||
      pair.body_a() == nullptr || pair.body_b() == nullptr || pair.body_a() == pair.body_b() ||
      !constant_frame(pair)) {
    return false;
  }
  // Every drive that moves the pair is one of the joint's variables, which
  // follow each other.
  int32_t count = 0;
  bool components[2] = {false, false};
  drive* rows[2] = {nullptr, nullptr};
  bool position_rows = true;
  for (int32_t k = 0; k < c.drive_count; ++k) {
    drive& d = *c.drives[k];
    if (d.kind < drive_position) continue;
    const int32_t i = first + count;
    if (count == 2 || i >= static_cast<int32_t>(drives.size()) || drives[i] != &d || d.sub_kind != drive_equal ||
        holds_formula(d.target) || (d.component != component_first && d.component != component_second) ||
        components[d.component]) {
      return false;
    }
    components[d.component] = true;
    rows[count++] = &d;
    position_rows = position_rows && d.kind == drive_position && d.contact == 0;
  }
  // A pin holds both components.
  if (count != 2) return false;
  joint = {&c,
           &pair,
           pair.a,
           pair.b,
           {rows[0], rows[1]},
           pair.body_a(),
           pair.body_b(),
           body_entry(pair.body_a()),
           body_entry(pair.body_b()),
           first,
           rows[0]->component == component_second,
           position_rows,
           {},
           {},
           {}};
  turn_to(joint, {1, 0});
  return plain_joint(joint);
}

int32_t joint_pass::body_entry(body_base* body) {
  // A chain's joints name the bodies of the joints just before them.
  for (auto k = static_cast<int32_t>(bodies_.size()); k-- > 0;) {
    if (bodies_[k].body == body) return k;
  }
  const object_list& listed = current_model()->bodies;
  const int32_t at = body->list_index;
  const bool in_list = at >= 0 && at < listed.count() && listed.at<body_base>(at) == body;
  pass_body entry{};
  entry.body = body;
  entry.record = in_list ? at : -1;
  bodies_.push_back(entry);
  return static_cast<int32_t>(bodies_.size()) - 1;
}

inline bool joint_pass::plain_joint(const pass_joint& joint) const {
  const point_pair& pair = *joint.pair;
  auto plain_point = [](const point& p, const body_base* on) {
    return p.body == on && p.refresh == 0 && p.local_fixed && !p.follows_body;
  };
  return pair.a == joint.a && pair.b == joint.b && pair.mode == pair_frame && constant_frame(pair) &&
         plain_point(*joint.a, joint.on_a) && plain_point(*joint.b, joint.on_b);
}

inline void joint_pass::read_body(pass_body& entry) {
  body_base& body = *entry.body;
  entry.frame_at = &body.reference_frame();
  entry.pose = &body.state_.pose;
  entry.velocity = &body.state_.velocity;
  entry.acceleration = &body.acceleration();
}

bool joint_pass::take_sides(bool at_start, double* rhs, double* companion, double* terms, double& largest) {
  // Their frames and accelerations current, the joints read them (and the
  // states) from the bodies, and the solve their masses anew.
  inverses_taken_ = false;
  for (pass_body& entry : bodies_) {
    if (!entry.body->plain_free()) return false;
    read_body(entry);
  }
  return joint_sides<true>(at_start, rhs, companion, terms, largest);
}

bool joint_pass::take_held_sides(const double* states, const vec3* accelerations, double* rhs, double* companion,
                                 double* terms, double& largest) {
  for (pass_body& entry : bodies_) {
    if (entry.record < 0) {
      read_body(entry);
      continue;
    }
    // The frame of the record's pose, as the body takes it from the same
    // pose.
    const double* record = states + static_cast<std::ptrdiff_t>(entry.record) * state_record;
    entry.own_pose = {record[0], record[1], record[2]};
    entry.own_velocity = {record[3], record[4], record[5]};
    anchored_frame(entry.own_frame, entry.body->rotation_anchor_, record[0], record[1], record[2]);
    entry.frame_at = &entry.own_frame;
    entry.pose = &entry.own_pose;
    entry.velocity = &entry.own_velocity;
    entry.acceleration = &accelerations[entry.record];
  }
  // The run's start is the general path's.
  return joint_sides<false>(false, rhs, companion, terms, largest);
}

template <bool checked>
bool joint_pass::joint_sides(bool at_start, double* rhs, double* companion, double* terms, double& largest) {
  double most = 0.0;
  world_model& model = *current_model();
  const bool held = model.settings.hold_feedback != 0;
  const double now = model.time();
  // The feedback gains of every position row at a stage not held.
  double k1 = 0, k2 = 0;
  if (!held) drive::constant_position_gains(model.settings, k1, k2);
  // A joint found no longer plain leaves the evaluation to the general
  // path, which takes every right side anew.
  for (pass_joint& joint : joints_) {
    if constexpr (checked) {
      if (!plain_joint(joint)) return false;
      const vec2 u = frame_direction(*joint.pair);
      if (std::bit_cast<uint64_t>(u.x) != std::bit_cast<uint64_t>(joint.u.x) ||
          std::bit_cast<uint64_t>(u.y) != std::bit_cast<uint64_t>(joint.u.y)) {
        directions_kept_ = false;
        turn_to(joint, u);
      }
    }
    const vec2 u = joint.u;
    const pass_body& on_a = bodies_[joint.body_a];
    const pass_body& on_b = bodies_[joint.body_b];
    const vec3 &pose_a = *on_a.pose, &velocity_a = *on_a.velocity, &velocity_b = *on_b.velocity;
    point_motion a, b;
    fixed_point_levels(*on_a.frame_at, pose_a, velocity_a, joint.a->local, a.pose, a.offset, a.velocity);
    fixed_point_levels(*on_b.frame_at, *on_b.pose, velocity_b, joint.b->local, b.pose, b.offset, b.velocity);
    const vec3 da = pose_difference(fixed_point_acceleration(b.offset, velocity_b.angle, *on_b.acceleration),
                                  fixed_point_acceleration(a.offset, velocity_a.angle, *on_a.acceleration));
    const double w = velocity_a.angle, al = on_a.acceleration->angle;
    double sides[2], companions[2] = {1, 1};
    // A position equality with a constant target: its right side as the
    // drive's general dispatch takes it, the target's levels as they stand.
    // At a later stage of a step (held) it takes its held feedback, and only
    // the acceleration residual is read (the compiler drops the lower
    // levels of that branch's own residuals).
    auto position_sides = [&](auto held_stage) {
      vec3 residuals[3];
      pin_residuals(a, b, da, u, w, al, residuals);
      for (int32_t r = 0; r < 2; ++r) {
        drive& d = *joint.rows[r];
        const bool across = (r == 0) == joint.across_first;
        auto along = [across](const vec3& v) { return across ? v.y : v.x; };
        const double ea = d.target.stored_accel() - along(residuals[2]);
        if constexpr (decltype(held_stage)::value) {
          sides[r] = d.held_side(ea, now);
        } else {
          sides[r] = d.fed_back_side(ea, d.target.stored_value() - along(residuals[0]),
                                     d.target.stored_rate() - along(residuals[1]), k1, k2, now);
        }
      }
    };
    if (joint.position_rows && held) {
      position_sides(std::true_type{});
    } else if (joint.position_rows) {
      position_sides(std::false_type{});
    } else {
      vec3 residuals[3];
      pin_residuals(a, b, da, u, w, al, residuals);
      const pair_levels levels{residuals[0], residuals[1], residuals[2]};
      for (int32_t r = 0; r < 2; ++r) {
        sides[r] = joint.rows[r]->right_hand_side(pin_force_mode, companions[r], at_start ? 1 : 0, levels);
      }
    }
    // The force acts at B's point on both bodies. The lever arms and the
    // rows' directions are taken in registers before any output is written:
    // the stores through the slot arrays would otherwise reload them.
    const vec2 lever_a{b.pose.x - pose_a.x, b.pose.y - pose_a.y}, lever_b{b.offset.x, b.offset.y};
    joint.lever[0] = lever_a;
    joint.lever[1] = lever_b;
    const vec2 directions[2] = {joint.directions[0], joint.directions[1]};
    const auto first = static_cast<size_t>(joint.first);
    for (size_t r = 0; r < 2; ++r) {
      rhs[first + r] = sides[r];
      companion[first + r] = companions[r];
      most = std::max(most, std::fabs(sides[r]));
      lever_terms(directions[r], lever_a, lever_b, terms + (first + r) * coupling_term_count);
    }
  }
  largest = most;
  return true;
}

void joint_pass::turn_to(pass_joint& joint, const vec2& u) {
  const vec2 across{-u.y, u.x};
  joint.u = u;
  joint.directions[0] = joint.across_first ? across : u;
  joint.directions[1] = joint.across_first ? u : across;
}

void joint_pass::give_directions(double* terms) const {
  for (const pass_joint& joint : joints_) {
    for (int32_t r = 0; r < 2; ++r) {
      direction_terms(joint.directions[r], terms + static_cast<size_t>(joint.first + r) * coupling_term_count);
    }
  }
}

void joint_pass::give_terms(double* terms, body_base** first_groups) const {
  give_directions(terms);
  for (const pass_joint& joint : joints_) {
    first_groups[joint.first] = first_groups[joint.first + 1] = bodies_[joint.body_a].body;
  }
}

bool joint_pass::assembles_for(const band_lu& band, int64_t order, const std::vector<body_base*>& coupled) {
  if (order != blocks_order_) {
    blocks_order_ = order;
    take_blocks(band, coupled);
  }
  return !own_products_.empty();
}

void joint_pass::take_blocks(const band_lu& band, const std::vector<body_base*>& coupled) {
  own_products_.clear();
  products_.clear();
  directions_kept_ = false;
  inverses_taken_ = false;
  std::vector<body_base*> sorted = coupled;
  std::sort(sorted.begin(), sorted.end());
  for (pass_body& entry : bodies_) entry.coupled = std::binary_search(sorted.begin(), sorted.end(), entry.body);
  const auto n = variable_count();
  const auto slots = static_cast<int32_t>(n / 2 * band_lu::pair_couplings);
  std::vector<int32_t> rows(slots), columns(slots);
  band.coupling_entries(rows.data(), columns.data());
  std::vector<std::pair<int64_t, int32_t>> keyed;
  for (int32_t k = 0; k < slots; ++k) {
    if (columns[k] >= 0) keyed.push_back({std::min(rows[k], columns[k]) * n + std::max(rows[k], columns[k]), k});
  }
  std::sort(keyed.begin(), keyed.end());
  // What no product targets stays 0.
  entries_.assign(static_cast<size_t>(n + slots), 0.0);
  if (!take_products(keyed)) {
    own_products_.clear();
    products_.clear();
  }
}

bool joint_pass::take_products(const std::vector<std::pair<int64_t, int32_t>>& slots) {
  const auto n = variable_count();
  // Entry (v, w) of A: the diagonal at v, an entry off it in its slot past
  // the diagonal; -2 where it has none.
  auto target = [&](int32_t v, int32_t w) -> int32_t {
    if (v == w) return v;
    const int64_t key = std::min(v, w) * n + std::max(v, w);
    const auto at = std::lower_bound(slots.begin(), slots.end(), std::pair<int64_t, int32_t>{key, 0});
    return at != slots.end() && at->first == key ? static_cast<int32_t>(n) + at->second : -2;
  };
  // Per body: the joints and their sides there, in the joints' order.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> touching(bodies_.size());
  for (size_t j = 0; j < joints_.size(); ++j) {
    const int32_t on[2] = {joints_[j].body_a, joints_[j].body_b};
    for (int32_t side = 0; side < 2; ++side) {
      if (bodies_[on[side]].coupled) touching[on[side]].push_back({static_cast<int32_t>(j), side});
    }
  }
  // Per pair of joints (the first before the second, or twice the same):
  // its product, with the sides of the bodies both act on.
  std::map<std::pair<int32_t, int32_t>, block_product> found;
  auto add_side = [&](int32_t body, std::pair<int32_t, int32_t> j, std::pair<int32_t, int32_t> k) {
    const int32_t v = joints_[j.first].first, w = joints_[k.first].first;
    block_product& product = found.try_emplace({j.first, k.first}).first->second;
    for (int32_t t = 0; t < 4; ++t) product.targets[t] = target(v + coupling_rows[t][0], w + coupling_rows[t][1]);
    product.sides[product.side_count++] = {body, v * coupling_term_count + 3 * j.second,
                                           w * coupling_term_count + 3 * k.second, {}, {}, 0.0};
  };
  for (size_t body = 0; body < touching.size(); ++body) {
    const auto& sides = touching[body];
    for (size_t p = 0; p < sides.size(); ++p) {
      for (size_t q = p; q < sides.size(); ++q) add_side(static_cast<int32_t>(body), sides[p], sides[q]);
    }
  }
  for (auto& [joints, product] : found) {
    if (std::find(std::begin(product.targets), std::end(product.targets), -2) != std::end(product.targets)) {
      return false;
    }
    (joints.first == joints.second ? own_products_ : products_).push_back(product);
  }
  auto singles_first = [](std::vector<block_product>& products) {
    const auto single = [](const block_product& product) { return product.side_count == 1; };
    return std::stable_partition(products.begin(), products.end(), single) - products.begin();
  };
  own_singles_ = singles_first(own_products_);
  singles_ = singles_first(products_);
  return true;
}

void joint_pass::keep_directions(const double* terms) {
  constexpr int32_t next = coupling_term_count;
  for (auto* products : {&own_products_, &products_}) {
    for (block_product& product : *products) {
      for (int32_t s = 0; s < product.side_count; ++s) {
        product_side& side = product.sides[s];
        for (int32_t t = 0; t < 4; ++t) {
          side.directions[t] = direction_product(terms + side.first + coupling_rows[t][0] * next,
                                                 terms + side.second + coupling_rows[t][1] * next);
        }
      }
    }
  }
  directions_kept_ = true;
  inverses_taken_ = false;
}

int32_t joint_pass::solve(band_lu& band, double* terms, const double* rhs, double* forces) {
  if (!directions_kept_) {
    give_directions(terms);
    keep_directions(terms);
  }
  if (!inverses_taken_) take_inverses();
  double* entries = entries_.data();
  const block_product* own = own_products_.data();
  const block_product* blocks = products_.data();
  add_products<3, 1>(own, own + own_singles_, terms, entries);
  add_products<3, 2>(own + own_singles_, own + own_products_.size(), terms, entries);
  add_products<4, 1>(blocks, blocks + singles_, terms, entries);
  add_products<4, 2>(blocks + singles_, blocks + products_.size(), terms, entries);
  return band.solve_blocks(entries, entries + variable_count(), rhs, forces);
}

void joint_pass::take_inverses() {
  // The bodies are plain (take_sides found them so): their own mass and
  // moment, whose inverses the bodies keep for their accelerations.
  for (pass_body& entry : bodies_) {
    if (!entry.coupled) continue;
    body_base& body = *entry.body;
    entry.inverse_mass = body.inverse_of_mass_.of(body.mass_value.value());
    entry.inverse_moment = body.inverse_of_moment_.of(body.moment_of_inertia.value());
  }
  // A coupling's first part, its direction product times the inverse mass,
  // stands while both do.
  for (auto* products : {&own_products_, &products_}) {
    for (block_product& product : *products) {
      for (int32_t s = 0; s < product.side_count; ++s) {
        product_side& side = product.sides[s];
        const pass_body& body = bodies_[side.body];
        for (int32_t t = 0; t < 4; ++t) side.mass_terms[t] = side.directions[t] * body.inverse_mass;
        side.inverse_moment = body.inverse_moment;
      }
    }
  }
  inverses_taken_ = true;
}

// Each entry is its couplings summed from 0, so that A is not cleared
// before: the same sum as into a cleared entry, a coupling of -0 giving +0.
// The couplings of all sides are taken before any entry is stored: the sums
// do not wait on the stores.
template <int32_t couplings, int32_t side_count>
[[gnu::always_inline]] inline void joint_pass::add_products(const block_product* from, const block_product* to,
                                                           const double* terms, double* entries) const {
  constexpr int32_t next = coupling_term_count;
  // The loops over the sides and the couplings unrolled, the sums stay in
  // registers.
  for (const block_product* product = from; product != to; ++product) {
    double sums[couplings] = {};
#pragma GCC unroll 2
    for (int32_t s = 0; s < side_count; ++s) {
      const product_side& side = product->sides[s];
      // The lever terms of the rows at their sides; a joint's own product
      // takes its rows' with themselves. Each coupling is coupling_of's sum,
      // its mass term kept.
      const double* a = terms + side.first + 2;
      const double* b = couplings == 3 ? a : terms + side.second + 2;
#pragma GCC unroll 4
      for (int32_t t = 0; t < couplings; ++t) {
        sums[t] += side.mass_terms[t] + a[coupling_rows[t][0] * next] * b[coupling_rows[t][1] * next] *
                                            side.inverse_moment;
      }
    }
#pragma GCC unroll 4
    for (int32_t t = 0; t < couplings; ++t) entries[product->targets[t]] = sums[t];
  }
}

template <class Give>
inline void joint_pass::hand_forces(Give give) {
  for (pass_body& entry : bodies_) entry.sum = {0, 0, 0};
  bool moved = false;
  for (const pass_joint& joint : joints_) {
    const double first = joint.rows[0]->force, second = joint.rows[1]->force;
    double local[3] = {joint.across_first ? second : first, joint.across_first ? first : second, 0};
    joint.owner->accumulated[pin_force_mode] = {local[0], local[1], local[2]};
    if (!point_pair::force_to_apply(local)) continue;
    const vec3 on_b = point_pair::turned_by(joint.u, {local[0], local[1], local[2]});
    const vec3 on_a{-on_b.x, -on_b.y, -on_b.angle};
    vec3& sum_b = bodies_[joint.body_b].sum;
    vec3& sum_a = bodies_[joint.body_a].sum;
    sum_b = body_base::with_force_at(sum_b, on_b, joint.lever[1]);
    sum_a = body_base::with_force_at(sum_a, on_a, joint.lever[0]);
    moved = true;
  }
  if (!moved) return;
  for (pass_body& entry : bodies_) give(entry, entry.sum);
}

void joint_pass::apply_forces() {
  hand_forces([](pass_body& entry, const vec3& sum) { entry.body->add_force_sum(force_applied_other, sum); });
}

void joint_pass::apply_forces(vec3* applied) {
  hand_forces([applied](pass_body& entry, const vec3& sum) {
    if (entry.record < 0) {
      entry.body->add_force_sum(force_applied_other, sum);
      return;
    }
    vec3& into = applied[entry.record];
    into = {into.x + sum.x, into.y + sum.y, into.angle + sum.angle};
  });
}

}  // namespace qleng
