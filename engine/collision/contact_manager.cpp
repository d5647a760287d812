#include "collision/contact_manager.h"

#include <algorithm>

#include "base/engine_error.h"
#include "collision/collision_state.h"
#include "objects/body_base.h"
#include "objects/constraint.h"
#include "objects/world_model.h"

namespace qleng {

namespace {
constexpr int32_t links_pool = engine_registry::body_links_code;
constexpr int32_t kind_several_bodies = 11;
}  // namespace

bool same_rigid_group_of_indices(int32_t i, int32_t j) {
  return body_base::same_rigid_group_by_index(i, j);
}

body_base* root_of_body(body_base* body) { return body->root(); }

body_base* next_welded(body_base* body) { return body->next_; }

contact_manager::~contact_manager() { release(); }

void contact_manager::reset() {
  body_count = -1;
  pass_stamp_ = 1;
  model_ = nullptr;
}

void contact_manager::free_lists() {
  heads_.free();
  first_back_.free();
  visit_marks_.free();
  contact_records_.free();
  standing_list_ = nullptr;
  forget_kept_islands();
}

void contact_manager::forget_kept_islands() {
  kept_changes_ = -1;
  kept_bodies_.free();
  kept_links_.free();
}

void contact_manager::build(world_model& model) {
  free_lists();
  const int32_t n = model.body_count + 1;
  heads_.reserve(n);
  heads_.clear();
  first_back_.reserve(n);
  first_back_.clear();
  visit_marks_.reserve(n);
  const int32_t zero = 0;
  for (int32_t i = 0; i < n; ++i) visit_marks_.set(i, &zero);
  model_ = &model;
  body_count = model.body_count;
}

void contact_manager::release() {
  if (built()) {
    for (int32_t i = 0; i <= body_count && i < heads_.count(); ++i) {
      for (body_link* link = head(i); link != nullptr;) {
        body_link* next = link->next;
        free_pool_record(links_pool, link);
        link = next;
      }
    }
  }
  free_lists();
  reset();
}

body_base* contact_manager::body(int32_t i) const {
  return i == body_count ? static_cast<body_base*>(model_->ground)
                         : model_->bodies.at<body_base>(i);
}

int32_t contact_manager::index_of(const body_base* body) const {
  return body == model_->ground ? body_count : body->list_index;
}

bool contact_manager::body_is_free(int32_t i) const {
  if (i == body_count) return false;
  return body(i)->root()->motion_mode == 0;
}

body_link* contact_manager::add_link(int32_t a, int32_t b, int32_t attachment, bool front,
                                     constraint* c, body_link* before) {
  auto* link = static_cast<body_link*>(take_pool_record(links_pool));
  ++link_changes_;
  link->body_index = a;
  link->other_index = b;
  link->owner = c;
  link->attachment = attachment;
  link->next = nullptr;
  if (front) {
    link->next = head(a);
    heads_.set(a, link);
    return link;
  }
  if (before != nullptr) {
    link->next = before;
    if (before == first_back(a)) first_back_.set(a, link);
    if (before == head(a)) {
      heads_.set(a, link);
      return link;
    }
    body_link* previous = head(a);
    while (previous->next != before) previous = previous->next;
    previous->next = link;
    return link;
  }
  body_link* last = first_back(a);
  if (last == nullptr) {
    first_back_.set(a, link);
    if (head(a) == nullptr) {
      heads_.set(a, link);
      return link;
    }
    last = head(a);
  }
  while (last->next != nullptr) last = last->next;
  last->next = link;
  return link;
}

void contact_manager::remove_link(int32_t a, int32_t b, constraint* c) {
  body_link* previous = nullptr;
  body_link* link = head(a);
  while (link != nullptr &&
         !(link->owner == c && link->body_index == a && link->other_index == b)) {
    previous = link;
    link = link->next;
  }
  if (link == nullptr) return;
  ++link_changes_;
  if (link == head(a)) heads_.set(a, link->next);
  if (link == first_back(a)) first_back_.set(a, link->next);
  if (previous != nullptr) previous->next = link->next;
  free_pool_record(links_pool, link);
}

// Both directions' links of every pair of c, at the front of the lists when
// no equation of c has a class from 0 to 4. Recorded as contact pairs, each
// pair is recorded before its links are made, so that a failed link is
// looked for and not found.
void contact_manager::link_pairs(constraint& c, bool recorded) {
  const int32_t front = c.classifies_none_up_to_4() ? 1 : 0;
  for (int32_t k = 0; k < c.point_count(); ++k) {
    body_base *b1, *b2;
    c.points_of(k, b1, b2);
    contact_record record{&c, k, index_of(b1), index_of(b2), front, {nullptr, nullptr}};
    const int32_t at = contact_records_.count();
    if (recorded) contact_records_.append(&record);
    record.links[0] = add_link(record.first, record.second, k, front != 0, &c);
    record.links[1] = add_link(record.second, record.first, k, front != 0, &c);
    if (recorded) contact_records_.set(at, &record);
  }
}

void contact_manager::attach(constraint& c) {
  guarded_pass_on([&] { link_pairs(c, false); }, [&] { detach(c); });
}

void contact_manager::detach(constraint& c) {
  for (int32_t k = 0; k < c.point_count(); ++k) {
    body_base *b1, *b2;
    c.points_of(k, b1, b2);
    remove_link(index_of(b1), index_of(b2), &c);
    remove_link(index_of(b2), index_of(b1), &c);
  }
}

int32_t contact_manager::joined_entries(const object_list& entries, int32_t& joined_records,
                                        bool& owners_differ) {
  const int32_t records = contact_records_.count();
  const contact_record* record = attached_records();
  int32_t r = 0;
  joined_records = 0;
  owners_differ = false;
  for (int32_t e = 0; e < entries.count(); ++e) {
    constraint& c = *entries.at<constraint>(e);
    const int32_t front = c.classifies_none_up_to_4() ? 1 : 0;
    for (int32_t k = 0; k < c.point_count(); ++k, ++r, ++record) {
      if (r == records) return e;
      body_base *b1, *b2;
      c.points_of(k, b1, b2);
      if (record->attachment != k || record->front != front || record->first != index_of(b1) ||
          record->second != index_of(b2)) {
        return e;
      }
      if (record->owner != &c) owners_differ = true;
    }
    joined_records = r;
  }
  return entries.count();
}

// The links stay where they are, in the order a new attachment would give
// them, and only change owner.
void contact_manager::pass_links_to(const object_list& entries, int32_t count) {
  ++owner_passes_;
  contact_record* record = attached_records();
  for (int32_t e = 0; e < count; ++e) {
    constraint& c = *entries.at<constraint>(e);
    for (int32_t k = 0; k < c.point_count(); ++k, ++record) {
      record->owner = &c;
      record->links[0]->owner = record->links[1]->owner = &c;
    }
  }
}

// The records from `records` on are removed with their links (by the owners
// they were made with), and the entries from `first` on linked and recorded
// after the rest, where a new attachment of all entries would put them: a
// body's contact links follow its other links in the entries' order, the
// front ones before them in the reverse order.
void contact_manager::relink_from(const object_list& entries, int32_t first, int32_t records) {
  if (relink_changes(entries, first, records)) return;
  contact_record removed;
  while (contact_records_.count() > records) {
    contact_records_.pop(&removed);
    remove_link(removed.first, removed.second, removed.owner);
    remove_link(removed.second, removed.first, removed.owner);
  }
  int32_t pairs = records;
  for (int32_t e = first; e < entries.count(); ++e) pairs += entries.at<constraint>(e)->point_count();
  contact_records_.reserve(pairs);
  for (int32_t e = first; e < entries.count(); ++e) link_pairs(*entries.at<constraint>(e), true);
}

// relink_from with the links of the attached records that join the bodies
// of the entries in their order kept in place (passed to those entries):
// each entry from first on is matched with the next records (after those of
// other entries, which are removed, when they join bodies earlier in the
// order of the pair pass); the links of the other entries are made before
// the next entry's kept or new link on each body, from the last entry back,
// so that every list is as relink_from makes it. False, with nothing
// changed, where nothing can be kept or a record or an entry lies at the
// front.
bool contact_manager::relink_changes(const object_list& entries, int32_t first, int32_t records) {
  const int32_t old_count = contact_records_.count(), n = entries.count();
  // Without records or without entries past the first ones there is
  // nothing to keep.
  if (records == old_count || first == n) return false;
  const contact_record* record = attached_records();
  for (int32_t r = records; r < old_count; ++r)
    if (record[r].front) return false;
  // Each entry's first matched record, -1 for a new entry.
  match_.assign(static_cast<size_t>(n - first), -1);
  kept_.assign(static_cast<size_t>(old_count - records), 0);
  int32_t r = records, pairs = records;
  auto unit_end = [&](int32_t at) {  // the end of the records of one owner from at
    int32_t end = at + 1;
    while (end < old_count && record[end].owner == record[at].owner && record[end].attachment > 0)
      ++end;
    return end;
  };
  for (int32_t e = first; e < n; ++e) {
    constraint& c = *entries.at<constraint>(e);
    if (c.classifies_none_up_to_4()) return false;
    const int32_t count = c.point_count();
    pairs += count;
    body_base *b1, *b2;
    c.points_of(0, b1, b2);
    const uint64_t place = pair_pass_place(index_of(b1), index_of(b2));
    while (r < old_count) {
      const int32_t end = unit_end(r);
      bool same = end - r == count;
      for (int32_t k = 0; k < count && same; ++k) {
        c.points_of(k, b1, b2);
        same = record[r + k].attachment == k && record[r + k].first == index_of(b1) &&
               record[r + k].second == index_of(b2);
      }
      if (same) {
        match_[e - first] = r;
        for (int32_t k = r; k < end; ++k) kept_[k - records] = 1;
        r = end;
        break;
      }
      if (pair_pass_place(record[r].first, record[r].second) >= place) break;
      r = end;
    }
  }
  // Everything the relinking takes is had before anything changes.
  contact_records_.reserve(std::max(pairs, old_count));
  placed_.resize(static_cast<size_t>(pairs - records));
  before_links_.assign(static_cast<size_t>(body_count + 1), nullptr);
  // The records that are not kept go with their links; the kept ones move
  // up (match_ then names their new places).
  std::vector<int32_t>& moved_to = kept_;
  int32_t to = records;
  contact_record* all = attached_records();
  for (int32_t from = records; from < old_count; ++from) {
    if (kept_[from - records]) {
      moved_to[from - records] = to;
      all[to++] = all[from];
      continue;
    }
    moved_to[from - records] = -1;
    remove_link(all[from].first, all[from].second, all[from].owner);
    remove_link(all[from].second, all[from].first, all[from].owner);
  }
  contact_record removed;
  while (contact_records_.count() > to) contact_records_.pop(&removed);
  // From the last entry back: the kept records pass to their entries, the
  // new entries' links go before the next links on their bodies. Every
  // pair is recorded before its links are made.
  bool passed = false;
  int32_t at = pairs - records;
  for (int32_t e = n - 1; e >= first; --e) {
    constraint& c = *entries.at<constraint>(e);
    const int32_t count = c.point_count();
    at -= count;
    const int32_t kept_at = match_[e - first] < 0 ? -1 : moved_to[match_[e - first] - records];
    for (int32_t k = count - 1; k >= 0; --k) {
      contact_record* now;
      if (kept_at >= 0) {
        now = attached_records() + kept_at + k;
        passed = passed || now->owner != &c;
        now->owner = now->links[0]->owner = now->links[1]->owner = &c;
      } else {
        body_base *b1, *b2;
        c.points_of(k, b1, b2);
        const contact_record made{&c, k, index_of(b1), index_of(b2), 0, {nullptr, nullptr}};
        const int32_t slot = contact_records_.count();
        contact_records_.append(&made);
        now = attached_records() + slot;
        now->links[1] = add_link(now->second, now->first, k, false, &c, before_links_[now->second]);
        now->links[0] = add_link(now->first, now->second, k, false, &c, before_links_[now->first]);
      }
      before_links_[now->second] = now->links[1];
      before_links_[now->first] = now->links[0];
      placed_[at + k] = *now;
    }
  }
  if (passed) ++owner_passes_;
  // The records in the entries' order.
  while (contact_records_.count() > records) contact_records_.pop(&removed);
  for (const contact_record& p : placed_) contact_records_.append(&p);
  return true;
}

bool contact_manager::same_set_standing(const object_list& entries) const {
  if (attached(entries)) return true;
  if (attached_setups_ != constraint::setups) return false;
  const int32_t records = contact_records_.count();
  const contact_record* record = attached_records();
  int32_t r = 0;
  for (int32_t e = 0; e < entries.count(); ++e) {
    constraint* c = entries.at<constraint>(e);
    for (int32_t k = 0; k < c->point_count(); ++k, ++r) {
      if (r == records || record[r].owner != c) return false;
    }
  }
  return r == records;
}

void contact_manager::attach_contacts(const object_list& entries) {
  if (!same_set_standing(entries)) {
    attached_setups_ = constraint::setups;
    int32_t joined_records = 0;
    bool owners_differ = false;
    const int32_t joined = joined_entries(entries, joined_records, owners_differ);
    if (joined < entries.count() || joined_records < contact_records_.count()) {
      guarded_pass_on([&] { relink_from(entries, joined, joined_records); },
                      [&] { detach_contacts(); });
    }
    if (owners_differ) pass_links_to(entries, joined);
  }
  standing_list_ = &entries;
  standing_stamp_ = entries.stamp();
}

void contact_manager::detach_contacts() {
  for (int32_t r = 0; r < contact_records_.count(); ++r) {
    const auto record = contact_records_.value<contact_record>(r);
    remove_link(record.first, record.second, record.owner);
    remove_link(record.second, record.first, record.owner);
  }
  contact_records_.clear();
  standing_list_ = nullptr;
}

void contact_manager::visit(int32_t i) {
  if (!body_is_free(i)) return;
  island_bodies_->append(body(i));
  visit_marks_.set(i, &pass_stamp_);
  auto unmarked = [&](int32_t j) { return visit_marks_.value<int32_t>(j) != pass_stamp_; };
  for (body_link* link = first_back(i); link != nullptr; link = link->next) {
    const int32_t other = link->other_index;
    if (!(other <= i && body_is_free(other))) island_links_->append(link);
    constraint& c = *link->owner;
    if (c.kind == kind_several_bodies) {
      // Every body the constraint attaches: the first of each attachment,
      // and the second of the last.
      const int32_t n = c.point_count();
      for (int32_t k = 0; k <= n; ++k) {
        body_base *b1, *b2;
        c.points_of(k < n ? k : n - 1, b1, b2);
        const int32_t j = index_of(k < n ? b1 : b2);
        if (unmarked(j)) visit(j);
      }
    } else if (unmarked(other)) {
      visit(other);
    }
  }
}

void contact_manager::collect_islands(const object_list& bodies, object_list& island_bodies,
                                      object_list& island_links, bool new_pass) {
  if (new_pass && islands_stand(bodies)) {
    island_bodies.append_all(kept_bodies_);
    island_links.append_all(kept_links_);
    return;
  }
  if (new_pass) ++pass_stamp_;
  island_bodies_ = &island_bodies;
  island_links_ = &island_links;
  const int32_t bodies_before = island_bodies.count(), links_before = island_links.count();
  for (int32_t b = 0; b < bodies.count(); ++b) {
    const int32_t i = index_of(bodies.at<body_base>(b));
    if (visit_marks_.value<int32_t>(i) >= pass_stamp_) continue;
    const int32_t links_before = island_links.count();
    visit(i);
    if (island_links.count() > links_before) {
      island_links.append(nullptr);
      island_bodies.append(nullptr);
    }
  }
  if (!new_pass) return;
  kept_changes_ = -1;
  kept_bodies_.truncate(0);
  kept_links_.truncate(0);
  for (int32_t i = bodies_before; i < island_bodies.count(); ++i) kept_bodies_.append(island_bodies.at(i));
  for (int32_t i = links_before; i < island_links.count(); ++i) kept_links_.append(island_links.at(i));
  kept_changes_ = link_changes_;
  kept_from_ = &bodies;
  kept_count_ = bodies.count();
}

}  // namespace qleng
