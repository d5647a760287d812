#include "dynamics/force_solver.h"

#include <algorithm>
#include <cmath>

#include "base/engine_codes.h"
#include "base/engine_error.h"
#include "base/engine_progress.h"
#include "base/engine_warning.h"
#include "collision/contact_manager.h"
#include "dynamics/run_statistics.h"
#include "formula/formula_math.h"
#include "math/lu_decompose.h"
#include "math/residual_check.h"
#include "math/row_pointer_matrix.h"
#include "math/simplex_solve.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/point.h"
#include "objects/point_coupling.h"
#include "objects/world_model.h"
#include "qleng.h"

namespace qleng {

namespace {

// Bounds of the active-set search: beyond them the linear program decides.
constexpr int32_t search_one_sided_limit = 6;
constexpr int32_t search_one_sided_wide = 4;
constexpr int32_t search_variable_limit = 24;
// Projected Gauss-Seidel sweeps of the program method at most, in one
// round. Sweeps from 0, and sweeps after a program that ended without a
// feasible basis, start far from their end and are the solve: rounds follow
// until the forces meet their rows, up to sweep_rounds_alone (those from 0
// that still miss a row then take the program's start).
constexpr int32_t sweep_limit = 100;
constexpr int32_t sweep_rounds_alone = 10;
// Sweeps from the last solve's forces at most (a stage's start from the
// stage before, impulses from the step before). A solve cut short goes on
// from where it ended at the next stage, against rows that changed little;
// in a settling pile the sweeps past this many shrink the change by a few
// per cent each (a slow mode of the pile the stages' sweeps follow
// together). Sweeps from 0 or from the program's start keep sweep_limit:
// they are the whole solve.
constexpr int32_t warm_sweep_limit = 45;
// Sweeps from the last stage's forces at most at a step's later stages,
// when the island's solve at the step's start ran to warm_sweep_limit: the
// stages' solves then do not settle either (a pile whose weight shifts
// through many contacts, which shrinks the change by a few per cent a
// sweep), and the next step's start goes on from where they end. After a
// start that settled, the stages keep warm_sweep_limit (a stack of boxes
// settles within it).
constexpr int32_t stage_sweep_limit = 20;
// Sweeps end once no force changes by more than this part of the largest,
// or once no change moves its own row by more than row_settled (m/s^2 for
// forces, m/s for impulses): impulses of resting contacts are round-off,
// relative to which the sweeps never settle.
constexpr double sweep_settled = 1e-6;
constexpr double row_settled = 1e-15;

int32_t subset_counter = 0;
// Versions of assembly plans, unique across the worlds of the process.
int64_t last_plan_version = 0;
// Stamps of assemblies and of island shapes, unique across the worlds of
// the process.
int64_t last_assembly_stamp = 0;
// Stamps of the placements of plans' sums, unique across the worlds of the
// process.
int64_t last_sides_stamp = 0;
// Stamps of plans' links and drives, unique across the worlds of the
// process.
int64_t last_contents_stamp = 0;

// As std::fmax where a is not a number, without the library call: a NaN b
// leaves a.
inline double larger(double a, double b) { return b > a ? b : a; }
// The larger of a and b where neither is not a number, else b: a single
// instruction on x86-64 that leaves it in a's register, where a running
// maximum is kept.
inline double first_larger(double a, double b) { return a > b ? a : b; }

// Sizes v to size, testing inline whether it has that size already (the
// work storage of an evaluation keeps the size of the last).
template <class T>
inline void size_to(std::vector<T>& v, size_t size) {
  if (v.size() != size) v.resize(size);
}

// Gives v room for size elements at least, for work storage of which an
// evaluation writes every element it reads: it keeps the room of the largest
// island, so that islands of other sizes in turn fill none of it anew.
template <class T>
inline void room_for(std::vector<T>& v, size_t size) {
  if (v.size() < size) v.resize(size);
}

// Sorts [first, last) by less, by insertion where the range is short
// (std::sort's general path costs more for a few elements), of elements
// with distinct keys (either way then gives the same order).
template <class T, class Less>
void sort_distinct(T* first, T* last, Less less) {
  constexpr std::ptrdiff_t short_range = 16;
  if (last - first > short_range) {
    std::sort(first, last, less);
    return;
  }
  for (T* at = first; at != last; ++at) {
    const T value = *at;
    T* to = at;
    for (; to != first && less(value, to[-1]); --to) *to = to[-1];
    *to = value;
  }
}

}  // namespace

force_solver::~force_solver() { release(); }

void force_solver::free_storage() {
  matrix_free(coupling);
  matrix_free(work_matrix);
  matrix_free(coupled_columns);
  matrix_free(coupling_pattern);
  coupling = work_matrix = nullptr;
  coupled_columns = coupling_pattern = nullptr;
  for (double** v : {&rhs, &work_rhs, &forces, &work_solution, &full_set_forces,
                     &static_coefficient, &companion}) {
    free_block(*v);
    *v = nullptr;
  }
  for (int32_t** v : {&pivots, &simplex_nonbasic, &simplex_basic, &simplex_columns,
                      &simplex_rows, &simplex_artificial, &order, &identity, &friction_state,
                      &friction_partner, &partner_count, &coupled_count, &row_starts,
                      &pattern_count, &work_position, &listed_rows, &listed_offsets}) {
    free_block(*v);
    *v = nullptr;
  }
  free_block(owner_index);
  owner_index = nullptr;
  band.release();
  band_pattern_size = -1;
  capacity = 0;
}

void force_solver::release() {
  variables.free();
  variable_entries.free();
  plans.clear();
  flat_plans.clear();
  joint_passes.clear();
  kept_rows.clear();
  rows_island = -1;
  held_pins_ = false;
  plan = nullptr;
  collected_version = 0;
  planned_islands = 0;
  free_storage();
}

void force_solver::ensure_capacity(int32_t n) {
  if (capacity >= n) return;
  // Islands grow a few variables at a time: room grows by a quarter at
  // least, so that a run makes the storage anew a few times only.
  n = std::max(n, capacity + capacity / 4);
  free_storage();
  guarded_pass_on(
      [&] {
        void* handle = nullptr;
        coupling = matrix_of_doubles(handle, n, n);
        zero_matrix(coupling, n, n);
        work_matrix = matrix_of_doubles(handle, n, n);
        coupled_columns = matrix_alloc<int32_t>(handle, n, n);
        coupling_pattern = matrix_alloc<int32_t>(handle, n, n);
        for (double** v : {&rhs, &work_rhs, &forces, &work_solution, &full_set_forces,
                           &static_coefficient, &companion}) {
          *v = vector_of_doubles(handle, n);
        }
        for (int32_t** v : {&pivots, &simplex_nonbasic, &simplex_basic, &simplex_columns,
                            &simplex_rows, &simplex_artificial, &order, &identity,
                            &friction_state, &friction_partner, &partner_count, &coupled_count, &row_starts,
                            &pattern_count, &work_position, &listed_rows, &listed_offsets}) {
          *v = vector_of_longs(handle, n);
        }
        // Pointers count at their 32-bit size.
        owner_index = static_cast<owner_entry*>(alloc_elements(n, sizeof(owner_entry), 8));
        band.reserve(n);
        for (int32_t i = 0; i < n; ++i) identity[i] = i;
        variables.reserve(n);
        variable_entries.reserve(n);
        written_pairs.clear();
        written_version = 0;
        band_version = pattern_version = 0;
        capacity = n;
      },
      [&] { free_storage(); });
}

// Islands.

template <class On>
void force_solver::for_each_island(const object_list& links, int64_t links_version, bool listing, On on) {
  const bool unchanged =
      links_version != 0 && links_version == collected_version && collected_setups == constraint::setups;
  collected_version = 0;
  planned_islands = 0;
  int32_t at = 0, island = 0;
  while (at < links.count() && links.at(at) != nullptr) {
    const int32_t first = at;
    const island_plan* last = static_cast<int32_t>(plans.size()) > island ? &plans[island] : nullptr;
    // Links unchanged since the last collection keep a steady island's
    // plan without a look at its links.
    if (unchanged && last != nullptr && last->steady && last->walked && last->first_link == at) {
      at = last->end_link + 1;
      if (!listing) {
        planned_islands = ++island;
        continue;
      }
      if (listed_version != last->version) list_planned_variables(*last);
      // The plan keeps its links where they were.
      plan = &plans[island];
      listed_version = plan->version;
    } else {
      bool kept = false;
      at = collect_island(links, at, island, kept);
      if (variables.count() == 0) continue;
      select_plan(links, first, at - 1, island, kept);
    }
    planned_islands = ++island;
    on(variables.count(), first, at - 1);
  }
  collected_version = links_version;
  collected_setups = constraint::setups;
}

void force_solver::plan_islands(const object_list& links, int64_t links_version) {
  for_each_island(links, links_version, false, [](int32_t, int32_t, int32_t) {});
}

void force_solver::solve(const object_list& links, int64_t links_version, contact_manager& manager,
                         int32_t mode, bool at_start, bool warn) {
  met_singular = false;
  solved_islands.clear();
  held_pins_ = false;
  for_each_island(links, links_version, true, [&](int32_t n, int32_t first, int32_t last) {
    // The island's own body rows, before its right sides (which tell its
    // visiting order whether its friction bounds changed).
    take_island_rows(static_cast<int32_t>(plan - plans.data()));
    joint_pass* pass = fitting_joint_pass(mode);
    const bool by_pass = pass != nullptr && take_joint_sides(*pass, manager, at_start);
    solved_islands.push_back({first, last, by_pass});
    if (!by_pass) build_right_sides(manager, mode, at_start);
    // Impulses with nothing to stop are all 0, whatever the coupling: every
    // solve path answers x = 0 for b = 0 (the joints of a fixed step ask no
    // impulse after the start).
    if (mode == 2 && largest_rhs == 0.0) {
      for (int32_t i = 0; i < n; ++i) variables.at<drive>(i)->store_result(mode, 0.0);
      return;
    }
    if (!(by_pass && solve_joint_blocks(*pass, n))) {
      if (by_pass) {
        room_for(slot_first_bodies, static_cast<size_t>(n));
        pass->give_terms(slot_terms.data(), slot_first_bodies.data());
      }
      solve_assembled(manager, n, mode, by_pass, warn);
    }
    for (int32_t i = 0; i < n; ++i) variables.at<drive>(i)->store_result(mode, forces[i]);
  });
  held_pins_ = solved_islands.size() == 1 && solved_islands[0].by_pass && mode == 1 && planned_islands == 1 &&
               plans[0].steady && plans[0].walked;
}

void force_solver::solve_assembled(contact_manager& manager, int32_t n, int32_t mode, bool terms_taken, bool warn) {
  assemble(manager, terms_taken);
  scale();
  // Without one-sided variables the solve answers every force anew.
  warm_start = mode_ends[2] > mode_ends[0] && (mode == 1 ? take_solved_forces(n) : take_solved_impulses(n));
  scale_start = warm_start && mode == 2;
  later_stage_solve = mode == 1 && current_model()->settings.hold_feedback != 0;
  step_start_solve = mode == 1 && !later_stage_solve;
  // The plan's assembly lets the sweeps work in body space, for this solve
  // only (also when it ends by an error).
  assembled_from_plan = true;
  guarded_pass_on([&] { solve_system(n, warn); }, [&] { assembled_from_plan = false; });
  assembled_from_plan = false;
}

void force_solver::apply_solved(const object_list& links, int32_t mode) {
  auto through_owners = [&](int32_t from, int32_t to) {
    for (int32_t l = from; l < to; ++l) {
      auto* link = links.at<body_link>(l);
      if (link != nullptr) link->owner->apply_results(link->attachment, mode);
    }
  };
  // Each solved island by on(island, by_pass), the links around them
  // through their constraints, in the list's order.
  auto by_islands = [&](auto on) {
    if (flat_plans.size() < solved_islands.size()) flat_plans.resize(solved_islands.size());
    int32_t at = 0;
    for (size_t island = 0; const auto& [first, end, by_pass] : solved_islands) {
      through_owners(at, first);
      on(island, by_pass);
      at = end;
      ++island;
    }
    through_owners(at, links.count());
  };
  if (mode == 1) {
    by_islands([&](size_t island, bool by_pass) {
      if (by_pass) {
        joint_passes[island].apply_forces();
      } else {
        flat_plans[island].apply_forces(plans[island].links, plans[island].numbers, plans[island].contents);
      }
    });
  } else if (mode == 2 && use_flat_impulses) {
    // Impulses take no joint pass.
    by_islands([&](size_t island, bool) {
      flat_plans[island].apply_impulses(plans[island].links, plans[island].numbers, plans[island].contents);
    });
  } else {
    through_owners(0, links.count());
  }
}

int32_t force_solver::collect_island(const object_list& links, int32_t at, int32_t island, bool& kept) {
  int32_t end = at;
  while (end < links.count() && links.at(end) != nullptr) ++end;
  island_plan* last = static_cast<int32_t>(plans.size()) > island ? &plans[island] : nullptr;
  kept = last != nullptr && last->walked && same_links(*last, links, at, end);
  // One pass over the links takes each constraint's drives of classes 0 to
  // 3 in its order; they are then numbered class by class, each class in
  // the order taken.
  collected.clear();
  collected_steady = true;
  int32_t equality = 0;
  for (int32_t l = at; l < end; ++l) {
    auto* link = links.at<body_link>(l);
    constraint& c = *link->owner;
    // A constraint of several attachments is collected once.
    if (link->attachment != c.first_free_pair) continue;
    collected_steady = collected_steady && c.engages_steadily();
    drive* const* engaged = nullptr;
    const int32_t count = c.engaged_drives(engaged);
    for (int32_t j = 0; j < count; ++j) {
      drive* d = engaged[j];
      if (d->sub_kind < variable_equality || d->sub_kind > variable_friction) continue;
      collected.push_back({d, l - at, d->sub_kind});
      if (d->sub_kind == variable_equality) ++equality;
    }
  }
  kept = kept && collected == last->collected;
  if (!kept && last != nullptr && last->walked && last->before.version == last->version) {
    last->swap_objects();
    // The links swap with the objects: kept only when the earlier links are
    // those given now, for which the earlier contents then stand.
    kept = same_links(*last, links, at, end) && collected == last->collected;
    // The lists hold the variables of the objects just set aside.
    if (kept) listed_version = 0;
    if (!kept) last->swap_objects();
  }
  // Room for the linear program too, whose equality variables come in two
  // parts; friction-only islands need their own count as well.
  ensure_capacity(static_cast<int32_t>(collected.size()) + equality + 4);
  // A kept island's variables are its plan's drives, listed already when
  // the lists hold its version (their links only a change of plan reads).
  if (!kept) {
    list_variables(links, at);
  } else if (listed_version != last->version) {
    list_planned_variables(*last);
  } else {
    std::copy(last->mode_ends, last->mode_ends + 4, mode_ends);
  }
  return end + 1;
}

bool force_solver::same_links(const island_plan& p, const object_list& links, int32_t at, int32_t end) {
  if (static_cast<int32_t>(p.links.size()) != end - at) return false;
  for (int32_t l = at; l < end; ++l) {
    const body_link* link = links.at<body_link>(l);
    const link_shape& kept = p.shape[l - at];
    if (p.links[l - at] != link || p.owners[l - at] != link->owner || kept.attachment != link->attachment ||
        kept.body_index != link->body_index || kept.other_index != link->other_index) {
      return false;
    }
  }
  return true;
}

void force_solver::list_variables(const object_list& links, int32_t at) {
  listed_version = 0;
  // Each class's end from the counts of the classes up to it; each variable
  // then goes to the next place of its class.
  std::fill(mode_ends, mode_ends + 4, 0);
  for (const collected_drive& taken : collected) ++mode_ends[taken.sub_kind];
  int32_t places[4];
  for (int32_t m = variable_equality, end = 0; m <= variable_friction; ++m) {
    places[m] = end;
    end += mode_ends[m];
    mode_ends[m] = end;
  }
  const auto count = static_cast<int32_t>(collected.size());
  entry_positions.resize(collected.size());
  for (const collected_drive& taken : collected) {
    const int32_t i = places[taken.sub_kind]++;
    variables.set(i, taken.d);
    variable_entries.set(i, links.at(at + taken.link));
    entry_positions[i] = taken.link;
  }
  variables.truncate(count);
  variable_entries.truncate(count);
}

void force_solver::list_planned_variables(const island_plan& p) {
  listed_version = 0;
  const int32_t n = static_cast<int32_t>(p.drives.size());
  variables.assign(n, [&](int32_t i) { return p.drives[i]; });
  std::copy(p.mode_ends, p.mode_ends + 4, mode_ends);
}

void force_solver::build_right_sides(contact_manager& manager, int32_t mode, bool at_start) {
  const int32_t n = variables.count();
  // The largest right side, in a local: a member would be stored and loaded
  // again around every drive's call.
  double largest = 0.0;
  // Contacts' drives are one-sided or friction variables, which follow the
  // equalities: an island of joints alone takes no contact gains.
  const contact_gains gains = mode_ends[0] < n ? contact_gains(current_model()->settings) : contact_gains();
  auto keep_side = [&](int32_t i, double side, double c) {
    rhs[i] = side;
    companion[i] = c;
    largest = larger(largest, std::fabs(side));
  };
  // Both classes list the contacts' drives in the order of collection: the
  // friction variables from the class's first on are those of the one-sided
  // contacts in their order while they match. For forces, a contact normal
  // takes its friction variable's side and coefficients with its own, from
  // its pair's levels taken once; paired_end is the first friction variable
  // not taken so.
  int32_t paired_end = mode_ends[2];
  bool pairing = mode == 1;
  auto take_contact = [&](int32_t i, drive& d) {
    const pair_levels levels = d.owner->summed_levels(1);
    double c = 0.0;
    const double side = d.contact_force_side(levels, gains, c);
    keep_side(i, side, c);
    drive* friction = pairing && i < mode_ends[2] ? d.owner->contact_friction_drive() : nullptr;
    if (friction == nullptr) return;
    if (paired_end >= n || variables.at<drive>(paired_end) != friction) {
      pairing = false;
      return;
    }
    // Its kinetic coefficient is its companion.
    const double friction_side = friction->contact_force_side(levels, gains, c);
    double kinetic = 0.0;
    friction->friction_coefficients(static_coefficient[paired_end], kinetic);
    keep_side(paired_end++, friction_side, kinetic);
  };
  for (int32_t i = 0; i < n;) {
    // The friction variables taken with their normals are passed over: they
    // are all contacts', so no constraint's variables lie on both sides.
    if (i == mode_ends[2]) {
      i = paired_end;
      if (i == n) break;
    }
    drive& first = *variables.at<drive>(i);
    constraint* owner = first.owner;
    // A contact's drives (all of its constraint's) are variables of
    // different classes: each takes its force side alone (a normal with its
    // friction's), from levels built where they are read (in registers, only
    // those it reads).
    if (first.contact && mode == 1) {
      take_contact(i++, first);
      continue;
    }
    // The variables of one constraint follow each other and read its summed
    // levels, taken once for them.
    const pair_levels levels = owner->summed_levels(mode);
    for (; i < n && variables.at<drive>(i)->owner == owner; ++i) {
      drive& d = *variables.at<drive>(i);
      double c = 0.0;
      const int32_t start = at_start ? 1 : 0;
      const double side = mode == 2 ? d.impulse_side(levels, gains.variable_step, start, c)
                                    : d.right_hand_side(mode, c, start, levels);
      keep_side(i, side, c);
    }
  }
  largest_rhs = largest;
  warn_of_mass_ratio(manager);
  // The one-sided variables' partners; the solve sets the others' to none.
  auto* partners = plan->partners.data();
  for (int32_t i = mode_ends[0]; i < mode_ends[2]; ++i) {
    const drive* end = variables.at<drive>(i)->owner->chain_end_drive();
    if (partners[i].first != end) {
      partners[i] = {end, end == nullptr ? -1 : number_of(end)};
      row_set.order_stands = false;
    }
    friction_partner[i] = partners[i].second;
  }
  // The friction variables' coefficients, the kinetic one as the companion
  // (the contacts' taken with their normals have theirs).
  for (int32_t i = paired_end; i < n; ++i) {
    double kinetic = 0.0;
    variables.at<drive>(i)->friction_coefficients(static_coefficient[i], kinetic);
    companion[i] = kinetic;
  }
}

// Inline: every force solve asks it, and its answer stands while the plan
// does.
inline void force_solver::warn_of_mass_ratio(contact_manager& manager) {
  const island_plan& p = *plan;
  if (p.version == 0 || p.mass_ratio_version != p.version) find_mass_ratio(manager);
  if (p.mass_ratio_warns) post_warning(code_mass_ratio, p.lightest, p.heaviest);
}

void force_solver::find_mass_ratio(contact_manager& manager) {
  island_plan& p = *plan;
  double smallest_mass = 1e200, largest_mass = 0.0;
  p.lightest = p.heaviest = -1;
  for (int32_t index : p.variable_bodies) {
    if (!manager.body_is_free(index)) continue;
    body_base& body = *manager.body(index);
    const double mass = body.mass();
    if (!(mass > 0.0)) continue;
    if (mass < smallest_mass) {
      smallest_mass = mass;
      p.lightest = body.id;
    }
    if (mass > largest_mass) {
      largest_mass = mass;
      p.heaviest = body.id;
    }
  }
  p.mass_ratio_warns = 1e5 * smallest_mass < largest_mass;
  p.mass_ratio_version = current_model()->formulas.count() == 0 ? p.version : 0;
}

// The joint pass's steps are inline in the solve: every evaluation of an
// island of joints takes them, and their checks of the plan's stamps are
// most of what they do while the plan stands.
inline joint_pass* force_solver::fitting_joint_pass(int32_t mode) {
  // The pass takes its slot layout from a walked plan whose slots are its
  // variables, all of them equalities.
  const island_plan& p = *plan;
  if (!use_joint_pass || mode != 1 || !p.walked || !p.slot_variables.empty() ||
      mode_ends[0] != variables.count()) {
    return nullptr;
  }
  const auto island = static_cast<size_t>(plan - plans.data());
  if (joint_passes.size() <= island) joint_passes.resize(island + 1);
  joint_pass& pass = joint_passes[island];
  return pass.takes(p.contents, p.drives) ? &pass : nullptr;
}

inline bool force_solver::take_joint_sides(joint_pass& pass, contact_manager& manager, bool at_start) {
  const int32_t n = variables.count();
  room_for(slot_terms, static_cast<size_t>(n) * coupling_term_count);
  if (!pass.take_sides(at_start, rhs, companion, slot_terms.data(), largest_rhs)) {
    return false;
  }
  warn_of_mass_ratio(manager);
  return true;
}

template <class Take, class Give>
bool force_solver::solve_standing_pins(int64_t links_version, contact_manager& manager, Take take, Give give) {
  // The links as the last solve collected them keep its one island's plan,
  // whose variables, pattern and band stand as it left them: the general
  // solve would take the same island by the same pass.
  if (!held_pins_ready() || links_version == 0 || links_version != collected_version ||
      collected_setups != constraint::setups) {
    return false;
  }
  plan = &plans[0];
  const int64_t version = plan->version;
  if (listed_version != version || pattern_version != version || band_version != version) return false;
  joint_pass* pass = fitting_joint_pass(1);
  const int32_t n = variables.count();
  room_for(slot_terms, static_cast<size_t>(n) * coupling_term_count);
  if (pass == nullptr || !take(*pass, slot_terms.data()) || !solve_joint_blocks(*pass, n)) return false;
  met_singular = false;
  warn_of_mass_ratio(manager);
  for (int32_t i = 0; i < n; ++i) variables.at<drive>(i)->store_result(1, forces[i]);
  give(*pass);
  return true;
}

bool force_solver::solve_held_pins(int64_t links_version, contact_manager& manager, const double* states,
                                   const vec3* accelerations, vec3* applied) {
  return solve_standing_pins(
      links_version, manager,
      [&](joint_pass& pass, double* terms) {
        return pass.take_held_sides(states, accelerations, rhs, companion, terms, largest_rhs);
      },
      [applied](joint_pass& pass) { pass.apply_forces(applied); });
}

// Not at the run's start: its right sides are the general path's.
bool force_solver::solve_loaded_pins(int64_t links_version, contact_manager& manager) {
  return solve_standing_pins(
      links_version, manager,
      [&](joint_pass& pass, double* terms) { return pass.take_sides(false, rhs, companion, terms, largest_rhs); },
      [](joint_pass& pass) { pass.apply_forces(); });
}

inline bool force_solver::solve_joint_blocks(joint_pass& pass, int32_t n) {
  take_plan_pattern();
  if (!build_work_band(n, true) || coupling_slots.empty() ||
      !pass.assembles_for(band, band_orders, plan->bodies) ||
      pass.solve(band, slot_terms.data(), rhs, forces) != 0) {
    return false;
  }
  count_solve();
  return true;
}

bool force_solver::take_solved_forces(int32_t n) {
  // Variable i's solved force (0 unsolved), and whether it was solved.
  auto take = [&](int32_t i) {
    const drive& d = *variables.at<drive>(i);
    forces[i] = d.solved ? d.force : 0.0;
    return d.solved != 0;
  };
  // The one-sided variables lie from mode_ends[0] to mode_ends[2].
  bool solved_one_sided = false;
  for (int32_t i = 0; i < mode_ends[0]; ++i) take(i);
  for (int32_t i = mode_ends[0]; i < mode_ends[2]; ++i) solved_one_sided = take(i) || solved_one_sided;
  for (int32_t i = mode_ends[2]; i < n; ++i) take(i);
  return solved_one_sided;
}

bool force_solver::take_solved_impulses(int32_t n) {
  bool one_sided = false;
  for (int32_t i = 0; i < n; ++i) {
    forces[i] = variables.at<drive>(i)->impulse;
    one_sided = one_sided || (forces[i] != 0.0 && i >= mode_ends[0] && i < mode_ends[2]);
  }
  return one_sided;
}

int32_t force_solver::number_of(const drive* d) const { return plan->numbers.number_of(d); }

void force_solver::index_by_owner(int32_t n) {
  // Each constraint's count, then its variables from its first place on, the
  // constraints in the order their first variables come (a counting sort:
  // the variables of one constraint keep their numbers' order).
  assembly_stamp = ++last_assembly_stamp;
  for (int32_t i = 0; i < n; ++i) {
    constraint& c = *variables.at<drive>(i)->owner;
    if (c.solver_stamp != assembly_stamp) {
      c.solver_stamp = assembly_stamp;
      c.solver_first = -1;
      c.solver_count = 0;
    }
    ++c.solver_count;
  }
  int32_t next = 0;
  for (int32_t i = 0; i < n; ++i) {
    constraint& c = *variables.at<drive>(i)->owner;
    if (c.solver_first < 0) {
      c.solver_first = next;
      next += c.solver_count;
      c.solver_count = 0;
    }
    owner_index[c.solver_first + c.solver_count++] = {&c, i, variable_entries.at<body_link>(i)->attachment};
  }
}

bool force_solver::same_objects(const object_list& links, int32_t at, int32_t end) const {
  const int32_t n = variables.count();
  if (static_cast<int32_t>(plan->owners.size()) != end - at || static_cast<int32_t>(plan->drives.size()) != n) {
    return false;
  }
  for (int32_t l = at; l < end; ++l) {
    const body_link& link = *links.at<body_link>(l);
    const link_shape& kept = plan->shape[l - at];
    if (plan->owners[l - at] != link.owner || kept.attachment != link.attachment ||
        kept.body_index != link.body_index || kept.other_index != link.other_index) {
      return false;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    if (plan->drives[i] != variables.at(i) || plan->entry_links[i] != entry_positions[i]) return false;
  }
  return std::equal(mode_ends, mode_ends + 4, plan->mode_ends);
}

void force_solver::take_shape(const object_list& links, int32_t at, int32_t end) {
  // Each constraint is named by the position of its first link, which
  // marks it under a stamp of its own.
  const int64_t stamp = ++last_assembly_stamp;
  shape.resize(end - at);
  for (int32_t l = at; l < end; ++l) {
    const body_link& link = *links.at<body_link>(l);
    constraint& c = *link.owner;
    if (c.solver_stamp != stamp) {
      c.solver_stamp = stamp;
      c.solver_first = l - at;
    }
    shape[l - at] = {c.solver_first, link.attachment, link.body_index, link.other_index, c.group != nullptr};
  }
}

void force_solver::select_plan(const object_list& links, int32_t at, int32_t end, int32_t island, bool kept) {
  if (static_cast<int32_t>(plans.size()) <= island) plans.resize(island + 1);
  plan = &plans[island];
  if (!kept && !(plan->walked && same_objects(links, at, end))) change_plan(links, at, end);
  if (!kept) {
    plan->contents = ++last_contents_stamp;
    plan->links.clear();
    for (int32_t l = at; l < end; ++l) plan->links.push_back(links.at<body_link>(l));
    plan->collected = collected;
    plan->steady = collected_steady;
  }
  plan->first_link = at;
  plan->end_link = end;
  listed_version = plan->version;
}

void force_solver::change_plan(const object_list& links, int32_t at, int32_t end) {
  // Other objects (contacts are made anew at each step) in the same shape
  // keep the plan: only its drives change.
  const int32_t n = variables.count();
  take_shape(links, at, end);
  const bool same_shape = plan->shape == shape && plan->entry_links == entry_positions &&
                          std::equal(mode_ends, mode_ends + 4, plan->mode_ends);
  // Unwalked while it changes: a failure on the way leaves no plan that an
  // island could seem to match.
  const bool walked = plan->walked && same_shape;
  plan->walked = false;
  plan->swap_objects();
  plan->before.version = plan->version;
  plan->owners.clear();
  for (int32_t l = at; l < end; ++l) plan->owners.push_back(links.at<body_link>(l)->owner);
  plan->drives.assign(n, nullptr);
  for (int32_t i = 0; i < n; ++i) plan->drives[i] = variables.at<drive>(i);
  plan->numbers.assign(plan->drives);
  plan->partners.assign(n, {nullptr, -1});
  plan->walked = walked;
  // The same shape has the same variables' bodies.
  if (same_shape) return;
  list_variable_bodies();
  plan->version = ++last_plan_version;
  plan->shape = shape;
  plan->entry_links = entry_positions;
  std::copy(mode_ends, mode_ends + 4, plan->mode_ends);
}

void force_solver::list_variable_bodies() {
  const int32_t n = variables.count();
  const int64_t listing = ++walk_count;
  plan->variable_bodies.clear();
  for (int32_t i = 0; i < n; ++i) {
    const body_link& link = *variable_entries.at<body_link>(i);
    for (int32_t index : {link.body_index, link.other_index}) {
      if (static_cast<int32_t>(body_listings.size()) <= index) body_listings.resize(index + 1, 0);
      if (body_listings[index] == listing) continue;
      body_listings[index] = listing;
      plan->variable_bodies.push_back(index);
    }
  }
}

void force_solver::walk_links(contact_manager& manager) {
  island_plan& p = *plan;
  const int32_t n = variables.count();
  p.slot_variables.clear();
  p.slot_attachments.clear();
  p.bodies.clear();
  p.runs.clear();
  p.steps.clear();
  p.pattern.clear();
  p.slot_roots.clear();
  p.body_roots.clear();
  p.inertia_version = 0;
  p.diagonal_once = true;
  index_by_owner(n);
  // Marks: the last row that reached a column.
  std::vector<int32_t>& reached = walk_marks;
  reached.assign(n, -1);
  column_entries.resize(n);
  ++walk_count;
  island_links.clear();
  // A body's links to the island, listed at its first visit (every row
  // through the body visits the same ones), and with them its slot, given
  // to a body with some.
  auto body_visit = [&](int32_t index, body_base& body) -> const walked_body& {
    if (walked_bodies.size() <= static_cast<size_t>(index)) walked_bodies.resize(index + 1);
    walked_body& walked = walked_bodies[index];
    if (walked.walk == walk_count) return walked;
    walked = {walk_count, static_cast<int32_t>(island_links.size()), 0, -1};
    manager.for_each_link(index, [&](const body_link& link) {
      // The island's variables of the link's constraint are its active
      // drives of sub-kinds 0 to 3, in increasing number.
      const constraint& other = *link.owner;
      if (other.solver_stamp != assembly_stamp) return;
      const owner_entry* const first = owner_index + other.solver_first;
      island_links.push_back({first, first + other.solver_count, link.attachment});
    });
    walked.end = static_cast<int32_t>(island_links.size());
    if (walked.end > walked.first) {
      walked.slot = static_cast<int32_t>(p.bodies.size());
      p.bodies.push_back(&body);
    }
    return walked;
  };
  int32_t* const reached_by = reached.data();
  for (int32_t i = 0; i < n; ++i) {
    auto* own = variable_entries.at<body_link>(i);
    constraint& c = *own->owner;
    auto couple_through = [&, i](body_base& body) {
      const walked_body& walked = body_visit(manager.index_of(&body), body);
      for (int32_t l = walked.first; l < walked.end; ++l) {
        const island_link link = island_links[l];
        for (const owner_entry* at = link.first; at != link.end && at->number <= i; ++at) {
          const int32_t j = at->number;
          // A drive reached at another attachment than its own (a
          // constraint of several pairs) takes its terms there.
          int32_t slot = j;
          if (link.attachment != at->attachment) {
            slot = n + static_cast<int32_t>(p.slot_variables.size());
            p.slot_variables.push_back(j);
            p.slot_attachments.push_back(link.attachment);
          }
          // The target is the column until the pattern is sorted.
          p.steps.push_back({slot, j});
          if (j < i && reached_by[j] != i) {
            reached_by[j] = i;
            p.pattern.push_back({i, j});
          }
        }
      }
      const int32_t end = static_cast<int32_t>(p.steps.size());
      if (end > (p.runs.empty() ? 0 : p.runs.back().end)) p.runs.push_back({i, walked.slot, end, 0});
    };
    const size_t row_pattern = p.pattern.size(), row_runs = p.runs.size();
    if (c.group != nullptr) {
      couple_through(*manager.body(own->body_index));
      couple_through(*manager.body(own->other_index));
    } else {
      for (int32_t k = 0; k < c.point_count(); ++k) {
        body_base *a, *b;
        c.points_of(k, a, b);
        if (a == b) continue;
        couple_through(*a);
        couple_through(*b);
      }
    }
    target_row(row_pattern, row_runs);
  }
  p.rows_listed = false;
  // The walk may change what a plan of this version wrote.
  if (written_version == p.version) written_version = 0;
  if (row_set.version == p.version) row_set.version = 0;
  p.walked = true;
}

void force_solver::target_row(size_t row_pattern, size_t row_runs) {
  island_plan& p = *plan;
  if (row_runs == p.runs.size()) return;
  // The row's pairs in increasing column, as the pattern lists them; its
  // steps then target their entries.
  const int32_t n = variables.count(), own = p.runs.back().own;
  // Every pair names the row first and another column second, each column
  // once.
  sort_distinct(p.pattern.data() + row_pattern, p.pattern.data() + p.pattern.size(),
                [](const auto& x, const auto& y) { return x.second < y.second; });
  int32_t* const entries = column_entries.data();
  for (size_t k = row_pattern; k < p.pattern.size(); ++k) entries[p.pattern[k].second] = n + static_cast<int32_t>(k);
  // The steps that stay with the diagonal are counted run by run.
  int32_t k = row_runs == 0 ? 0 : p.runs[row_runs - 1].end;
  for (size_t run = row_runs; run < p.runs.size(); ++run) {
    int32_t diagonal_steps = 0;
    for (; k < p.runs[run].end; ++k) {
      coupling_step& step = p.steps[k];
      if (step.target != own) {
        step.target = entries[step.target];
      } else {
        diagonal_steps += step.slot == own ? 1 : 2;
      }
    }
    p.diagonal_once = p.diagonal_once && diagonal_steps == 1;
  }
}

void force_solver::list_plan_rows() {
  island_plan& p = *plan;
  if (p.rows_listed) return;
  p.rows_listed = true;
  const int32_t n = variables.count();
  p.row_starts.assign(static_cast<size_t>(n) + 1, 0);
  for (const auto& [i, j] : p.pattern) {
    ++p.row_starts[i + 1];
    ++p.row_starts[j + 1];
  }
  for (int32_t i = 0; i < n; ++i) p.row_starts[i + 1] += p.row_starts[i];
  p.row_columns.resize(p.row_starts[n]);
  p.row_entries.resize(p.row_starts[n]);
  // The pairs come row by row, each row's in increasing column: a row's
  // columns below it come first, in increasing order, then those above it,
  // from the later rows in turn.
  std::vector<int32_t>& next = walk_marks;
  next.assign(p.row_starts.begin(), p.row_starts.end() - 1);
  int32_t entry = n;
  for (const auto& [i, j] : p.pattern) {
    p.row_columns[next[i]] = j;
    p.row_entries[next[i]++] = entry;
    p.row_columns[next[j]] = i;
    p.row_entries[next[j]++] = entry++;
  }
}

void force_solver::write_coupling() {
  if (!coupling_pending) return;
  coupling_pending = false;
  const island_plan& p = *plan;
  // A plan's first writing records what it writes.
  if (written_pairs.empty()) written_pairs = p.pattern;
  take_plan_pattern();
  const double* value = pair_entries();
  for (const auto& [i, j] : p.pattern) coupling[i][j] = coupling[j][i] = *value++;
  // The sweeps' diagonal is the assembly's while A's entries are pending.
  if (rows_assembled) {
    for (int32_t i = 0, n = variables.count(); i < n; ++i) coupling[i][i] = work_solution[i];
  }
}

// Inline: every solve from the plan asks it, and the pattern stands while
// the plan does.
inline void force_solver::take_plan_pattern() {
  if (pattern_version != plan->version) write_plan_pattern();
}

void force_solver::write_plan_pattern() {
  const island_plan& p = *plan;
  clear_pattern(variables.count());
  for (const auto& [i, j] : p.pattern) add_to_pattern(i, j);
  pattern_version = p.version;
}

void force_solver::clear_written() {
  for (const auto& [i, j] : written_pairs) coupling[i][j] = coupling[j][i] = 0.0;
}

bool force_solver::take_slot_terms() {
  const island_plan& p = *plan;
  const int32_t n = variables.count(), slots = n + static_cast<int32_t>(p.slot_variables.size());
  room_for(slot_terms, static_cast<size_t>(slots) * coupling_term_count);
  room_for(slot_first_bodies, static_cast<size_t>(slots));
  const auto island = static_cast<size_t>(plan - plans.data());
  if (flat_plans.size() <= island) flat_plans.resize(island + 1);
  flat_plan& flat = flat_plans[island];
  if (!flat.sources_stand(p.contents)) {
    flat.start_sources(p.contents);
    for (int32_t s = 0; s < slots; ++s) {
      const bool own = s < n;
      const int32_t v = own ? s : p.slot_variables[s - n];
      const int32_t attachment = own ? p.shape[p.entry_links[s]].attachment : p.slot_attachments[s - n];
      flat.take_source(*variables.at<drive>(v), attachment);
    }
  }
  flat.slot_terms(slot_terms.data(), slot_first_bodies.data(), true);
  return take_body_inertia();
}

bool force_solver::take_body_inertia() {
  island_plan& p = *plan;
  if (p.inertia_version != 0 && p.inertia_version == p.version) return true;
  const size_t body_count = p.bodies.size();
  bool same_groups = p.body_roots.size() == body_count;
  p.body_roots.resize(body_count);
  p.inertia.resize(2 * body_count);
  for (size_t b = 0; b < body_count; ++b) {
    body_base& body = *p.bodies[b];
    body_base* const root = body.root();
    same_groups = same_groups && p.body_roots[b] == root;
    p.body_roots[b] = root;
    p.inertia[2 * b] = 1 / body.mass();
    p.inertia[2 * b + 1] = 1 / body.moment();
  }
  p.inertia_version = current_model()->formulas.count() == 0 ? p.version : 0;
  return same_groups;
}

inline int32_t force_solver::side_terms_at(const island_plan& p, int32_t slot, const body_base* root) {
  return slot * coupling_term_count + (p.slot_roots[slot] == root ? 0 : 3);
}

void force_solver::place_sides(bool same_groups) {
  island_plan& p = *plan;
  const size_t slots = variables.count() + p.slot_variables.size();
  const auto* const slot_roots = slot_first_bodies.data();
  if (same_groups && std::equal(slot_roots, slot_roots + slots, p.slot_roots.begin(), p.slot_roots.end())) return;
  p.slot_roots.assign(slot_roots, slot_roots + slots);
  for (coupling_run& run : p.runs) run.own_at = side_terms_at(p, run.own, p.body_roots[run.body]);
  p.sides_stamp = ++last_sides_stamp;
}

void force_solver::place_sums() {
  island_plan& p = *plan;
  const int32_t n = variables.count();
  // Each step's sum goes to the diagonal's list or the pairs': both are
  // sized for every step, written through, then cut to what they took.
  p.diagonal_sums.resize(p.steps.size());
  p.pair_sums.resize(p.steps.size());
  coupling_sum* diagonal = p.diagonal_sums.data();
  coupling_sum* pair = p.pair_sums.data();
  const coupling_step* step = p.steps.data();
  for (const coupling_run& run : p.runs) {
    const body_base* root = p.body_roots[run.body];
    for (const coupling_step* const end = p.steps.data() + run.end; step != end; ++step) {
      coupling_sum*& sum = step->target < n ? diagonal : pair;
      *sum++ = {step->target, side_terms_at(p, step->slot, root), run.own_at, 2 * run.body};
    }
  }
  p.diagonal_sums.resize(static_cast<size_t>(diagonal - p.diagonal_sums.data()));
  p.pair_sums.resize(static_cast<size_t>(pair - p.pair_sums.data()));
  p.sums_stamp = p.sides_stamp;
}

void force_solver::assemble(contact_manager& manager, bool terms_taken) {
  const int32_t n = variables.count();
  if (!plan->walked) walk_links(manager);
  const island_plan& p = *plan;
  if (written_version != p.version) {
    clear_written();
    written_pairs.clear();
    written_version = p.version;
  }
  place_sides(terms_taken ? take_body_inertia() : take_slot_terms());
  // The entries are summed apart from A, then written over it once.
  room_for(entry_values, static_cast<size_t>(n) + p.pattern.size());
  double* values = entry_values.data();
  // An island that the program method solves is swept in body space where
  // its plan fits: its body rows then give the diagonal too.
  rows_assembled = program_decides(n) && body_rows_fit_plan(n) && p.diagonal_once;
  double largest = 0.0;
  if (rows_assembled) {
    largest = fill_body_rows<true>(n);
  } else {
    std::fill(values, values + n, 0.0);
    take_placed_sums();
    add_couplings(p.diagonal_sums, values);
    for (int32_t i = 0; i < n; ++i) largest = with_diagonal_entry(i, values[i], largest);
  }
  pairs_summed = false;
  largest_diagonal = largest;
  coupling_pending = true;
}

inline double force_solver::with_diagonal_entry(int32_t i, double value, double largest) {
  coupling[i][i] = value;
  return larger(largest, std::fabs(value));
}

void force_solver::add_couplings(const std::vector<coupling_sum>& sums, double* values) {
  const double* terms = slot_terms.data();
  const double* inertia = plan->inertia.data();
  for (const coupling_sum& sum : sums) {
    values[sum.target] +=
        side_coupling(terms + sum.at, terms + sum.own_at, inertia[sum.inertia_at], inertia[sum.inertia_at + 1]);
  }
}

const double* force_solver::pair_entries() {
  double* pairs = entry_values.data() + variables.count();
  if (!pairs_summed) {
    std::fill_n(pairs, plan->pattern.size(), 0.0);
    take_placed_sums();
    add_couplings(plan->pair_sums, entry_values.data());
    pairs_summed = true;
  }
  return pairs;
}

void force_solver::scale() {
  force_tolerance = largest_diagonal > 1e-8 ? largest_rhs / largest_diagonal : largest_rhs * 1e8;
  force_tolerance *= 1e-11;
  largest_diagonal *= 1e-11;
  largest_rhs *= 1e-11;
}

// Dispatch.

bool force_solver::program_decides(int32_t n) const {
  const int32_t f = mode_ends[2] - mode_ends[0];
  return f > search_one_sided_limit || (f > search_one_sided_wide && n > search_variable_limit);
}

void force_solver::solve_system(int32_t n, bool warn) {
  const int32_t e = mode_ends[0];
  const int32_t first_other = mode_ends[1], end_other = mode_ends[2];
  const int32_t f = end_other - e, g = n - end_other;
  // Variables of the other sign are solved as one-sided ones: their rows and
  // columns change sign, their diagonal keeps it.
  if (end_other > first_other) write_coupling();
  for (int32_t i = first_other; i < end_other; ++i) {
    rhs[i] = -rhs[i];
    forces[i] = -forces[i];
    for (int32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      coupling[i][j] = -coupling[i][j];
      coupling[j][i] = -coupling[j][i];
    }
  }
  prepare_friction_data(n);
  std::copy_n(identity, n, order);
  body_rows_listed = false;

  if (f == 0) {
    linear_solve(n, warn);
  } else if (program_decides(n)) {
    program_method(n, e, f, g);
  } else {
    // The search reads A's rows.
    write_coupling();
    linear_solve(n, false);
    copy_vector(forces, full_set_forces, n);
    subset_counter = 0;
    if (!search_active_sets(n, e, f, g)) program_method(n, e, f, g);
  }

  for (int32_t i = first_other; i < end_other; ++i) forces[i] = -forces[i];
}

void force_solver::prepare_friction_data(int32_t n) {
  const int32_t e = mode_ends[0], end_one_sided = mode_ends[2];
  std::fill_n(friction_partner, e, -1);
  std::fill(friction_partner + end_one_sided, friction_partner + n, -1);
  // The friction states and the partners' counts are the linear solves' and
  // the active-set search's: the program method reads neither.
  if (program_decides(n)) return;
  std::fill_n(partner_count, n, 0);
  std::fill_n(friction_state, end_one_sided, 0);
  std::fill(friction_state + end_one_sided, friction_state + n, friction_stick);
  for (int32_t i = e; i < end_one_sided; ++i) {
    if (friction_partner[i] >= 0) ++partner_count[friction_partner[i]];
  }
}

double force_solver::normal_sum(int32_t phi, int32_t k) const {
  double sum = 0.0;
  for (int32_t p = 0; p < k; ++p) {
    const int32_t u = order[p];
    if (u >= mode_ends[0] && u < mode_ends[2] && friction_partner[u] == phi) {
      sum += companion[u] * forces[u];
    }
  }
  return sum;
}

double force_solver::friction_bound(int32_t phi, int32_t k) const {
  return static_coefficient[phi] * normal_sum(phi, k);
}

double force_solver::row_times_forces(int32_t i, int32_t k) const {
  double sum = 0.0;
  for (int32_t p = 0; p < k; ++p) sum += coupling[i][order[p]] * forces[order[p]];
  return sum;
}

// The plain solve.

namespace {

bool sliding(int32_t state) { return state == friction_slide || state == friction_slide_back; }

}  // namespace

double force_solver::work_entry(int32_t p, int32_t q) const {
  const int32_t v = order[p], u = order[q];
  const int32_t state = friction_state[v];
  if (!sliding(state)) return coupling[v][u];
  if (q == p) return (rhs[v] >= 0.0) == (state == friction_slide) ? 1.0 : -1.0;
  const bool names_it = q < p && u >= mode_ends[0] && u < mode_ends[2] && friction_partner[u] == v;
  return names_it ? -(companion[u] * companion[v]) : 0.0;
}

double force_solver::work_right_side(int32_t p) const {
  const int32_t v = order[p];
  return sliding(friction_state[v]) ? 0.0 : rhs[v];
}

void force_solver::build_work_system(int32_t k) {
  for (int32_t p = 0; p < k; ++p) {
    double* row = work_matrix[p];
    const int32_t v = order[p];
    // Only a sliding friction row differs from A's.
    if (sliding(friction_state[v])) {
      for (int32_t q = 0; q < k; ++q) row[q] = work_entry(p, q);
    } else {
      const double* source = coupling[v];
      for (int32_t q = 0; q < k; ++q) row[q] = source[order[q]];
    }
    work_rhs[p] = work_right_side(p);
  }
}

void force_solver::clear_pattern(int32_t n) {
  for (int32_t i = 0; i < n; ++i) pattern_count[i] = 0;
  pattern_overflow = false;
  pattern_version = 0;
}

void force_solver::find_coupling_pattern(int32_t n) {
  coupling_pending = false;
  clear_pattern(n);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < i; ++j) {
      if (coupling[i][j] != 0.0 || coupling[j][i] != 0.0) add_to_pattern(i, j);
    }
  }
}

