// The evaluation of an island of pin joints alone in one flat pass. A pin
// holds two points together, each fixed on a free body or on the ground,
// through equality drives of its first and second components in the
// ground's frame. For such an island the pass takes every body's state once
// and every joint's points, residuals, right sides and coupling terms from
// it, assembles A's 2 x 2 blocks straight into the band of pairs the force
// solver found for the island, solves them by its paired elimination, and
// hands the solved forces back at the lever arms it found, where the general
// path walks each pair's points and caches. A system the paired elimination
// does not take goes to the force solver's general solve.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/engine_vector.h"

namespace qleng {

class band_lu;
class body_base;
class constraint;
class drive;
class point;
class point_pair;

class joint_pass {
 public:
  // Whether the variables drives (those of a plan whose links and drives
  // carry the contents stamp, in their order) are the drives of pin joints
  // alone: each an equality of the first or second component, without a
  // formula target, of a constraint whose only pair joins two points in the
  // frame of the ground (a constant direction), every moving drive of it a
  // variable. The table is taken anew when the contents or the described
  // constraints changed since the last look (contents 0 names none).
  bool takes(int64_t contents, const std::vector<drive*>& drives);
  // Each variable's right side and companion and the lever terms of its
  // coupling terms (the force solver's slot layout, one slot per
  // variable), and the largest right side's magnitude into largest. False,
  // with nothing handed to the drives, when a body or point is no longer
  // plain (welded, moved by formulas, placed anew): the general path then
  // takes the evaluation.
  bool take_sides(bool at_start, double* rhs, double* companion, double* terms, double& largest);
  // The same after the run's start, at a step's start or a later stage
  // (whose right sides hold their feedback), from the evaluation's state
  // records (state_record doubles for each body of the model's list, by
  // list index) and the accelerations of the bodies' forces before the
  // solve (by list index), in place of the bodies' own states: the bodies
  // keep what they hold. The bodies and points are as the last take_sides
  // found them, taking the pass: in a run without formulas nothing changes
  // them between the two.
  bool take_held_sides(const double* states, const vec3* accelerations, double* rhs, double* companion,
                       double* terms, double& largest);
  // The rest of the coupling terms of the last take_sides (their
  // directions) and each variable's first body's rigid group: the slot
  // terms whole, for the general solve of the evaluation.
  void give_terms(double* terms, body_base** first_groups) const;
  // Whether the pass assembles A for band, a band of pairs ordered for the
  // island (the numbering of stamp order) whose rows couple through the
  // bodies coupled: each entry of A has its slot. The products are taken
  // anew for another numbering.
  bool assembles_for(const band_lu& band, int64_t order, const std::vector<body_base*>& coupled);
  // A = J M^-1 J^T from the terms of the last take_sides (each row's six at
  // its slot, the directions written into them when their kept products
  // are taken anew) and the bodies' masses as it found them, as the band's
  // diagonal and blocks, and its solve for
  // rhs into forces: answers band_lu::solve_blocks's code.
  int32_t solve(band_lu& band, double* terms, const double* rhs, double* forces);
  // Hands the drives' solved forces to the bodies and their constraints, at
  // the lever arms of the last take_sides.
  void apply_forces();
  // The same at a stage evaluated from its state records: the sum on a
  // body of the model's list goes to its applied forces (by list index),
  // as the body would add it to its own.
  void apply_forces(vec3* applied);

