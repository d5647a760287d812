// Character helpers of the token reader and the formula compiler.
#pragma once

namespace qleng {

// Non-zero when c, lowered, is a decimal digit or one of "+-.einf": a
// character that may occur in a number ("inf" included).
int is_number_char(char c);

// Lowers every character of a NUL-terminated text in place.
void to_lower_string(char* text);

}  // namespace qleng
