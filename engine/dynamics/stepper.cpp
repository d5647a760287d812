#include "dynamics/stepper.h"

#include <algorithm>
#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "base/engine_warning.h"
#include "objects/engine_registry.h"
#include "objects/world_settings.h"

namespace qleng {

namespace {

constexpr int32_t integrator_euler = 0;
constexpr int32_t stamp_wrap = 210000000;
constexpr double landing_margin = 1.01;
// An explicit step that turns a body through much more than this angle loses
// the constraints' stability (a whipping chain end blows up), and one that
// turns it through more than about 0.1 rad opens the joints beyond 0.01 mm:
// fixed steps are cut into equal parts that keep every free body's turn per
// step within it, at most max_step_parts of them.
constexpr double max_turn_per_step = 0.08;
constexpr double max_step_parts = 64.0;
// A fixed step that ends deeper in a contact than this fraction of the
// constraint tolerance (beyond the depth it started with) is taken again up
// to the estimated time of impact, down to min_impact_fraction of the step.
constexpr double impact_depth_fraction = 0.01;
constexpr double min_impact_fraction = 1.0 / 4096.0;
// Steps this close (relatively) give the drives the same gains up to round-off.
constexpr double same_step = 1e-12;

model_object* make_stepper() { return alloc_object<stepper>(); }
const object_maker_registration stepper_maker{stepper::code, &make_stepper};

}  // namespace

void release_contact_list(object_list& list) {
  for (int32_t i = 0; i < list.count(); ++i) {
    release_engine_object(list.at<model_object>(i));
  }
  while (list.count() > 0) list.pop();
}

void stepper_host::retire_contacts(object_list& contacts) { release_contact_list(contacts); }

bool stepper_host::detection_reads_state() { return true; }

bool stepper_host::evaluate_from_records(object_list&, double, const double*, double*) { return false; }

bool stepper_host::impacts_possible(object_list&, bool) { return true; }

stepper::~stepper() { drop_sub_objects(); }

int32_t stepper::type_code() const { return code; }

int32_t stepper::family_code() const { return code; }

void stepper::reset(int32_t type) {
  states = derivatives = nullptr;
  host_ = nullptr;
  driven_constraints.free();
  time = step = 0.0;
  next_step = 1e200;
  current = 0;
  tolerance_copy = step_error = deviation = deviation_companion = deviation_threshold = 0.0;
  violated_at_start = violated_this_frame = 0;
  rates_slot = -1;
  model_object::reset(type);
}

void stepper::drop_sub_objects() {
  for (object_list* list : {&contact_lists_[0], &contact_lists_[1], &midpoint_contacts}) {
    release_contact_list(*list);
    list->free();
  }
  driven_constraints.free();
  model_object::drop_sub_objects();
}

void stepper::bind(stepper_host& host, state_storage& storage) {
  host_ = &host;
  settings_ = &host.settings();
  states = storage.states;
  derivatives = storage.derivatives;
}

double* stepper::state_of(int32_t slot, int32_t body) const {
  return states[slot] + static_cast<std::ptrdiff_t>(body) * state_record;
}

double* stepper::derivative_of(int32_t slot, int32_t body) const {
  return derivatives[slot] + static_cast<std::ptrdiff_t>(body) * derivative_record;
}

std::ptrdiff_t stepper::state_doubles() const {
  return static_cast<std::ptrdiff_t>(host_->body_count()) * state_record;
}

std::ptrdiff_t stepper::derivative_doubles() const {
  return static_cast<std::ptrdiff_t>(host_->body_count()) * derivative_record;
}

// Slots.

void stepper::next_evaluation() {
  world_settings& s = settings();
  s.evaluation_stamp = s.evaluation_stamp >= stamp_wrap ? 0 : s.evaluation_stamp + 1;
}

void stepper::load_slot(int32_t i) {
  next_evaluation();
  host_->load_states(states[i]);
}

void stepper::store_slot(int32_t i) { host_->store_states(states[i]); }

void stepper::store_accelerations(int32_t i) { host_->store_rates(states[i], derivatives[i]); }

// The velocity changes of an impulse phase are the bodies' accelerations:
// they pass through slot i's derivative records, which the step evaluates
// again before it reads them.
double stepper::apply_impulses(int32_t i, double duration) {
  // A change that is not a number stays the answer.
  double largest = 0.0;
  auto fold = [&largest](double change) {
    if (largest == largest && !(change <= largest)) largest = change;
  };
  store_slot(i);
  store_accelerations(i);
  for (int32_t b = 0, bodies = host_->body_count(); b < bodies; ++b) {
    double* record = state_of(i, b);
    const double* change = derivative_of(i, b);
    for (int32_t k = 0; k < 3; ++k) record[3 + k] += duration * change[k];
    const double radius = host_->body_radius(b);
    fold(std::fabs(duration * change[0]));
    fold(std::fabs(duration * change[1]));
    fold(std::fabs(duration * change[2]) * radius);
  }
  return largest;
}

// Contacts and deviations.

// A detection that reads nothing of the state leaves the bodies as they are:
// the evaluation that next reads them loads its own slot.
void stepper::detect_contacts(int32_t i, object_list& list, double t) {
  const bool reads = host_->detection_reads_state();
  if (reads) {
    host_->set_time(t);
    load_slot(i);
  }
  guarded_pass_on(
      [&] {
        if (reads) host_->find_contacts(list);
        report_fraction(0.0);
      },
      [&] { release_contact_list(list); });
}

void stepper::measure_errors(double h, object_list* previous, object_list& list,
                             double& largest, double& companion) {
  violated_at_start = 0;
  const double tolerance = settings().constraint_tolerance;
  for (int32_t e = 0; e < list.count(); ++e) {
    // Only a deviation that takes the lead reads its companion, a rate.
    if (host_->limit_deviation(list.at(e)) > largest) {
      double d = 0.0, c = 0.0;
      host_->drive_limits(list.at(e), h, d, c);
      largest = d;
      companion = c;
    }
    if (time == 0.0 && previous == nullptr && std::fabs(largest) > tolerance) {
      violated_at_start = 1;
      int32_t first = -1, second = -1;
      host_->attached_ids(list.at(e), first, second);
      post_warning(code_deviation, first, second);
    }
  }
  host_->engaged_deviations(h, largest, companion);
}

// The error of a step-doubling Euler step is the whole difference of its two
// results, and its step scales with the square root of the error ratio; the
// fourth-order pair of Kutta-Merson takes a fifth of the difference and the
// fifth root.
bool stepper::first_order() const { return settings().integrator == integrator_euler; }

void stepper::estimate_error(int32_t a, int32_t b, double largest, double companion) {
  const world_settings& s = settings();
  tolerance_copy = s.constraint_tolerance;
  deviation = std::fabs(largest);
  deviation_companion = std::fabs(companion);
  step_error = 0.0;
  const double factor = first_order() ? 1.0 : 0.2;
  const double p = s.value_precision;
  const double h = step;
  auto count = [&](double candidate, double floor) {
    if (candidate > floor && candidate > step_error) step_error = candidate;
  };
  for (int32_t i = 0, bodies = host_->body_count(); i < bodies; ++i) {
    if (host_->motion_mode(i) != 0) continue;
    const double* x = state_of(a, i);
    const double* y = state_of(b, i);
    const double radius = host_->body_radius(i);
    for (int32_t k = 0; k < 2; ++k) count(factor * std::fabs(x[k] - y[k]), std::fabs(x[k]) * p);
    count(factor * std::fabs(x[2] - y[2]) * radius, std::fabs(x[2]) * p);
    for (int32_t k = 3; k < 6; ++k) {
      count(factor * std::fabs(x[k] - y[k]) * h, std::fabs(x[k]) * h * p);
    }
  }
}

// Steps.

double stepper::fixed_step_size() const {
  const double h = settings().integration_step;
  double fastest = 0.0;
  for (int32_t i = 0, bodies = host_->body_count(); i < bodies; ++i) {
    if (host_->motion_mode(i) != 0) continue;
    const double rate = std::fabs(state_of(current, i)[5]);
    if (rate > fastest) fastest = rate;
  }
  const double parts = std::ceil(fastest * h / max_turn_per_step);
  return parts > 1.0 ? h / std::fmin(parts, max_step_parts) : h;
}

stepper::step_plan stepper::plan_step(double target) const {
  const world_settings& s = settings();
  const double remaining = target - time;
  step_plan plan{0.0, next_step, false};
  if (!s.variable_step) {
    plan.next = fixed_step_size();
  } else if (!(plan.next > 0.0 && plan.next <= s.integration_step)) {
    plan.next = s.integration_step;
  }
  plan.step = plan.next;
  if (time + landing_margin * plan.step >= target) {
    plan.step = plan.next = remaining;
    plan.lands = true;
  } else if (remaining * 0.5 < plan.step) {
    plan.step = remaining * 0.5;
  }
  return plan;
}

bool stepper::choose_step(double target) {
  const step_plan plan = plan_step(target);
  step = plan.step;
  next_step = plan.next;
  return plan.lands;
}

// The first-order steps evaluate the start state's accelerations into its own
// slot; Kutta-Merson keeps the start state and its rates in its first stage's.
int32_t stepper::start_rates_slot(int32_t s) const { return first_order() ? s : slot_after(s, 3); }

void stepper::take_step(int32_t& slot) {
  settings().current_step = step;
  if (!first_order()) {
    merson_step(slot);
  } else if (settings().variable_step) {
    doubling_step(slot);
  } else {
    fixed_step(slot);
  }
}

void stepper::euler_update(int32_t from, int32_t to, double h) {
  const double* y = states[from];
  const double* acc = derivatives[from];
  double* out = states[to];
  for (int32_t b = 0, bodies = host_->body_count(); b < bodies;
       ++b, y += state_record, acc += derivative_record, out += state_record) {
    for (int32_t k = 0; k < 3; ++k) {
      out[3 + k] = y[3 + k] + h * acc[k];
      out[k] = y[k] + h * out[3 + k];
    }
  }
}

void stepper::euler_step(int32_t from, int32_t to, object_list& contacts, double h, double t,
                         bool first) {
  if (first) {
    evaluate_start(from, from, contacts, t);
  } else {
    evaluate(from, from, contacts, t, false);
  }
  euler_update(from, to, h);
}

void stepper::fixed_step(int32_t& slot) {
  const int32_t s = slot;
  double largest = 0.0, companion = 0.0;
  euler_step(s, slot_after(s, 1), start_contacts(), step, time, true);
  detect_contacts(slot_after(s, 1), current_contacts(), time + step);
  measure_errors(step, &start_contacts(), current_contacts(), largest, companion);
  slot = slot_after(s, 1);
  keep_deviation(largest, companion);
}

void stepper::doubling_step(int32_t& slot) {
  const int32_t s = slot;
  const double hh = step * 0.5;
  double largest = 0.0, companion = 0.0;
  euler_step(s, slot_after(s, 1), start_contacts(), hh, time, true);
  detect_contacts(slot_after(s, 1), midpoint_contacts, time + hh);
  measure_errors(hh, &start_contacts(), midpoint_contacts, largest, companion);
  const bool collided =
      collision_phase(slot_after(s, 1), slot_after(s, 4), midpoint_contacts) == impacts_resolved;
  const int32_t middle = collided ? slot_after(s, 4) : slot_after(s, 1);
  euler_step(middle, slot_after(s, 2), midpoint_contacts, hh, time + hh, false);
  detect_contacts(slot_after(s, 2), current_contacts(), time + step);
  measure_errors(hh, &midpoint_contacts, current_contacts(), largest, companion);
  euler_step(s, slot_after(s, 1), start_contacts(), step, time, false);
  load_slot(slot_after(s, 2));
  slot = slot_after(s, 2);
  estimate_error(slot_after(s, 2), slot_after(s, 1), largest, companion);
  host_->retire_contacts(midpoint_contacts);
}

void stepper::copy_slot(int32_t from, int32_t to) {
  std::copy_n(states[from], state_doubles(), states[to]);
  std::copy_n(derivatives[from], derivative_doubles(), derivatives[to]);
}

// Record by record in one pass: each record's sum is taken in the order of
// the stages, from slot y's record, so that slot to may be one of the
// slots read. The sums stay in registers: the stages' loop is unrolled.
template <int32_t Count>
void stepper::combine(int32_t to, int32_t y, const int32_t (&slots)[Count],
                      const double (&weights)[Count]) {
  const double* rates[Count];
  const double* accelerations[Count];
  for (int32_t j = 0; j < Count; ++j) {
    rates[j] = states[slots[j]] + 3;
    accelerations[j] = derivatives[slots[j]];
  }
  const double* from = states[y];
  double* out = states[to];
  for (int32_t b = 0, bodies = host_->body_count(); b < bodies; ++b) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(b) * state_record;
    const std::ptrdiff_t da = static_cast<std::ptrdiff_t>(b) * derivative_record;
    double px = from[at], py = from[at + 1], pa = from[at + 2];
    double vx = from[at + 3], vy = from[at + 4], va = from[at + 5];
#pragma GCC unroll 4
    for (int32_t j = 0; j < Count; ++j) {
      const double w = weights[j];
      const double* r = rates[j] + at;
      const double* a = accelerations[j] + da;
      px += w * r[0];
      py += w * r[1];
      pa += w * r[2];
      vx += w * a[0];
      vy += w * a[1];
      va += w * a[2];
    }
    out[at] = px;
    out[at + 1] = py;
    out[at + 2] = pa;
    out[at + 3] = vx;
    out[at + 4] = vy;
    out[at + 5] = va;
  }
}

