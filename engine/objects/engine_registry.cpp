/*
 * Hands out fixed-size records from blocks allocated on demand, keeps pools of spare model objects
 * by type code, and maps type codes to makers that register during static initialisation.
 * new_engine_object takes an object from the pool for its code, or from the maker when no pool
 * serves that code, and then resets it. release_engine_object drops the object's sub-objects and
 * hands it back; a full pool or a code with no pool destroys it. Locking the registry locks every
 * pool, each pool locks its spares, and unlocking trims each pool to ten spares.
 */
#include "objects/engine_registry.h"

#include <algorithm>
#include <iterator>

#include "base/engine_error.h"
#include "base/engine_memory.h"
#include "base/engine_startup.h"
#include "base/engine_state.h"
#include "base/type_codes.h"
#include "objects/model_object.h"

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
  // hint_ is a flat record index below which every record is in use, so the scan starts there: a
  // hint of 250 starts at block 2, record 50.
  const int32_t first_block = hint_ / block_records;
  for (int32_t b = first_block; b < block_count; ++b) {
    block& blk = blocks_[b];
    if (blk.records == nullptr) {
      // A block is allocated when the scan first reaches it, and every header in it is marked free
      // with block -1.
      blk.records = static_cast<uint8_t*>(alloc_block(static_cast<size_t>(block_records) * record_size_));
      blk.in_use = 0;
      for (int32_t i = 0; i < block_records; ++i) *record_at(b, i) = pool_record{0, -1};
    }
    // Full blocks are skipped without touching their records.
    if (blk.in_use == block_records) continue;
    for (int32_t i = b == first_block ? hint_ % block_records : 0; i < block_records; ++i) {
      pool_record* r = record_at(b, i);
      if (r->in_use != 0) continue;
      *r = pool_record{1, b};
      ++blk.in_use;
      // The next scan starts just after the record taken, since everything before it is in use.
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
  // A record that is already free, or has no valid block index, is ignored, so giving the same
  // record back twice has no effect.
  if (r->in_use == 0 || b < 0 || b >= block_count) return;
  block& blk = blocks_[b];
  // The record's index in its block comes from its byte offset: with 48-byte records, an offset of
  // 480 is record 10.
  const int32_t i = static_cast<int32_t>((reinterpret_cast<uint8_t*>(r) - blk.records) / record_size_);
  *r = pool_record{0, -1};
  // Lowering the hint to the freed record keeps every record below the hint in use.
  hint_ = std::min(hint_, b * block_records + i);
  // A block whose last record comes back is freed; take allocates it again if its scan reaches
  // that block.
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
  // Spares are held unlocked while the pool is unlocked, so a spare that is taken is locked to
  // match a newly made element.
  if (!locked_) object->lock();
  return object;
}

void object_pool::put(model_object* object) {
  // At 200 spares the object is destroyed instead of kept.
  if (spares_.count() >= spare_limit) {
    object->destroy(true);
    return;
  }
  // Spares of an unlocked pool are held unlocked; the second lambda relocks the object, which
  // undoes this unlock.
  if (!locked_) object->unlock();
  guarded_pass_on([&] { spares_.append(&object); }, [&] { object->lock(); });
}

void object_pool::lock() {
  engine_object::lock();
  // The base lock runs on every call, but the spares are locked only on the first call, as locked_
  // records.
  if (locked_) return;
  for (int32_t i = 0; i < spares_.count(); ++i) spare(i)->lock();
  locked_ = true;
}

engine_object* object_pool::unlock() {
  if (locked_) {
    for (int32_t i = 0; i < spares_.count(); ++i) spare(i)->unlock();
    locked_ = false;
  }
  // Trimming happens on every unlock, leaving at most ten spares.
  destroy_spares_from(unlocked_spares);
  return engine_object::unlock();
}

// ---- makers ----

namespace {

struct maker_entry {
  int32_t code;
  object_maker maker;
  bool described;
};

constexpr int32_t maker_capacity = 32;
// constinit makes the table zero before any dynamic initialisation, so object_maker_registration
// objects in other files can register in any order.
constinit maker_entry makers[maker_capacity] = {};
constinit int32_t maker_count = 0;

const maker_entry* entry_of(int32_t code) {
  for (int32_t i = 0; i < maker_count; ++i) {
    if (makers[i].code == code) return &makers[i];
  }
  return nullptr;
}

}  // namespace

void register_object_maker(int32_t code, object_maker maker, bool described) {
  for (int32_t i = 0; i < maker_count; ++i) {
    // Registering a code again replaces its entry; a new code after the 32nd is not recorded.
    if (makers[i].code == code) {
      makers[i] = maker_entry{code, maker, described};
      return;
    }
  }
  if (maker_count < maker_capacity) makers[maker_count++] = maker_entry{code, maker, described};
}

object_maker maker_of_code(int32_t code) {
  const maker_entry* entry = entry_of(code);
  // Returns the maker whether or not the code is described, so pools can make undescribed codes
  // such as the stepper's.
  return entry ? entry->maker : nullptr;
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
    case object_type::stepper:
      return &stepper_pool;
    case object_type::drive:
      return &drive_pool;
    case object_type::contact:
    // Contacts and constraints share one pool whose elements are made with the contact code;
    // new_engine_object's reset then receives the code that was asked for.
    case object_type::constraint:
      return &constraint_pool;
    case object_type::point_pair:
      return &point_pair_pool;
    case object_type::point:
      return &point_pool;
    default: return nullptr;
  }
}

