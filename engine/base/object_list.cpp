/*
 * Keeps pointers in ten inline slots until reserve needs more, then in engine blocks replaced as
 * the list grows, never moving back inline. Every change draws a new stamp. Key lookup
 * binary-searches a list ordered by sort_by_key, trying the last hit first.
 */
#include "base/object_list.h"

#include <cassert>
#include <utility>

#include "base/engine_error.h"
#include "base/engine_memory.h"

namespace qleng {

namespace {
constexpr int32_t growth_step = 20;
// An entry counts as a 32-bit handle against the block limit.
constexpr std::size_t counted_entry_size = 4;
}  // namespace

object_list::~object_list() {
  // Only a list past its inline capacity owns a block.
  if (capacity_ > inline_capacity) free_block(block_);
}

void object_list::reserve(int32_t n) {
  if (capacity_ >= n) return;
  // A first reserve of ten or fewer points the entries at the inline slots.
  if (n <= inline_capacity) {
    entries_ = inline_entries_;
    capacity_ = inline_capacity;
    return;
  }
  // Each entry counts 4 bytes against the limit, so a list holds at most 16375 entries whatever
  // the pointer size.
  auto** grown =
      static_cast<void**>(alloc_elements(static_cast<std::size_t>(n), sizeof(void*), counted_entry_size));
  if (entries_ != nullptr) copy_bytes(grown, entries_, static_cast<std::size_t>(capacity_) * sizeof(void*));
  if (capacity_ > inline_capacity) free_block(block_);
  block_ = grown;
  entries_ = grown;
  capacity_ = n;
}

void object_list::append(void* entry) {
  // A full list grows by 20 entries: 10 inline slots become 30 in a block.
  if (count_ == capacity_) reserve(capacity_ + growth_step);
  entries_[count_++] = entry;
  changed();
}

void object_list::add_if_absent(void* entry) {
  if (!contains(entry)) append(entry);
}

bool object_list::contains(const void* entry) const {
  for (int32_t i = 0; i < count_; ++i) {
    if (entries_[i] == entry) return true;
  }
  return false;
}

void object_list::append_all(const object_list& other) {
  const int32_t kept = count_;
  // If an append fails partway, the rollback drops the entries added so far and passes the error
  // on.
  guarded_pass_on(
      [&] {
        for (int32_t i = 0; i < other.count_; ++i) append(other.entries_[i]);
      },
      [&] {
        count_ = kept;
        changed();
      });
}

void* object_list::remove_at(int32_t i) {
  assert(i >= 0 && i < count_);
  void* removed = entries_[i];
  copy_bytes(entries_ + i, entries_ + i + 1, static_cast<std::size_t>(count_ - i - 1) * sizeof(void*));
  --count_;
  changed();
  return removed;
}

void* object_list::pop() {
  if (count_ == 0) return nullptr;
  changed();
  return entries_[--count_];
}

void object_list::free() {
  if (capacity_ > inline_capacity) free_block(block_);
  block_ = nullptr;
  entries_ = nullptr;
  capacity_ = 0;
  count_ = 0;
  changed();
}

void object_list::clear() {
  for (int32_t i = 0; i < capacity_; ++i) entries_[i] = nullptr;
  count_ = capacity_;
  changed();
}

void object_list::sort_by_key(key_function key) {
  for (int32_t i = 0; i < count_; ++i) {
    int32_t smallest = i;
    for (int32_t j = i + 1; j < count_; ++j) {
      if (key(entries_[j]) < key(entries_[smallest])) smallest = j;
    }
    std::swap(entries_[i], entries_[smallest]);
  }
  changed();
}

void* object_list::find_by_key(int32_t key, key_function key_of) {
  if (count_ == 0) return nullptr;
  // The cached index is bounds-checked because entries may have been removed since the hit.
  if (last_found_ >= 0 && last_found_ < count_ && key_of(entries_[last_found_]) == key) {
    return entries_[last_found_];
  }
  int32_t low = 0;
  // The search assumes the list is in key order; with duplicate keys, any one of them may be
  // returned.
  int32_t high = count_;
  while (low < high) {
    const int32_t middle = (low + high) / 2;
    const int32_t k = key_of(entries_[middle]);
    if (k == key) {
      last_found_ = middle;
      return entries_[middle];
    }
    if (k > key) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

}  // namespace qleng
