#include "dynamics/world.h"

#include <algorithm>
#include <cmath>

#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_progress.h"
#include "base/engine_warning.h"
#include "base/type_codes.h"
#include "dynamics/world_query_answers.h"
#include "formula/formula_system.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/engine_registry.h"
#include "objects/world_reader.h"

namespace qleng {

namespace {
// A frame that needs more integration steps than this is refused: its steps
// are far below the frame step (or the frame step is absurdly large).
constexpr int32_t max_steps_per_frame = 100000;
constexpr int32_t built_reserve = 55000;
constexpr int32_t released_reserve = 25000;
}  // namespace

world::~world() {
  if (model != nullptr) {
    release_run();
    model->destroy(true);
  }
  free_reserve();
}

void world::construct_model() {
  prepared = stepper_started = settings_derived = restore_needed = 0;
  the_stepper = nullptr;
  world_model* built = alloc_object<world_model>();
  model = built;
  built->queries = this;
  set_current_model(built);
  built->reset();
  make_reserve(built_reserve);
  contacts.reset();
  built->unlock();
  set_current_model(nullptr);
}

namespace {

bool finite_state(const body_state& s) {
  return std::isfinite(s.pose.x) && std::isfinite(s.pose.y) && std::isfinite(s.pose.angle) &&
         std::isfinite(s.velocity.x) && std::isfinite(s.velocity.y) && std::isfinite(s.velocity.angle);
}

}  // namespace

// A body whose pose or velocity is no longer finite ends the run: such a
// state is never written to the history as numbers.
void world::check_finite_states() {
  const object_list& bodies = the_model().bodies;
  for (int32_t i = 0, n = bodies.count(); i < n; ++i) {
    body_base& b = *bodies.at<body_base>(i);
    if (!finite_state(b.state())) raise_step_failure(b.id);
  }
}

void world::check_finite_parameters() {
  world_model& m = the_model();
  for (int32_t i = 0; i < m.bodies.count(); ++i) {
    body_base& b = *m.bodies.at<body_base>(i);
    for (formula_value* f : {&b.mass_value, &b.moment_of_inertia, &b.static_friction,
                             &b.kinetic_friction, &b.elasticity}) {
      if (!std::isfinite(f->value())) raise_error(code_bad_real, b.id);
    }
  }
}

void world::world_query(world_query_id query, const world_query_args& args, double out[3]) {
  answer_world_query(*this, query, args, out);
}

void world::clear() {
  release_run();
  the_model().free_all();
  make_reserve(built_reserve);
}

void world::read(const char* text, int32_t length) {
  release_run();
  free_reserve();
  world_model& m = the_model();
  m.lock();
  set_current_model(&m);
  guarded_pass_on(
      [&] {
        read_world_text(text, length, m.read_objects, m.settings);
        m.add_read_objects();
        m.publish_warning_switches();
      },
      [&] {
        m.unlock();
        make_reserve(released_reserve);
      });
  m.unlock();
  make_reserve(released_reserve);
}

// Run state.

void world::undo_run_state() {
  world_model& m = the_model();
  if (m.prepared) m.unprepare_run();
  collisions.release();
  contacts.release();
  solver.release();
  storage.free();
  engagements_.free();
  switching_drives_ = false;
  valued_constraints_.free();
  valued_forces_.release();
  restituting_drives_.free();
  drives_ask_[0] = drives_ask_[1] = -1;
  free_stepper();
}

void world::reset_run() {
  world_model& m = the_model();
  if (!prepared) {
    free_reserve();
    guarded_pass_on(
        [&] {
          m.lock();
          set_current_model(&m);
          m.prepare_run();
          the_formula_system()->bind_model(m);
          contacts.build(m);
          collisions.prepare(m);
          solver.statistics = &statistics;
          solver.ensure_capacity(m.body_count + 1);
          storage.size_for(m.body_count + 1);
          create_stepper();
        },
        [&] {
          undo_run_state();
          m.unlock();
          make_reserve(released_reserve);
          set_current_model(&m);
        });
    prepared = 1;
    stepper_started = settings_derived = 0;
  }
  set_current_model(&m);
}

void world::release_run() {
  if (prepared) {
    undo_run_state();
    active_list.free();
    group_list.free();
    islands_listed_ = false;
    prepared = 0;
    the_model().unlock();
    make_reserve(released_reserve);
  }
  restore_needed = 1;
}

void world::create_stepper() {
  the_stepper = static_cast<stepper*>(new_engine_object(stepper::code));
  the_stepper->bind(*this, storage);
  object_list& constraints = the_model().constraints;
  for (int32_t i = 0; i < constraints.count(); ++i) {
    constraint& c = *constraints.at<constraint>(i);
    if (c.drive_count == 0) continue;
    for (int32_t d = 0; d < c.drive_count; ++d) {
      if (c.drives[d]->kind != drive_value) continue;
      valued_constraints_.append(&c);
      break;
    }
    for (int32_t d = 0; d < c.drive_count; ++d) {
      if (c.drives[d]->kind == drive_position || c.drives[d]->kind == drive_velocity) {
        restituting_drives_.append(c.drives[d]);
      }
    }
    contacts.attach(c);
    if (c.classify(0, 2, false) <= 0) continue;
    the_stepper->driven_constraints.append(&c);
    engagement e{0, 0};
    for (int32_t d = 0; d < c.drive_count; ++d) {
      if (c.drives[d]->is_limit() && !c.drives[d]->contact) e.switching = 1;
    }
    engagements_.append(&e);
    if (e.switching) switching_drives_ = true;
  }
}

void world::free_stepper() {
  if (the_stepper == nullptr) return;
  release_engine_object(the_stepper);
  the_stepper = nullptr;
}

// History.

void world::load_history(void* history) {
  reset_run();
  clear_run_counters();
  restore_from_history(history, history_size_unknown);
}

void world::restore_from_history(void* history, int32_t bytes) {
  world_model& m = the_model();
  const int32_t stored = history_restore_bodies(cursor, history, bytes, m);
  stepper_started = 0;
  the_stepper->time = stored == 0 ? 0.0 : m.settings.frame_step * (stored - 1);
}

void world::clear_run_counters() {
  post_warning(warning_end_frame, 0);
  statistics.tries = statistics.steps = statistics.total_steps = 0;
  statistics.solves = statistics.total_solves = 0;
  statistics.smallest_step = statistics.largest_step = 0.0;
}

void world::start_frame_statistics() {
  statistics.steps = statistics.solves = 0;
  statistics.smallest_step = 1e200;
  statistics.largest_step = statistics.integration_error = 0.0;
  statistics.constraint_error = statistics.contact_error = 0.0;
}

// Frames.

void world::run_next_frame(const void* inputs, void* history, int32_t history_bytes) {
  world_model& m = the_model();
  m.inputs = inputs;
  if (restore_needed) {
    restore_from_history(history, history_bytes);
    restore_needed = 0;
  }
  guarded(
      [&] {
        const int32_t n = history_prepare_frame(cursor, history, history_bytes);
        compute_frame(n);
        history_count_frame(cursor);
      },
      [&] {
        // A full history is not a failed frame: a larger buffer continues.
        if (raise_error(raise_query) != code_history_full) restore_needed = 1;
        pass_on_failure();
      });
}

void world::compute_frame(int32_t n) {
  world_model& m = the_model();
  if (n == 0) {
    post_warning(warning_clear);
    raise_error(raise_rearm);
  }
  if (!settings_derived) {
    m.settings.derive();
    settings_derived = 1;
  }
  if (n == 0) {
    m.reset_states();
    check_finite_parameters();
    clear_run_counters();
  }
  const double step = m.settings.frame_step;
  previous_frame_time = n == 0 ? 0.0 : step * static_cast<double>(n - 1);
  frame_time = step * static_cast<double>(n);
  if (!stepper_started) {
    the_stepper->start(previous_frame_time);
    stepper_started = 1;
  }
  start_frame_statistics();
  guarded_pass_on(
      [&] {
        if (n == 0) {
          the_stepper->step_to(0.0, 0.0, true);
        } else {
          for (int32_t steps = 0; the_stepper->time < frame_time; ++steps) {
            if (steps == max_steps_per_frame) raise_step_failure();
            the_stepper->step_to(previous_frame_time, frame_time, false);
          }
        }
        check_finite_states();
        for (int32_t i = 0; i < m.bodies.count(); ++i) m.bodies.at<body_base>(i)->begin_step();
        history_write_objects(cursor, m.bodies);
        history_write_objects(cursor, m.points);
        m.set_time(frame_time);
        history_write_objects(cursor, m.variable_lists);
      },
      [&] { stepper_started = 0; });
}

// Contact and solve phases.

object_list& world::prepare_contact_phase(object_list& entries) {
  // The entries stay attached until a solve is given other ones: the
  // evaluations of one step solve the same contacts.
  if (!contacts.attached(entries)) contacts.attach_contacts(entries);
  const bool linked = the_stepper->driven_constraints.count() != 0 || entries.count() != 0;
  const object_list& bodies = the_model().bodies;
  // Lists that hold the islands of the last pass stay as they are while
  // those islands stand.
  if (!(linked && islands_listed_ && contacts.islands_stand(bodies))) {
    islands_listed_ = false;
    ++links_version_;
    active_list.truncate(0);
    group_list.truncate(0);
    if (linked) contacts.collect_islands(bodies, group_list, active_list, true);
    active_list.append(nullptr);
    if (!linked) return active_list;
    group_list.append(nullptr);
    islands_listed_ = true;
  }
  if (contacts.version() != listed_links_) {
    listed_links_ = contacts.version();
    ++links_version_;
  }
  return active_list;
}

void world::solve_phase(object_list& links, int32_t mode, bool at_start, bool warn) {
  count_phase();
  solver.solve(links, links_version_, contacts, mode, at_start, warn);
}

void world::count_phase() {
  ++statistics.steps;
  ++statistics.total_steps;
}

void world::apply_link_results(object_list& links, int32_t mode) { solver.apply_solved(links, mode); }

void world::solve_forces(object_list& entries, double t, bool first) {
  valued_forces_.apply(valued_constraints_);
  const bool standing = from_records_possible && pins_may_stand(entries, t);
  object_list& links = prepare_contact_phase(entries);
  // While evaluations may be taken from the records, their island is solved
  // again as it stands from the loaded bodies, without the walk of the
  // islands; what the last solve found for them stays.
  if (standing && links.at(0) != nullptr && solver.solve_loaded_pins(links_version_, contacts)) {
    count_phase();
    return;
  }
  if (links.at(0) != nullptr) {
    solve_phase(links, solve_forces_mode, t == 0.0, first);
    apply_link_results(links, solve_forces_mode);
  }
  from_records_possible = solver.held_pins_ready() && take_held_bodies();
}

// What an evaluation from the records reads of the bodies is what a force
// solve reads of them, the same for every state while the run has no
// formulas: the bodies free and plain, the inverses of their mass and
// moment, and their constant forces and the accelerations these give (a new
// state's forces are none, the constant ones are added to them).
bool world::take_held_bodies() {
  if (!valued_forces_.sums_alone()) return false;
  const object_list& bodies = the_model().bodies;
  const int32_t n = bodies.count();
  held_constant_.assign(static_cast<size_t>(n), vec3{0, 0, 0});
  held_inverses_.resize(static_cast<size_t>(n));
  held_accelerations_.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    body_base& b = *bodies.at<body_base>(i);
    if (!b.plain_free() || !b.takes_forces) return false;
    const double mass = b.mass_value.value(), moment = b.moment_of_inertia.value();
    if (!(mass > 0 && moment > 0)) return false;
    held_inverses_[i] = {b.inverse_of_mass_.of(mass), b.inverse_of_moment_.of(moment)};
  }
  bool listed = true;
  valued_forces_.for_each_sum([&](body_base& b, const vec3& sum) {
    const int32_t i = b.list_index;
    if (!b.takes_forces) return;
    if (i < 0 || i >= n || bodies.at<body_base>(i) != &b) {
      listed = false;
      return;
    }
    vec3& into = held_constant_[static_cast<size_t>(i)];
    into = {into.x + sum.x, into.y + sum.y, into.angle + sum.angle};
  });
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    held_accelerations_[i] = held_acceleration(held_constant_[i], i);
  }
  return listed;
}

