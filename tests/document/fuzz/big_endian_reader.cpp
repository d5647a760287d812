// The big-endian form (documents and binary templates).
#include "TBigEndianObjectReader.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Passes stream flag 1 and one pass of ReadAll then ResolveReferences; ReadInput catches
  // ZNException failures and frees everything afterwards.
  return fuzz::ReadInput<TBigEndianObjectReader>(
      data, size, 1, 1, [](TBigEndianObjectReader& reader, TStream* stream, TLink* target) {
        reader.IObjectReader(stream, 1, target, nullptr, nullptr);
      });
}
