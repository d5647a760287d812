// The compiler's text index against direct scans of every range of a few
// texts: nested and unbalanced brackets, ')' before '(', no brackets at all,
// '|' pairs and operator characters at both ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "formula/text_index.h"

namespace {

// Reference for the bracket queries. The result is true when no close character drops the running
// depth below zero and the depth ends at zero. An empty range is true, and ")(" over its whole
// length is false at the first ')'.
bool scan_encloses(const std::string& text, int32_t begin, int32_t end, char open, char close) {
  int depth = 0;
  for (int32_t i = begin; i < end; ++i) {
    if (text[i] == open) ++depth;
    if (text[i] == close && --depth < 0) return false;
  }
  return depth == 0;
}

// Reference for last_before: the highest index below end that holds c, or -1, which is also the
// answer for end 0.
int32_t scan_last_before(const std::string& text, char c, int32_t end) {
  for (int32_t i = end - 1; i >= 0; --i)
    if (text[i] == c) return i;
  return -1;
}

TEST(text_index, answers_as_a_scan_of_each_range) {
  const char* texts[] = {
      "",
      "1+2*3",
      "(a+(b))*c)(",
      ")(",
      "sin(1,2)+body[1].p.x-|3|+[x[y]]",
      "((((1))))-(2",
      "a]b[c|d|e|",
      "1<=2!=3>=4==5<>6%7^8/9",
  };
  auto index = std::make_unique<qleng::text_index>();
  for (const std::string text : texts) {
    const auto length = static_cast<int32_t>(text.size());
    index->build(text.c_str(), length);
    // Both bounds run up to the length inclusive, so every empty range is checked, and the empty
    // text checks only [0, 0).
    for (int32_t begin = 0; begin <= length; ++begin) {
      for (int32_t end = begin; end <= length; ++end) {
        EXPECT_EQ(index->balanced(begin, end), scan_encloses(text, begin, end, '(', ')'))
            << text << " [" << begin << ", " << end << ")";
        EXPECT_EQ(index->nested(begin, end), scan_encloses(text, begin, end, '[', ']'))
            << text << " [" << begin << ", " << end << ")";
        int bars = 0;
        for (int32_t i = begin; i < end; ++i) bars += text[i] == '|';
        EXPECT_EQ(index->even_bars(begin, end), bars % 2 == 0) << text;
      }
    }
    // '(' and 'x' sit among the operator characters; a text without one of them expects -1 at
    // every end.
    for (char c : std::string("+-*/^%<>=!(x")) {
      for (int32_t end = 0; end <= length; ++end)
        EXPECT_EQ(index->last_before(c, end), scan_last_before(text, c, end))
            << text << " '" << c << "' before " << end;
    }
  }
}

}  // namespace
