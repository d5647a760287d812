// The dimension codes of the constraint kinds' values: a code times another
// raised to a whole power, field by field (eight signed 4-bit exponents). A
// field that leaves -7..+7, or an unknown operand, gives the unknown code.
#pragma once

#include <cstdint>

#include "TFormulaValue.h"

FormulaDimension ScaledDimension(FormulaDimension base, FormulaDimension factor, int16_t power);
