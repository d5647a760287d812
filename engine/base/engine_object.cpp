/*
 * Gives engine objects block-backed storage through class operator new and delete, plus a lock
 * flag. A handle is the object's own address. free_object unlocks before deleting, so the virtual
 * destructor runs.
 */
#include "base/engine_object.h"

#include "base/engine_memory.h"

namespace qleng {

engine_object::engine_object() = default;

engine_object::~engine_object() = default;

void* engine_object::operator new(std::size_t bytes) { return alloc_block(bytes); }

void engine_object::operator delete(void* block) { free_block(block); }

void engine_object::destroy(bool free_memory) {
  // Without free_memory the object is left for its owner to end.
  if (free_memory) free_object(this);
}

void engine_object::lock() { lock_flag_ = 1; }

engine_object* engine_object::unlock() {
  lock_flag_ = 0;
  return handle();
}

void free_object(engine_object* object) {
  if (object == nullptr) return;
  object->unlock();
  delete object;
}

engine_object* lock_object(engine_object* handle) {
  if (handle == nullptr) return nullptr;
  handle->lock();
  return handle;
}

engine_object* object_of_handle(engine_object* handle) { return handle; }

}  // namespace qleng
