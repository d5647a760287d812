#include "dynamics/drive_numbers.h"

namespace qleng {

namespace {

// Where a drive's number starts its search in a table of the given mask
// (its size less 1, a power of two less 1).
size_t table_start(const drive* d, size_t mask) {
  uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(d)) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 32;
  return static_cast<size_t>(h) & mask;
}

}  // namespace

void drive_numbers::assign(const std::vector<drive*>& drives) {
  size_t size = 4;
  while (size < 2 * drives.size()) size *= 2;
  table_.assign(size, {nullptr, -1});
  const size_t mask = size - 1;
  for (size_t i = 0; i < drives.size(); ++i) {
    size_t k = table_start(drives[i], mask);
    while (table_[k].first != nullptr) k = (k + 1) & mask;
    table_[k] = {drives[i], static_cast<int32_t>(i)};
  }
}

int32_t drive_numbers::number_of(const drive* d) const {
  if (table_.empty()) return -1;
  const size_t mask = table_.size() - 1;
  for (size_t k = table_start(d, mask); table_[k].first != nullptr; k = (k + 1) & mask) {
    if (table_[k].first == d) return table_[k].second;
  }
  return -1;
}

}  // namespace qleng
