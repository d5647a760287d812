// A constraint joins attachment points of bodies and restricts their relative
// motion through its drives. Constraints come from the world description
// (code 1310) or from contact detection (code 1302). Linking classifies every
// constraint into a kind by its reference, drives and points; the stepper and
// the force solver then ask it for separations, drives and forces.
#pragma once

#include <cmath>
#include <cstdint>

#include "formula/formula_value.h"
#include "math/engine_vector.h"
#include "objects/attachment.h"
#include "objects/model_object.h"
#include "objects/point_pair.h"

namespace qleng {

class body_base;
class drive;
class force_group;
class point;

// Contact types of contact constraints.
enum contact_type : int32_t {
  contact_frame = 0,
  contact_edge = -2,
  contact_vertex = -3,
  contact_circle_edge = -4,
  contact_circles = -5,
  contact_none = -9,
  contact_offset_circles = -10,
  contact_edge_value = -11,
  contact_inner_offsets = -12,
  contact_inner_value = -13,
  contact_outer_value = -14,
};

// A constraint's separation, its rate and its acceleration summed over its
// pairs: what the right-hand sides of all its drives read.
struct pair_levels {
  vec3 position{};
  vec3 rate{};
  vec3 acceleration{};
};

class constraint : public model_object {
 public:
  static constexpr int32_t max_links = 15;

  constraint();
  ~constraint() override;

  void lock() override;
  engine_object* unlock() override;
  int32_t type_code() const override;
  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  int32_t accept() override;
  void register_formulas(world_model& model) override;
  void link() override;
  void unlink() override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;
  // What dropping the sub-objects does but for a contact's own points and
  // drives, which the next reset as a contact renews in place.
  void drop_all_but_contact_parts();

  // Counts the resets and contact setups of every constraint: objects still
  // in the same places after no new count hold the same contacts.
  static inline uint64_t setups = 0;
  // Counts the resets that make or unmake a constraint other than a contact
  // (one of the world description): such a constraint still in its place
  // after no new count is the one it was, whatever contacts came and went.
  static inline uint64_t described_setups = 0;
  // The count of setups this constraint's last reset or contact set-up
  // took: its bodies stand from then on, and so do values that its drives
  // take of them later (their stamps, the count at the time, reach it).
  uint64_t set_up_at = 0;

  static bool is_force_kind(int32_t kind);
  static bool is_frame_kind(int32_t kind);
  void prepare_drives();
  bool is_active();

