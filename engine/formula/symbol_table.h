// The words of the formula language: value types, units and the symbol table
// whose lists the compiler consults. All records are constant data.
#pragma once

#include <cstdint>
#include <span>

#include "qleng.h"

namespace qleng {

struct formula_stacks;

// A physical dimension: exponents of mass, length, time, angle and current.
using kmsr = qleng_kmsr;

// The dimensions of a value, one per component x, y, r (a scalar uses the first).
struct unit_record {
  kmsr part[3];
};

inline constexpr int8_t unknown_exponent = -128;
inline constexpr kmsr dimensionless{};
inline constexpr kmsr unknown_dimension{unknown_exponent, unknown_exponent, unknown_exponent,
                                        unknown_exponent, unknown_exponent,
                                        {unknown_exponent, unknown_exponent, unknown_exponent}};

// Value types: the position of the type's descriptor in the type list.
enum formula_type : int32_t {
  type_none = 0,
  type_scalar = 1,
  type_plane = 2,
  type_state = 3,
  type_output = 6,  // the "output" accessor's rule; becomes a meter or a keyword's type
  type_body = 7,
  type_point = 8,
  type_constraint = 9,
  type_table = 10,
  type_meter = 11,
  type_vertex = 12,
};

// Number of numeric components of a value type on the evaluation stacks.
inline int32_t type_components(int32_t type) {
  return type >= type_scalar && type <= type_state ? type : 0;
}

// A run-time routine: pops its operands from the stack tops and pushes its
// result, with derivatives up to the order (0, 1 or 2).
using formula_routine = void (*)(formula_stacks& stacks, int32_t order);

// An operand as the compiler parsed it, as the unit rules see it.
struct parsed_operand {
  int32_t type = type_none;
  unit_record units{};
  bool is_constant = false;  // its code is one pushed number
  double constant = 0.0;
};

// Fills the result's dimensions from the operands'.
using unit_rule = void (*)(unit_record& result, const parsed_operand* operands, int32_t count);

struct operation_entry {
  formula_routine routine;  // null for the plain numeric types
  unit_rule units;
  int32_t result;           // result type (for a type descriptor: its kind)
  const char* name;         // members only
  std::span<const int32_t> arguments;  // for a member: non-empty marks an indexed member
};

struct type_descriptor {
  operation_entry entry;  // the object accessor, named by the word of object references
  std::span<const operation_entry> members;
  bool referable;         // may be written name "[" integer "]"
};

// Functions and bracket functions.
struct function_record {
  const char* name;
  std::span<const operation_entry> overloads;
};

struct binary_operator_record {
  char op[2];  // the second is 0 for one-character operators
  int32_t level;
  std::span<const operation_entry> overloads;
};

// Unary operators and enclosing delimiters.
struct unary_operator_record {
  char op;
  std::span<const operation_entry> overloads;
};

struct named_constant_record {
  const char* name;
  int32_t type;
  unit_record units;
  float value[3];
};

enum keyword_kind : int32_t { keyword_value = 6, keyword_body = 7 };

struct keyword_record {
  int32_t kind;
  int32_t identifier;
  int32_t type;
  char name[32];
  unit_record units;
};

// A list of registered entries; it ends at its first empty slot and always
// keeps one empty slot at its end.
template <class Record, int Slots>
struct symbol_list {
  const Record* slot[Slots] = {};
  int16_t count = 0;

  void add(const Record* entry) {
    if (count < Slots - 1) slot[count++] = entry;
  }
  // The entries before the first empty slot.
  std::span<const Record* const> entries() const {
    int n = 0;
    while (n < count && slot[n]) ++n;
    return {slot, static_cast<std::size_t>(n)};
  }
};

// A set of first characters of names (an empty name counts as every one).
struct name_initials {
  uint64_t bits[4] = {};

  void note(const char* name) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c == 0) {
      for (uint64_t& word : bits) word = ~uint64_t{0};
      return;
    }
    bits[c / 64] |= uint64_t{1} << (c % 64);
  }
  bool may_begin(char first) const {
    const auto c = static_cast<unsigned char>(first);
    return (bits[c / 64] >> (c % 64)) & 1u;
  }
};

enum symbol_category : int32_t {
  category_type = 1,
  category_constant = 2,
  category_function = 3,
  category_unary = 4,
  category_binary = 5,
  category_delimiter = 6,
  category_bracket = 8,
};

struct symbol_table {
  symbol_list<type_descriptor, 17> types;
  symbol_list<named_constant_record, 10> constants;
  symbol_list<function_record, 100> functions;
  symbol_list<unary_operator_record, 20> unary_operators;
  symbol_list<binary_operator_record, 45> binary_operators;
  symbol_list<unary_operator_record, 10> delimiters;
  symbol_list<function_record, 10> bracket_functions;

  // The first characters of the names of the types' members, of the
  // functions and of the bracket functions, so that a name none of them can
  // begin is told without a look at each.
  name_initials member_initials;
  name_initials function_initials;
  name_initials bracket_initials;

  void clear() { *this = symbol_table{}; }
  // Appends an entry (null: an empty entry that closes the list) to the list
  // of its category; other category numbers do nothing.
  void add(int32_t category, const void* entry);
};

}  // namespace qleng
