// The text form (templates, imported objects, text documents).
#include "TTextObjectReader.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Stream flag 0 here, where the big-endian and native readers pass 1, with one read-and-resolve
  // pass.
  return fuzz::ReadInput<TTextObjectReader>(data, size, 0, 1,
                                            [](TTextObjectReader& reader, TStream* stream, TLink* target) {
                                              // Runs inside ReadInput's try, so a ZNException
                                              // thrown while initialising is caught there.
                                              reader.ITextObjectReader(stream, target, nullptr, nullptr);
                                            });
}
