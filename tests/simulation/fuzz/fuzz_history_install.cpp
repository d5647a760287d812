// Recorded histories from documents: a format byte, then the recorded block.
// Any bytes install or leave an empty history, and every frame the history
// then reports can be read whole.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Handle.h"
#include "TEngineFrameHistory.h"
#include "ZNException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (InitHandleTable(), true);
  (void)ready;
  if (size < 1) return 0;
  auto* history = new TEngineFrameHistory;
  history->Initialize();
  Handle block = NewHandle(static_cast<int32_t>(size - 1));
  if (size > 1) std::memcpy(*block, data + 1, size - 1);
  history->InstallBuffer(static_cast<int16_t>(data[0] % 5), &block);
  double sum = 0.0;
  for (int16_t frame = history->FirstFrame(); frame <= history->LastFrame(); ++frame) {
    history->SeekFrame(frame);
    for (int16_t i = 0; i < history->GetFrameSize(); ++i) sum += history->NextValue();
  }
  (void)sum;
  delete history;
  return 0;
}
