#include "formula/text_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qleng {

void text_index::build(const char* text, int32_t length) {
  text_ = text;
  int16_t last[row_slots];
  std::fill(std::begin(last), std::end(last), int16_t{-1});
  bars_[0] = 0;
  for (int32_t i = 0; i <= length; ++i) {
    std::memcpy(last_[i], last, sizeof last);
    if (i == length) break;
    if (const int8_t k = slot_of[static_cast<unsigned char>(text[i])]; k >= 0)
      last[k] = static_cast<int16_t>(i);
    bars_[i + 1] = static_cast<int16_t>(bars_[i] + (text[i] == '|'));
  }
  count_depths(parentheses_, text, length, '(', ')');
  count_depths(brackets_, text, length, '[', ']');
}

int32_t text_index::scan_before(char c, int32_t end) const {
  int32_t pos = end - 1;
  while (pos >= 0 && text_[pos] != c) --pos;
  return pos;
}

void text_index::count_depths(depths& d, const char* text, int32_t length, char open, char close) {
  // Where the depth changes: a bracket moves the depth after it.
  int16_t changes[text_limit + 1];
  int32_t change_count = 0;
  int32_t depth = 0, lowest = 0, highest = 0;
  d.depth[0] = 0;
  for (int32_t i = 0; i < length; ++i) {
    const int32_t step = (text[i] == open) - (text[i] == close);
    if (step != 0) {
      changes[change_count++] = static_cast<int16_t>(i + 1);
      depth += step;
      lowest = std::min(lowest, depth);
      highest = std::max(highest, depth);
    }
    d.depth[i + 1] = static_cast<int16_t>(depth);
  }
  d.flat = lowest == 0 && highest == 0;
  if (d.flat) return;
  // A depth moves by at most one from a position to the next, so the first
  // lower depth after a position is one below its own. From the right, run
  // by run of equal depth: the nearest position of each depth so far (slot 0
  // for one below the least, which no position has) gives it.
  int16_t nearest[2 * text_limit + 3];
  std::fill(nearest, nearest + (highest - lowest + 2), static_cast<int16_t>(length + 1));
  int32_t run_end = length + 1;
  for (int32_t k = change_count; k >= 0; --k) {
    const int32_t run_begin = k > 0 ? changes[k - 1] : 0;
    const int32_t slot = d.depth[run_begin] - lowest + 1;
    std::fill(d.next_lower + run_begin, d.next_lower + run_end, nearest[slot - 1]);
    nearest[slot] = static_cast<int16_t>(run_begin);
    run_end = run_begin;
  }
}

}  // namespace qleng