// Each stage's state is combined straight into the slot that keeps its
// rates (record by record, so a combination may overwrite a slot it reads):
// the evaluation then reads and writes that one slot.
void stepper::merson_step(int32_t& slot) {
  const int32_t s = slot;
  const int32_t result = slot_after(s, 2);
  const int32_t k1 = start_rates_slot(s), k_mid = slot_after(s, 4), k4 = slot_after(s, 5);
  const double h = step, t1 = time + h;
  const double half = h * 0.5, third = h * (1.0 / 3.0), sixth = h * (1.0 / 6.0),
               eighth = h * 0.125;

  evaluate_start(s, k1, start_contacts(), t1 - h);
  const int32_t s1[] = {k1};
  const double w1[] = {third};
  combine(k_mid, s, s1, w1);

  evaluate_stage(k_mid, t1 - 2.0 * third);
  const int32_t s2[] = {k1, k_mid};
  const double w2[] = {sixth, sixth};
  combine(k_mid, s, s2, w2);

  evaluate_stage(k_mid, t1 - 2.0 * third);
  const double w3[] = {eighth, 3.0 * eighth};
  combine(k4, s, s2, w3);

  evaluate_stage(k4, t1 - half);
  const int32_t s4[] = {k1, k_mid, k4};
  const double w4[] = {half, -3.0 * half, 4.0 * half};
  combine(k_mid, s, s4, w4);

  evaluate_stage(k_mid, t1);
  const double w5[] = {sixth, 4.0 * sixth, sixth};
  const int32_t s5[] = {k1, k4, k_mid};
  combine(result, s, s5, w5);

  double largest = 0.0, companion = 0.0;
  detect_contacts(result, current_contacts(), t1);
  measure_errors(h, &start_contacts(), current_contacts(), largest, companion);
  slot = result;
  // The last stage's state, against which the result's error is measured,
  // stays in its slot: the free bodies' records are as it was combined.
  if (settings().variable_step) {
    estimate_error(result, k_mid, largest, companion);
  } else {
    keep_deviation(largest, companion);
  }
}

