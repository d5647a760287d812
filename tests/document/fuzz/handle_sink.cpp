// Clipboard text read as tokens, numbers and fields by the handle sink: any
// bytes give values or a failure, never a fault, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Handle.h"
#include "THandleSink.h"
#include "ZNException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (InitHandleTable(), true);
  (void)ready;
  Handle text = NewHandle(static_cast<int32_t>(size));
  if (!text) return 0;
  if (size > 0) std::memcpy(*text, data, size);
  auto* sink = new THandleSink;
  sink->Init(0, 0, 0);
  sink->TakeHandle(text, 1);
  ErrorOfFailure([&] {
    sink->Init(0, 0, 1);
    for (int step = 0; step < 4096 && !sink->SkipSpaceAtEnd(); ++step) {
      Str255 token;
      switch (step % 3) {
        case 0: sink->ReadToken(token); break;
        case 1: ErrorOfFailure([&] { sink->ReadPoint(); }); break;
        default: sink->SkipField(); break;
      }
    }
  });
  delete sink;
  return 0;
}
