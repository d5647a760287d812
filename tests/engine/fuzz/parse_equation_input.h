// One input of the parse_equation fuzz target: the bytes compiled as a formula
// text, and the program run when one compiles. Needs an initialised engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qleng.h"

namespace parse_equation_fuzz {

inline void lookup(int32_t, int32_t number, intptr_t, void* result) {
  int32_t handle = number & 0xff;
  std::memcpy(result, &handle, 4);
}

inline void property(int32_t object, intptr_t, void* result) {
  double v[3] = {object * 0.5, 1.0, -1.0};
  std::memcpy(result, v, 24);
}

inline void run_input(const uint8_t* data, size_t size) {
  qleng_formula_callbacks table{};
  for (auto& f : table.lookup) f = lookup;
  for (auto& f : table.property) f = property;
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  int32_t type = 0, bytes = 0;
  qleng_kmsr units;
  double constant = 0.0;
  void* program = nullptr;
  if (parse_equation(text.data(), &type, &units, &constant, &bytes, &program) == 0 && program) {
    std::vector<unsigned char> copy(static_cast<unsigned char*>(program),
                                    static_cast<unsigned char*>(program) + bytes);
    double result = 0.0;
    execute_program(bytes, copy.data(), &table, 0, &result);
  }
}

}  // namespace parse_equation_fuzz
