/*
 * Works out what the force solver asks of a drive: its target's levels, whether a limit is
 * engaged, its violation, its restitution and its right-hand side for forces (mode 1) and impulses
 * (mode 2). A drive that is not a contact's combines its target's levels with its constraint's
 * summed levels and gains from the current world's settings, and fed_back_side keeps the feedback
 * that later stages hold. Contact drives go to the inline paths and keep friction coefficients and
 * normal values stamped with constraint::setups, reused while the owner's set_up_at has not passed
 * them.
 */
#include "objects/drive.h"

#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

model_object* make_drive() { return new drive(); }
object_maker_registration drive_maker{object_type::drive, &make_drive, described_code};

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

const world_settings& settings() { return current_model()->settings; }

// Any component other than 0 or 1 reads the angle.
double component_of(const vec3& v, int32_t c) { return c == 0 ? v.x : c == 1 ? v.y : v.angle; }

// The target's levels (target_levels' work, which the right-hand side
// inlines).
inline void levels_of_target(drive& d, double& value, double& rate, double& accel) {
  double levels[3];
  // A velocity drive's target is itself a rate, so its value level is 0 and its levels shift up by
  // one; an acceleration drive takes only the target's current value. Kinds outside 1 to 3 leave
  // the outputs as the caller set them.
  switch (d.kind) {
    case drive_position:
      formula_levels(d.target, 2, levels);
      value = levels[0];
      rate = levels[1];
      accel = levels[2];
      break;
    case drive_velocity:
      formula_levels(d.target, 1, levels);
      value = 0;
      rate = levels[0];
      accel = levels[1];
      break;
    case drive_acceleration:
      value = rate = 0;
      accel = formula_now(d.target);
      break;
    default:
      break;
  }
}

}  // namespace

drive::drive() = default;
drive::~drive() = default;

int32_t drive::type_code() const { return object_type::drive; }
int32_t drive::family_code() const { return object_type::drive; }

int32_t drive::read(token_reader& in) {
  kind = in.read_integer();
  sub_kind = in.read_integer();
  component = in.read_integer();
  in.read_formula_field(target);
  // The seven trailing tokens are skipped unread, and the base class's read is not called here.
  for (int i = 0; i < 7; ++i) in.skip_token();
  return 0;
}

void drive::register_formulas(world_model& model) {
  register_target(model);
  model_object::register_formulas(model);
}

void drive::register_target(world_model& model) { model.register_formula(&target); }

void drive::reset(int32_t code) {
  clear_with_target(0);
  model_object::reset(code);
}

void drive::drop_sub_objects() {
  target.set_constant(0);
  model_object::drop_sub_objects();
}

void drive::init(int32_t k, int32_t s, int32_t c, constraint* o, double t) {
  // A reset with the target set at once: a contact's drives are made anew at
  // every step.
  clear_with_target(t);
  // The base reset is called directly: drive::reset would set the target back to 0.
  model_object::reset(object_type::drive);
  contact = 1;
  kind = k;
  sub_kind = s;
  component = c;
  owner = o;
}

void drive::target_levels(double& value, double& rate, double& accel) { levels_of_target(*this, value, rate, accel); }

// Level 0 picks the separation, 1 its rate and any other level its acceleration.
double drive::total_level(int32_t level) {
  vec3 v = level == 0 ? owner->total_separation()
           : level == 1 ? owner->total_separation_rate()
                        : owner->total_separation_acceleration();
  return component_of(v, component);
}

double drive::engage_threshold() {
  if (contact) return 0;
  double t = formula_now(target);
  // An at-least limit's threshold is raised by working_tolerance and an at-most one's lowered:
  // with target 1.0 and tolerance 0.01 an at-least limit engages once the separation is at or
  // below 1.01.
  if (kind == drive_position && sub_kind == drive_at_least) return t + settings().working_tolerance;
  if (kind == drive_position && sub_kind == drive_at_most) return t - settings().working_tolerance;
  return t;
}

bool drive::limit_engaged() {
  double s = total_level(0);
  // Any sub-kind other than at-least is compared as an upper limit.
  return sub_kind == drive_at_least ? s <= engage_threshold() : s >= engage_threshold();
}

void drive::reanchor() {
  // When the separation lies past the target on a constrained side by more than
  // constraint_tolerance, the target is set to the separation and a warning posted: an at-least
  // drive with target 2, tolerance 0.01 and separation 1.9 takes 1.9.
  if (kind != drive_position) return;
  double s = total_level(0), t = formula_now(target), c = settings().constraint_tolerance;
  bool below = (sub_kind == drive_equal || sub_kind == drive_at_least) && s < t - c;
  bool above = (sub_kind == drive_equal || sub_kind == drive_at_most) && s > t + c;
  if (below || above) {
    target.set_value(s);
    post_warning(code_no_effect_2115);
  }
}

