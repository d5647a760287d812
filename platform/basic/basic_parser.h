#pragma once
// Compiles script text to a Program by recursive descent, one method per
// rule. Procedure headers are read first, so calls may precede the
// procedures they call. Names the script does not declare may be constants of
// the extension modules (resolved when the script runs) or public procedures
// of loaded libraries (called by name).
#include <functional>
#include <string>

#include "basic_lexer.h"
#include "basic_program.h"

namespace basic {

inline constexpr int kMaxNesting = 256;

struct CompileContext {
  // True for a constant that an extension module declares (such as "ql").
  std::function<bool(const std::string& lowerName)> isConstant;
};

// Raises CompileError for the first error in the text.
Program Compile(const std::string& text, const CompileContext& context);

}  // namespace basic
