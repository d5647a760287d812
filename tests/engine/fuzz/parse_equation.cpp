// Compiles arbitrary bytes as a formula text and runs whatever compiles.
#include "parse_equation_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = init_engine() == 0;
  if (ready) parse_equation_fuzz::run_input(data, size);
  return 0;
}
