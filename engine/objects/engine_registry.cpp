#include "objects/engine_registry.h"

#include <algorithm>
#include <iterator>

#include "base/engine_state.h"
#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_startup.h"
#include "objects/data_table.h"
#include "objects/force_group.h"
#include "objects/model_object.h"
#include "objects/var_list.h"

namespace qleng {

// ---- record pools ----

record_pool::record_pool(int32_t record_size) : record_size_(record_size) {}

record_pool::~record_pool() {
  for (block& b : blocks_) free_block(b.records);
}

pool_record* record_pool::record_at(int32_t b, int32_t i) const {
  return reinterpret_cast<pool_record*>(blocks_[b].records + static_cast<size_t>(i) * record_size_);
}

void* record_pool::take() {
  const int32_t first_block = hint_ / block_records;
  for (int32_t b = first_block; b < block_count; ++b) {
    block& blk = blocks_[b];
    if (blk.records == nullptr) {
      blk.records = static_cast<uint8_t*>(alloc_block(static_cast<size_t>(block_records) * record_size_));
      blk.in_use = 0;
      for (int32_t i = 0; i < block_records; ++i) *record_at(b, i) = pool_record{0, -1};
    }
    if (blk.in_use == block_records) continue;
    for (int32_t i = b == first_block ? hint_ % block_records : 0; i < block_records; ++i) {
      pool_record* r = record_at(b, i);
      if (r->in_use != 0) continue;
      *r = pool_record{1, b};
      ++blk.in_use;
      hint_ = b * block_records + i + 1;
      return r;
    }
  }
  raise_error(code_out_of_memory);
  return nullptr;
}

void record_pool::give_back(void* record) {
  pool_record* r = static_cast<pool_record*>(record);
  const int32_t b = r->block;
  if (r->in_use == 0 || b < 0 || b >= block_count) return;
  block& blk = blocks_[b];
  const int32_t i = static_cast<int32_t>((reinterpret_cast<uint8_t*>(r) - blk.records) / record_size_);
  *r = pool_record{0, -1};
  hint_ = std::min(hint_, b * block_records + i);
  if (--blk.in_use == 0) {
    free_block(blk.records);
    blk.records = nullptr;
  }
}

int32_t record_pool::blocks_allocated() const {
  return static_cast<int32_t>(std::count_if(std::begin(blocks_), std::end(blocks_),
                                            [](const block& b) { return b.records != nullptr; }));
}

// ---- object pools ----

object_pool::object_pool(int32_t element_code)
    : spares_(sizeof(model_object*), 4), element_code_(element_code) {}

object_pool::~object_pool() { destroy_spares_from(0); }

model_object* object_pool::create_element() {
  const object_maker maker = maker_of_code(element_code_);
  if (maker == nullptr) raise_error(code_unknown_type);
  return maker();
}

model_object* object_pool::spare(int32_t i) const { return spares_.value<model_object*>(i); }

int32_t object_pool::spare_count() const { return spares_.count(); }

void object_pool::destroy_spares_from(int32_t first) {
  model_object* object = nullptr;
  while (spares_.count() > first && spares_.pop(&object)) object->destroy(true);
}

model_object* object_pool::take() {
  // A new element is locked already, as is a spare while the pool is locked.
  model_object* object = nullptr;
  if (!spares_.pop(&object)) return create_element();
  if (!locked_) object->lock();
  return object;
}

void object_pool::put(model_object* object) {
  if (spares_.count() >= spare_limit) {
    object->destroy(true);
    return;
  }
  if (!locked_) object->unlock();
  guarded_pass_on([&] { spares_.append(&object); }, [&] { object->lock(); });
}

void object_pool::lock() {
  engine_object::lock();
  if (locked_) return;
  for (int32_t i = 0; i < spares_.count(); ++i) spare(i)->lock();
  locked_ = true;
}

engine_object* object_pool::unlock() {
  if (locked_) {
    for (int32_t i = 0; i < spares_.count(); ++i) spare(i)->unlock();
    locked_ = false;
  }
  destroy_spares_from(unlocked_spares);
  return engine_object::unlock();
}

// ---- makers of later classes ----

namespace {

struct maker_entry {
  int32_t code;
  object_maker maker;
};

constexpr int32_t maker_capacity = 32;
constinit maker_entry makers[maker_capacity] = {};
constinit int32_t maker_count = 0;

// Codes the description may name whose classes register their own makers.
bool is_registered_description_code(int32_t code) {
  switch (code) {
    case 1201: case 1202: case 1203: case 1205: case 1251: case 1501: case 1502:
      return true;
    default:
      return false;
  }
}

}  // namespace

void register_object_maker(int32_t code, object_maker maker) {
  for (int32_t i = 0; i < maker_count; ++i) {
    if (makers[i].code == code) {
      makers[i].maker = maker;
      return;
    }
  }
  if (maker_count < maker_capacity) makers[maker_count++] = maker_entry{code, maker};
}

object_maker maker_of_code(int32_t code) {
  for (int32_t i = 0; i < maker_count; ++i) {
    if (makers[i].code == code) return makers[i].maker;
  }
  return nullptr;
}

// ---- the registry ----

engine_registry::engine_registry() = default;

engine_registry::~engine_registry() = default;

void engine_registry::lock() {
  engine_object::lock();
  for (object_pool* pool : {&constraint_pool, &point_pair_pool, &drive_pool, &point_pool, &stepper_pool})
    pool->lock();
}

engine_object* engine_registry::unlock() {
  for (object_pool* pool : {&constraint_pool, &point_pair_pool, &drive_pool, &point_pool, &stepper_pool})
    pool->unlock();
  return engine_object::unlock();
}

object_pool* engine_registry::pool_of(int32_t code) {
  switch (code) {
    case 204: return &stepper_pool;
    case 1301: return &drive_pool;
    case 1302: case 1310: return &constraint_pool;
    case 1303: return &point_pair_pool;
    case 1500: return &point_pool;
    default: return nullptr;
  }
}

model_object* engine_registry::new_object(int32_t code) {
  if (code == 204) return stepper_pool.take();
  return make_object_of_code(code);
}

void engine_registry::recycle_object(model_object* object) {
  object_pool* pool = pool_of(object->type_code());
  if (pool == nullptr) {
    object->destroy(true);
    return;
  }
  guarded([&] { pool->put(object); }, [&] { object->destroy(true); });
}

model_object* make_object_of_code(int32_t code) {
  engine_registry& registry = *current_registry();
  switch (code) {
    case 1301: return registry.drive_pool.take();
    case 1302: case 1310: return registry.constraint_pool.take();
    case 1303: return registry.point_pair_pool.take();
    case 1500: return registry.point_pool.take();
    case 1600: return alloc_object<var_list>();
    case 1701: return alloc_object<data_table>();
    case 1800: case 1802: return alloc_object<force_group>();
    default: break;
  }
  const object_maker maker = is_registered_description_code(code) ? maker_of_code(code) : nullptr;
  if (maker == nullptr) raise_error(code_unknown_type);
  return maker();
}

engine_registry* current_registry() { return static_cast<engine_registry*>(engine.current_registry); }

engine_object* create_engine_registry() { return alloc_object<engine_registry>(); }

model_object* new_engine_object(int32_t code) {
  model_object* object = current_registry()->new_object(code);
  object->reset(code);
  return object;
}

void release_engine_object(model_object* object) {
  object->drop_sub_objects();
  current_registry()->recycle_object(object);
}

void* take_pool_record(int32_t pool_code) {
  engine_registry& registry = *current_registry();
  if (pool_code == engine_registry::body_links_code) return registry.body_links.take();
  if (pool_code == engine_registry::sweep_endpoints_code) return registry.sweep_endpoints.take();
  return nullptr;
}

void free_pool_record(int32_t pool_code, void* record) {
  engine_registry& registry = *current_registry();
  if (pool_code == engine_registry::body_links_code) registry.body_links.give_back(record);
  else if (pool_code == engine_registry::sweep_endpoints_code) registry.sweep_endpoints.give_back(record);
}

}  // namespace qleng
