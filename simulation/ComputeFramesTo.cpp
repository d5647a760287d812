/*
 * Runs the engine one call at a time until the history holds the target frame. Each pass packs the
 * source's inputs into the engine's record format and runs the world with the history locked. The
 * result code then decides the next step: success goes on, a full history grows and the pass
 * repeats, a warning asks the source, and anything else ends the loop.
 */
#include "ComputeFramesTo.h"

#include <algorithm>
#include <cstring>

#include "TEngine.h"
#include "TEngineFrameHistory.h"
#include "TRunWorld.h"

namespace {

constexpr int32_t kStatusWords = 13;
constexpr size_t kInputRecordBytes = 12;

// The engine's packed 12-byte records, ended by an id below 1.
std::vector<char> PackInputs(const std::vector<EngineInput>& inputs) {
  // One extra zeroed record ends the list with id 0; two inputs give 36 bytes, with the terminator
  // at byte 24.
  std::vector<char> packed((inputs.size() + 1) * kInputRecordBytes, 0);
  char* at = packed.data();
  for (const EngineInput& input : inputs) {
    std::memcpy(at, &input.id, sizeof input.id);
    // The value follows the 4-byte id and fills the rest of the 12-byte record.
    std::memcpy(at + sizeof input.id, &input.value, sizeof input.value);
    at += kInputRecordBytes;
  }
  return packed;
}

}  // namespace

int16_t ComputeFramesTo(TEngine& engine, TEngineFrameHistory& history, int16_t target, qleng_progress_fn progress,
                        TFrameSource& source) {
  if (target >= kMaximumTargetFrame) return kFrameOutOfRange;
  std::vector<EngineInput> inputs;
  while (history.FrameCount() <= target) {
    inputs.clear();
    source.FillInputs(inputs);
    std::vector<char> packed = PackInputs(inputs);
    int32_t status[kStatusWords] = {};
    // The earlier lock state is put back after the call rather than simply cleared.
    const bool wasLocked = history.SetLocked(true);
    const int16_t result =
        engine.RunWorld(packed.data(), history.Buffer(), history.Capacity(), progress, status);
    history.SetLocked(wasLocked);
    history.AdoptHeaderFrameSize();
    if (result == 0) continue;
    if (result == kHistoryFull) {
      history.Grow();
      continue;
    }
    if (result == kEngineStopped || result < kFirstEngineWarning || result > kLastEngineWarning) return result;
    if (!source.ContinueAfterWarning(result)) return kUserCancelled;
  }
  return 0;
}

int16_t NextFrameInDirection(int16_t current, int16_t skip, int16_t frameCount, bool forward) {
  // Sums in 32 bits so current plus skip cannot wrap; from 10, forward by 5 with 12 frames gives
  // 12, and from 3, back by 5 gives 0.
  if (forward) return static_cast<int16_t>(std::min<int32_t>(current + skip, frameCount));
  return static_cast<int16_t>(std::max<int32_t>(current - skip, 0));
}
