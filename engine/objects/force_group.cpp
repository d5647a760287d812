/*
 * Reads a group of body ids from the world description, resolves them to body objects at link time
 * and turns them into the pairs of bodies an interaction acts between, as pair_mode chooses. Modes
 * 0, 2 and 3 store only a pair count, and pair_members derives each pair on demand from members,
 * others_ and own_body. Modes 1, 4 and 5 build explicit first_of_pair and second_of_pair lists.
 * link fills members, own_body, others_ and the pair lists that pair_members, contains and partner
 * read. One maker serves both group codes, and reset tells them apart by the code.
 */
#include "objects/force_group.h"

#include <algorithm>

#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/type_codes.h"
#include "objects/engine_registry.h"
#include "objects/token_reader.h"
#include "objects/world_model.h"

namespace qleng {

namespace {

model_object* make_force_group() { return alloc_object<force_group>(); }
const object_maker_registration force_group_maker{object_type::force_group, &make_force_group,
                                                  described_code};
const object_maker_registration collision_group_maker{object_type::collision_group,
                                                      &make_force_group, described_code};

}  // namespace

force_group::force_group()
    : member_ids(sizeof(int32_t)),
      members(sizeof(model_object*), 4),
      first_of_pair(sizeof(model_object*), pair_entry_bytes),
      second_of_pair(sizeof(model_object*), pair_entry_bytes),
      partners(sizeof(int32_t)),
      others_(sizeof(model_object*), 4) {}

int32_t force_group::type_code() const {
  return collision_group ? object_type::collision_group : object_type::force_group;
}

int32_t force_group::family_code() const { return object_type::force_group; }

int32_t force_group::read(token_reader& in) {
  // A collision group's record starts with its own head and four tokens, followed by a force group
  // record that carries the fields read below.
  if (collision_group) {
    in.read_field_head();
    for (int i = 0; i < 4; ++i) in.skip_token();
    if (!in.seek_record(object_type::force_group)) {
      in.record_error(code_missing_part);
      return 0;
    }
  }
  in.read_field_head();
  pair_mode = in.read_integer();
  own_body_id = in.read_integer();
  for (int i = 0; i < 4; ++i) in.skip_token();
  const int32_t count = in.read_integer();
  // Both lists are emptied before the count is checked, so a rejected record leaves the group
  // without members.
  member_ids.clear();
  members.clear();
  if (!in.check_count(count, 2)) return 0;
  member_ids.reserve(count);
  members.reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = in.read_integer();
    member_ids.append(&id);
  }
  // The base reads an optional variable list after the ids.
  return model_object::read(in);
}

bool force_group::is_member(int32_t id) const {
  for (int32_t i = 0; i < member_ids.count(); ++i) {
    if (member_ids.value<int32_t>(i) == id) return true;
  }
  return false;
}

void force_group::resolve_members() {
  world_model& model = *current_model();
  members.clear();
  for (int32_t i = 0; i < member_ids.count(); ++i) {
    model_object* body = model.find_object(object_type::body, member_ids.value<int32_t>(i));
    // An id with no body raises an error that names the group's id.
    if (body == nullptr) raise_error(code_group_body_missing, id);
    members.append(&body);
  }
  own_body = nullptr;
  if (own_body_id >= 0) {
    own_body = model.find_object(object_type::body, own_body_id);
    if (own_body == nullptr) raise_error(code_group_body_missing, id);
  }
  others_.clear();
  // others_ keeps body-list order, so the pairs of mode 4 follow that order.
  for (int32_t i = 0; i < model.bodies.count(); ++i) {
    model_object* body = model.bodies.at<model_object>(i);
    if (!is_member(body->id)) others_.append(&body);
  }
}

void force_group::add_pair(model_object* a, model_object* b) {
  first_of_pair.append(&a);
  second_of_pair.append(&b);
}

// Room for the pairs at once (at most what one list can hold, past which
// adding a pair fails as before): lists of thousands of pairs grown step by
// step are copied again and again.
void force_group::reserve_pairs(int64_t n) {
  // Clamped to element_limit, so a reservation never asks for more than a list can hold.
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(n, element_limit(pair_entry_bytes)));
  first_of_pair.reserve(room);
  second_of_pair.reserve(room);
}