bool stepper::accept_step() {
  const world_settings& s = settings();
  const double tol = s.integration_tolerance * 0.1;
  const bool ok = tol > step_error;
  if (deviation_threshold < s.constraint_tolerance) deviation_threshold = s.constraint_tolerance;
  if (violated_this_frame && deviation < s.constraint_tolerance) violated_this_frame = 0;
  bool accepted = ok;
  if (ok && !violated_this_frame) {
    accepted = 1.2 * deviation_threshold > deviation || step < 1e-8 * s.frame_step;
  }
  if (accepted) {
    const double exponent = first_order() ? 0.5 : 0.2;
    const double factor =
        step_error <= 0.0 ? 2.0 : std::fmin(0.9 * std::pow(tol / step_error, exponent), 2.0);
    next_step *= factor;
    deviation_threshold = deviation;
    return true;
  }
  host_->retire_contacts(current_contacts());
  next_step = step = step * 0.5;
  if (step < 1e-4 * s.integration_step && s.accuracy_warnings) raise_error(code_step_too_small);
  return false;
}

void stepper::keep_deviation(double largest, double companion) {
  deviation = std::fabs(largest);
  deviation_companion = companion;
}

bool stepper::impact_inside_step() {
  const world_settings& s = settings();
  const double entered = deviation - deviation_threshold;
  if (entered <= impact_depth_fraction * s.constraint_tolerance ||
      step <= min_impact_fraction * s.integration_step) {
    deviation_threshold = deviation;
    return false;
  }
  // The contact closes at its separation rate: back up by the time it took
  // to go that deep, by at least a tenth and at most seven eighths.
  const double inside = deviation_companion < 0.0 ? entered / -deviation_companion : step * 0.5;
  host_->retire_contacts(current_contacts());
  next_step = step = std::clamp(step - inside, step * 0.125, step * 0.9);
  return true;
}

