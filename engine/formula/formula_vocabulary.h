// Registration of the formula language's words with a symbol table, in the
// order that fixes the type numbers and the search order of the compiler.
#pragma once

#include "formula/symbol_table.h"

namespace qleng {

// Scalar, plane vector, state vector and the two unnamed types, with the
// vector components.
void register_value_types(symbol_table& symbols);
void register_constants(symbol_table& symbols);
// The built-in functions and the enclosing delimiter "|".
void register_functions(symbol_table& symbols);
void register_operators(symbol_table& symbols);
// "output", "mass", "point", "constraint", "table", the meter type, "vertex",
// "body", with their members.
void register_object_types(symbol_table& symbols);
void register_dyn(symbol_table& symbols);
void register_input(symbol_table& symbols);
void register_world_queries(symbol_table& symbols);

}  // namespace qleng

namespace qleng {

// Routines that an operator shares with a function: "^" with "pow", "%" with
// "mod".
void pow_routine(formula_stacks& s, int32_t order);
void mod_routine(formula_stacks& s, int32_t order);

}  // namespace qleng
