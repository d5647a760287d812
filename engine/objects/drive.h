// A drive prescribes one component of the relative motion of its constraint's
// points, at the level of position, velocity or acceleration, as an equality
// or a one-sided limit, with a formula-valued target. Each drive of kind 1 to
// 3 is one unknown of the force solver: it supplies the right-hand side and
// keeps the force and impulse the solver found for it.
#pragma once

#include <cstdint>

#include "formula/formula_levels.h"
#include "formula/formula_value.h"
#include "math/engine_vector.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/model_object.h"

namespace qleng {

struct world_settings;

enum drive_kind : int32_t { drive_value = 0, drive_position = 1, drive_velocity = 2, drive_acceleration = 3 };
enum drive_sub_kind : int32_t {
  drive_equal = 0,
  drive_at_least = 1,
  drive_at_most = 2,
  drive_friction = 3,
  drive_unsolved = 4,
};
enum drive_component : int32_t { component_first = 0, component_second = 1, component_angle = 2 };

// The feedback gains of contact drives, which follow from one evaluation's
// settings alone: the force solver takes them once for all its contacts.
struct contact_gains {
  // No gains, for a solve without contacts.
  contact_gains() = default;
  explicit contact_gains(const world_settings& s);
  // A normal's gains on its separation and its rate while its bodies are
  // apart (at a tenth of the step) and while they touch.
  double apart_position = 0, apart_rate = 0, position = 0, rate = 0;
  // A friction drive's gain on its rate.
  double friction = 0;
  bool variable_step = false;
};

class drive : public model_object {
 public:
  drive();
  ~drive() override;

