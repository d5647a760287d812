/*
 * Implements constraints and contacts between bodies in one class, the contact flag telling them
 * apart. A constraint is read from a record, then linked to its reference body, group and points,
 * its drives checked and a numeric kind chosen from their kinds and components. A contact is built
 * by reset with the contact code, which allocates internal points and a normal and a friction
 * drive, then placed by setup_contact according to the contact type. The solver asks for engaged
 * drives, cached in engaged_ per epochs.state; forces come from the drives' results turned into
 * world terms by a point pair.
 */
#include "objects/constraint.h"

#include <cmath>
#include <cstdint>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/type_codes.h"
#include "formula/formula_levels.h"
#include "math/vec2_ops.h"
#include "objects/body_base.h"
#include "objects/body_outline.h"
#include "objects/drive.h"
#include "objects/engine_registry.h"
#include "objects/force_group.h"
#include "objects/point.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

// One factory serves both type codes; reset later decides whether the object is a contact.
model_object* make_constraint() { return new constraint(); }
object_maker_registration constraint_maker{object_type::constraint, &make_constraint,
                                           described_code};
object_maker_registration contact_maker{object_type::contact, &make_constraint, described_code};

vec3 plus(const vec3& a, const vec3& b) { return {a.x + b.x, a.y + b.y, a.angle + b.angle}; }
vec3 negated(const vec3& a) { return {-a.x, -a.y, -a.angle}; }

// True only for a stored constant of zero, never for a formula.
bool constant_zero(const formula_value& f) { return !holds_formula(f) && f.stored_value() == 0; }

bool offsets_hold_formulas(const point& p) {
  return holds_formula(p.offset_x) || holds_formula(p.offset_y) || holds_formula(p.offset_angle);
}

// Sets the world model's pair objects for formulas evaluated meanwhile: the
// body a force acts on is "self" (the pair's second member), the body it
// comes from "other".
struct pair_objects_scope {
  // Sets the pair objects for the scope's lifetime and clears both on destruction, on every exit
  // path.
  explicit pair_objects_scope(model_object* first, model_object* second) {
    current_model()->self_object = second;
    current_model()->other_object = first;
  }
  ~pair_objects_scope() {
    current_model()->self_object = nullptr;
    current_model()->other_object = nullptr;
  }
};

body_base* ground_of(world_model& model) { return static_cast<body_base*>(model.ground); }

// A pair of a group that names no own body for it has the ground in its place.
void group_members(force_group& g, int32_t i, body_base*& a, body_base*& b) {
  model_object *first, *second;
  g.pair_members(i, first, second);
  body_base* ground = ground_of(*current_model());
  a = first ? static_cast<body_base*>(first) : ground;
  b = second ? static_cast<body_base*>(second) : ground;
}

// The frame that takes world positions into the body's own.
frame to_body_of(body_base* body) {
  frame inverse;
  frame_inverse(inverse, body->reference_frame());
  return inverse;
}

// The world positions of the ends of edge i of a polygon body; a curved body
// gives the two points its outline keeps for the contact.
void edge_ends(body_base* owner, int32_t i, vec2 ends[2]) {
  auto* poly = static_cast<body*>(owner);
  if (poly->curved && poly->outline) {
    const segment& kept = poly->outline->contact;
    ends[0] = {kept.p[0], kept.p[1]};
    ends[1] = {kept.q[0], kept.q[1]};
    return;
  }
  int32_t n = owner->vertex_count();
  if (n <= 0) {
    ends[0] = ends[1] = vec2{owner->pose().x, owner->pose().y};
    return;
  }
  // The edge index wraps: i = -1 with n = 4 gives edge 3, ending at vertex 0.
  const int32_t first = ((i % n) + n) % n;
  ends[0] = poly->world_vertex(first);
  ends[1] = poly->world_vertex(first + 1 < n ? first + 1 : 0);
}

}  // namespace

constraint::constraint() = default;
// Pair 0 is normally embedded_pair, a member, so only pairs from 1 on are destroyed.
constraint::~constraint() {
  for (drive* d : drives)
    if (d) d->destroy(true);
  for (int32_t i = 1; i < pair_count; ++i)
    if (pairs[i] != &embedded_pair) pairs[i]->destroy(true);
  for (point* p : internal)
    if (p) p->destroy(true);
}

// The base locks first, then each drive; unlock releases the drives before the base.
void constraint::lock() {
  model_object::lock();
  for (drive* d : drives)
    if (d) d->lock();
}

