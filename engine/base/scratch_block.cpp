/*
 * Carves one block into ten equal int16 arrays. reserve drops the old block and allocates anew
 * rather than growing in place.
 */
#include "base/scratch_block.h"

#include "base/engine_memory.h"

namespace qleng {

scratch_block::~scratch_block() { release(); }

void scratch_block::reserve(int32_t n) {
  if (capacity_ >= n) return;
  release();
  block_ = alloc_block(static_cast<std::size_t>(n) * array_count * sizeof(int16_t));
  capacity_ = n;
  auto* entries = static_cast<int16_t*>(block_);
  // With n = 100, array 3 starts at entry 300 of a 2000-byte block.
  for (int i = 0; i < array_count; ++i) arrays_[i] = entries + static_cast<std::size_t>(i) * n;
}

void scratch_block::release() {
  free_block(block_);
  block_ = nullptr;
  capacity_ = 0;
  for (auto& a : arrays_) a = nullptr;
}

}  // namespace qleng