void force_solver::add_to_pattern(int32_t i, int32_t j) {
  const int32_t room = capacity;
  if (pattern_count[i] == room || pattern_count[j] == room) {
    pattern_overflow = true;
    return;
  }
  coupling_pattern[i][pattern_count[i]++] = j;
  coupling_pattern[j][pattern_count[j]++] = i;
}

bool force_solver::build_work_band(int32_t k, bool plain) {
  if (pattern_overflow) return false;
  // The island's whole system without sliding rows is A itself: it keeps
  // its pattern while the plan stands, and with it the band's numbering.
  if (plain) {
    if (band_version != plan->version) find_plain_band(k);
    return band_pays;
  }
  band_version = 0;
  band_pattern_size = -1;
  for (int32_t i = 0; i < variables.count(); ++i) work_position[i] = -1;
  for (int32_t p = 0; p < k; ++p) work_position[order[p]] = p;
  band.begin_pattern(k);
  auto couple = [&](int32_t p, int32_t q) {
    band.couple(p, q);
    work_matrix[p][q] = work_entry(p, q);
    work_matrix[q][p] = work_entry(q, p);
  };
  for (int32_t p = 0; p < k; ++p) {
    const int32_t v = order[p];
    work_matrix[p][p] = work_entry(p, p);
    work_rhs[p] = work_right_side(p);
    for (int32_t c = 0; c < pattern_count[v]; ++c) {
      const int32_t q = work_position[coupling_pattern[v][c]];
      if (q > p) couple(p, q);
    }
    // A sliding friction row couples to the normal forces that bound it.
    if (!sliding(friction_state[v])) continue;
    for (int32_t q = 0; q < p; ++q) {
      if (work_entry(p, q) != 0.0) couple(q, p);
    }
  }
  band_pays = band.order();
  return band_pays;
}