engine_object* constraint::unlock() {
  for (drive* d : drives)
    if (d) d->unlock();
  return model_object::unlock();
}

int32_t constraint::type_code() const {
  return contact ? object_type::contact : object_type::constraint;
}
int32_t constraint::family_code() const { return object_type::constraint; }

// Fields are read in fixed record order; skipped tokens and the unnamed integer are read only to
// advance.
int32_t constraint::read(token_reader& in) {
  release_drives_from(0);  // a contact's own, when the record is a 1302
  in.read_field_head();
  att.reference = in.read_integer();
  in.skip_token();
  in.read_formula_field(att.angle_offset);
  in.read_formula_field(active);
  in.read_integer();
  group_id = in.read_integer();
  in.skip_token();
  in.read_formula_field(elasticity);
  for (int i = 0; i < 4; ++i) in.skip_token();
  int32_t n = in.read_integer();
  // A count above max_links is refused before any id is stored.
  if (n > max_links) {
    in.record_error(code_too_many_links);
    return 0;
  }
  if (!in.check_count(n, 2)) return 0;
  point_id_count = n;
  for (int32_t i = 0; i < n; ++i) point_ids[i] = in.read_integer();
  n = in.read_integer();
  if (n > max_links) {
    in.record_error(code_too_many_links);
    return 0;
  }
  if (!in.check_count(n, 8)) return 0;
  // drive_count rises as each drive is created, so a later release reaches every drive created so
  // far.
  for (int32_t i = 0; i < n; ++i) {
    drives[i] = static_cast<drive*>(new_engine_object(object_type::drive));
    drive_count = i + 1;
    drives[i]->read(in);
  }
  int32_t result = model_object::read(in);
  // A single-point record keeps no drives if any is of kind drive_position or higher, and accept
  // then refuses it; otherwise its point moves to slot 1 and slot 0 holds id 0.
  if (point_id_count == 1) {
    bool moves = false;
    for (int32_t i = 0; i < drive_count; ++i) moves = moves || drives[i]->kind >= drive_position;
    if (moves) {
      release_drives_from(0);
    } else {
      point_ids[1] = point_ids[0];
      point_ids[0] = 0;
      point_id_count = 2;
    }
  }
  return result;
}

// 1 only while at least one drive remains.
int32_t constraint::accept() { return drive_count >= 1 ? 1 : 0; }

void constraint::register_formulas(world_model& model) {
  model.register_formula(&active);
  // The cache mode is set undecided before the angle offset is registered.
  att.cache_mode = cache_undecided;
  model.register_formula(&att.angle_offset);
  model.register_formula(&elasticity);
  for (int32_t i = 0; i < drive_count; ++i) drives[i]->register_formulas(model);
  model_object::register_formulas(model);
}

// Every drive held from first on, a contact's set-aside friction drive too.
void constraint::release_drives_from(int32_t first) {
  // The cached engaged list may hold drives about to be released.
  engaged_.forget();
  for (int32_t i = first; i < max_links; ++i) {
    if (drives[i]) release_engine_object(drives[i]);
    drives[i] = nullptr;
  }
  if (drive_count > first) drive_count = first;
}

// Only the count drops, so drive 1 stays allocated and release_drives_from, which scans all
// max_links slots, still frees it.
void constraint::set_aside_friction_drive() {
  engaged_.forget();
  if (drive_count > 1) drive_count = 1;
}

void constraint::link() {
  world_model* model = current_model();
  int32_t r = att.reference;
  // Line, spline and gear references name no body to look up.
  if (r != reference_line && r != reference_spline && r != reference_gear) {
    att.body = static_cast<body_base*>(model->find_object(object_type::body, r));
    if (!att.body) raise_error(code_constraint_body, id);
  }
  if (group_id > 0) {
    group = static_cast<force_group*>(model->find_object(object_type::force_group, group_id));
    if (!group) raise_error(code_constraint_body, id);
  }
  // Records come in any order: a point read after its constraint (the
  // program writes a gear's contact points after the gear) is not linked yet,
  // and its body decides the first free pair and whether a weld fits.
  for (int32_t i = 0; i < point_id_count; ++i) {
    points[i] = static_cast<point*>(model->find_object(object_type::point, point_ids[i]));
    if (!points[i]) raise_error(code_constraint_points, id);
    points[i]->resolve_body();
  }
  // Recomputed from the drives: any limit drive makes the constraint one-sided.
  one_sided = 0;
  for (int32_t i = 0; i < drive_count; ++i) {
    drive* d = drives[i];
    // Each drive's kind, sub_kind and component must lie in their ranges before it is owned.
    if (d->kind < drive_value || d->kind > drive_acceleration || d->sub_kind < drive_equal ||
        d->sub_kind > drive_unsolved || d->component < component_first || d->component > component_angle)
      raise_error(code_constraint_kind, id);
    d->set_owner(this);
    if (d->is_limit()) one_sided = 1;
  }
  // A grouped constraint takes its pairs from the group when queried, so it builds none here.
  if (!group) make_pairs();
  kind = classify_kind();
  // Welding follows classification because kind 25 comes only from weld_fits.
  if (kind == 25) body_base::weld(points[0]->body_id, points[1]->body_id, *points[0], *points[1]);
  model_object::link();
}

