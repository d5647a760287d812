// A growable list of object pointers: ten entries inside the list, more in an
// engine block. It can be sorted by a key and searched by key with a one-entry
// cache of the last hit.
#pragma once

#include <cassert>
#include <cstdint>

namespace qleng {

class object_list {
public:
  using key_function = int32_t (*)(const void* entry);

  object_list() = default;
  object_list(const object_list&) = delete;
  object_list& operator=(const object_list&) = delete;
  virtual ~object_list();

  virtual void append(void* entry);
  virtual void add_if_absent(void* entry);

  void reserve(int32_t n);
  // Appends every entry of other; a failure restores the count and passes on.
  void append_all(const object_list& other);
  void* remove_at(int32_t i);
  // Stores at i (below the capacity); an index at or past the count makes the
  // count i + 1. Inline: lists of variables are filled entry by entry at
  // every solve.
  void set(int32_t i, void* entry) {
    assert(i >= 0 && i < capacity_);
    entries_[i] = entry;
    if (i >= count_) count_ = i + 1;
    changed();
  }
  // Makes the entries entry(0) to entry(n - 1), n at most the capacity.
  template <class Entry>
  void assign(int32_t n, Entry&& entry) {
    assert(n >= 0 && n <= capacity_);
    for (int32_t i = 0; i < n; ++i) entries_[i] = entry(i);
    count_ = n;
    changed();
  }
  void* pop();
  // Keeps the first n entries (n at most the count).
  void truncate(int32_t n) {
    assert(n >= 0 && n <= count_);
    count_ = n;
    changed();
  }
  void free();
  // Every entry up to the capacity becomes null, and the count the capacity.
  void clear();
  template <class Function>
  void for_each(Function&& function) const {
    for (int32_t i = 0; i < count_; ++i) function(entries_[i]);
  }
  void sort_by_key(key_function key);
  void* find_by_key(int32_t key, key_function key_of);

  bool contains(const void* entry) const;
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int32_t last_found() const { return last_found_; }
  // Changes with every change of the entries, to a value no list had
  // before: a list with the stamp it had holds the entries it held.
  uint64_t stamp() const { return stamp_; }
  void* at(int32_t i) const { return entries_[i]; }
  template <class T>
  T* at(int32_t i) const {
    return static_cast<T*>(entries_[i]);
  }

  static constexpr int32_t inline_capacity = 10;

private:
  void changed() { stamp_ = ++last_stamp_; }

  static inline uint64_t last_stamp_ = 0;
  void* inline_entries_[inline_capacity] = {};
  void** entries_ = nullptr;
  void** block_ = nullptr;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  int32_t last_found_ = 0;
  uint64_t stamp_ = 0;
};

}  // namespace qleng