  int32_t type_code() const override;
  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  void register_formulas(world_model& model) override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  void init(int32_t kind, int32_t sub_kind, int32_t component, constraint* owner, double target);
  // The stamps of the values a contact drive took of its owner's bodies
  // (friction coefficients, normal values), which init clears.
  struct value_stamps {
    uint64_t coefficients, normal;
  };
  value_stamps taken_values() const { return {coefficients_at, normal_values_at}; }
  // Gives back the values of stamps taken since its owner's set-up at since
  // to a drive made anew, as taken at the owner's set-up now: the owner is
  // a contact renewed for the same bodies.
  void keep_values(const value_stamps& taken, uint64_t since) {
    if (taken.coefficients >= since) coefficients_at = owner->set_up_at;
    if (taken.normal >= since) normal_values_at = owner->set_up_at;
  }
  void register_target(world_model& model);
  void set_owner(constraint* c) { owner = c; }
  void target_levels(double& value, double& rate, double& accel);
  double engage_threshold();
  // A limit is engaged when its constraint's separation reaches it; every
  // other drive always is.
  bool is_engaged() { return !is_limit() || contact != 0 || limit_engaged(); }
  void reanchor();
  double violation(double h);
  bool rate_check(double h, double& out1, double& out2);
  // Out 1 of rate_check alone, which reads no rate.
  double limit_deviation();
  double restitution_factor(int32_t start);
  double right_hand_side(int32_t mode, double& companion, int32_t start);
  // The same from its constraint's summed levels, which the drives of one
  // constraint share.
  double right_hand_side(int32_t mode, double& companion, int32_t start, const pair_levels& levels);
  // An equality's right side for forces at a later stage of a step, from
  // its acceleration error ea at time now: its feedback follows the one of
  // the step's start at its own rate. Inline: a joint island's pass takes it
  // for every drive at every such stage.
  double held_side(double ea, double now) const {
    return ea + working[held_feedback] + (now - working[held_time]) * working[held_rate];
  }
  // A drive's right side for forces at a step's start (or any stage not
  // held), from its errors of acceleration ea, position ep and rate ev and
  // its feedback gains k1 (position) and k2 (rate), at time now: keeps the
  // feedback and its rate that the later stages hold. Inline: a joint
  // island's pass takes it for every position equality at such a stage.
  double fed_back_side(double ea, double ep, double ev, double k1, double k2, double now) {
    double feedback = 0;
    if (kind == drive_position) feedback += k1 * ep;
    if (kind == drive_position || kind == drive_velocity) feedback += k2 * ev;
    working[held_feedback] = feedback;
    working[held_rate] = (kind == drive_position ? k1 * ev : 0.0) - k2 * feedback;
    working[held_time] = now;
    return ea + feedback;
  }
  // The feedback gains of a position equality of a constant target, the
  // same for every such drive under the settings s.
  static void constant_position_gains(const world_settings& s, double& k1, double& k2);
  // A contact drive's right-hand side for forces (mode 1): its normal limits
  // the first component of its constraint's separation, its friction the
  // second's rate. Neither is an equality, so neither holds feedback over a
  // step's stages. The normal sets the companion; the solver takes a friction
  // drive's from the friction coefficients. Always inline, with the
  // normal's: the solver takes it for every contact drive at every solve,
  // from the levels in registers.
  [[gnu::always_inline]] double contact_force_side(const pair_levels& levels, const contact_gains& gains,
                                                   double& companion) {
    if (sub_kind != drive_friction) return normal_force_side(levels, gains, companion);
    companion = 1;
    double rate[3];
    formula_levels(target, 1, rate);
    return rate[1] - levels.acceleration.y + gains.friction * (rate[0] - levels.rate.y);
  }
  // A contact drive's right-hand side for impulses (mode 2): its rate error,
  // the normal's restituted by its bodies' elasticity as kept. Always
  // inline: the solver takes it for every contact drive at every impulse
  // solve.
  [[gnu::always_inline]] double contact_impulse_side(const pair_levels& levels, bool variable_step, int32_t start,
                                                     double& companion) {
    companion = 1;
    double t[3];
    if (sub_kind == drive_friction) {
      // A velocity drive's target is its rate; it restitutes by 1.
      formula_levels(target, 1, t);
      return t[0] - levels.rate.y;
    }
    formula_levels(target, 2, t);
    if (normal_values_at < owner->set_up_at) keep_normal_values();
    return normal_restitution(variable_step, start) * (t[1] - levels.rate.x);
  }
  // right_hand_side for impulses (mode 2), a contact drive's inline.
  double impulse_side(const pair_levels& levels, bool variable_step, int32_t start, double& companion) {
    return contact ? contact_impulse_side(levels, variable_step, start, companion)
                   : right_hand_side(2, companion, start, levels);
  }
  // Inline while kept: the solver takes them for every friction drive at
  // every solve.
  void friction_coefficients(double& static_coefficient, double& kinetic_coefficient) {
    if (contact && coefficients_at >= owner->set_up_at) {
      static_coefficient = kept_coefficients[0];
      kinetic_coefficient = kept_coefficients[1];
      return;
    }
    take_friction_coefficients(static_coefficient, kinetic_coefficient);
  }
  // Keeps a solved force (mode 1) or impulse (mode 2). Inline: the solver
  // stores every variable's at every solve.
  void store_result(int32_t mode, double value) {
    if (mode == 1) {
      force = value;
      solved = 1;
    }
    if (mode == 2) impulse = value;
  }
  // Writes the drive's part of its constraint's results for mode: a value
  // drive's target into a (modes 0 and 3), a solved drive's force (modes 1
  // and 3) or impulse (mode 2) into b while it is engaged. Inline: each
  // constraint asks it of every drive at every evaluation.
  void results(int32_t mode, double a[3], double b[3]) {
    if (kind < drive_position) {
      if ((mode == 0 || mode == 3) && kind == drive_value) a[component_index()] = target.value();
      return;
    }
    if (mode == 0 || !is_engaged()) return;
    if (mode == 1 || mode == 3) {
      b[component_index()] = force;
    } else if (mode == 2) {
      b[component_index()] = impulse;
    }
  }
  void direction(int32_t pair, int32_t which, vec2& out);

  bool is_limit() const { return kind == drive_position && (sub_kind == drive_at_least || sub_kind == drive_at_most); }

