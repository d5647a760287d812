/*
 * Routes each registered entry to the list of its category by casting the untyped pointer to that
 * category's record type. For types, functions and bracket functions it also notes the first
 * characters of the names, so a lookup can reject a name that none of them can begin.
 */
#include "formula/symbol_table.h"

namespace qleng {

void symbol_table::add(int32_t category, const void* entry) {
  switch (category) {
    case category_type:
      types.add(static_cast<const type_descriptor*>(entry));
      // A null entry still takes a slot and closes the list, but it has no members whose initials
      // could be noted.
      if (entry)
        for (const operation_entry& m : static_cast<const type_descriptor*>(entry)->members)
          member_initials.note(m.name);
      break;
    case category_constant: constants.add(static_cast<const named_constant_record*>(entry)); break;
    case category_function:
      functions.add(static_cast<const function_record*>(entry));
      if (entry) function_initials.note(static_cast<const function_record*>(entry)->name);
      break;
    case category_unary: unary_operators.add(static_cast<const unary_operator_record*>(entry)); break;
    case category_binary: binary_operators.add(static_cast<const binary_operator_record*>(entry)); break;
    case category_delimiter: delimiters.add(static_cast<const unary_operator_record*>(entry)); break;
    case category_bracket:
      bracket_functions.add(static_cast<const function_record*>(entry));
      if (entry) bracket_initials.note(static_cast<const function_record*>(entry)->name);
      break;
    default: break;
  }
}

}  // namespace qleng