void stepper::check_limits(int32_t slot, bool first) {
  if (first) post_warning(warning_demote);
  const world_settings& s = settings();
  if (!s.accuracy_warnings || s.variable_step) return;
  auto exceeds = [](const double* v, double radius, double limit) {
    return std::fabs(v[0]) > limit || std::fabs(v[1]) > limit ||
           std::fabs(v[2]) * radius > limit;
  };
  for (int32_t b = 0, bodies = host_->body_count(); b < bodies; ++b) {
    const double radius = host_->body_radius(b);
    if (exceeds(state_of(slot, b) + 3, radius, s.velocity_limit)) {
      post_warning(code_velocity, host_->body_id(b));
      return;
    }
    if (exceeds(derivative_of(slot, b), radius, s.acceleration_limit)) {
      post_warning(code_acceleration, host_->body_id(b));
      return;
    }
  }
}

// The frame loop and its phases.

void stepper::start(double t0) {
  current = 0;
  rates_slot = -1;
  // A run started or resumed takes its first evaluations in general.
  host_->from_records_possible = false;
  store_slot(0);
  release_contact_list(current_contacts());
  detect_contacts(0, current_contacts(), t0);
  double largest = 0.0, companion = 0.0;
  measure_errors(step, nullptr, current_contacts(), largest, companion);
  deviation_threshold = std::fabs(largest);
}

