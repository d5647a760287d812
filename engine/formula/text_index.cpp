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
  d.depth[0] = 0;
  bool flat = true;
  for (int32_t i = 0; i < length; ++i) {
    d.depth[i + 1] = static_cast<int16_t>(d.depth[i] + (text[i] == open) - (text[i] == close));
    flat = flat && d.depth[i + 1] == 0;
  }
  d.flat = flat;
  if (flat) return;
  // The next lower depth of each position, from the right: a stack holds
  // the positions whose depths rise towards its top.
  int16_t stack[text_limit + 1];
  int32_t size = 0;
  for (int32_t i = length; i >= 0; --i) {
    while (size > 0 && d.depth[stack[size - 1]] >= d.depth[i]) --size;
    d.next_lower[i] = static_cast<int16_t>(size > 0 ? stack[size - 1] : length + 1);
    stack[size++] = static_cast<int16_t>(i);
  }
}

}  // namespace qleng
