// Engine memory blocks. No block exceeds block_limit bytes; a handle is the
// block's own address, so locking and unlocking it change nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qleng {

inline constexpr int32_t block_limit = 65500;

// A block of bytes; raises 1202 above block_limit or when memory runs out. The
// contents are not cleared.
void* alloc_block(std::size_t bytes);

// A block of count elements of element_size bytes each. The block limit counts
// each element at counted_size bytes, its size in the engine's 32-bit layout,
// so that pointer-sized elements keep the same element capacity on 64-bit.
void* alloc_elements(std::size_t count, std::size_t element_size, std::size_t counted_size);

// The largest element count alloc_elements accepts for counted_size.
inline constexpr int32_t element_limit(std::size_t counted_size) {
  return static_cast<int32_t>(block_limit / counted_size);
}

// A block of bytes, or null when the block limit or the memory does not allow
// it; for reserves that may fall back to less.
void* try_alloc_block(std::size_t bytes);

void free_block(void* block);

// For tests of memory exhaustion: after n more engine blocks every allocation
// fails, until the budget is lifted with a negative n.
void set_allocation_budget(int32_t n);
void* handle_ptr(void* handle);
void* lock_handle(void* handle);
void unlock_handle(void* handle);
void free_handle(void* handle);

void copy_bytes(void* to, const void* from, std::size_t n);

}  // namespace qleng
