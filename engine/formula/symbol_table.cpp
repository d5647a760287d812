#include "formula/symbol_table.h"

namespace qleng {

void symbol_table::note_member_initials(const type_descriptor& type) {
  for (const operation_entry& m : type.members) {
    const auto c = static_cast<unsigned char>(m.name[0]);
    if (c == 0) {
      for (uint64_t& word : member_initials) word = ~uint64_t{0};
      continue;
    }
    member_initials[c / 64] |= uint64_t{1} << (c % 64);
  }
}

void symbol_table::add(int32_t category, const void* entry) {
  switch (category) {
    case category_type:
      types.add(static_cast<const type_descriptor*>(entry));
      if (entry) note_member_initials(*static_cast<const type_descriptor*>(entry));
      break;
    case category_constant: constants.add(static_cast<const named_constant_record*>(entry)); break;
    case category_function: functions.add(static_cast<const function_record*>(entry)); break;
    case category_unary: unary_operators.add(static_cast<const unary_operator_record*>(entry)); break;
    case category_binary: binary_operators.add(static_cast<const binary_operator_record*>(entry)); break;
    case category_delimiter: delimiters.add(static_cast<const unary_operator_record*>(entry)); break;
    case category_bracket: bracket_functions.add(static_cast<const function_record*>(entry)); break;
    default: break;
  }
}

}  // namespace qleng
