// A scratch area of ten arrays of n 16-bit entries in one block.
#pragma once

#include <cstdint>

namespace qleng {

class scratch_block {
public:
  scratch_block() = default;
  scratch_block(const scratch_block&) = delete;
  scratch_block& operator=(const scratch_block&) = delete;
  ~scratch_block();

  // Grows to at least n entries per array (the old contents are not kept).
  void reserve(int32_t n);
  void release();

  int32_t capacity() const { return capacity_; }
  int16_t* array(int i) const { return arrays_[i]; }

  static constexpr int array_count = 10;

private:
  int32_t capacity_ = 0;
  void* block_ = nullptr;
  int16_t* arrays_[array_count] = {};
};

}  // namespace qleng