  constraint* owner = nullptr;
  formula_value target;
  int32_t contact = 0;
  int32_t kind = 0;
  int32_t sub_kind = 0;
  int32_t component = 0;
  double force = 0;
  double impulse = 0;
  // Whether force holds a solved value (from this drive's last solve, or
  // carried over from the same contact of the step before): the solver starts
  // its sweeps from it.
  int32_t solved = 0;
  // The feedback of the last force solve that was not a later stage of a
  // step, its rate and the time it was solved at, in working.
  static constexpr int32_t held_feedback = 0, held_rate = 1, held_time = 2;
  double working[4] = {0, 0, 0, 0};
  // A contact's friction coefficients (static, kinetic), kept while its
  // owner was not set up for other bodies since (the count of
  // constraint::setups they were taken at, which reaches the owner's
  // set_up_at while they stand; 0: none kept): coefficients that hold no
  // formula stand with the bodies.
  double kept_coefficients[2] = {0, 0};
  uint64_t coefficients_at = 0;
  // A contact normal's values of its first bodies, kept in the same way:
  // whether a formula moves either, and their least elasticity (not a
  // number when a formula gives one).
  double kept_elasticity = 0;
  bool kept_driven = false;
  uint64_t normal_values_at = 0;

 private:
  // The component as an index of the results, clamped to 0 to 2.
  int32_t component_index() const { return component < 0 ? 0 : component > 2 ? 2 : component; }
  bool limit_engaged();
  // contact_force_side of a contact's normal, inline with it.
  [[gnu::always_inline]] double normal_force_side(const pair_levels& levels, const contact_gains& gains,
                                                  double& companion) {
    companion = 1;
    double tx[3];
    formula_levels(target, 2, tx);
    const double P = levels.position.x, ev = tx[1] - levels.rate.x, ea = tx[2] - levels.acceleration.x;
    // When every step's collision phase stops a contact's approach by an
    // impulse (a fixed step), the contact comes to rest less deep than its
    // target allows. A contact only pushes: pulling its bodies deeper from
    // there would leave it carrying nothing, and resting bodies would sink
    // step by step. It holds the separation it has by its rate feedback
    // instead.
    if (normal_values_at < owner->set_up_at) keep_normal_values();
    const double ep = tx[0] - P;
    const bool holds_rest = ep < 0 && normal_restitution(gains.variable_step, 0) > 0;
    const double k1 = (P > 0 ? gains.apart_position : gains.position) * (ep >= 0 ? 0.4 : 1.0);
    const double k2 = P > 0 ? gains.apart_rate : gains.rate;
    const double result = ea + (k1 * (holds_rest ? 0 : ep) + k2 * ev);
    if (kept_driven) {
      companion = result > 0 ? ea / result : 1;
      if (companion < 0) companion = 1;
    }
    return result;
  }
  // A contact normal's limit_restitution, its bodies' elasticity as kept
  // (asked of them when a formula gives it), its values kept already.
  double normal_restitution(bool variable_step, int32_t start) {
    if (variable_step || kept_elasticity != kept_elasticity) {
      body_base *a, *b;
      owner->points_of(0, a, b);
      return limit_restitution(variable_step, start, a, b);
    }
    return 1 + kept_elasticity;
  }
  // Keeps a contact normal's values of the owner's first bodies.
  void keep_normal_values();
  // The friction coefficients from the owner's first bodies, kept when they
  // hold no formula.
  void take_friction_coefficients(double& static_coefficient, double& kinetic_coefficient);
  // Resets the drive's own fields, its target to the constant t. Inline:
  // a contact's drives are set up anew at every step, and their set-up
  // overwrites some of these fields at once.
  void clear_with_target(double t) {
    owner = nullptr;
    contact = 0;
    target.set_constant(t);
    kind = sub_kind = component = 0;
    force = impulse = 0;
    solved = 0;
    for (double& w : working) w = 0;
    coefficients_at = normal_values_at = 0;
  }
  // The restitution's elasticity: a contact normal's from its bodies a and b
  // (its owner's first pair), any other drive's from its owner.
  double elasticity(body_base* a, body_base* b) {
    // A contact's normal drive: its owner's type is a contact's.
    if (kind == drive_position && component == component_first && owner->contact) return a->min_elasticity(*b);
    return formula_now(owner->elasticity);
  }
  // A limit's restitution factor, with the step's kind and the owner's first
  // bodies taken already.
  double limit_restitution(bool variable_step, int32_t start, body_base* a, body_base* b) {
    return (variable_step && start == 0) ? 0 : 1 + elasticity(a, b);
  }
  // The owner's total separation (level 0), rate (1) or acceleration (2) in
  // this drive's component.
  double total_level(int32_t level);
};

}  // namespace qleng