  // The pairs the constraint acts through (a force group's pairs).
  int32_t point_count() { return group ? group_pair_count() : pair_count; }
  // The bodies of pair i (of group pair i); the ground twice past the last.
  // Inline for a constraint's own pairs: the solver and contacts ask often.
  void points_of(int32_t i, body_base*& a, body_base*& b) {
    if (group || i < 0 || i >= pair_count) return group_points_of(i, a, b);
    a = pairs[i]->body_a();
    b = pairs[i]->body_b();
  }
  int32_t pair_body_index(int32_t i);
  // The constraints' own fields first: most entries tried differ there, and
  // the bodies are read through the pairs' points. Inline: every detection
  // matches each new contact with those of the step before.
  bool same_first_points(constraint& other) {
    if (index_i != other.index_i || index_j != other.index_j || contact_kind != other.contact_kind ||
        geometry_given != other.geometry_given || chained != other.chained) {
      return false;
    }
    body_base *a, *b, *oa, *ob;
    points_of(0, a, b);
    other.points_of(0, oa, ob);
    return a == oa && b == ob;
  }
  int32_t classify(int32_t lo, int32_t hi, bool active_phase);
  // Whether classify(0, 4, false) counts no drive. A contact's normal drive
  // always counts, so only a contact joining one rigid group to itself
  // counts none: the contact records ask every contact at each attachment.
  bool classifies_none_up_to_4();
  drive* drive_in_range(int32_t lo, int32_t hi, bool active_phase, int32_t n);
  // The drives drive_in_range takes in the active phase, in its order, into
  // list; answers their count (none of kind 25, whose drives no range of
  // sub-kinds below 4 takes).
  int32_t engaged_drives(drive* const*& list);
  // Whether the drives engaged_drives lists change only when the constraint
  // is reset or set up anew: no formula switches it on and off, and no
  // limit drive engages by the separation. Inline: collecting an island
  // asks every constraint, and a contact's limit is always engaged.
  bool engages_steadily() const { return !active.is_formula() && (contact || drives_engage_steadily()); }
  bool has_engaged_limit_drive();
  // Pair i's residuals (zero past the last pair).
  vec3 separation(int32_t i) {
    point_pair* p = pair_for(i);
    return p ? p->residual() : vec3{0, 0, 0};
  }
  vec3 separation_rate(int32_t i) {
    point_pair* p = pair_for(i);
    return p ? p->residual_rate() : vec3{0, 0, 0};
  }
  vec3 separation_acceleration(int32_t i) {
    point_pair* p = pair_for(i);
    return p ? p->residual_acceleration() : vec3{0, 0, 0};
  }
  // The rate, and for forces (mode 1) the separation and acceleration too.
  // Always inline: built in registers and stored once where the caller keeps
  // it (a sum handed back through memory field by field is read back wide,
  // and waits for the stores to drain); a contact's right side reads a few
  // of them straight from the registers, and the others are not built.
  [[gnu::always_inline]] pair_levels summed_levels(int32_t mode) {
    // One pair of its own (every contact, most joints): its levels as they
    // are built, without the walk over pairs.
    if (!group && pair_count == 1) return levels_of(*pairs[0], mode);
    pair_levels sum;
    for (int32_t i = 0; i < pair_count; ++i) {
      if (point_pair* p = pair_for(i)) {
        const pair_levels levels = levels_of(*p, mode);
        add_to(sum.position, levels.position);
        add_to(sum.rate, levels.rate);
        add_to(sum.acceleration, levels.acceleration);
      }
    }
    return sum;
  }
  // The residuals of one level summed over the pairs (zero for a force
  // group). Inline: measuring a step's errors asks every contact's
  // separation.
  vec3 total_separation() { return summed_residual(&point_pair::residual); }
  vec3 total_separation_rate() { return summed_residual(&point_pair::residual_rate); }
  vec3 total_separation_acceleration() { return summed_residual(&point_pair::residual_acceleration); }
  // The pair whose residuals pair index i asks for, or null past the last
  // (a force group's embedded pair, attached to its pair i).
  point_pair* pair_for(int32_t i) {
    if (group) return attach_group_pair(i) ? &embedded_pair : nullptr;
    return (i >= 0 && i < pair_count) ? pairs[i] : nullptr;
  }
  vec2 direction(int32_t i, int32_t which);
  vec3 lever_arm(int32_t i, int32_t body_index);
  void box_of_points(double out[4]);
  double radius();
  double largest_violation(double h, int32_t selector);
  void drive_limits(double h, double& out1, double& out2);
  // Out 1 of drive_limits alone (0 without limit drives), which reads no
  // rates. Inline for a contact, whose one limit drive is its normal, always
  // engaged at a threshold of 0 on the first component of its one pair's
  // separation: measuring a step's errors asks every contact.
  double limit_deviation() { return contact ? std::fabs(pairs[0]->residual().x) : drives_limit_deviation(); }
  vec3 force();
  vec3 force_on(int32_t object_id);
  vec3 force_between(int32_t first_id, int32_t second_id);
  double pair_count_as_number(int32_t object_id);
  vec3 force_entry(int32_t object_id, int32_t k);
  vec2 contact_point();
  vec2 normal_force(int32_t flip);
  vec2 friction_force(int32_t flip);
  void apply_results(int32_t pair, int32_t mode);
  // The friction drive at the end of a contact's chain of previous
  // contacts (null when that contact has none, or for other constraints).
  // Inline: the solver asks for every variable's.
  drive* chain_end_drive() const {
    if (!contact) return nullptr;
    if (next_contact) return chain_end_;
    return contact_friction_drive();
  }
  // A contact's own friction drive (null when it has none, or for other
  // constraints). Inline: the solver asks every contact at every solve.
  drive* contact_friction_drive() const { return contact && drive_count >= 2 ? drives[1] : nullptr; }
  void release_contact_points();
  void setup_contact(body_base* a, body_base* b, int32_t i, int32_t j, const double* geometry,
                     constraint* previous, int32_t type);
  // Makes a kept contact, set up last as the contact of circles a and b
  // (which places no point), again as a reset and setup_contact would: what
  // its step changed cleared, its drives and friction taken anew, the values
  // its drives took of the same bodies kept.
  void renew_circles_contact(body_base* a, body_base* b);