// Consecutive points form pairs: three points give pairs (0,1) and (1,2), pair 0 being
// embedded_pair. first_free_pair is the first pair with a point on a body whose id is positive and
// whose root has motion_mode 0, or -1 if none.
void constraint::make_pairs() {
  release_extra_pairs();
  first_free_pair = -1;
  pair_count = 0;
  for (int32_t i = 0; i + 1 < point_id_count; ++i) {
    point_pair* p = i == 0 ? &embedded_pair
                           : static_cast<point_pair*>(new_engine_object(object_type::point_pair));
    pairs[i] = p;
    pair_count = i + 1;
    p->attach_points(points[i], points[i + 1], &att);
    if (first_free_pair < 0) {
      for (point* q : {points[i], points[i + 1]})
        if (q->body && q->body->id > 0 && q->body->root()->motion_mode == 0) first_free_pair = i;
    }
  }
}

// Keeps pair 0, which is embedded_pair or owned elsewhere.
void constraint::release_extra_pairs() {
  for (int32_t i = 1; i < pair_count; ++i) {
    if (pairs[i] && pairs[i] != &embedded_pair) release_engine_object(pairs[i]);
    pairs[i] = nullptr;
  }
  if (pair_count > 1) pair_count = 1;
}

// Holds only when drive 0 targets a constant zero, two points exist, their offsets are constants
// and both bodies exist with no offset flag and constant mass and moment of inertia.
bool constraint::weld_fits() {
  if (!constant_zero(drives[0]->target) || point_id_count < 2) return false;
  for (int32_t i = 0; i < 2; ++i) {
    point* p = points[i];
    if (offsets_hold_formulas(*p) || !p->body) return false;
    body_base* b = p->body;
    if (b->offset_flag || holds_formula(b->mass_value) || holds_formula(b->moment_of_inertia)) return false;
  }
  return true;
}

// Spline references give 9; gear references and drive counts of 0 or above 3 give 10; one drive
// maps by kind, reference and component, two by their components, three by their kinds.
int32_t constraint::classify_kind() {
  int32_t r = att.reference, n = drive_count;
  if (r == reference_spline) return 9;
  if (r == reference_gear || n == 0 || n > 3) return 10;
  const drive& d0 = *drives[0];
  int32_t k0 = d0.kind, s0 = d0.sub_kind, c0 = d0.component;
  if (n == 1) {
    if (pair_count > 1) return 11;
    if (k0 == drive_value) return 2;
    if (r == reference_line) {
      // Position limits on a line get 14 minus their sub_kind, one kind per sub_kind up to
      // drive_at_most.
      if (k0 == drive_position && s0 <= drive_at_most) return 14 - s0;
      if (k0 == drive_velocity) return 15;
      if (k0 == drive_acceleration) return 16;
    }
    // Component 0 gives 5, component 1 gives 6, any other 17.
    if (k0 == drive_position) return c0 == 0 ? 5 : c0 == 1 ? 6 : 17;
    if (k0 == drive_velocity && c0 == component_angle) return 18;
    if (k0 == drive_acceleration && c0 == component_angle) return 19;
  }
  // One-drive cases not matched above arrive here as well.
  if (n <= 2) {
    if (k0 == drive_value) return 3;
    if (n == 2) {
      int32_t c1 = drives[1]->component;
      if ((c0 == 1 && c1 == 0) || (c0 == 0 && c1 == 1)) return 20;
      if (c0 == 1 && c1 == 2) return 8;
      if (c0 == 0 && c1 == 2) return 7;
    }
    raise_error(code_constraint_kind, id);
  }
  int32_t k1 = drives[1]->kind, k2 = drives[2]->kind;
  if (k0 == drive_value && k1 == drive_value && k2 == drive_value) return 4;
  if (k1 == drive_position && k2 == drive_position) {
    if (k0 == drive_value) return 21;
    if (k0 == drive_velocity) return 23;
    if (k0 == drive_acceleration) return 24;
    if (k0 == drive_position) return weld_fits() ? 25 : 22;
  }
  raise_error(code_constraint_kind, id);
  return 0;
}

