// A growable array of fixed-size elements in one engine block.
#pragma once

#include <cstdint>

#include "base/engine_object.h"

namespace qleng {

class handle_list : public engine_object {
public:
  // element_size: bytes per element here; counted_size: its size in the
  // engine's 32-bit layout, which the block limit counts (a handle is 8 bytes
  // here and 4 there). It defaults to element_size.
  explicit handle_list(int32_t element_size, int32_t counted_size = 0);
  ~handle_list() override;

  // Grows or shrinks the block; never below the count, and growth and
  // shrinking go in steps of at least 20 elements.
  void reserve(int32_t n);
  void get(int32_t i, void* out) const;
  // Stores element i (below the capacity); an index at or past the count
  // makes the count i + 1.
  void set(int32_t i, const void* value);
  void append(const void* value);
  // Copies the last element to out and drops it; answers false (and copies
  // nothing) when the list is empty.
  bool pop(void* out);
  void remove_at(int32_t i);
  void clear() { count_ = 0; }
  void free();

  // For lists of 32-bit values taken two by two.
  void sort_pairs();
  bool find_pair(int32_t a, int32_t b) const;

  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int32_t element_size() const { return element_size_; }
  void* data() const { return block_; }

  template <class T>
  T value(int32_t i) const {
    T v;
    get(i, &v);
    return v;
  }

private:
  char* element(int32_t i) const;
  int32_t* pair(int32_t k) const;

  void* block_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t element_size_;
  int32_t counted_size_;
};

}  // namespace qleng
