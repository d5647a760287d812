// Hands arbitrary bytes to ebCreateScript as a code image and runs what it
// accepts. The image's size field is set to the input's length: the kit
// trusts a block to be as long as its header says (the host checks that
// against the file), so everything after the size is the fuzzer's.
#include <cstring>
#include <vector>

#include "fuzz_run.h"
#include "quiet_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > UINT32_MAX) return 0;
  std::vector<uint8_t> block(data, data + size);
  std::memcpy(block.data(), "QBXc", 4);
  for (int k = 0; k < 4; ++k) block[4 + size_t(k)] = uint8_t(size >> (8 * k));
  fuzz_run::RunMain(block.data());
  return 0;
}