void force_solver::find_plain_band(int32_t k) {
  const island_plan& plan_now = *plan;
  // The numbering and the pair entries' slots follow from the coupling
  // pattern alone (the plan's pairs in their order): another plan of the
  // pattern they were found for, such as a like island of a few contacts,
  // keeps them.
  const bool same_pattern =
      pattern_version == plan_now.version && band_pattern_size == k && band_pattern == plan_now.pattern;
  if (!(reuse_band_numbering && same_pattern)) {
    band.begin_pattern(k);
    for (int32_t p = 0; p < k; ++p) {
      for (int32_t c = 0; c < pattern_count[p]; ++c) {
        if (coupling_pattern[p][c] > p) band.couple(p, coupling_pattern[p][c]);
      }
    }
    band_pays = band.order();
    coupling_slots.clear();
    if (band_pays && band.paired()) find_coupling_slots();
    band_pattern_size = k;
    band_pattern = plan_now.pattern;
  }
  band_version = plan_now.version;
  ++band_orders;
  band_sums_stamp = 0;
}

int32_t force_solver::solve_work_system(int32_t k) {
  // Rows of A in the order of their columns keep A's symmetry; a sliding
  // friction row does not. Symmetric and in A's own order over the whole
  // island, the system is A x = b.
  bool symmetric = true;
  // Only friction variables slide.
  const int32_t first_friction = mode_ends[2];
  if (first_friction < mode_ends[3]) {
    for (int32_t p = 0; symmetric && p < k; ++p) {
      const int32_t v = order[p];
      symmetric = v < first_friction || !sliding(friction_state[v]);
    }
  }
  const bool in_order = plan != nullptr && k == variables.count() && std::equal(order, order + k, identity);
  const bool plain = symmetric && in_order;
  if (plain && coupling_pending) {
    const int32_t result = solve_from_entries(k);
    if (result != 1) return result;
  }
  write_coupling();
  int32_t result = 0;
  if (build_work_band(k, plain)) {
    if (plain) return band.decompose_and_solve(coupling, true, rhs, forces);
    result = band.decompose_and_solve(work_matrix, symmetric, work_rhs, work_rhs);
  } else {
    build_work_system(k);
    result = lu_decompose(work_matrix, k, pivots, work_solution, row_starts);
    if (result == 0) lu_solve(work_matrix, k, pivots, work_rhs);
  }
  if (result == 0) {
    for (int32_t p = 0; p < k; ++p) forces[order[p]] = work_rhs[p];
  }
  return result;
}