void stepper::evaluate(int32_t from, int32_t to, object_list& contacts, double t, bool first) {
  solve_at(from, to, contacts, t, first, false, false);
}

void stepper::evaluate_stage(int32_t slot, double t) {
  solve_at(slot, slot, start_contacts(), t, false, true, true);
}

void stepper::solve_at(int32_t from, int32_t to, object_list& contacts, double t, bool first,
                       bool held, bool from_records) {
  settings().hold_feedback = held ? 1 : 0;
  host_->set_time(t);
  // An evaluation that the host takes from its slot straight counts as an
  // evaluation as one that loads the slot does.
  next_evaluation();
  // The bodies moved by formulas leave their own states with their rates;
  // the others' records are those of slot from.
  if (to != from) std::copy_n(states[from], state_doubles(), states[to]);
  if (from_records && host_->from_records_possible &&
      host_->evaluate_from_records(contacts, t, states[to], derivatives[to])) {
    return;
  }
  host_->load_states(states[from]);
  host_->solve_forces(contacts, t, first);
  store_accelerations(to);
}

void stepper::evaluate_start(int32_t from, int32_t to, object_list& contacts, double t) {
  // Steps that land on frame times differ in their last bits.
  const bool carried = rates_slot == from && rates_time == time &&
                       std::fabs(rates_step - settings().current_step) <= same_step * rates_step;
  rates_slot = -1;
  if (!carried) {
    solve_at(from, to, contacts, t, true, false, true);
  } else if (to != from) {
    copy_slot(from, to);
  }
}

