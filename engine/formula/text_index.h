// What the formula compiler asks of ranges of one text, counted once per
// text so that each question takes constant time instead of a scan of the
// range: where operator characters fall, whether parentheses balance and
// square brackets nest, and whether '|' characters pair up.
#pragma once

#include <array>
#include <cstdint>

namespace qleng {

class text_index {
public:
  // The texts the compiler accepts are at most this long.
  static constexpr int32_t text_limit = 2048;

  void build(const char* text, int32_t length);

  // The last position below `end` that holds c; -1 for none.
  int32_t last_before(char c, int32_t end) const {
    const int8_t k = slot_of[static_cast<unsigned char>(c)];
    return k >= 0 ? last_[end][k] : scan_before(c, end);
  }
  // Whether the parentheses of [begin, end) balance with no ')' before its
  // '(' (and the same for square brackets), and whether it holds an even
  // number of '|'.
  bool balanced(int32_t begin, int32_t end) const { return encloses(parentheses_, begin, end); }
  bool nested(int32_t begin, int32_t end) const { return encloses(brackets_, begin, end); }
  bool even_bars(int32_t begin, int32_t end) const { return (bars_[end] - bars_[begin]) % 2 == 0; }

private:
  // The depth before each position, and the first position after it whose
  // depth is lower (length + 1 for none); in a text without the brackets
  // (flat) every range encloses, and the second is not counted.
  struct depths {
    bool flat;
    int16_t depth[text_limit + 1];
    int16_t next_lower[text_limit + 1];
  };
  static constexpr char operator_chars[] = "+-*/^%<>=!";
  // Slots of a position's row: one per operator character, padded so that a
  // row copies as one block.
  static constexpr int32_t row_slots = 16;
  static_assert(sizeof operator_chars - 1 <= row_slots);
  // The slot of each character: its place in operator_chars, or -1.
  static constexpr auto slot_of = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (int8_t k = 0; operator_chars[k]; ++k) t[static_cast<unsigned char>(operator_chars[k])] = k;
    return t;
  }();

  int32_t scan_before(char c, int32_t end) const;

  static void count_depths(depths& d, const char* text, int32_t length, char open, char close);
  static bool encloses(const depths& d, int32_t begin, int32_t end) {
    return d.flat || (d.depth[end] == d.depth[begin] && d.next_lower[begin] > end);
  }

  const char* text_ = nullptr;
  // Per position, per operator character: the last position below it that
  // holds the character.
  int16_t last_[text_limit + 1][row_slots];
  depths parentheses_;
  depths brackets_;
  // '|' characters before each position.
  int16_t bars_[text_limit + 1];
};

}  // namespace qleng
