/*
 * Keeps a process-wide table of font names whose indexes are the font numbers; numbers are handed
 * out in the order names are first asked for and are never reused.
 */
#include "TextStyle.h"

#include <vector>

namespace {
std::vector<std::string>& FontNames() {
  static std::vector<std::string> names;
  return names;
}
}  // namespace

int16_t GetFontNumber(const char* name) {
  auto& names = FontNames();
  // A null name is stored and matched as the empty string.
  const std::string wanted = name ? name : "";
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int16_t>(i);
  // A full table answers 0, the first name's number.
  if (names.size() >= kMaxFontNames) return 0;
  names.push_back(wanted);
  return static_cast<int16_t>(names.size() - 1);
}

const std::string& FontNameOf(int16_t number) {
  static const std::string none;
  const auto& names = FontNames();
  return number >= 0 && static_cast<size_t>(number) < names.size() ? names[static_cast<size_t>(number)] : none;
}

void GetFontName(int16_t number, Str255& name) { name.AssignCString(FontNameOf(number).c_str()); }