impact_outcome stepper::collision_phase(int32_t from, int32_t to, object_list& contacts) {
  // Nothing to resolve: the bodies stay as the last evaluation left them, and
  // the driven constraints' links are the only ones there are.
  if (!host_->impacts_possible(contacts, time == 0.0)) {
    return driven_constraints.count() == 0 ? impacts_none : impacts_zero;
  }
  load_slot(from);
  const impact_outcome outcome = host_->resolve_impacts(contacts, time == 0.0);
  if (outcome != impacts_resolved) return outcome;
  // Impulses of resting contacts are round-off: a state that they move by no
  // more than that stays where it is, with the rates evaluated for it.
  if (apply_impulses(to, 1.0) <= round_off_velocity) return impacts_zero;
  load_slot(to);
  return impacts_resolved;
}

void stepper::step_to(double previous_frame_time, double frame_time, bool assemble) {
  bool lands = choose_step(frame_time);
  if (assemble) {
    evaluate_frame_end(current_contacts(), previous_frame_time, true);
    return;
  }
  // A step that no longer moves the time on (below what the time can resolve,
  // or not a number) would repeat for ever.
  if (!(time + step > time)) raise_step_failure();
  host_->mark_new_contacts(start_contacts(), current_contacts());
  host_->retire_contacts(start_contacts());
  // The contacts just found start this step: the lists swap their roles, so
  // that the list the frame's end solved is the one this step solves.
  start_list_ = 1 - start_list_;

  // Impulses that are all 0 or round-off leave the state where it is: the
  // step starts from the slot that the frame's last evaluation filled.
  const impact_outcome impacts = collision_phase(current, slot_after(current, 5), start_contacts());
  if (impacts == impacts_resolved) current = slot_after(current, 5);
  if (impacts != impacts_none) host_->merge_contacts();
  violated_this_frame = violated_at_start;

  int32_t work = current;
  for (;;) {
    post_warning(warning_save);
    report_progress(previous_frame_time, time, frame_time);
    work = current;
    take_step(work);
    if (settings().variable_step ? accept_step() : !impact_inside_step()) break;
    lands = false;
    post_warning(warning_restore);
  }
  check_limits(start_rates_slot(current), previous_frame_time == 0.0);
  current = work;
  time = lands ? frame_time : time + step;
  if (time == frame_time) {
    // The contacts found at the step's end start from the forces just solved.
    host_->mark_new_contacts(start_contacts(), current_contacts());
    evaluate_frame_end(current_contacts(), frame_time, false);
  }
}

void stepper::evaluate_frame_end(object_list& contacts, double t, bool first) {
  // The next frame's first step starts from this state at this time: the
  // evaluation takes that step's size, and when nothing moves the state
  // first, its rates are that step's first stage's.
  settings().current_step = plan_step(t + settings().frame_step).step;
  evaluate(current, current, contacts, t, first);
  if (host_->evaluation_repeatable()) {
    rates_slot = current;
    rates_time = time;
    rates_step = settings().current_step;
  }
}

}  // namespace qleng