void force_solver::find_coupling_slots() {
  list_plan_rows();
  const island_plan& p = *plan;
  const int32_t n = variables.count(), slots = n / 2 * band_lu::pair_couplings;
  std::vector<int32_t> rows(slots), columns(slots);
  band.coupling_entries(rows.data(), columns.data());
  // A pair's entry is where the plan's list of the row's columns names it;
  // every pair of a band of pairs lies in a slot (its rows are at most
  // three positions apart, two from an odd one).
  coupling_slots.assign(p.pattern.size(), -1);
  for (int32_t s = 0; s < slots; ++s) {
    const int32_t row = rows[s], column = columns[s];
    if (column < 0) continue;
    int32_t c = p.row_starts[row];
    while (p.row_columns[c] != column) ++c;
    coupling_slots[p.row_entries[c] - n] = s;
  }
  band_couplings.resize(slots);
}

int32_t force_solver::solve_from_entries(int32_t k) {
  // An assembly from the body rows writes the diagonal into A alone.
  if (rows_assembled) return 1;
  take_plan_pattern();
  if (!build_work_band(k, true) || coupling_slots.empty()) return 1;
  const island_plan& p = *plan;
  if (band_sums_stamp != p.sides_stamp) {
    take_placed_sums();
    band_sums = p.pair_sums;
    for (coupling_sum& sum : band_sums) sum.target = coupling_slots[sum.target - k];
    band_sums_stamp = p.sides_stamp;
  }
  std::fill(band_couplings.begin(), band_couplings.end(), 0.0);
  add_couplings(band_sums, band_couplings.data());
  return band.solve_blocks(entry_values.data(), band_couplings.data(), rhs, forces);
}