// The joints' right sides at the run's start are the general path's.
bool world::pins_may_stand(const object_list& entries, double t) {
  return the_model().formulas.count() == 0 && entries.count() == 0 && valued_forces_.sums_alone() && t != 0.0;
}

inline vec3 world::held_acceleration(const vec3& force, size_t i) const {
  return body_base::accelerated(force, held_inverses_[i].first, held_inverses_[i].second);
}

// The joints' solved forces are added to the constant ones, and each
// acceleration is the body's forces times the inverses of its mass and
// moment, as the bodies would take them.
bool world::evaluate_from_records(object_list& entries, double t, const double* states, double* derivatives) {
  // The stepper asks only while the last force solve left evaluations from
  // the records possible; solve_held_pins tests that its island stands.
  if (!pins_may_stand(entries, t)) return false;
  held_forces_ = held_constant_;
  object_list& links = prepare_contact_phase(entries);
  if (links.at(0) == nullptr ||
      !solver.solve_held_pins(links_version_, contacts, states, held_accelerations_.data(), held_forces_.data())) {
    return false;
  }
  count_phase();
  for (size_t i = 0; i < held_forces_.size(); ++i, derivatives += derivative_record) {
    const vec3 a = held_acceleration(held_forces_[i], i);
    derivatives[0] = a.x;
    derivatives[1] = a.y;
    derivatives[2] = a.angle;
  }
  return true;
}

