// Formula texts from documents, scripts and the keyboard: any bytes parse
// into a status and rebuild, in both forms, without fault.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Str255 typed;
  pstr::SetText(typed.AsStringPtr(), 255, reinterpret_cast<const char*>(data), size);
  std::unique_ptr<TExpression> expression(NewExpression());
  expression->Parse(typed, nullptr, kLengthDimension);
  Str255 text;
  expression->BuildText(text, nullptr, kLengthDimension, 10);
  expression->BuildFullText(nullptr, kLengthDimension, 17);
  Str255 stripped;
  StripFormulaMarkup(expression->fText, stripped);
  TExpression::CountReferences(stripped);
  return 0;
}
