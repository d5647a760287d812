#include "dynamics/flat_plan.h"

#include <algorithm>
#include <array>

#include "collision/contact_manager.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/drive.h"
#include "objects/point_coupling.h"
#include "objects/point_pair.h"

namespace qleng {

namespace {

constexpr int32_t solved_force_mode = 1;
constexpr int32_t solved_impulse_mode = 2;
// The force of a component no drive moves.
constexpr double no_force = 0.0;

}  // namespace

void flat_plan::apply_through_owner(const body_link& link, int32_t mode) {
  link.owner->apply_results(link.attachment, mode);
}

int32_t flat_plan::sum_of(body_base* body) {
  if (body == nullptr || !body->takes_forces) return -1;
  body_base* root = body->root();
  const auto index = static_cast<size_t>(root->list_index);
  if (root_marks_.size() <= index) {
    root_marks_.resize(index + 1, 0);
    root_sums_.resize(index + 1, 0);
  }
  if (root_marks_[index] != takings_) {
    root_marks_[index] = takings_;
    root_sums_[index] = static_cast<int32_t>(now_.roots.size());
    now_.roots.push_back(root);
  }
  return root_sums_[index];
}

void flat_plan::take(const std::vector<const body_link*>& links, const drive_numbers& numbers, int64_t contents) {
  taking& t = now_;
  t.contents = 0;
  t.flat.clear();
  t.other_links.clear();
  auto is_variable = [&](const drive* d) { return numbers.number_of(d) >= 0; };
  t.roots.clear();
  ++takings_;
  for (const body_link* link : links) {
    constraint& c = *link->owner;
    point_pair* pair = c.group == nullptr ? c.pair_for(link->attachment) : nullptr;
    // Every drive that moves the pair is a variable of this plan: its force
    // is the solved one, and it is engaged in the states the plan stands for.
    // A later drive of a component stands for it.
    const double* force[3] = {&no_force, &no_force, &no_force};
    const double* impulse[3] = {&no_force, &no_force, &no_force};
    bool flat = pair != nullptr, moved = false;
    for (int32_t k = 0; flat && k < c.drive_count; ++k) {
      const drive* d = c.drives[k];
      if (d->kind < drive_position) continue;
      flat = is_variable(d);
      const int32_t component = std::clamp(d->component, 0, 2);
      force[component] = &d->force;
      impulse[component] = &d->impulse;
      moved = true;
    }
    if (!flat || !moved) {
      t.other_links.push_back(link);
      continue;
    }
    t.flat.push_back({link, pair, pair->body_a(), pair->body_b(), c.accumulated, {force[0], force[1], force[2]},
                      {impulse[0], impulse[1], impulse[2]}, c.drive_count, sum_of(pair->body_a()),
                      sum_of(pair->body_b())});
  }
  t.sums.resize(t.roots.size());
  t.checked_setups = constraint::setups;
  t.contents = contents;
}

inline flat_plan::taking& flat_plan::taking_of(const std::vector<const body_link*>& links, const drive_numbers& numbers,
                                         int64_t contents) {
  if (now_.contents != contents || contents == 0) {
    std::swap(now_, before_);
    if (now_.contents != contents) take(links, numbers, contents);
  }
  return now_;
}

inline bool flat_plan::check_links(taking& t) {
  // Without a constraint set up since the last pass, every link stands.
  const bool check = constraint::setups != t.checked_setups;
  t.checked_setups = constraint::setups;
  return check;
}

void flat_plan::apply_forces(const std::vector<const body_link*>& links, const drive_numbers& numbers,
                             int64_t contents) {
  taking& t = taking_of(links, numbers, contents);
  std::fill(t.sums.begin(), t.sums.end(), vec3{0, 0, 0});
  // The calls a link may make leave the sums where they are.
  vec3* const sums = t.sums.data();
  bool moved = false;
  const bool check = check_links(t);
  for (const flat_link& f : t.flat) {
    if (check && !stands(f)) {
      // Objects changed under the same links: this once through the
      // constraint, and the arrays taken anew next time.
      t.contents = 0;
      apply_through_owner(*f.link, solved_force_mode);
      continue;
    }
    const vec3 local{*f.force[0], *f.force[1], *f.force[2]};
    f.accumulated[solved_force_mode] = local;
    // The components go to the pair's calls as a fresh array, so that the
    // common path keeps them in registers.
    if (!point_pair::force_to_apply(std::array{local.x, local.y, local.angle}.data())) continue;
    if (!f.pair->levers_current()) {
      f.pair->apply(solved_force_mode, std::array{local.x, local.y, local.angle}.data());
      continue;
    }
    const vec3 on_b = f.pair->transform_terms(local);
    const vec3 on_a{-on_b.x, -on_b.y, -on_b.angle};
    const vec3* lever = f.pair->lever;
    if (f.sum_b >= 0) sums[f.sum_b] = body_base::with_force_at(sums[f.sum_b], on_b, vec2{lever[1].x, lever[1].y});
    if (f.sum_a >= 0) sums[f.sum_a] = body_base::with_force_at(sums[f.sum_a], on_a, vec2{lever[0].x, lever[0].y});
    moved = true;
  }
  if (moved) {
    for (size_t b = 0; b < t.roots.size(); ++b) t.roots[b]->add_force_sum(force_applied_other, t.sums[b]);
  }
  for (const body_link* link : t.other_links) apply_through_owner(*link, solved_force_mode);
}

void flat_plan::apply_impulses(const std::vector<const body_link*>& links, const drive_numbers& numbers,
                               int64_t contents) {
  taking& t = taking_of(links, numbers, contents);
  // The arrays then hold every link, in the island's order.
  if (!t.other_links.empty()) {
    for (const body_link* link : links) apply_through_owner(*link, solved_impulse_mode);
    return;
  }
  const bool check = check_links(t);
  for (const flat_link& f : t.flat) {
    if (check && !stands(f)) {
      t.contents = 0;
      apply_through_owner(*f.link, solved_impulse_mode);
      continue;
    }
    const vec3 local{*f.impulse[0], *f.impulse[1], *f.impulse[2]};
    f.accumulated[solved_impulse_mode] = local;
    f.pair->apply(solved_impulse_mode, std::array{local.x, local.y, local.angle}.data());
  }
}

bool flat_plan::sources_stand(int64_t contents) {
  if (contents == 0) return false;
  if (sources_.contents == contents) return true;
  std::swap(sources_, sources_before_);
  return sources_.contents == contents;
}

void flat_plan::start_sources(int64_t contents) {
  sources_.contents = contents;
  sources_.sources.clear();
  sources_.groups_kept = false;
}

void flat_plan::take_source(drive& d, int32_t attachment) {
  constraint& c = *d.owner;
  point_pair* pair = c.group == nullptr ? c.pair_for(attachment) : nullptr;
  sources_.sources.push_back({pair, d.component == component_second, d.component == component_angle, &d, attachment});
}

void flat_plan::slot_terms(double* terms, body_base** first_groups, bool keep_groups) {
  const bool groups_kept = keep_groups && sources_.groups_kept && sources_.groups_setups == constraint::setups;
  if (!groups_kept) sources_.first_groups.resize(sources_.sources.size());
  body_base** kept_group = sources_.first_groups.data();
  // The pair whose terms the last slot took: they stand for the slots after
  // it of the same pair (a joint's or a contact's drives follow each other).
  const point_pair* taken = nullptr;
  for (const slot_source& source : sources_.sources) {
    if (source.pair == nullptr) {
      *first_groups++ = coupling_terms(*source.d, source.attachment, terms);
      taken = nullptr;
    } else {
      if (source.turning) {
        copy_coupling_terms(turning_terms, terms);
      } else if (source.pair == taken) {
        const double* kept = source.pair->terms[source.second ? 1 : 0];
        copy_coupling_terms(kept, terms);
      } else {
        source.pair->coupling_terms(source.second, terms);
        taken = source.pair;
      }
      if (!groups_kept) {
        body_base* first = source.pair->body_a();
        *kept_group = first ? first->root() : nullptr;
      }
      *first_groups++ = *kept_group;
    }
    terms += coupling_term_count;
    ++kept_group;
  }
  sources_.groups_kept = true;
  sources_.groups_setups = constraint::setups;
}

}  // namespace qleng
