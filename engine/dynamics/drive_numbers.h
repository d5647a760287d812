// The numbers of a list of drives (each drive's position in it), found by
// drive in an open-addressed table. Inline: the solver and the flat plans
// look drives up at every change of an island's objects.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qleng {

class drive;

class drive_numbers {
 public:
  void assign(const std::vector<drive*>& drives) {
    size_t size = 4;
    while (size < 2 * drives.size()) size *= 2;
    table_.assign(size, {nullptr, -1});
    const size_t mask = size - 1;
    for (size_t i = 0; i < drives.size(); ++i) {
      size_t k = start(drives[i], mask);
      while (table_[k].first != nullptr) k = (k + 1) & mask;
      table_[k] = {drives[i], static_cast<int32_t>(i)};
    }
  }

  // The drive's number, -1 for a drive not in the list.
  int32_t number_of(const drive* d) const {
    if (table_.empty()) return -1;
    const size_t mask = table_.size() - 1;
    for (size_t k = start(d, mask); table_[k].first != nullptr; k = (k + 1) & mask) {
      if (table_[k].first == d) return table_[k].second;
    }
    return -1;
  }

 private:
  // Where a drive's search starts in a table of the given mask (its size
  // less 1, a power of two less 1).
  static size_t start(const drive* d, size_t mask) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(d)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    return static_cast<size_t>(h) & mask;
  }

  // At most half full, so that a search meets an empty entry soon; null
  // drives mark the empty entries.
  std::vector<std::pair<const drive*, int32_t>> table_;
};

}  // namespace qleng
