// What the shell's panes (rulers, scroll-bar containers) use of the world
// window's views: the world view base with its grid and scroll services.
// The world window derives its views from it and answers these operations;
// the defaults here are those of a world view without a main view.
#pragma once

#include <cstdint>

#include "THostedView.h"

class TWorldView : public THostedView {
  ZN_CLASS_ID(THostedView, 644)

public:
  // A grid line: its pixel position along the direction, its value and whether it is major.
  using GridLineFunction = void (*)(int16_t position, double value, bool major, void* data);

  virtual void IWorldView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                          int32_t hDeterminer, int32_t vDeterminer, TWorldView* mainView);
  // Calls fn once per grid line (direction 1 horizontal, 0 vertical).
  virtual void EnumerateGrid(int16_t direction, GridLineFunction fn, void* data);
  // Major spacing, second spacing, a third value and the minor divisions (4 or 10).
  virtual void GetGridSpacing(double& major, double& second, double& third, int16_t& minorDivisions);
  // The main world view's scrolling: by a pixel delta (nothing for 0), then its scroll bars follow.
  virtual void ScrollByDelta(LongPoint /*delta*/) {}
  virtual void UpdateScrollBars() {}
  virtual int16_t LineStep() const { return 1; }
  // Feeds a scroll bar from the scroll position and the world's extent (left, top, right, bottom in world units).
  virtual void UpdateScrollBar(LongPoint /*position*/, const double (& /*extent*/)[4]) {}

  TWorldView* fMainView = nullptr;
};