bool world::evaluation_repeatable() { return the_model().formulas.count() == 0 && !solver.met_singular; }

// Without formulas, what the restitution factors read (the drives' targets
// and kinds, the elasticities, the settings) stays as it is for the run: the
// answer for each phase kind is kept once found.
bool world::drives_ask_impulses(bool at_start) {
  int32_t& kept = drives_ask_[at_start ? 1 : 0];
  if (kept >= 0) return kept != 0;
  bool asks = false;
  for (int32_t i = 0; i < restituting_drives_.count() && !asks; ++i) {
    asks = restituting_drives_.at<drive>(i)->restitution_factor(at_start ? 1 : 0) != 0.0;
  }
  if (the_model().formulas.count() == 0) kept = asks ? 1 : 0;
  return asks;
}

namespace {

// An impact's velocity change that would move its contact by less than this
// part of the constraint tolerance within one step is no impact: closed
// contacts ask for their stabilised separation rates (1e-11 to 1e-7 m/s
// while a stack or a pile settles), which the impulse sweeps cannot settle
// (a resting pile's rows are redundant: 100 sweeps take a few 1e-8 m/s down
// by a factor of four) and which move a contact by far less than the force
// solve's feedback holds it to.
constexpr double negligible_impact = 1e-8;

double smallest_impact(const world_settings& s) {
  return std::fmax(round_off_velocity, negligible_impact * s.constraint_tolerance / s.integration_step);
}

}  // namespace