void force_solver::count_solve() {
  if (statistics != nullptr) {
    ++statistics->solves;
    ++statistics->total_solves;
  }
}

bool force_solver::linear_solve(int32_t k, bool warn) {
  count_solve();
  if (solve_work_system(k) == 0) return false;
  write_coupling();
  build_work_system(k);
  int32_t no_priority = 0, rank = 0;
  gaussjfull(work_matrix, work_rhs, pivots, k, k, &no_priority, &rank, 1);
  gaussback(work_matrix, work_solution, work_rhs, pivots, k, k, rank);
  build_work_system(k);
  int32_t inconsistent = 0;
  const bool failed = residual_check(work_matrix, work_solution, work_rhs, k, inconsistent) != 0;
  for (int32_t p = 0; p < k; ++p) forces[order[p]] = work_solution[p];
  met_singular = true;
  if (warn) post_warning(inconsistent ? code_inconsistent : code_redundant);
  return failed;
}

// The active-set search.

bool force_solver::search_active_sets(int32_t k, int32_t p, int32_t f, int32_t g) {
  if (f == 0 && g == 0) {
    if (p == 0) return true;
    report_count(++subset_counter, 1000);
    return !linear_solve(p, false);
  }
  if (f == 0) {
    for (int32_t state : {friction_stick, friction_slide, friction_slide_back}) {
      if (try_friction_state(k, p, g, state)) return true;
    }
    return false;
  }
  int32_t chosen = p;
  for (int32_t q = p + 1; q < p + f; ++q) {
    if (full_set_forces[order[q]] > full_set_forces[order[chosen]]) chosen = q;
  }
  const int32_t v = order[chosen];
  const bool drop_first = full_set_forces[v] <= 0.0 && rhs[v] <= 0.0;
  return keep_or_drop(k, p, f, g, chosen, !drop_first) ||
         keep_or_drop(k, p, f, g, chosen, drop_first);
}

