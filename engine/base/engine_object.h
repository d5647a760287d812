// The base of every heap object of the engine: its memory is an engine block
// (so the block limit holds), its handle is its own address, and a lock flag
// records that it is in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qleng {

class engine_object {
public:
  engine_object();
  engine_object(const engine_object&) = delete;
  engine_object& operator=(const engine_object&) = delete;
  virtual ~engine_object();

  // Heap objects live in engine blocks: an object above the block limit, or no
  // memory, raises 1202.
  static void* operator new(std::size_t bytes);
  static void operator delete(void* block);

  // Destroys the object; with free_memory its memory is given back too. The
  // object's own clean-up is its destructor; free_memory false is for owners
  // that end the object's life themselves.
  virtual void destroy(bool free_memory);
  virtual void lock();
  // Clears the lock flag and answers the object's handle.
  virtual engine_object* unlock();

  engine_object* handle() { return this; }
  int32_t lock_flag() const { return lock_flag_; }

private:
  int32_t lock_flag_ = 1;
};

// Creates an engine object on the heap (locked, as every new object is).
template <class T, class... Args>
T* alloc_object(Args&&... args) {
  return new T(static_cast<Args&&>(args)...);
}

// Ignores null; otherwise unlocks the object and frees it.
void free_object(engine_object* object);

// The object of a handle field locked through its lock operation; null for an
// empty field.
engine_object* lock_object(engine_object* handle);

// The object of a handle field without locking.
engine_object* object_of_handle(engine_object* handle);

}  // namespace qleng