// A friction impulse is bounded by the normal impulses, so only the other
// classes are asked. The levels are a constraint's, shared by its drives.
bool world::links_ask_impulses(object_list& links, bool at_start) {
  solver.plan_islands(links, links_version_);
  const double smallest = smallest_impact(settings());
  const bool variable_step = settings().variable_step != 0;
  bool asks = false;
  const constraint* levels_of = nullptr;
  pair_levels levels;
  solver.for_each_planned_variable(variable_other_sign, [&](drive& d) {
    if (asks) return;
    constraint& c = *d.owner;
    if (levels_of != &c) levels = c.summed_levels(solve_impulses_mode);
    levels_of = &c;
    double companion = 1.0;
    const double b = d.impulse_side(levels, variable_step, at_start ? 1 : 0, companion);
    const double wanted = d.sub_kind == variable_equality ? std::fabs(b)
                          : d.sub_kind == variable_other_sign ? -b
                                                              : b;
    asks = !(wanted <= smallest);
  });
  return asks;
}

void world::clear_impulses() {
  solver.for_each_planned_variable(variable_friction, [](drive& d) { d.store_result(solve_impulses_mode, 0.0); });
}

impact_outcome world::resolve_impacts(object_list& entries, bool at_start) {
  object_list& links = prepare_contact_phase(entries);
  if (links.at(0) == nullptr) return impacts_none;
  // Impulses that are all 0 give no body anything: there is nothing to apply.
  if (!links_ask_impulses(links, at_start)) {
    clear_impulses();
    return impacts_zero;
  }
  solve_phase(links, solve_impulses_mode, at_start, false);
  apply_link_results(links, solve_impulses_mode);
  return impacts_resolved;
}