  int32_t kind = 0;
  int32_t enable[2] = {1, 1};
  int32_t one_sided = 0;
  int32_t contact = 0;
  vec3 accumulated[3]{};  // force, impulse, third
  formula_value active;
  attachment att;
  formula_value elasticity;
  int32_t drive_count = 0;
  drive* drives[max_links] = {};
  int32_t point_id_count = 0;
  int32_t point_ids[max_links] = {};
  point* points[max_links] = {};
  int32_t group_id = 0;
  force_group* group = nullptr;
  int32_t pair_count = 0;
  int32_t first_free_pair = 0;
  point_pair* pairs[max_links] = {};
  point_pair embedded_pair;
  int32_t contact_kind = contact_none;
  constraint* next_contact = nullptr;
  point* internal[4] = {};
  int32_t index_i = 0, index_j = 0;
  int32_t geometry_given = 0;
  int32_t chained = 0;
  // Where the force solver's assembly listed this constraint's variables:
  // the assembly's stamp, and the first entry and count in its owner index
  // (or, under the stamp of an island's shape, its first link there).
  int64_t solver_stamp = 0;
  int32_t solver_first = 0;
  int32_t solver_count = 0;

 private:
  // The drives that count in the active phase (none while the constraint
  // is off or joins one rigid group to itself; else those of kinds 1 to 3
  // that are engaged), in their order: listed once per state, then read by
  // drive_in_range for each sub-kind range.
  struct drive_listing {
    uint64_t epoch = 0;
    int32_t count = 0;
    drive* drives[max_links] = {};
    // Lists nothing, for no state: the drives past the count are not read.
    void forget() {
      epoch = 0;
      count = 0;
    }
  };
  void list_engaged_drives();
  drive_listing engaged_;
  // A chained contact's chain end, taken when it is set up behind its
  // previous contact (the only way a contact gets one).
  drive* chain_end_ = nullptr;

  // limit_deviation of the last limit drive.
  double drives_limit_deviation();
  // Whether no limit drive engages by the separation (none but a contact's).
  bool drives_engage_steadily() const;
  static void add_to(vec3& sum, const vec3& v) {
    sum.x += v.x;
    sum.y += v.y;
    sum.angle += v.angle;
  }
  // One level's residuals summed over the constraint's own pairs.
  vec3 summed_residual(const vec3& (point_pair::*level)()) {
    vec3 sum{0, 0, 0};
    if (!group)
      for (int32_t i = 0; i < pair_count; ++i) add_to(sum, (pairs[i]->*level)());
    return sum;
  }
  // Pair p's levels as a sum of them alone (each added to zero): the rate,
  // and for forces (mode 1) the separation and acceleration too.
  [[gnu::always_inline]] static pair_levels levels_of(point_pair& p, int32_t mode) {
    const vec3* residuals = p.residuals(mode == 1 ? 2 : 1);
    pair_levels levels;
    add_to(levels.rate, residuals[1]);
    if (mode == 1) {
      add_to(levels.position, residuals[0]);
      add_to(levels.acceleration, residuals[2]);
    }
    return levels;
  }
  int32_t group_pair_count() const;
  void group_points_of(int32_t i, body_base*& a, body_base*& b);
  void release_drives_from(int32_t first);
  // A chained or frictionless contact has no friction drive; the object
  // stays for the contact's next setup.
  void set_aside_friction_drive();
  // The contact chained behind previous (when both bodies have friction),
  // its friction drive set aside when it has none of its own, and the
  // chain's end drive. Bodies known to have friction (frictional) are not
  // asked again.
  void link_friction(body_base* a, body_base* b, constraint* previous, bool frictional);
  // What a step leaves in a constraint (its results, engaged drives, solver
  // listing, pair caches and model fields) cleared.
  void clear_step_state(int32_t code);
  // A contact's normal and friction drives, both initialised.
  void init_contact_drives();
  void release_extra_pairs();
  int32_t classify_kind();
  // What classify and drive_in_range test: the constraint is off in the
  // active phase, it joins one rigid group to itself, a drive is counted.
  bool switched_off(bool active_phase);
  bool within_one_rigid_group();
  static bool drive_counts(drive& d, int32_t lo, int32_t hi, bool active_phase);
  bool weld_fits();
  void make_pairs();
  // Attaches the embedded pair to the members of group pair i.
  bool attach_group_pair(int32_t i);
  vec3 drive_results(int32_t mode);
  vec2 contact_drive_force(int32_t which, int32_t flip);
  void place_internal(int32_t n, body_base* on, const frame& to_body, double x, double y);
};

}  // namespace qleng
