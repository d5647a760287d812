/*
 * Hands out engine memory from malloc. Every request first passes the allocation budget in
 * allocate, and plain block requests are also held to block_limit. Element arrays are checked
 * against element_limit of their counted size instead. The alloc_ variants raise
 * code_out_of_memory where try_alloc_block answers null, and handles are plain addresses.
 */
#include "base/engine_memory.h"

#include <cstdlib>
#include <cstring>

#include "base/engine_error.h"

namespace qleng {

namespace {

// A negative value means no budget, zero fails every allocation, and a positive value is the
// number of allocations left.
int32_t allocation_budget = -1;

void* allocate(std::size_t bytes) {
  if (allocation_budget == 0) return nullptr;
  if (allocation_budget > 0) --allocation_budget;
  // A zero-byte request still asks malloc for one byte.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

void set_allocation_budget(int32_t n) { allocation_budget = n; }

void* try_alloc_block(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(block_limit)) return nullptr;
  return allocate(bytes);
}

void* alloc_block(std::size_t bytes) {
  void* block = try_alloc_block(bytes);
  if (block == nullptr) raise_error(code_out_of_memory);
  return block;
}

void* alloc_elements(std::size_t count, std::size_t element_size, std::size_t counted_size) {
  if (count > static_cast<std::size_t>(element_limit(counted_size))) {
    raise_error(code_out_of_memory);
  }
  void* block = allocate(count * element_size);
  if (block == nullptr) raise_error(code_out_of_memory);
  return block;
}

void free_block(void* block) { std::free(block); }

void* handle_ptr(void* handle) { return handle; }

void* lock_handle(void* handle) { return handle; }

void unlock_handle(void*) {}

void free_handle(void* handle) {
  unlock_handle(handle);
  free_block(handle);
}

void copy_bytes(void* to, const void* from, std::size_t n) {
  if (n > 0) std::memmove(to, from, n);
}

}  // namespace qleng
