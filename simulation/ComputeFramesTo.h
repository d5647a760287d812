// The frame loop of a run: computes every frame that the history does not
// hold yet, up to the target, through the engine. A full history grows by
// its growth step and the same frame is computed again; engine warnings ask
// the world whether the run goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "qleng.h"

class TEngine;
class TEngineFrameHistory;

// One input of a frame: a control's id and its value.
struct EngineInput {
  int32_t id;
  double value;
};

inline constexpr int16_t kHistoryFull = -28798;
inline constexpr int16_t kFirstEngineWarning = -27899, kLastEngineWarning = -27800;
inline constexpr int16_t kMaximumTargetFrame = 32766;

// What the frame loop asks of the world.
class TFrameSource {
public:
  // The inputs of the world's controls for the next frame.
  virtual void FillInputs(std::vector<EngineInput>& inputs) = 0;
  // Shows the warning of the engine error; answers whether the run goes on.
  virtual bool ContinueAfterWarning(int16_t error) = 0;

protected:
  ~TFrameSource() = default;
};

// 0, or the error that ended the loop: -25213 for a target of 32766 or more,
// -25008 when the user ends the run at a warning, -27898 when the engine
// stopped it, or the engine's error.
int16_t ComputeFramesTo(TEngine& engine, TEngineFrameHistory& history, int16_t target, qleng_progress_fn progress,
                        TFrameSource& source);

// The frame a run moves to next from the current one by the frame skip:
// forward at most the frame count (the first frame not yet recorded, so that
// a run computes it), backward at least 0.
int16_t NextFrameInDirection(int16_t current, int16_t skip, int16_t frameCount, bool forward);
