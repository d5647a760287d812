/*
 * Stores fixed-size elements in one engine block that reserve replaces as a whole, copying the
 * live elements across. The pair helpers treat the block as 32-bit values taken two at a time and
 * sorted for binary search.
 */
#include "base/handle_list.h"

#include <cassert>
#include <utility>

#include "base/engine_memory.h"

namespace qleng {

namespace {
constexpr int32_t growth_step = 20;
}

handle_list::handle_list(int32_t element_size, int32_t counted_size)
    : element_size_(element_size), counted_size_(counted_size > 0 ? counted_size : element_size) {}

handle_list::~handle_list() { free_block(block_); }

char* handle_list::element(int32_t i) const {
  return static_cast<char*>(block_) + static_cast<std::size_t>(i) * element_size_;
}

int32_t* handle_list::pair(int32_t k) const { return static_cast<int32_t*>(block_) + 2 * k; }

void handle_list::reserve(int32_t n) {
  // A size below the count is refused, and a request equal to the capacity costs nothing.
  if (n < count_ || n == capacity_) return;
  // With capacity 40, requests from 21 to 39 keep the block, while 20 or fewer reallocate it.
  if (n < capacity_ && n > capacity_ - growth_step) return;
  // A small growth is rounded up to a full step: capacity 40 asked for 45 grows to 60.
  if (n > capacity_ && n < capacity_ + growth_step) n = capacity_ + growth_step;
  // alloc_elements raises before the old block is touched, so a failure leaves the list unchanged.
  void* grown = alloc_elements(static_cast<std::size_t>(n), element_size_, counted_size_);
  copy_bytes(grown, block_, static_cast<std::size_t>(count_) * element_size_);
  free_block(block_);
  block_ = grown;
  capacity_ = n;
}

void handle_list::get(int32_t i, void* out) const {
  assert(i >= 0 && i < capacity_);
  copy_bytes(out, element(i), element_size_);
}

void handle_list::set(int32_t i, const void* value) {
  assert(i >= 0 && i < capacity_);
  copy_bytes(element(i), value, element_size_);
  if (i >= count_) count_ = i + 1;
}

void handle_list::append(const void* value) {
  if (count_ >= capacity_) reserve(count_ + 1);
  set(count_, value);
}

bool handle_list::pop(void* out) {
  if (count_ == 0) return false;
  --count_;
  copy_bytes(out, element(count_), element_size_);
  return true;
}

void handle_list::remove_at(int32_t i) {
  assert(i >= 0 && i < count_);
  // This moves the elements after i down by one; the memmove in copy_bytes handles the overlap.
  copy_bytes(element(i), element(i + 1), static_cast<std::size_t>(count_ - i - 1) * element_size_);
  --count_;
}

void handle_list::free() {
  free_block(block_);
  block_ = nullptr;
  capacity_ = 0;
  count_ = 0;
}

void handle_list::sort_pairs() {
  const int32_t pairs = count_ / 2;
  for (int32_t k = 0; k < pairs; ++k) {
    int32_t* p = pair(k);
    // Each pair is stored smaller value first, so find_pair finds it only when a is no greater
    // than b.
    if (p[1] < p[0]) std::swap(p[0], p[1]);
  }
  auto less = [](const int32_t* p, const int32_t* q) {
    return p[0] < q[0] || (p[0] == q[0] && p[1] < q[1]);
  };
  // This is a selection sort by first value, then second value; an odd last value stays where it
  // is.
  for (int32_t k = 0; k < pairs; ++k) {
    int32_t smallest = k;
    for (int32_t j = k + 1; j < pairs; ++j) {
      if (less(pair(j), pair(smallest))) smallest = j;
    }
    std::swap(pair(k)[0], pair(smallest)[0]);
    std::swap(pair(k)[1], pair(smallest)[1]);
  }
}

bool handle_list::find_pair(int32_t a, int32_t b) const {
  int32_t low = 0;
  int32_t high = count_ / 2;
  while (low < high) {
    const int32_t middle = (low + high) / 2;
    const int32_t* p = pair(middle);
    if (p[0] == a && p[1] == b) return true;
    if (p[0] > a || (p[0] == a && p[1] > b)) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return false;
}

}  // namespace qleng