void world::find_contacts(object_list& found) { collisions.find_contacts(the_model(), found); }

// Only the bodies of collision groups touch.
bool world::detection_reads_state() {
  return the_model().collision_groups.count() > 0 || switching_drives_;
}

bool world::impacts_possible(object_list& entries, bool at_start) {
  return entries.count() > 0 || drives_ask_impulses(at_start);
}

// The contacts a step is done with are made again by the next detection, so
// that a steady contact set takes and gives back nothing.
void world::retire_contacts(object_list& contacts) { collisions.keep_contacts(contacts); }

// An entry of current that is the same contact as one of previous is not
// new: its drives take that contact's solved forces and last impulses, from
// which the force solver starts. Both lists come from the same pair search, so
// a match is looked for from the position after the last one found; an entry
// that holds both already takes nothing and is passed over. Then records
// which switching limit drives are engaged, so that the step sees one engage.
void world::mark_new_contacts(object_list& previous, object_list& current) {
  // Lists matched already, with no entry changed since, have nothing more to
  // take: every entry took what its match holds (the frame's end marks the
  // lists that the next step starts by marking).
  if (previous.stamp() != matched_previous_ || current.stamp() != matched_current_) {
    take_from_matches(previous, current);
    matched_previous_ = previous.stamp();
    matched_current_ = current.stamp();
  }
  if (!switching_drives_) return;
  object_list& driven = the_stepper->driven_constraints;
  for (int32_t k = 0; k < driven.count(); ++k) {
    engagement e = engagements_.value<engagement>(k);
    if (!e.switching) continue;
    e.engaged_before = driven.at<constraint>(k)->has_engaged_limit_drive() ? 1 : 0;
    engagements_.set(k, &e);
  }
}

namespace {

// Whether every drive holds a solved force and an impulse already (then
// none is taken).
bool drives_solved(const constraint& c) {
  for (int32_t k = 0; k < c.drive_count; ++k)
    if (!c.drives[k]->solved || c.drives[k]->impulse == 0.0) return false;
  return true;
}

// The solved forces and the last impulses of the same contact's drives (by
// position, of the same sub-kind) into drives of `to` that hold none yet.
// Inline with the match: every detection's entries take them.
void carry_solved_forces(constraint& to, const constraint& from) {
  // The count read once: what the loop stores cannot change it.
  const int32_t drives = std::min(to.drive_count, from.drive_count);
  for (int32_t k = 0; k < drives; ++k) {
    drive& mine = *to.drives[k];
    const drive& theirs = *from.drives[k];
    if (mine.sub_kind != theirs.sub_kind) continue;
    if (mine.impulse == 0.0) mine.impulse = theirs.impulse;
    if (mine.solved || !theirs.solved) continue;
    mine.force = theirs.force;
    mine.solved = 1;
  }
}

}  // namespace

