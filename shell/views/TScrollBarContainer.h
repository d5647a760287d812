// The scroll bars of the world window: a container pane at the bottom or
// right edge that owns one scroll-bar control, feeds it the range computed
// from the world's extent, and turns the user's scrolling into a scroll of
// the main world view by pixels. Ranges, positions and differences are
// 32-bit, so large worlds and zooms scroll without wrapping.
#pragma once

#include <cstdint>

#include "TWorldView.h"
#include "platform/scroll_bar.h"

// The general scroll-bar control (SB_CTL) with line and page steps.
class TSSScrollBar : public platform::CScrollBar {
  DECLARE_DYNCREATE(TSSScrollBar)

public:
  static constexpr int32_t kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4,
                           kThumbTrack = 5, kTop = 6, kBottom = 7;

  void SetRange(int32_t minimum, int32_t maximum);
  int32_t GetPosition() const { return GetScrollPos(); }
  void GetRange(int32_t& minimum, int32_t& maximum) const;
  virtual void SetValue(int32_t value);
  int32_t ScrollBy(int32_t delta);
  void LineUp() { ScrollBy(-fLineStep); }
  void LineDown() { ScrollBy(fLineStep); }
  void PageUp() { ScrollBy(-fPageStep); }
  void PageDown() { ScrollBy(fPageStep); }
  void ToMinimum();
  void ToMaximum();

  int16_t fLineStep = 1;
  int16_t fPageStep = 10;

protected:
  int OnCreate(platform::CREATESTRUCT* cs) override;
  void PostNcDestroy() override { delete this; }
  // Sets the control's position; with redraw the control repaints.
  void SetControlPosition(int32_t position, bool redraw);
  void SetControlRange(int32_t minimum, int32_t maximum, bool redraw);
};

class TScrollBarContainer;

class TWorldScrollBar : public TSSScrollBar {
  DECLARE_DYNCREATE(TWorldScrollBar)

public:
  static constexpr int32_t kHorizontal = 1;

  int32_t GetMinimum() const { return fCachedMinimum; }
  int32_t GetMaximum() const { return fCachedMaximum; }
  int32_t GetCachedPosition() const { return fCachedPosition; }
  void SetMinimum(int32_t value, bool redraw);
  void SetMaximum(int32_t value, bool redraw);
  void SetPosition(int32_t value, bool redraw);
  void SetOwner(TScrollBarContainer* container, int32_t orientation, TWorldView* scrolledView);
  void SetValues(int32_t position, int32_t minimum, int32_t maximum, bool redraw);
  void RedrawNow() { UpdateWindow(); }
  void SetValue(int32_t value) override;
  // A scroll code of WM_HSCROLL or WM_VSCROLL with the thumb position (32-bit, from the control's track position).
  void HandleScroll(int32_t code, int32_t thumb);
  bool IsInitialised() const { return fInitialised; }

protected:
  platform::BOOL OnChildNotify(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                               platform::LRESULT* result) override;
  platform::BOOL OnEraseBkgnd(platform::HDC) override { return platform::TRUE; }

private:
  bool fInitialised = false;
  int32_t fCachedMaximum = 0, fCachedMinimum = 0, fCachedPosition = 0;
  int32_t fOrientation = kHorizontal;
  TWorldView* fScrolledView = nullptr;
  TScrollBarContainer* fContainer = nullptr;
};

class TScrollBarContainer : public TWorldView {
  ZN_CLASS_ID(TWorldView, 643)

public:
  static constexpr platform::UINT kControlId = 59748;

  void IScrollBarContainer(TShellDocument* document, TView* superView, LongPoint location, int32_t length,
                           int32_t orientation, TWorldView* mainView, TWorldView* scrolledView);
  void Resize(int32_t width, int32_t height, bool invalidate) override;
  void SuperViewChangedSize(LongPoint delta, bool invalidate) override;
  bool HandleMouseDown(LongPoint, TToolboxEvent*, LongPoint, TCommand*& command) override {
    command = nullptr;
    return false;
  }
  void DrawScreenLayer(const ZN_CRect& rect) override;
  void DrawForegroundLayer(const ZN_CRect&) override {}
  void UpdateScrollBar(LongPoint position, const double (&extent)[4]) override;
  platform::HWND GetScrollBarWindow() const override;
  TWorldScrollBar* GetScrollBar() const { return fScrollBar; }

  int32_t fOrientation = TWorldScrollBar::kHorizontal;
  TWorldScrollBar* fScrollBar = nullptr;  // deletes itself with its window
};