void constraint::unlink() {
  if (!group) release_extra_pairs();
}

// Inline: every contact a detection makes runs them.
[[gnu::always_inline]] inline void constraint::clear_step_state(int32_t code) {
  // Clears the accumulated results of modes 0 to 2 and the engaged-drive cache before the base
  // reset.
  accumulated[0] = accumulated[1] = accumulated[2] = vec3{0, 0, 0};
  engaged_.forget();
  solver_stamp = 0;
  embedded_pair.reset(object_type::point_pair);
  model_object::reset(code);
}

// Drive 0 keeps the first component at least minus 0.3 times the constraint tolerance; drive 1 is
// the friction drive on the second component.
[[gnu::always_inline]] inline void constraint::init_contact_drives() {
  const double tolerance = 0.3 * current_model()->settings.constraint_tolerance;
  drive_count = 2;
  drives[0]->init(drive_position, drive_at_least, component_first, this, -tolerance);
  drives[1]->init(drive_velocity, drive_friction, component_second, this, 0);
}

// A chained contact sets its own friction drive aside. When the contact is not marked frictional
// and either body has zero static and kinetic friction, a chained contact leaves the chain and an
// unchained one sets friction aside.
[[gnu::always_inline]] inline void constraint::link_friction(body_base* a, body_base* b,
                                                            constraint* previous, bool frictional) {
  next_contact = previous;
  if (previous) set_aside_friction_drive();
  auto frictionless = [](body_base* body) {
    return formula_now(body->static_friction) == 0 && formula_now(body->kinetic_friction) == 0;
  };
  if (!frictional && (frictionless(a) || frictionless(b))) {
    if (next_contact)
      next_contact = nullptr;
    else
      set_aside_friction_drive();
  }
  // The chain before this contact is set up already and stays as it is.
  chain_end_ = next_contact ? next_contact->chain_end_drive() : nullptr;
}

// Each reset takes a new set_up_at stamp; described_setups counts all but contact-code resets of
// an object that is already a contact.
void constraint::reset(int32_t code) {
  set_up_at = ++setups;
  if (code != object_type::contact || !contact) ++described_setups;
  enable[0] = enable[1] = 1;
  kind = one_sided = contact = 0;
  contact_kind = contact_none;
  active.set_constant(1);
  elasticity.set_constant(0);
  att.reference = reference_line;
  att.body = nullptr;
  att.cache_mode = cache_undecided;
  group = nullptr;
  group_id = pair_count = first_free_pair = 0;
  drive_count = point_id_count = 0;
  next_contact = nullptr;
  chain_end_ = nullptr;
  index_i = index_j = geometry_given = chained = 0;
  clear_step_state(code);
  // Non-contacts end here with no drives or pairs.
  if (code != object_type::contact) return;
  contact = 1;
  // A contact made again from a kept one keeps the points and drives it has:
  // setting up the contact places every point it uses (body, offsets and
  // caches), and each drive's init resets it whole.
  for (point*& p : internal)
    if (!p) p = static_cast<point*>(new_engine_object(object_type::point));
  // A contact always uses embedded_pair as its single pair.
  pair_count = 1;
  pairs[0] = &embedded_pair;
  for (int32_t i = 0; i < 2; ++i)
    if (!drives[i]) drives[i] = static_cast<drive*>(new_engine_object(object_type::drive));
  init_contact_drives();
}

// Releases contact points and every drive, then what drop_all_but_contact_parts drops.
void constraint::drop_sub_objects() {
  release_contact_points();
  release_drives_from(0);
  drop_all_but_contact_parts();
}

void constraint::drop_all_but_contact_parts() {
  active.set_constant(1);
  att.angle_offset.set_constant(0);
  release_extra_pairs();
  model_object::drop_sub_objects();
}

bool constraint::is_force_kind(int32_t k) {
  return (k >= 5 && k <= 10) || (k >= 17 && k <= 25);
}

bool constraint::is_frame_kind(int32_t k) {
  return (k >= 14 && k <= 19) || (k >= 22 && k <= 24);
}

