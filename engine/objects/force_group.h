// Force group (code 1800) and collision group (code 1802): the bodies an
// interaction acts on, and the pairs of bodies it acts between.
#pragma once

#include <cstdint>

#include "base/handle_list.h"
#include "objects/model_object.h"

namespace qleng {

class force_group : public model_object {
 public:
  // How members are paired: 0 each member with the own body, 1 all member
  // pairs, 2 consecutive members two by two, 3 the own body with every body
  // outside the group, 4 all pairs of bodies outside the group, 5 all pairs of
  // bodies except the listed id pairs.
  enum { with_own_body, member_pairs, consecutive, own_with_others, other_pairs, all_but_listed };
  static constexpr int32_t partner_limit = 10;

  force_group();
  ~force_group() override = default;

  int32_t type_code() const override;
  int32_t family_code() const override;
  int32_t read(token_reader& in) override;
  void link() override;
  void reset(int32_t code) override;
  void drop_sub_objects() override;

  int32_t pair_count() const { return pair_count_; }
  void pair_members(int32_t i, model_object*& first, model_object*& second) const;
  bool contains(int32_t id) const;
  // The k-th partner (from 1, k limited to 10) of the object with the id in
  // the group's pairs; false (and -1) when there is none.
  bool partner(int32_t id, int32_t k, int32_t& out);
  int32_t partners_of_pair_mode() const;

  int32_t pair_mode = 0;
  int32_t own_body_id = -1;
  model_object* own_body = nullptr;
  handle_list member_ids;
  handle_list members;
  handle_list first_of_pair;
  handle_list second_of_pair;
  int16_t collision_group = 0;
  int32_t pairs_built = 0;
  int32_t neighbour_cache_owner = -1;
  handle_list partners;

 private:
  bool is_member(int32_t id) const;
  void resolve_members();
  void build_pairs();
  void reserve_pairs(int64_t n);
  void add_pair(model_object* a, model_object* b);
  void free_lists();

  // A pair list entry's size in the engine's 32-bit layout.
  static constexpr int32_t pair_entry_bytes = 4;
  int32_t pair_count_ = 0;
  // Modes 3 and 4: the model's bodies that are not members, in body-list order.
  handle_list others_;
};

}  // namespace qleng
