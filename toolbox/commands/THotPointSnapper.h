// The world's finder of hot points (code "hpSn"): trackers that want hot-point
// snapping keep it, move their points onto hot points near them, and have it
// highlight the hot point under the mouse. The world window's snapper derives
// from it.
#pragma once

#include <cstdint>

#include "TFourCC.h"
#include "TObject.h"
#include "Vector2D.h"

inline constexpr uint32_t kHotPointSnapperCode = FourCC("hpSn");

class THotPointSnapper : public TObject {
  ZN_CLASS_ID(TObject, 702)

public:
  // Answers whether a hot point is near the world point, and that hot point.
  virtual bool FindHotPoint(const Vector2D& near, Vector2D& found) = 0;
  // Highlights the hot point under the packed mouse point.
  virtual void HighlightAt(int32_t mousePoint) = 0;
  virtual void ClearHighlight() = 0;
};