namespace {

// Moves order[from] to position to, shifting the entries between.
void move_entry(int32_t* order, int32_t from, int32_t to) {
  const int32_t v = order[from];
  if (from < to) {
    for (int32_t i = from; i < to; ++i) order[i] = order[i + 1];
  } else {
    for (int32_t i = from; i > to; --i) order[i] = order[i - 1];
  }
  order[to] = v;
}

int32_t position_of(const int32_t* order, int32_t k, int32_t v) {
  for (int32_t i = 0; i < k; ++i) {
    if (order[i] == v) return i;
  }
  return -1;
}

}  // namespace

bool force_solver::keep_or_drop(int32_t k, int32_t p, int32_t f, int32_t g, int32_t at,
                                bool keep) {
  const int32_t v = order[at];
  if (keep) {
    move_entry(order, at, p);
    const bool found = search_active_sets(k, p + 1, f - 1, g);
    move_entry(order, p, at);
    return found && forces[v] >= -force_tolerance;
  }
  // Dropped: out of the active part, with its friction partner when no
  // other active one-sided variable names it.
  move_entry(order, at, k - 1);
  int32_t active = k - 1, undecided_friction = g;
  const int32_t partner = friction_partner[v];
  int32_t partner_from = -1;
  if (partner >= 0) --partner_count[partner];
  if (partner >= 0 && g > 0 && partner_count[partner] == 0) {
    partner_from = position_of(order, active, partner);
    if (partner_from >= 0) {
      move_entry(order, partner_from, active - 1);
      --active;
      --undecided_friction;
    }
  }
  const bool found = search_active_sets(active, p, f - 1, undecided_friction);
  if (partner_from >= 0) move_entry(order, active, partner_from);
  if (partner >= 0) ++partner_count[partner];
  move_entry(order, k - 1, at);
  forces[v] = 0.0;
  if (partner_from >= 0) forces[partner] = 0.0;
  return found && row_times_forces(v, k) + largest_rhs >= rhs[v];
}

bool force_solver::try_friction_state(int32_t k, int32_t p, int32_t g, int32_t state) {
  const int32_t phi = order[p];
  friction_state[phi] = state;
  const bool found = search_active_sets(k, p + 1, 0, g - 1);
  friction_state[phi] = friction_stick;
  if (!found) return false;
  const double xtol = force_tolerance, btol = largest_rhs;
  const double w = row_times_forces(phi, k), beta = rhs[phi];
  switch (state) {
    case friction_stick:
      return std::fabs(forces[phi]) <= friction_bound(phi, k) + xtol;
    case friction_slide:
      return beta >= 0.0 ? w <= beta + btol : w >= beta - btol;
    default:
      return beta >= 0.0 ? w >= beta - btol : w <= beta + btol;
  }
}

// The program method.

// The tableau is W itself, used from index 1 as the simplex reads it (row 0
// and column 0 stay unused); so are the simplex's index vectors.
int32_t force_solver::solve_program(int32_t e, int32_t f) {
  const int32_t m = e + f, columns = 2 * e + f;
  auto column_of = [&](int32_t i) { return i < e ? 2 * i + 1 : 2 * e + (i - e) + 1; };
  write_coupling();
  double** a = work_matrix;
  zero_matrix(a, m + 3, columns + 2);
  // Rows in the simplex's order: one-sided rows with b < 0 negated into <=
  // rows, the other one-sided rows, then the equality rows.
  int32_t row = 2;
  auto write_row = [&](int32_t i, double sign) {
    a[row][1] = sign * rhs[i];
    for (int32_t j = 0; j < m; ++j) {
      const double v = -sign * coupling[i][j];
      a[row][column_of(j) + 1] = v;
      if (j < e) a[row][column_of(j) + 2] = -v;
    }
    ++row;
  };
  int32_t m1 = 0;
  for (int32_t i = e; i < m; ++i) {
    if (rhs[i] < 0.0) {
      write_row(i, -1.0);
      ++m1;
    }
  }
  for (int32_t i = e; i < m; ++i) {
    if (rhs[i] >= 0.0) write_row(i, 1.0);
  }
  for (int32_t i = 0; i < e; ++i) write_row(i, rhs[i] < 0.0 ? -1.0 : 1.0);
  for (int32_t i = e; i < m; ++i) a[1][column_of(i) + 1] = -formula_sqrt(coupling[i][i]);

  int32_t result = 0;
  simplex_solve(a, m, columns, m1, f - m1, e, result, simplex_nonbasic, simplex_basic,
                simplex_columns, simplex_rows, simplex_artificial);
  for (int32_t i = 0; i < m; ++i) forces[i] = 0.0;
  if (result == simplex_infeasible) return result;
  for (int32_t r = 1; r <= m; ++r) {
    const int32_t var = simplex_basic[r];
    if (var > columns) continue;
    const double value = a[r + 1][1];
    if (var <= 2 * e) {
      forces[(var - 1) / 2] += (var % 2 == 1) ? value : -value;
    } else {
      forces[e + (var - 2 * e - 1)] += value;
    }
  }
  return result;
}