void world::take_from_matches(const object_list& previous, object_list& current) {
  const int32_t n = previous.count();
  auto after = [n](int32_t at) { return at + 1 < n ? at + 1 : 0; };
  int32_t next = 0;
  for (int32_t i = 0; i < current.count(); ++i) {
    auto& entry = *current.at<constraint>(i);
    if (drives_solved(entry)) continue;
    for (int32_t tried = 0, at = next; tried < n; ++tried, at = after(at)) {
      auto& candidate = *previous.at<constraint>(at);
      if (!entry.same_first_points(candidate)) continue;
      carry_solved_forces(entry, candidate);
      next = after(at);
      break;
    }
  }
}

void world::drive_limits(void* entry, double h, double& deviation, double& companion) {
  static_cast<constraint*>(entry)->drive_limits(h, deviation, companion);
}

double world::limit_deviation(void* entry) { return static_cast<constraint*>(entry)->limit_deviation(); }

void world::attached_ids(void* entry, int32_t& first, int32_t& second) {
  body_base *a, *b;
  static_cast<constraint*>(entry)->points_of(0, a, b);
  first = a->id;
  second = b->id;
}

void world::engaged_deviations(double h, double& largest, double& companion) {
  if (!switching_drives_) return;
  object_list& driven = the_stepper->driven_constraints;
  for (int32_t k = 0; k < driven.count(); ++k) {
    const engagement e = engagements_.value<engagement>(k);
    constraint& c = *driven.at<constraint>(k);
    if (!e.switching || e.engaged_before || !c.has_engaged_limit_drive()) continue;
    double d = 0.0, with = 0.0;
    c.drive_limits(h, d, with);
    if (d > largest) {
      largest = d;
      companion = with;
    }
  }
}

// Contact lookups.

double world::contact_count_of(int32_t id) {
  model_object* body = the_model().object_by_id(id);
  if (the_stepper == nullptr || body == nullptr) return 0.0;
  double count = 0.0;
  object_list& entries = the_stepper->start_contacts();
  for (int32_t i = 0; i < entries.count(); ++i) {
    constraint& c = *entries.at<constraint>(i);
    body_base *a, *b;
    c.points_of(0, a, b);
    if (c.type_code() == object_type::contact && (a == body || b == body)) count += 1.0;
  }
  return count;
}

vec2 world::contact_force_on(int32_t id, int32_t k, int32_t kind) {
  auto* body = static_cast<body_base*>(the_model().object_by_id(id));
  if (body == nullptr) return {0.0, 0.0};
  if (kind == 3) return body->contact_force(0, k);
  if (the_stepper == nullptr) return {0.0, 0.0};
  object_list& entries = the_stepper->start_contacts();
  int32_t seen = 0;
  for (int32_t i = 0; i < entries.count(); ++i) {
    constraint& c = *entries.at<constraint>(i);
    body_base *a, *b;
    c.points_of(0, a, b);
    if (c.type_code() != object_type::contact || (a != body && b != body)) continue;
    if (++seen != k) continue;
    const int32_t flip = a == body ? 0 : 1;
    if (kind == 0) return c.contact_point();
    return kind == 1 ? c.normal_force(flip) : c.friction_force(flip);
  }
  return {0.0, 0.0};
}

