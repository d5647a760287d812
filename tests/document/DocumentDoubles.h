// Doubles of the document tests: a frame history that records nothing but
// its frame numbers.
#pragma once

#include "TFrameHistory.h"

class FrameNumbersHistory : public TFrameHistory {
public:
  int16_t GetFrame() const override { return frame; }
  int16_t FirstFrame() const override { return 0; }
  int16_t LastFrame() const override { return last; }
  void WorldChanged() override {}
  TFrameHistory* Clone() override {
    auto* copy = new FrameNumbersHistory;
    copy->Initialize();
    copy->frame = frame;
    copy->last = last;
    return copy;
  }
  void SetPurgeable(bool /*on*/) override {}

  int16_t frame = -1, last = -1;
};
