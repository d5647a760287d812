// The engine registry: record pools, pools of reusable objects and the
// factory that makes an object from a type code of the world description.
#pragma once

#include <cstdint>

#include "base/engine_object.h"
#include "base/handle_list.h"
#include "base/type_codes.h"

namespace qleng {

class model_object;

// Every pool record begins with this header; the rest belongs to its user.
struct pool_record {
  int32_t in_use;
  int32_t block;
};

// Up to 100 blocks of 100 fixed-size records; a block exists only while one
// of its records is in use.
class record_pool {
 public:
  static constexpr int32_t block_records = 100;
  static constexpr int32_t block_count = 100;

  explicit record_pool(int32_t record_size);
  ~record_pool();
  record_pool(const record_pool&) = delete;
  record_pool& operator=(const record_pool&) = delete;

  // A free record marked in use; 1202 when all 10000 are taken.
  void* take();
  void give_back(void* record);
  int32_t blocks_allocated() const;

 private:
  struct block {
    uint8_t* records = nullptr;
    int32_t in_use = 0;
  };
  pool_record* record_at(int32_t b, int32_t i) const;

  int32_t hint_ = 0;
  int32_t record_size_;
  block blocks_[block_count];
};

// Spare objects of one type code, reused last in, first out.
class object_pool : public engine_object {
 public:
  static constexpr int32_t spare_limit = 200;
  static constexpr int32_t unlocked_spares = 10;

  explicit object_pool(int32_t element_code);
  ~object_pool() override;

  void lock() override;
  engine_object* unlock() override;
  // Makes one element of the pool's kind (the maker registered for its code).
  virtual model_object* create_element();

  model_object* take();
  void put(model_object* object);
  int32_t spare_count() const;

 private:
  model_object* spare(int32_t i) const;
  void destroy_spares_from(int32_t first);

  handle_list spares_;
  int32_t element_code_;
  bool locked_ = false;
};

class engine_registry : public engine_object {
 public:
  // Pool codes of take_pool_record and free_pool_record.
  enum { body_links_code = 201, sweep_endpoints_code = 202 };
  // Room for the records of collision detection and of the contact manager.
  static constexpr int32_t sweep_endpoint_bytes = 48;
  static constexpr int32_t body_link_bytes = 48;

  engine_registry();
  ~engine_registry() override;

  void lock() override;
  engine_object* unlock() override;
  virtual model_object* new_object(int32_t code);
  virtual void recycle_object(model_object* object);

  record_pool sweep_endpoints{sweep_endpoint_bytes};
  record_pool body_links{body_link_bytes};
  object_pool constraint_pool{object_type::contact};
  object_pool point_pair_pool{object_type::point_pair};
  object_pool drive_pool{object_type::drive};
  object_pool point_pool{object_type::point};
  object_pool stepper_pool{object_type::stepper};

 private:
  object_pool* pool_of(int32_t code);
};

// The quarter turn: rows (0, -1) and (1, 0), for the point-pair kinematics.
inline constexpr double quarter_turn[2][2] = {{0.0, -1.0}, {1.0, 0.0}};

// Makers by type code: every object is made by the maker its class
// registers. A described code is one a world description may name; the
// others (the stepper's) are made only by the engine itself.
using object_maker = model_object* (*)();
void register_object_maker(int32_t code, object_maker maker, bool described);
object_maker maker_of_code(int32_t code);

// Registers a maker at static initialisation:
// `const object_maker_registration r{object_type::circle_body, &make, described_code};`
inline constexpr bool described_code = true;
struct object_maker_registration {
  object_maker_registration(int32_t code, object_maker maker, bool described = false) {
    register_object_maker(code, maker, described);
  }
};

// The registry's factory for described codes: raises 1360 for any other code.
model_object* make_object_of_code(int32_t code);

// The registry of the call in progress.
engine_registry* current_registry();

// A clean object of the code, reset with it; and its return to the registry.
model_object* new_engine_object(int32_t code);
void release_engine_object(model_object* object);
// The object made clean for the code in place, as giving it back and taking
// a new one would leave it; a null object takes a new one.
model_object* renew_engine_object(model_object* object, int32_t code);

void* take_pool_record(int32_t pool_code);
void free_pool_record(int32_t pool_code, void* record);

}  // namespace qleng