model_object* engine_registry::new_object(int32_t code) {
  if (object_pool* pool = pool_of(code)) return pool->take();
  return make_object_of_code(code);
}

void engine_registry::recycle_object(model_object* object) {
  // The pool is chosen by the object's own type code, and an object whose code has no pool is
  // destroyed.
  object_pool* pool = pool_of(object->type_code());
  if (pool == nullptr) {
    object->destroy(true);
    return;
  }
  guarded([&] { pool->put(object); }, [&] { object->destroy(true); });
}

model_object* make_object_of_code(int32_t code) {
  const maker_entry* entry = entry_of(code);
  // Unlike maker_of_code, this accepts only described codes.
  if (entry == nullptr || !entry->described) raise_error(code_unknown_type);
  return entry->maker();
}

engine_registry* current_registry() { return static_cast<engine_registry*>(engine.current_registry); }

engine_object* create_engine_registry() { return alloc_object<engine_registry>(); }

model_object* new_engine_object(int32_t code) {
  model_object* object = current_registry()->new_object(code);
  // A spare comes back with its old fields, so reset runs on every object handed out.
  object->reset(code);
  return object;
}

void release_engine_object(model_object* object) {
  // Sub-objects such as the variable list go back first, so a spare holds none.
  object->drop_sub_objects();
  current_registry()->recycle_object(object);
}

model_object* renew_engine_object(model_object* object, int32_t code) {
  if (object == nullptr) return new_engine_object(code);
  // Takes the same steps as release followed by new, without going through a pool.
  object->drop_sub_objects();
  object->reset(code);
  return object;
}

void* take_pool_record(int32_t pool_code) {
  engine_registry& registry = *current_registry();
  if (pool_code == engine_registry::body_links_code) return registry.body_links.take();
  if (pool_code == engine_registry::sweep_endpoints_code) return registry.sweep_endpoints.take();
  // Any other pool code yields null, and free_pool_record ignores such codes.
  return nullptr;
}

void free_pool_record(int32_t pool_code, void* record) {
  engine_registry& registry = *current_registry();
  if (pool_code == engine_registry::body_links_code) registry.body_links.give_back(record);
  else if (pool_code == engine_registry::sweep_endpoints_code) registry.sweep_endpoints.give_back(record);
}

}  // namespace qleng