double drive::violation(double h) {
  // Only position and velocity equalities and limits count, and a limit met on its side gives 0.
  // An angle error is scaled by the owner's radius and a velocity error by h: a velocity at-most
  // drive with target 1, rate 1.5 and h 0.01 gives 0.005.
  if ((kind != drive_position && kind != drive_velocity) || sub_kind > drive_at_most) return 0;
  double v = total_level(kind == drive_position ? 0 : 1), t = formula_now(target);
  if (sub_kind == drive_at_least && t <= v) return 0;
  if (sub_kind == drive_at_most && v <= t) return 0;
  double r = std::fabs(t - v);
  if (component == component_angle) r *= owner->radius();
  if (kind == drive_velocity) r *= h;
  return r;
}

bool drive::rate_check(double h, double& out1, double& out2) {
  // The rate first: its pair gathers the motion once for both levels.
  const vec3 rate = owner->separation_rate(0);
  out1 = limit_deviation();
  out2 = component_of(rate, component);
  // A limit's rate is flagged when it moves the wrong way by more than constraint_tolerance / h:
  // with 0.001 and h 0.01, an at-least drive flags a rate below -0.1. Equalities never flag.
  double r = settings().constraint_tolerance / h;
  if (sub_kind == drive_at_least) return out2 < -r;
  if (sub_kind == drive_at_most) return out2 > r;
  return false;
}

double drive::limit_deviation() {
  return is_engaged() ? std::fabs(total_level(0) - engage_threshold()) : 0;
}

double drive::restitution_factor(int32_t start) {
  // Velocity drives restitute by 1, value and acceleration drives by 0. A limit gives 1 plus its
  // elasticity, but 0 under a variable step when start is 0; an equality gives 1 at start, 0 for a
  // formula target, else 1 only under a variable step.
  if (kind == drive_velocity) return 1;
  if (kind != drive_position) return 0;
  const bool variable = settings().variable_step != 0;
  if (is_limit()) {
    body_base *a, *b;
    owner->points_of(0, a, b);
    return limit_restitution(variable, start, a, b);
  }
  if (start) return 1;
  if (holds_formula(target)) return 0;
  return variable ? 1 : 0;
}

namespace {

// The feedback gains at the time scale T with the stage factor g: a position
// drive's on its error and its rate's, a velocity drive's on its rate's.
inline double position_gain(double g, double T) { return g * g / (T * T); }
// With g = 1 and T = 0.01 the position gain is 10000 and the rate gain 140.
inline double position_rate_gain(double g, double T) { return 1.4 * g / T; }
inline double velocity_gain(double g, double T) { return g / T; }

// The time scale of most drives: the step, or with a variable step its mean
// with the frame step.
inline double plain_time(const world_settings& s) {
  // A step of 0.001 with a frame step of 0.1 gives T = 0.01.
  return s.variable_step != 0 ? std::sqrt(s.current_step * s.frame_step) : s.current_step;
}

// The gains of any drive but a contact's (contact_gains holds those), which
// the right-hand side inlines with the settings it has taken.
inline void feedback_gains(const drive& drv, const world_settings& s, double& k1, double& k2, double tx, double P) {
  // A position equality with a constant target takes the shared constant gains, and any other
  // constant equality under a variable step gets none. Formula equalities use sqrt(0.1 h f) under
  // a variable step, else the integration step.
  if (drv.kind == drive_position && drv.sub_kind == drive_equal && !holds_formula(drv.target)) {
    drive::constant_position_gains(s, k1, k2);
    return;
  }
  bool variable = s.variable_step != 0;
  k1 = k2 = 0;
  if (drv.sub_kind == drive_equal && !holds_formula(drv.target) && variable) return;
  double h = s.current_step, f = s.frame_step, g = s.stage_factor;
  double T;
  if ((drv.kind == drive_position || drv.kind == drive_velocity) && drv.sub_kind == drive_equal &&
      holds_formula(drv.target))
    T = variable ? std::sqrt(0.1 * h * f) : s.integration_step;
  else
    T = plain_time(s);
  double d = tx - P;
  if (drv.kind == drive_position) {
    k1 = position_gain(g, T);
    k2 = position_rate_gain(g, T);
    // k1 is scaled by 0.4 when d = tx - P is at least 0 for an at-least limit or at most 0 for an
    // at-most one: 10000 becomes 4000.
    if ((drv.sub_kind == drive_at_least && d >= 0) || (drv.sub_kind == drive_at_most && d <= 0)) k1 *= 0.4;
  } else if (drv.kind == drive_velocity) {
    k2 = velocity_gain(g, T);
  }
}

}  // namespace

