/*
 * Classifies and lowers characters, always through an unsigned char, so that negative char values
 * are valid for the <cctype> functions.
 */
#include "base/char_helpers.h"

#include <cctype>
#include <cstring>

namespace qleng {

namespace {

char lowered(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

int is_number_char(char c) {
  const char lower = lowered(c);
  if (std::isdigit(static_cast<unsigned char>(lower))) return 1;
  // The NUL test is needed because strchr would find the terminator of its own string.
  return lower != '\0' && std::strchr("+-.einf", lower) != nullptr;
}

void to_lower_string(char* text) {
  if (text == nullptr) return;
  // A null text is left alone.
  for (; *text != '\0'; ++text) *text = lowered(*text);
}

}  // namespace qleng