// Only kinds 14, 17 and 22 reanchor their drives.
void constraint::prepare_drives() {
  if (kind != 14 && kind != 17 && kind != 22) return;
  for (int32_t i = 0; i < drive_count; ++i) drives[i]->reanchor();
}

bool constraint::is_active() { return formula_now(active) > 0; }

int32_t constraint::group_pair_count() const { return group->pair_count(); }

// Group pair i, or the ground past the last pair.
void constraint::group_points_of(int32_t i, body_base*& a, body_base*& b) {
  if (group && i >= 0 && i < group->pair_count()) {
    group_members(*group, i, a, b);
    return;
  }
  a = b = ground_of(*current_model());
}

// For i at or past point_count(), answers the second body of entry n - 1; otherwise the first body
// of entry i.
int32_t constraint::pair_body_index(int32_t i) {
  body_base *a, *b;
  int32_t n = point_count();
  if (i >= n) {
    points_of(n - 1, a, b);
    return b->list_index;
  }
  points_of(i, a, b);
  return a->list_index;
}

// Outside the active phase a constraint is never switched off.
bool constraint::switched_off(bool active_phase) {
  return active_phase && (!is_active() || enable[0] == 0);
}

// Inline: classify asks it of every contact a contact set links.
[[gnu::always_inline]] inline bool constraint::within_one_rigid_group() {
  // True for one ungrouped pair whose bodies share a rigid group.
  return pair_count == 1 && !group && body_base::same_rigid_group(pairs[0]->body_a(), pairs[0]->body_b());
}

// Counts drives of kind drive_position or higher with sub_kind in [lo, hi]; in the active phase
// only engaged ones.
bool constraint::drive_counts(drive& d, int32_t lo, int32_t hi, bool active_phase) {
  return d.kind >= drive_position && d.sub_kind >= lo && d.sub_kind <= hi && !(active_phase && !d.is_engaged());
}

int32_t constraint::classify(int32_t lo, int32_t hi, bool active_phase) {
  if (switched_off(active_phase)) return 0;
  // A weld counts as 3 only when hi is 4.
  if (kind == 25) return hi == 4 ? 3 : 0;
  if (within_one_rigid_group()) return 0;
  int32_t count = 0;
  for (int32_t i = 0; i < drive_count; ++i) {
    if (drive_counts(*drives[i], lo, hi, active_phase)) ++count;
  }
  return count;
}

bool constraint::classifies_none_up_to_4() {
  return contact ? within_one_rigid_group() : classify(0, 4, false) == 0;
}

void constraint::list_engaged_drives() {
  // The epoch is stamped first, so even an empty list counts as current.
  engaged_.epoch = epochs.state;
  engaged_.count = 0;
  if (switched_off(true) || within_one_rigid_group()) return;
  for (int32_t i = 0; i < drive_count; ++i)
    if (drive_counts(*drives[i], INT32_MIN, INT32_MAX, true)) engaged_.drives[engaged_.count++] = drives[i];
}

// The n-th of the drives classify counts.
drive* constraint::drive_in_range(int32_t lo, int32_t hi, bool active_phase, int32_t n) {
  // A weld hands out drive n directly, and only when hi is at least 4.
  if (kind == 25) return (hi >= 4 && n >= 0 && n < drive_count) ? drives[n] : nullptr;
  if (n < 0) return nullptr;
  if (!active_phase) {
    if (within_one_rigid_group()) return nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i < drive_count; ++i)
      if (drive_counts(*drives[i], lo, hi, false) && seen++ == n) return drives[i];
    return nullptr;
  }
  // The cache is rebuilt only when epochs.state has moved on.
  if (engaged_.epoch != epochs.state) list_engaged_drives();
  int32_t seen = 0;
  for (int32_t i = 0; i < engaged_.count; ++i) {
    drive* d = engaged_.drives[i];
    if (d->sub_kind >= lo && d->sub_kind <= hi && seen++ == n) return d;
  }
  return nullptr;
}

int32_t constraint::engaged_drives(drive* const*& list) {
  // A contact's drives are of kinds 1 and 2 and always engaged: all count
  // while any does, and its own list serves.
  if (contact) {
    list = drives;
    return switched_off(true) || within_one_rigid_group() ? 0 : drive_count;
  }
  list = engaged_.drives;
  // A weld reports no engaged drives, though list is set.
  if (kind == 25) return 0;
  if (engaged_.epoch != epochs.state) list_engaged_drives();
  return engaged_.count;
}

// False as soon as any limit drive is not a contact drive.
bool constraint::drives_engage_steadily() const {
  for (int32_t i = 0; i < drive_count; ++i) {
    if (drives[i]->is_limit() && !drives[i]->contact) return false;
  }
  return true;
}