void drive::constant_position_gains(const world_settings& s, double& k1, double& k2) {
  k1 = k2 = 0;
  // A variable step keeps such an equality by its acceleration alone.
  if (s.variable_step != 0) return;
  const double T = plain_time(s);
  k1 = position_gain(s.stage_factor, T);
  k2 = position_rate_gain(s.stage_factor, T);
}

contact_gains::contact_gains(const world_settings& s) {
  // The apart gains use a tenth of the step: with g = 1 and a fixed step of 0.01 the apart
  // position gain is 10^6, the touching one 10^4.
  const double g = s.stage_factor, T = plain_time(s), apart = 0.1 * s.current_step;
  apart_position = position_gain(g, apart);
  apart_rate = position_rate_gain(g, apart);
  position = position_gain(g, T);
  rate = position_rate_gain(g, T);
  friction = velocity_gain(g, T);
  variable_step = s.variable_step != 0;
}

double drive::right_hand_side(int32_t mode, double& companion, int32_t start) {
  // Other modes answer 0 before the owner's summed levels are taken.
  if (mode != 1 && mode != 2) return 0;
  return right_hand_side(mode, companion, start, owner->summed_levels(mode));
}

double drive::right_hand_side(int32_t mode, double& companion, int32_t start, const pair_levels& levels) {
  if (mode != 1 && mode != 2) return 0;
  // The force path builds contact_gains from the settings at each call.
  if (mode == 1 && contact) return contact_force_side(levels, contact_gains(settings()), companion);
  if (mode == 2 && contact) return contact_impulse_side(levels, settings().variable_step != 0, start, companion);
  double tx = 0, tv = 0, ta = 0;
  levels_of_target(*this, tx, tv, ta);
  const double V = component_of(levels.rate, component);
  companion = 1;
  // Target rate 0, rate -2 and factor 1.5 give an impulse side of 3.
  if (mode == 2) return restitution_factor(start) * (tv - V);
  const double ea = ta - component_of(levels.acceleration, component);
  const double P = component_of(levels.position, component), ev = tv - V;
  world_model& model = *current_model();
  const world_settings& s = model.settings;
  const double now = model.time();
  // At a later stage of a step an equality drive's feedback follows the one
  // of the step's start at its own rate (its error obeys e'' = -feedback): a
  // stage's state lies off the constraint by the stage's own truncation, and
  // feedback on that would work on the bodies.
  if (sub_kind == drive_equal && s.hold_feedback) return held_side(ea, now);
  double ep = tx - P;
  // An angle error beyond pi is folded by one turn: 4 becomes 4 - 2 pi, about -2.283.
  if (kind == drive_position && component == component_angle && std::fabs(ep) > pi)
    ep = std::fmod(ep + pi, two_pi) - pi * (ep > 0 ? 1 : -1);
  double k1, k2;
  feedback_gains(*this, s, k1, k2, tx, P);
  return fed_back_side(ea, ep, ev, k1, k2, now);
}

// The stamp lets the inline contact paths reuse these values while it is at or past the owner's
// set_up_at. Elasticity is kept only when neither body nor the owner holds a formula for it;
// otherwise the NaN makes normal_restitution ask the bodies each time.
void drive::keep_normal_values() {
  body_base *a, *b;
  owner->points_of(0, a, b);
  kept_driven = a->root()->motion_mode != 0 || b->root()->motion_mode != 0;
  const bool constant =
      !holds_formula(a->elasticity) && !holds_formula(b->elasticity) && !holds_formula(owner->elasticity);
  kept_elasticity = constant ? elasticity(a, b) : quiet_nan;
  normal_values_at = constraint::setups;
}

void drive::take_friction_coefficients(double& static_coefficient, double& kinetic_coefficient) {
  body_base *a, *b;
  owner->points_of(0, a, b);
  kinetic_coefficient = min_double(formula_now(a->kinetic_friction), formula_now(b->kinetic_friction));
  static_coefficient = min_double(formula_now(a->static_friction), formula_now(b->static_friction));
  // Static is raised to kinetic when lower: 0.3 and 0.5 both become 0.5.
  if (static_coefficient < kinetic_coefficient) static_coefficient = kinetic_coefficient;
  const auto constant = [](body_base* body) {
    return !holds_formula(body->kinetic_friction) && !holds_formula(body->static_friction);
  };
  // Only a contact's coefficients from bodies without formulas are kept; any others are read again
  // at each call.
  if (contact && constant(a) && constant(b)) {
    kept_coefficients[0] = static_coefficient;
    kept_coefficients[1] = kinetic_coefficient;
    coefficients_at = constraint::setups;
  }
}

void drive::direction(int32_t pair, int32_t which, vec2& out) {
  out = owner->direction(pair, which);
  // The second component's direction is the owner's rotated a quarter turn, (x, y) to (-y, x).
  if (component == component_second) out = {-out.y, out.x};
}

}  // namespace qleng
