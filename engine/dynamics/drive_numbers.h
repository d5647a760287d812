// The numbers of a list of drives (each drive's position in it), found by
// drive in an open-addressed table.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qleng {

class drive;

class drive_numbers {
 public:
  void assign(const std::vector<drive*>& drives);
  // The drive's number, -1 for a drive not in the list.
  int32_t number_of(const drive* d) const;

 private:
  // At most half full, so that a search meets an empty entry soon; null
  // drives mark the empty entries.
  std::vector<std::pair<const drive*, int32_t>> table_;
};

}  // namespace qleng
