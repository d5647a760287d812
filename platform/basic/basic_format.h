#pragma once
// Format: numbers through patterns of "0" (digit), "#" (optional digit), "."
// (decimal point), "," (thousands), "E+"/"E-" (exponent) and "%", with
// optional sections for positive;negative;zero and the named formats.
#include <string>

#include "basic_program.h"
#include "basic_value.h"

namespace basic {

std::string FormatValue(const Value& v, const std::string& pattern);

}  // namespace basic