 private:
  struct pass_body {
    body_base* body;
    vec3 sum;  // of the solved forces on it
    bool coupled;  // whether rows couple through it
    double inverse_mass, inverse_moment;
    // Its list index, whose record the state slots hold; -1 for a body
    // outside the list (the ground), whose state the slots do not hold.
    int32_t record;
    // What the joints read of it: its frame, state and the acceleration of
    // its forces before the solve, the body's own or those of the state
    // records (then copied into own_frame, own_pose, own_velocity).
    const frame* frame_at;
    const vec3* pose;
    const vec3* velocity;
    const vec3* acceleration;
    frame own_frame;
    vec3 own_pose, own_velocity;
  };
  // The couplings of one joint's two rows with another's through a body
  // both act on: their terms at the body's sides (from first and second in
  // the slot terms, each row's six on), with the direction products of the
  // rows' pairs as kept (row by row of the first), and these times the
  // body's inverse mass and its inverse moment as the last take_inverses
  // found them.
  struct product_side {
    int32_t body;
    int32_t first, second;
    double directions[4];
    double mass_terms[4];
    double inverse_moment;
  };
  // Those of two joints (or of a joint with itself) summed over the bodies
  // both act on, one or two (a joint joins two bodies), into the entries
  // targets. A's entries of a joint with itself are symmetric: the first
  // three couplings make them (first row's diagonal, the one between the
  // rows, second row's diagonal).
  struct block_product {
    int32_t targets[4];
    int32_t side_count;
    product_side sides[2];
  };
  struct pass_joint {
    constraint* owner;
    point_pair* pair;
    point* a;
    point* b;
    drive* rows[2];          // its variables first and first + 1
    body_base* on_a;         // its pair's bodies
    body_base* on_b;
    int32_t body_a, body_b;  // in bodies_
    int32_t first;
    // Whether its first variable holds the second component.
    bool across_first;
    // Whether both are position equalities (of constant targets), whose
    // right sides the pass takes itself.
    bool position_rows;
    vec2 u;
    vec2 directions[2];  // its rows', from u
    vec2 lever[2];  // of the force's point from each body's centre
  };
  // Takes the table of drives; false when they are not pin joints alone.
  bool take(const std::vector<drive*>& drives);
  // A joint of the variables from first on; false when they are not one.
  bool take_joint(const std::vector<drive*>& drives, int32_t first, pass_joint& joint);
  int32_t body_entry(body_base* body);
  // Whether the joint's points are still placed as the pass reads them.
  bool plain_joint(const pass_joint& joint) const;
  // Points the body's reads at its own frame, state and acceleration.
  static void read_body(pass_body& entry);
  // The joints' right sides and slot terms from the bodies' reads; checked:
  // first whether each joint is still plain, and its frame's direction.
  template <bool checked>
  bool joint_sides(bool at_start, double* rhs, double* companion, double* terms, double& largest);
  // The inverses of the coupled bodies' mass and moment, and the products'
  // mass terms from them.
  void take_inverses();
  // The drives' solved forces to their constraints, and their sums on each
  // body to give(entry, sum) (none when no force acts).
  template <class Give>
  void hand_forces(Give give);
  void take_blocks(const band_lu& band, const std::vector<body_base*>& coupled);
  // The products of the joints that act on a coupled body into
  // own_products_ and products_, with the entries of slots (of row pairs,
  // smaller row first) as their targets; false when an entry has none.
  bool take_products(const std::vector<std::pair<int64_t, int32_t>>& slots);
  // The joint's frame direction u and its rows' directions from it.
  static void turn_to(pass_joint& joint, const vec2& u);
  // The variables' direction terms into the slot terms.
  void give_directions(double* terms) const;
  // The products' direction products from the slot terms.
  void keep_directions(const double* terms);
  // The products of side_count sides (from the slot terms), with couplings
  // couplings each, into A's entries.
  template <int32_t couplings, int32_t side_count>
  void add_products(const block_product* from, const block_product* to, const double* terms,
                    double* entries) const;

  // The variables taken: each joint's two rows.
  int64_t variable_count() const { return 2 * static_cast<int64_t>(joints_.size()); }

  int64_t contents_ = 0;
  uint64_t described_ = 0;
  bool fits_ = false;
  std::vector<pass_body> bodies_;
  std::vector<pass_joint> joints_;
  int64_t blocks_order_ = 0;
  // Each list's products through one body come first, then those through
  // two.
  std::vector<block_product> own_products_;
  std::vector<block_product> products_;
  int64_t own_singles_ = 0, singles_ = 0;
  // Whether the products' direction products are those of the joints'
  // directions now: these are constant, and so are they.
  bool directions_kept_ = false;
  // Whether the bodies' inverses and the products' mass terms are those of
  // the last take_sides and the kept directions: a later stage of its step
  // finds the same masses.
  bool inverses_taken_ = false;
  // A's diagonal, then the band's blocks.
  std::vector<double> entries_;
};

}  // namespace qleng
