// Compiles arbitrary bytes as script text and runs whatever compiles for a
// small instruction budget.
#include <string>

#include "fuzz_run.h"
#include "quiet_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ebCOMPILESTRUCT record{};
  record.kind = 1;
  record.text = text.c_str();
  record.engine = fuzz_run::Engine();
  if (ebCompileA(&record) != 0) return 0;
  fuzz_run::RunMain(record.code);
  ebFreePtr(record.code);
  return 0;
}