void force_group::build_pairs() {
  first_of_pair.clear();
  second_of_pair.clear();
  const int32_t n = members.count();
  const int32_t others = others_.count();
  // Computed in 64 bits, since k * (k - 1) no longer fits in 32 bits from k = 46342 on.
  auto all_pairs = [](int64_t k) { return k * (k - 1) / 2; };
  switch (pair_mode) {
    case with_own_body:
      // Mode 0 makes one pair per member, each with own_body.
      pair_count_ = n;
      break;
    case consecutive:
      // Members 0-1, 2-3 and so on: 5 members give 2 pairs, and the fifth is left out.
      pair_count_ = n / 2;
      break;
    case own_with_others:
      pair_count_ = others;
      break;
    case member_pairs:
      // Each unordered pair appears once: 4 members give 6 pairs, (0,1) (0,2) (0,3) (1,2) (1,3)
      // (2,3).
      reserve_pairs(all_pairs(n));
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
          add_pair(members.value<model_object*>(i), members.value<model_object*>(j));
      pair_count_ = first_of_pair.count();
      break;
    case other_pairs:
      reserve_pairs(all_pairs(others));
      for (int32_t i = 0; i < others; ++i)
        for (int32_t j = i + 1; j < others; ++j)
          add_pair(others_.value<model_object*>(i), others_.value<model_object*>(j));
      pair_count_ = first_of_pair.count();
      break;
    case all_but_listed: {
      const object_list& bodies = current_model()->bodies;
      const int64_t nb = bodies.count();
      // Here member_ids holds id pairs, n / 2 of them; with 4 bodies and ids {1,2,3,4}, two pairs
      // are excluded, so 6 - 2 = 4 pairs are wanted.
      const int64_t wanted = std::max<int64_t>(0, all_pairs(nb) - n / 2);
      reserve_pairs(wanted);
      member_ids.sort_pairs();
      // Both loops stop once the wanted count is reached.
      for (int32_t i = 0; i < bodies.count() && first_of_pair.count() < wanted; ++i) {
        for (int32_t j = i + 1; j < bodies.count() && first_of_pair.count() < wanted; ++j) {
          model_object* a = bodies.at<model_object>(i);
          model_object* b = bodies.at<model_object>(j);
          // The lookup puts the smaller id first.
          if (!member_ids.find_pair(std::min(a->id, b->id), std::max(a->id, b->id))) add_pair(a, b);
        }
      }
      pair_count_ = first_of_pair.count();
      break;
    }
    default:
      pair_count_ = 0;
      break;
  }
  pairs_built = 1;
}

void force_group::link() {
  pairs_built = 0;
  // The partner cache is cleared as well, since it was computed from the old pairs.
  neighbour_cache_owner = -1;
  resolve_members();
  build_pairs();
  // The base links the attached variable list after the group's own parts.
  model_object::link();
}

void force_group::pair_members(int32_t i, model_object*& first, model_object*& second) const {
  first = second = nullptr;
  // An index outside 0 to pair_count - 1 yields two nulls.
  if (i < 0 || i >= pair_count_) return;
  switch (pair_mode) {
    case with_own_body:
      // own_body is null when own_body_id is negative, and first is then null.
      first = own_body;
      second = members.value<model_object*>(i);
      break;
    case consecutive:
      first = members.value<model_object*>(2 * i);
      second = members.value<model_object*>(2 * i + 1);
      break;
    case own_with_others:
      first = own_body;
      second = others_.value<model_object*>(i);
      break;
    default:
      first = first_of_pair.value<model_object*>(i);
      second = second_of_pair.value<model_object*>(i);
      break;
  }
}

bool force_group::contains(int32_t body_id) const {
  // The own body counts as contained in every mode.
  if (own_body_id >= 0 && body_id == own_body_id) return true;
  switch (pair_mode) {
    case with_own_body:
    case member_pairs:
    case consecutive:
      return is_member(body_id);
    case own_with_others:
    case other_pairs:
      // Modes 3 and 4 act on bodies outside the list, so a body that is not a member is contained.
      return !is_member(body_id);
    case all_but_listed:
      // In mode 5 member_ids lists excluded id pairs rather than members, so only the built pairs
      // can answer.
      for (int32_t i = 0; i < pair_count_; ++i) {
        if (first_of_pair.value<model_object*>(i)->id == body_id ||
            second_of_pair.value<model_object*>(i)->id == body_id)
          return true;
      }
      return false;
    default:
      return false;
  }
}

bool force_group::partner(int32_t body_id, int32_t k, int32_t& out) {
  out = -1;
  // Partners are cached for one body id and rebuilt when a different id is asked for; link sets
  // the owner to -1 to drop the cache.
  if (neighbour_cache_owner != body_id) {
    partners.clear();
    for (int32_t i = 0; i < pair_count_; ++i) {
      model_object* a;
      model_object* b;
      pair_members(i, a, b);
      // Pairs with a null body, such as mode 0 pairs when there is no own body, are skipped.
      if (a == nullptr || b == nullptr) continue;
      if (a->id == body_id) partners.append(&b->id);
      else if (b->id == body_id) partners.append(&a->id);
    }
    neighbour_cache_owner = body_id;
  }
  // k is clamped, not rejected: asking for the 15th of 12 partners returns the 10th.
  k = std::min(k, partner_limit);
  if (k < 1 || k > partners.count()) return false;
  out = partners.value<int32_t>(k - 1);
  return true;
}

int32_t force_group::partners_of_pair_mode() const {
  switch (pair_mode) {
    case with_own_body:
    case own_with_others:
      return 1;
    case member_pairs:
      // Mode 1 pairs each member with all the others, which gives the member count minus one.
      return member_ids.count() - 1;
    case other_pairs:
      // Mode 4 counts from all the model's bodies, and gives 0 without a current model.
      return current_model() ? current_model()->bodies.count() - 1 : 0;
    default:
      return 0;
  }
}

void force_group::free_lists() {
  for (handle_list* list : {&member_ids, &members, &first_of_pair, &second_of_pair, &partners, &others_})
    list->free();
}

void force_group::reset(int32_t code) {
  model_object::reset(code);
  // The code decides which type_code the object reports.
  collision_group = code == object_type::collision_group;
  pair_mode = 0;
  own_body_id = -1;
  own_body = nullptr;
  pairs_built = 0;
  pair_count_ = 0;
  neighbour_cache_owner = -1;
  // Every list is freed, so a group handed out again starts with empty lists.
  free_lists();
}

void force_group::drop_sub_objects() {
  free_lists();
  model_object::drop_sub_objects();
}

}  // namespace qleng