vec2 world::contact_force_between(int32_t first, int32_t second, int32_t kind) {
  world_model& m = the_model();
  auto* p = static_cast<body_base*>(m.object_by_id(first));
  auto* q = static_cast<body_base*>(m.object_by_id(second));
  if (p == nullptr || q == nullptr) return {0.0, 0.0};
  if (kind == 3) {
    const vec2 from_p = p->contact_force(static_cast<int16_t>(second), 0);
    const vec2 from_q = q->contact_force(static_cast<int16_t>(first), 0);
    if (std::hypot(from_p.x, from_p.y) > std::hypot(from_q.x, from_q.y)) return from_p;
    return {-from_q.x, -from_q.y};
  }
  vec2 sum{0.0, 0.0};
  if (the_stepper == nullptr) return sum;
  object_list& entries = the_stepper->start_contacts();
  for (int32_t i = 0; i < entries.count(); ++i) {
    constraint& c = *entries.at<constraint>(i);
    body_base *a, *b;
    c.points_of(0, a, b);
    if (c.type_code() != object_type::contact || !((a == p && b == q) || (a == q && b == p)))
      continue;
    const int32_t flip = a == p ? 0 : 1;
    const vec2 f = kind == 1 ? c.normal_force(flip) : c.friction_force(flip);
    sum.x += f.x;
    sum.y += f.y;
  }
  return sum;
}

// The stepper's view of the bodies.

body_base& world::body_at(int32_t i) { return *the_model().bodies.at<body_base>(i); }

world_settings& world::settings() { return the_model().settings; }

int32_t world::body_count() { return the_model().bodies.count(); }

int32_t world::body_id(int32_t i) { return body_at(i).id; }

int32_t world::motion_mode(int32_t i) { return body_at(i).root()->motion_mode; }

double world::body_radius(int32_t i) { return body_at(i).radius; }

namespace {

void put_centre_state(body_base& b, double* record) {
  const body_state& s = b.centre_state();
  const double values[6] = {s.pose.x, s.pose.y, s.pose.angle,
                            s.velocity.x, s.velocity.y, s.velocity.angle};
  for (int32_t k = 0; k < 6; ++k) record[k] = values[k];
}

}  // namespace

// Body i of the list has record i: the reader numbers the bodies' list
// indices in list order. Without formulas, what is derived from the states
// follows from them alone: a state loaded again (the frame's end after its
// detection, the next step's impacts after that) keeps it.
void world::load_states(const double* states) {
  const object_list& bodies = the_model().bodies;
  const bool keep_held = the_model().formulas.count() == 0;
  for (int32_t i = 0, n = bodies.count(); i < n; ++i, states += state_record) {
    bodies.at<body_base>(i)->set_state(
        body_state{{states[0], states[1], states[2]}, {states[3], states[4], states[5]}}, keep_held);
  }
}

void world::store_states(double* states) {
  const object_list& bodies = the_model().bodies;
  for (int32_t i = 0, n = bodies.count(); i < n; ++i, states += state_record) {
    put_centre_state(*bodies.at<body_base>(i), states);
  }
}

void world::store_rates(double* states, double* derivatives) {
  const object_list& bodies = the_model().bodies;
  for (int32_t i = 0, n = bodies.count(); i < n;
       ++i, states += state_record, derivatives += derivative_record) {
    body_base& b = *bodies.at<body_base>(i);
    const vec3& a = b.acceleration();
    derivatives[0] = a.x;
    derivatives[1] = a.y;
    derivatives[2] = a.angle;
    const int32_t mode = b.root()->motion_mode;
    if (mode == 1) put_centre_state(b, states);
    if (mode == 2) {
      const vec3& v = b.velocity();
      states[3] = v.x;
      states[4] = v.y;
      states[5] = v.angle;
    }
  }
}

void world::merge_contacts() {
  const object_list& bodies = the_model().bodies;
  for (int32_t i = 0, n = bodies.count(); i < n; ++i) bodies.at<body_base>(i)->merge_contacts();
}

void world::set_time(double t) { the_model().set_time(t); }

// Reserve.

void world::make_reserve(int32_t bytes) {
  free_reserve();
  reserve_block = try_alloc_block(bytes);
  if (reserve_block == nullptr) reserve_block = try_alloc_block(bytes / 2);
}

void world::free_reserve() {
  free_block(reserve_block);
  reserve_block = nullptr;
}

}  // namespace qleng