bool constraint::has_engaged_limit_drive() {
  if (!is_active()) return false;
  for (int32_t i = 0; i < drive_count; ++i)
    if (drives[i]->is_limit() && drives[i]->is_engaged()) return true;
  return false;
}

// Bounds-checks i against the group, then points embedded_pair at that pair's bodies.
bool constraint::attach_group_pair(int32_t i) {
  if (i < 0 || i >= group->pair_count()) return false;
  body_base *a, *b;
  group_members(*group, i, a, b);
  embedded_pair.attach(a, b, &att);
  return true;
}

// No pair for i gives a zero direction.
vec2 constraint::direction(int32_t i, int32_t which) {
  point_pair* p = pair_for(i);
  return p ? p->direction(which) : vec2{0, 0};
}

vec3 constraint::lever_arm(int32_t i, int32_t body_index) {
  point_pair* p = pair_for(i);
  return p ? p->lever_arm(body_index) : vec3{0, 0, 0};
}

// Empty for grouped or pairless constraints; otherwise the box of pair 0's two world points.
void constraint::box_of_points(double out[4]) {
  box_clear(out);
  if (group || pair_count == 0) return;
  for (point* p : {pairs[0]->a, pairs[0]->b}) {
    const vec3& w = p->world_pose();
    box_extend(out, vec2{w.x, w.y});
  }
}

// The larger of pair 0's body radii, never below zero.
double constraint::radius() {
  if (group || pair_count == 0) return 0;
  return max_double(0, max_double(pairs[0]->body_a()->radius, pairs[0]->body_b()->radius));
}

// Selector 1 takes limit drives, any other value non-limit drives; the result is at least zero.
double constraint::largest_violation(double h, int32_t selector) {
  double worst = 0;
  for (int32_t i = 0; i < drive_count; ++i) {
    drive* d = drives[i];
    if (d->is_limit() != (selector == 1)) continue;
    worst = max_double(worst, d->violation(h));
  }
  return worst;
}

void constraint::drive_limits(double h, double& out1, double& out2) {
  for (int32_t i = 0; i < drive_count; ++i)
    if (drives[i]->is_limit()) drives[i]->rate_check(h, out1, out2);
}

// Gives the value of the last limit drive in order, or 0 when there is none.
double constraint::drives_limit_deviation() {
  double deviation = 0.0;
  for (int32_t i = 0; i < drive_count; ++i)
    if (drives[i]->is_limit()) deviation = drives[i]->limit_deviation();
  return deviation;
}

vec3 constraint::force() {
  if (!is_active() || group) return {0, 0, 0};
  // The sum of the mode 0 and mode 1 results stored by apply_results.
  return plus(accumulated[0], accumulated[1]);
}

vec3 constraint::drive_results(int32_t mode) {
  double local[3] = {0, 0, 0};
  // Each drive adds its results into the same array.
  for (int32_t i = 0; i < drive_count; ++i) drives[i]->results(mode, local, local);
  return {local[0], local[1], local[2]};
}

vec3 constraint::force_on(int32_t object_id) {
  if (!is_active()) return {0, 0, 0};
  if (group) {
    vec3 sum{0, 0, 0};
    int32_t n = group->partners_of_pair_mode();
    // A grouped constraint sums the force from each partner found for k = 1 to n.
    for (int32_t k = 1; k <= n; ++k) {
      int32_t other;
      if (group->partner(object_id, k, other)) sum = plus(sum, force_between(other, object_id));
    }
    return sum;
  }
  if (pair_count == 0) return {0, 0, 0};
  body_base* a = pairs[0]->body_a();
  body_base* b = pairs[0]->body_b();
  if (object_id != a->id && object_id != b->id) return {0, 0, 0};
  vec3 f = pairs[0]->transform_terms(drive_results(3));
  // Mode 3 results in world terms act on body b; body a gets them negated.
  return object_id == a->id ? negated(f) : f;
}

