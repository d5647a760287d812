// The native form (undo snapshots, the clipboard scrap, the engine data).
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadInput<TObjectReader>(data, size, 1, 1, [](TObjectReader& reader, TStream* stream, TLink* target) {
    reader.IObjectReader(stream, 1, target, nullptr, nullptr);
  });
}