// With friction, projected Gauss-Seidel sweeps solve normal and friction
// forces together (one-sided forces at or above 0, friction within its
// bound), and their forces stand: an exact solve of the set they settle on
// mostly failed (contact sets hold more forces than their bodies have
// freedoms) at the cost of an elimination. They start from the forces of the
// last solve when some of the contacts were solved before (they then start
// close to their end), impulses from those of the step before, scaled to
// what the rows ask now (a settling stack asks a little less at each step),
// else from 0. Only when rounds of sweeps from 0 leave
// a row unmet (a large stack touching at the start meets its rows within
// ten) does the linear program give them a start: normal forces that hold
// every body, at the cost of a dense tableau of all the contacts. Its
// vertex, one of the many that hold a body resting on several points, is
// not the solution itself: friction bounded by those forces alone lets
// stacks creep. A program of many degenerate rows (a large stack touching at
// the start) can end numerically without a feasible basis although its
// bodies are held: the sweeps then solve from the clamped forces, and the
// constraints count as inconsistent only when their forces leave a row unmet.
void force_solver::program_method(int32_t n, int32_t e, int32_t f, int32_t g) {
  const int32_t m = e + f;
  if (g > 0) {
    if (!warm_start) std::fill(forces, forces + n, 0.0);
    for (int32_t i = e; i < m; ++i) forces[i] = larger(0.0, forces[i]);
    if (warm_start) {
      const bool unsettled = complementarity_sweeps(n, e, m, warm_limit());
      if (step_start_solve) plan->start_unsettled = unsettled;
      return;
    }
    if (sweep_rounds(n, e, m, sweep_rounds_alone)) return;
  }
  const bool feasible = normal_program(e, f);
  if (feasible && g == 0) return;
  for (int32_t phi = m; phi < n; ++phi) forces[phi] = 0.0;
  complementarity_sweeps(n, e, m, sweep_limit);
  if (feasible || forces_meet_rows(e, m)) return;
  if (!sweep_rounds(n, e, m, sweep_rounds_alone - 1)) {
    met_singular = true;
    post_warning(code_inconsistent);
  }
}

int32_t force_solver::warm_limit() const {
  return later_stage_solve && plan->start_unsettled ? stage_sweep_limit : warm_sweep_limit;
}

bool force_solver::sweep_rounds(int32_t n, int32_t e, int32_t m, int32_t rounds) {
  for (int32_t round = 0; round < rounds; ++round) {
    complementarity_sweeps(n, e, m, sweep_limit);
    if (forces_meet_rows(e, m)) return true;
  }
  return false;
}

bool force_solver::normal_program(int32_t e, int32_t f) {
  const int32_t m = e + f;
  const bool feasible = solve_program(e, f) != simplex_infeasible;
  for (int32_t i = e; i < m; ++i) forces[i] = larger(0.0, forces[i]);
  return feasible;
}

bool force_solver::forces_meet_rows(int32_t e, int32_t m) const {
  for (int32_t i = 0; i < m; ++i) {
    const double y = swept_row_times_forces(i);
    const double short_of = i < e ? std::fabs(rhs[i] - y) : rhs[i] - y;
    if (short_of > 0.001 && short_of > 0.001 * std::fabs(y)) return false;
  }
  return true;
}

void force_solver::list_couplings(int32_t n) {
  // The assembly's pattern holds every column that may couple, in the order
  // it met them, some more than once; each row's list is that in increasing
  // order, once, and only where A is not 0. The lists follow each other in
  // the rows of coupled_columns, their values at the same places in W, so
  // that the sweeps read them in sequence; a list that does not fit in the
  // rest of a row starts the next. The diagonal goes to s.
  // Entries still pending are listed from the plan's rows instead.
  if (pattern_overflow && !coupling_pending) find_coupling_pattern(n);
  if (coupling_pending) {
    pair_entries();
    list_plan_rows();
  }
  int32_t at_row = 0, at = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t room = coupling_pending ? plan->row_starts[i + 1] - plan->row_starts[i] : pattern_count[i];
    if (at + room > capacity) {
      ++at_row;
      at = 0;
    }
    const double* row = coupling[i];
    int32_t* columns = coupled_columns[at_row] + at;
    double* values = work_matrix[at_row] + at;
    int32_t count = 0;
    if (coupling_pending) {
      for (int32_t c = plan->row_starts[i]; c < plan->row_starts[i + 1]; ++c) {
        const double value = entry_values[plan->row_entries[c]];
        if (value == 0.0) continue;
        columns[count] = plan->row_columns[c];
        values[count++] = value;
      }
    } else {
      std::copy(coupling_pattern[i], coupling_pattern[i] + pattern_count[i], columns);
      if (!std::is_sorted(columns, columns + pattern_count[i])) std::sort(columns, columns + pattern_count[i]);
      for (int32_t c = 0; c < pattern_count[i]; ++c) {
        const int32_t j = columns[c];
        if (row[j] == 0.0 || (count > 0 && columns[count - 1] == j)) continue;
        columns[count] = j;
        values[count++] = row[j];
      }
    }
    coupled_count[i] = count;
    listed_rows[i] = at_row;
    listed_offsets[i] = at;
    at += count;
  }
  take_diagonal(n);
}

void force_solver::take_diagonal(int32_t n) {
  room_for(inverse_diagonal, static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) take_diagonal_entry(i, coupling[i][i]);
}

double force_solver::listed_row_times_forces(int32_t i) const {
  // In increasing column order, as a whole row's product.
  const int32_t* columns = listed_columns(i);
  const double* values = listed_values(i);
  double sum = 0.0;
  int32_t c = 0;
  for (; c < coupled_count[i] && columns[c] < i; ++c) sum += values[c] * forces[columns[c]];
  sum += work_solution[i] * forces[i];
  for (; c < coupled_count[i]; ++c) sum += values[c] * forces[columns[c]];
  return sum;
}

namespace {

// The sum of values[c] x[columns[c]] in four interleaved parts, so that the
// additions do not wait on each other.
inline double coupled_sum(const int32_t* columns, const double* values, int32_t count, const double* x) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int32_t c = 0;
  for (; c + 4 <= count; c += 4) {
    s0 += values[c] * x[columns[c]];
    s1 += values[c + 1] * x[columns[c + 1]];
    s2 += values[c + 2] * x[columns[c + 2]];
    s3 += values[c + 3] * x[columns[c + 3]];
  }
  for (; c < count; ++c) s0 += values[c] * x[columns[c]];
  return (s0 + s1) + (s2 + s3);
}

}  // namespace

// The row products of the listed couplings: a change of a force moves
// nothing else.
struct force_solver::listed_row_products {
  const force_solver& solver;
  double product(int32_t i, const double* x) const {
    return coupled_sum(solver.listed_columns(i), solver.listed_values(i), solver.coupled_count[i], x) +
           solver.work_solution[i] * x[i];
  }
  void changed(int32_t, double) {}
  void scaled(double) {}
};

// The row products in body space: a change of a force moves its bodies.
struct force_solver::body_row_products {
  force_solver& solver;
  double product(int32_t i, const double*) const { return solver.body_row_times_forces(i); }
  void changed(int32_t i, double change) {
    const force_solver::body_row& row = solver.row_set.rows[i];
    for (int32_t k = 0; k < 2; ++k) {
      motion& m = *row.motion_of[k];
      m.xy += row.response[k].xy * change;
      m.turn += row.response[k].turn * change;
    }
  }
  // The forces were all multiplied by scale: so is the bodies' motion.
  void scaled(double scale) {
    for (motion& m : solver.row_set.motions) {
      m.xy *= scale;
      m.turn *= scale;
    }
  }
};

void force_solver::take_island_rows(int32_t island) {
  if (!keep_island_rows || island == rows_island) return;
  if (kept_rows.size() <= static_cast<size_t>(island)) kept_rows.resize(static_cast<size_t>(island) + 1);
  // The rows in use go back to their island's place, whose rows (none that
  // any plan stands for) then come in use for the island's to replace them.
  // (Exchanged whole, their lists keep their storage: the rows' pointers at
  // their bodies' motion stay good.)
  if (rows_island >= 0) std::swap(row_set, kept_rows[rows_island]);
  std::swap(row_set, kept_rows[island]);
  rows_island = island;
}

bool force_solver::find_body_row_runs(int32_t n) {
  const island_plan& p = *plan;
  if (!p.slot_variables.empty()) return false;
  // A row of one body takes its second entry at a body of no motion past
  // the plan's, with terms 0.
  const int32_t still = static_cast<int32_t>(p.bodies.size());
  row_set.rows.assign(n, body_row{{}, {}, {still, still}, {}});
  row_set.runs.assign(2 * static_cast<size_t>(n), -1);
  for (size_t at = 0; at < p.runs.size(); ++at) {
    const coupling_run& run = p.runs[at];
    body_row& row = row_set.rows[run.own];
    const int32_t k = row.body[0] == still ? 0 : 1;
    if (row.body[k] != still || row.body[0] == run.body) return false;
    row.body[k] = run.body;
    row_set.runs[2 * run.own + k] = static_cast<int32_t>(at);
  }
  // The rows point at their bodies' motion, which keeps its size while they
  // stand.
  size_to(row_set.motions, p.bodies.size() + 1);
  for (body_row& row : row_set.rows) {
    for (int32_t k = 0; k < 2; ++k) row.motion_of[k] = &row_set.motions[row.body[k]];
  }
  return true;
}

void force_solver::place_body_row_sides(int32_t n) {
  const island_plan& p = *plan;
  row_set.sides.assign(2 * static_cast<size_t>(n), body_row_side{-1, 0});
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t k = 0; k < 2; ++k) {
      const int32_t at = row_set.runs[2 * i + k];
      if (at >= 0) row_set.sides[2 * i + k] = {p.runs[at].own_at, 2 * row_set.rows[i].body[k]};
    }
  }
  row_set.sides_stamp = p.sides_stamp;
}