vec3 constraint::force_between(int32_t first_id, int32_t second_id) {
  if (!is_active()) return {0, 0, 0};
  if (!group) {
    if (pair_count == 0) return {0, 0, 0};
    if (first_id != pairs[0]->body_a()->id && first_id != pairs[0]->body_b()->id) return {0, 0, 0};
    return force_on(second_id);
  }
  world_model* model = current_model();
  // The pair is attached from the lower id to the higher: first 7, second 3 gives low 3, high 7
  // and a negated result.
  bool first_higher = first_id > second_id;
  auto* low = static_cast<body_base*>(model->object_by_id(first_higher ? second_id : first_id));
  auto* high = static_cast<body_base*>(model->object_by_id(first_higher ? first_id : second_id));
  if (low == high) return {0, 0, 0};
  vec3 f;
  {
    // The drive formulas evaluate with high as self and low as other.
    pair_objects_scope scope(low, high);
    vec3 local = drive_results(0);
    embedded_pair.attach(low, high, &att);
    f = embedded_pair.transform_terms(local);
  }
  return first_higher ? negated(f) : f;
}

double constraint::pair_count_as_number(int32_t) {
  return group ? group->partners_of_pair_mode() : pair_count;
}

vec3 constraint::force_entry(int32_t object_id, int32_t k) {
  if (group) {
    int32_t other;
    return group->partner(object_id, k, other) ? force_between(other, object_id) : vec3{0, 0, 0};
  }
  return force_on(object_id);
}

vec2 constraint::contact_point() { return pair_count > 0 ? pairs[0]->contact_point() : vec2{0, 0}; }

vec2 constraint::contact_drive_force(int32_t which, int32_t flip) {
  if (which >= drive_count || pair_count == 0) return {0, 0};
  double local[3] = {0, 0, 0};
  drives[which]->results(1, local, local);
  // Clears the other of the first two components: which = 0 keeps only the normal term; without
  // flip that term is negated.
  local[which == 0 ? 1 : 0] = 0;
  if (!flip) local[which] = -local[which];
  vec3 f = pairs[0]->transform_terms(vec3{local[0], local[1], local[2]});
  return {f.x, f.y};
}

vec2 constraint::normal_force(int32_t flip) { return contact_drive_force(0, flip); }

vec2 constraint::friction_force(int32_t flip) {
  // Friction exists only while drive 1 is counted.
  if (drive_count != 2) return {0, 0};
  return contact_drive_force(1, flip);
}

void constraint::apply_results(int32_t pair, int32_t mode) {
  if (!is_active() || mode < 0 || mode > 2) return;
  vec3& sum = accumulated[mode];
  // The mode's sum is cleared first, so every early return leaves zero.
  sum = {0, 0, 0};
  double acc[3] = {0, 0, 0};
  if (group) {
    if (pair < 0 || pair >= group->pair_count()) return;
    body_base *a, *b;
    group_members(*group, pair, a, b);
    // A group pair whose two roots both have nonzero motion_mode gets no results.
    if (a->root()->motion_mode != 0 && b->root()->motion_mode != 0) return;
    pair_objects_scope scope(a, b);
    for (int32_t i = 0; i < drive_count; ++i) drives[i]->results(mode, acc, acc);
    embedded_pair.attach(a, b, &att);
    embedded_pair.apply(mode, acc);
    sum = {acc[0], acc[1], acc[2]};
    return;
  }
  if (pair < 0 || pair >= pair_count) return;
  for (int32_t i = 0; i < drive_count; ++i) drives[i]->results(mode, acc, acc);
  pairs[pair]->apply(mode, acc);
  sum = {acc[0], acc[1], acc[2]};
}

void constraint::release_contact_points() {
  for (point*& p : internal) {
    if (p) release_engine_object(p);
    p = nullptr;
  }
}

// Internal point n goes on body on, its world x and y taken into body coordinates by to_body.
void constraint::place_internal(int32_t n, body_base* on, const frame& to_body, double x, double y) {
  point* p = internal[n];
  p->body = on;
  p->body_id = on->id;
  p->place_at_world(x, y, to_body);
}

void constraint::renew_circles_contact(body_base* a, body_base* b) {
  // The same bodies as at the last set-up: what the drives took of them
  // since then stands.
  const uint64_t kept_since = set_up_at;
  const drive::value_stamps taken[2] = {drives[0]->taken_values(), drives[1]->taken_values()};
  // Friction of the bodies found at the last set-up (the friction drive
  // kept), in coefficients kept since (constants): they have it still.
  const bool frictional = drive_count == 2 && taken[1].coefficients >= kept_since;
  // The new stamp is taken after kept_since captured the old one.
  set_up_at = ++setups;
  clear_step_state(object_type::contact);
  init_contact_drives();
  // Values are restored after init_contact_drives so its reset does not erase them.
  for (int32_t i = 0; i < 2; ++i) drives[i]->keep_values(taken[i], kept_since);
  link_friction(a, b, nullptr, frictional);
}

