#pragma once
// The built-in functions: a table by name with their argument counts, and
// the services they need from the run (output, dialogs, yield).
#include <cstdint>
#include <string>

#include "basic_value.h"

namespace basic {

// What built-ins and the machine ask of whoever runs the script.
class RunHost {
 public:
  virtual ~RunHost() = default;
  virtual void yield() = 0;
  virtual void print(const std::string& text) = 0;
  virtual int32_t messageBox(const std::string& prompt, int32_t buttons, const std::string& title) = 0;
  // The text entered, or an empty text when the box was cancelled.
  virtual std::string inputBox(const std::string& prompt, const std::string& title, const std::string& initial) = 0;
  virtual void beep() = 0;
  // The name of an object's class, as TypeName answers it.
  virtual std::string className(const void* cls) = 0;
};

// The state that built-ins keep for one run.
struct BuiltinState {
  RunHost* host = nullptr;
  uint32_t seed = 0x50000;
  double last = 0;  // Rnd's last answer
};

using BuiltinFn = Value (*)(BuiltinState&, const Value* args, int32_t n);

struct BuiltinInfo {
  const char* name;  // lower case, without "$"
  int8_t minArgs, maxArgs;
  BuiltinFn fn;
};

// The built-in of that lower-case name (a trailing "$" ignored), or -1.
int32_t FindBuiltin(const std::string& name);
const BuiltinInfo& BuiltinAt(int32_t id);
int32_t BuiltinCount();

}  // namespace basic