bool force_solver::body_rows_fit_plan(int32_t n) {
  const island_plan& p = *plan;
  if (row_set.version != p.version) {
    row_set.fit = find_body_row_runs(n);
    row_set.version = p.version;
    row_set.order_stands = false;
    row_set.sides_stamp = 0;
  }
  if (row_set.fit && row_set.sides_stamp != p.sides_stamp) place_body_row_sides(n);
  return row_set.fit;
}

template <bool sum_diagonal>
double force_solver::fill_body_rows(int32_t n) {
  if constexpr (sum_diagonal) room_for(inverse_diagonal, static_cast<size_t>(n));
  double largest = 0.0;
  const double* slots = slot_terms.data();
  const double* inertia = plan->inertia.data();
  const body_row_side* side = row_set.sides.data();
  for (int32_t i = 0; i < n; ++i, side += 2) {
    body_row& row = row_set.rows[i];
    [[maybe_unused]] double sum = 0.0;
    // Each of the two sides in turn, written out: a loop would count them.
    auto fill_side = [&](int32_t k) {
      if (side[k].terms_at < 0) return;
      // The drive's terms at the side of its constraint the body is on.
      const double* terms = slots + side[k].terms_at;
      const double inverse_mass = inertia[side[k].inertia_at], inverse_moment = inertia[side[k].inertia_at + 1];
      row.set_side(k, terms, inverse_mass, inverse_moment);
      if constexpr (sum_diagonal) sum += side_coupling(terms, terms, inverse_mass, inverse_moment);
    };
    fill_side(0);
    fill_side(1);
    if constexpr (sum_diagonal) {
      largest = larger(largest, std::fabs(sum));
      take_diagonal_entry(i, sum);
    }
  }
  // Rows of the other sign are negated: so are their terms and responses.
  for (int32_t i = mode_ends[1]; i < mode_ends[2]; ++i) {
    body_row& row = row_set.rows[i];
    for (int32_t k = 0; k < 2; ++k) {
      if (row_set.sides[2 * i + k].terms_at >= 0) row.negate_side(k);
    }
  }
  return largest;
}

bool force_solver::list_body_rows(int32_t n) {
  if (!rows_assembled) {
    if (!body_rows_fit_plan(n)) return false;
    fill_body_rows<false>(n);
    take_diagonal(n);
  }
  return true;
}

void force_solver::accumulate_body_motion(int32_t n) {
  std::fill(row_set.motions.begin(), row_set.motions.end(), motion{});
  body_row_products rows{*this};
  // A force of 0 adds a zero, which leaves the motion as it is (a sum that
  // starts at +0 never turns -0): cheaper than a test of each force.
  for (int32_t i = 0; i < n; ++i) rows.changed(i, forces[i]);
}

inline double force_solver::body_row_times_forces(int32_t i) const {
  const body_row& row = row_set.rows[i];
  const motion& v = *row.motion_of[0];
  const motion& w = *row.motion_of[1];
  // Each side's x term times x, plus y's, plus turn's, the two sides added.
  const lane_pair x{v.xy[0], w.xy[0]}, y{v.xy[1], w.xy[1]}, turn{v.turn, w.turn};
  const lane_pair sides = row.terms.x * x + row.terms.y * y + row.terms.turn * turn;
  return sides[0] + sides[1];
}

double force_solver::swept_row_times_forces(int32_t i) const {
  return body_rows_listed ? body_row_times_forces(i) : listed_row_times_forces(i);
}

bool force_solver::complementarity_sweeps(int32_t n, int32_t e, int32_t m, int32_t limit) {
  // Each variable couples to few others: the sweeps visit only those, or
  // only its bodies when the plan's assembly lists them.
  if (assembled_from_plan && !body_rows_listed) body_rows_listed = list_body_rows(n);
  bool unsettled;
  if (body_rows_listed) {
    accumulate_body_motion(n);
    body_row_products rows{*this};
    if (scale_start) scale_to_rows(rows, n);
    unsettled = sweep_rows(rows, use_chain_order ? body_row_order(n, e, m) : identity, n, e, m, limit);
  } else {
    list_couplings(n);
    listed_row_products rows{*this};
    if (scale_start) scale_to_rows(rows, n);
    unsettled = sweep_rows(rows, identity, n, e, m, limit);
  }
  scale_start = false;
  return unsettled;
}

const int32_t* force_solver::body_row_order(int32_t n, int32_t e, int32_t m) {
  const int32_t ends[3] = {e, m, n};
  if (row_set.order_stands && std::equal(ends, ends + 3, row_set.order_ends)) return row_set.order.data();
  size_to(row_set.order, static_cast<size_t>(n));
  size_to(sweep_levels, static_cast<size_t>(n));
  order_class_by_chains(0, e, e, m);
  order_class_by_chains(e, m, e, m);
  order_class_by_chains(m, n, e, m);
  row_set.order_stands = true;
  std::copy_n(ends, 3, row_set.order_ends);
  return row_set.order.data();
}

void force_solver::order_class_by_chains(int32_t from, int32_t to, int32_t e, int32_t m) {
  // What a row waits on: its bodies' last visits (the still one never moves)
  // and, for a one-sided row that bounds a friction variable, the last visit
  // adding to the same bound, numbered past the bodies by that variable.
  const int32_t still = static_cast<int32_t>(plan->bodies.size());
  last_visit.assign(static_cast<size_t>(still) + 1 + static_cast<size_t>(row_set.order.size()), -1);
  int32_t longest = 0;
  for (int32_t i = from; i < to; ++i) {
    int32_t waits[3] = {row_set.rows[i].body[0], row_set.rows[i].body[1], -1};
    if (i >= e && i < m && friction_partner[i] >= 0) waits[2] = still + 1 + friction_partner[i];
    int32_t level = 0;
    for (int32_t w : waits) {
      if (w < 0 || w == still) continue;
      if (last_visit[w] >= 0) level = std::max(level, sweep_levels[last_visit[w]] + 1);
      last_visit[w] = i;
    }
    sweep_levels[i] = level;
    longest = std::max(longest, level);
  }
  // A stable counting sort by level.
  level_counts.assign(static_cast<size_t>(longest) + 2, 0);
  for (int32_t i = from; i < to; ++i) ++level_counts[sweep_levels[i] + 1];
  level_counts[0] = from;
  for (size_t l = 1; l < level_counts.size(); ++l) level_counts[l] += level_counts[l - 1];
  for (int32_t i = from; i < to; ++i) row_set.order[level_counts[sweep_levels[i]]++] = i;
}

template <class Rows>
void force_solver::scale_to_rows(Rows& rows, int32_t n) {
  // The s of 0 to 1 for which s A x comes nearest to b (least squares); 0
  // where A x is 0 or not a number.
  double along = 0.0, square = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double y = rows.product(i, forces);
    along += rhs[i] * y;
    square += y * y;
  }
  const double s = along / square;
  const double scale = s > 0.0 ? std::fmin(s, 1.0) : 0.0;
  for (int32_t i = 0; i < n; ++i) forces[i] *= scale;
  rows.scaled(scale);
}

template <class Rows>
bool force_solver::sweep_rows(Rows& rows, const int32_t* order, int32_t n, int32_t e, int32_t m,
                              int32_t limit) {
  // The arrays of the visits, held in locals: a visit's stores then leave
  // the compiler no member of the solver to load again.
  double* const x = forces;
  const double* const b = rhs;
  const double* const diagonal = work_solution;
  const double* const inverse = inverse_diagonal.data();
  const double* const weight = companion;  // of a normal force; a friction's kinetic coefficient
  const double* const sticking = static_coefficient;
  // The normal forces that bound each friction variable are kept summed in
  // r, at the entry each one-sided variable adds to: its partner's, or its
  // own (which nothing reads) when it bounds none, so that a visit adds
  // without a test.
  double* const normal = work_rhs;
  size_to(normal_entries, static_cast<size_t>(m - e));
  double** const normal_of = normal_entries.data();  // variable u's at u - e
  for (int32_t u = e; u < m; ++u) normal_of[u - e] = normal + (friction_partner[u] >= 0 ? friction_partner[u] : u);
  for (int32_t i = m; i < n; ++i) normal[i] = 0.0;
  for (int32_t u = e; u < m; ++u) *normal_of[u - e] += weight[u] * x[u];
  // Each class of variables in turn, in the order of their numbers, so that
  // a visit asks no class.
  auto equality = [](int32_t, double, double force) { return force; };
  auto one_sided = [&](int32_t i, double before, double force) {
    force = larger(force, 0.0);
    *normal_of[i - e] += weight[i] * (force - before);
    return force;
  };
  auto friction = [&](int32_t i, double, double force) {
    return std::fabs(force) > sticking[i] * normal[i] ? std::copysign(weight[i] * normal[i], force) : force;
  };
  // A variable that couples to nothing moves nothing, and its force does
  // not change: a friction force takes none. The visits below then leave it
  // as it is (its reciprocal diagonal is 0), without a test.
  for (int32_t i = m; i < n; ++i) {
    if (inverse[i] == 0.0) x[i] = 0.0;
  }
  for (int32_t sweep = 0; sweep < limit; ++sweep) {
    // The largest change, its move of its own row and the largest force (by
    // first_larger: once a force is not a number, so are the sweeps' forces
    // wherever they stop).
    double largest_change = 0.0, largest_force = 0.0, largest_row_change = 0.0;
    auto visit = [&](int32_t from, int32_t to, auto project, auto size) {
      for (int32_t k = from; k < to; ++k) {
        const int32_t i = order[k];
        const double before = x[i];
        const double force = project(i, before, before + (b[i] - rows.product(i, x)) * inverse[i]);
        const double change = std::fabs(force - before);
        largest_change = first_larger(largest_change, change);
        largest_row_change = first_larger(largest_row_change, change * diagonal[i]);
        largest_force = first_larger(largest_force, size(force));
        if (force != before) rows.changed(i, force - before);
        x[i] = force;
      }
    };
    // A one-sided force is its own size (at or above 0, or -0 or not a
    // number, which leave the stop test as their sizes would).
    auto magnitude = [](double force) { return std::fabs(force); };
    auto itself = [](double force) { return force; };
    visit(0, e, equality, magnitude);
    visit(e, m, one_sided, itself);
    visit(m, n, friction, magnitude);
    if (largest_change <= std::fmax(force_tolerance, sweep_settled * largest_force) ||
        largest_row_change <= row_settled)
      return false;
  }
  return true;
}

}  // namespace qleng