void constraint::setup_contact(body_base* a, body_base* b, int32_t i, int32_t j, const double* g,
                               constraint* previous, int32_t type) {
  if (!contact) return;
  set_up_at = ++setups;
  link_friction(a, b, previous, false);
  body_base* ground = ground_of(*current_model());
  auto on_ground = [&](int32_t n, double x, double y, double angle) {
    internal[n]->body = ground;
    internal[n]->body_id = 0;
    internal[n]->place_at(x, y, angle);
  };
  point* ref_a = &a->reference_point;
  point* ref_b = &b->reference_point;
  double none[7] = {0, 0, 0, 0, 0, 0, 0};
  // A missing geometry array reads as seven zeros.
  const double* v = g ? g : none;
  switch (type) {
    case contact_outer_value:
    case contact_inner_value:
      // Point 0 on a, point 1 on b, and a ground point carrying v[4].
      place_internal(0, a, to_body_of(a), v[0], v[1]);
      place_internal(1, b, to_body_of(b), v[2], v[3]);
      on_ground(2, v[4], 0, 0);
      embedded_pair.attach_with_value(internal[1], internal[0], internal[2], v[4], type);
      break;
    case contact_inner_offsets:
    case contact_offset_circles:
      // The body with the larger of v[4] and v[5] gets point 0; the ground point holds the larger
      // and the smaller.
      if (v[4] > v[5]) {
        place_internal(0, a, to_body_of(a), v[0], v[1]);
        place_internal(1, b, to_body_of(b), v[2], v[3]);
      } else {
        place_internal(0, b, to_body_of(b), v[2], v[3]);
        place_internal(1, a, to_body_of(a), v[0], v[1]);
      }
      on_ground(2, max_double(v[4], v[5]), min_double(v[4], v[5]), 0);
      embedded_pair.attach_with(internal[0], internal[1], internal[2], type);
      break;
    case contact_edge_value: {
      const frame to_a = to_body_of(a);
      // Two points on a span the edge, one on b, and the ground point carries v[6].
      place_internal(0, a, to_a, v[0], v[1]);
      place_internal(1, a, to_a, v[2], v[3]);
      place_internal(2, b, to_body_of(b), v[4], v[5]);
      on_ground(3, v[6], 0, 0);
      embedded_pair.attach_with_value(internal[0], internal[2], internal[1], v[6], type);
      break;
    }
    case contact_circles:
      embedded_pair.attach_with(ref_a, ref_b, nullptr, type);
      break;
    case contact_circle_edge:
      // Points 0 and 1 sit on vertices i and i + 1 of a, against b's reference point.
      for (int32_t k = 0; k < 2; ++k) {
        internal[k]->body = a;
        internal[k]->body_id = a->id;
        internal[k]->place_at_vertex(i + k);
      }
      embedded_pair.attach_with(internal[0], ref_b, internal[1], type);
      break;
    case contact_vertex:
      internal[0]->body = b;
      internal[0]->body_id = b->id;
      internal[0]->place_at_vertex(j);
      embedded_pair.attach_with(ref_a, internal[0], nullptr, type);
      break;
    // The edge's ends go on a; b's point comes from g when given, else from vertex j.
    case contact_edge: {
      vec2 ends[2];
      edge_ends(a, i, ends);
      const frame to_a = to_body_of(a);
      place_internal(0, a, to_a, ends[0].x, ends[0].y);
      place_internal(1, a, to_a, ends[1].x, ends[1].y);
      if (g) {
        place_internal(2, b, to_body_of(b), v[0], v[1]);
      } else {
        internal[2]->body = b;
        internal[2]->body_id = b->id;
        internal[2]->place_at_vertex(j);
      }
      embedded_pair.attach_with(internal[0], internal[2], internal[1], type);
      break;
    }
    case contact_frame:
      place_internal(0, a, to_body_of(a), v[0], v[1]);
      place_internal(1, b, to_body_of(b), v[2], v[3]);
      // The reference is the ground with the constant direction (v[4], v[5]).
      att.reference = 0;
      att.body = ground;
      att.direction = {v[4], v[5]};
      att.cache_mode = cache_constant;
      embedded_pair.attach_points(internal[0], internal[1], &att);
      break;
    default:
      break;
  }
  // Indices and type are recorded even for types the switch leaves unplaced.
  index_i = i;
  index_j = j;
  contact_kind = type;
  geometry_given = g ? 1 : 0;
  chained = previous ? 1 : 0;
}

}  // namespace qleng
