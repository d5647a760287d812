// Views drawn in three layers through an off-screen manager (their nearest
// ancestor that is a TOffScreenMgr): a background buffer, a foreground buffer
// and the screen. A hosted view makes its own host window, named after its
// class, and invalidates and validates per layer through its manager;
// without one, the same operations invalidate its window directly.
#pragma once

#include <cstdint>

#include "TView.h"

class TOffScreenMgr;

// Views whose inset, growth and movement are operations of their own.
class TResizableView : public TView {
  ZN_CLASS_ID(TView, 529)

public:
  virtual void InsetTopLeft(int32_t dh, int32_t dv, bool invalidate);
  virtual void GrowBy(int32_t dh, int32_t dv, bool invalidate);
  virtual void MoveBy(int32_t dh, int32_t dv, bool invalidate);
};

class THostedView : public TResizableView {
  ZN_CLASS_ID(TResizableView, 530)

public:
  // Layers.
  static constexpr int32_t kBackgroundLayer = 0, kForegroundLayer = 1, kScreenLayer = 2;
  // Class ids the host-window titles are chosen by.
  static constexpr int16_t kWorldViewId = 644, kCoordsViewId = 374, kFrameIndicatorId = 432,
                           kMainWorldViewId = 522, kPaletteFrameId = 534, kRulerId = 579, kHRulerId = 580,
                           kVRulerId = 581, kScrollBarContainerId = 643, kOffScreenMgrId = 531,
                           kBitmapMgrId = 391, kDumbMgrId = 532, kGWorldMgrId = 817, kPlusWorldMgrId = 816;

  virtual void IHostedView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                           int32_t hDeterminer, int32_t vDeterminer);
  virtual void GetLayerBuffer(int32_t layer, platform::HDC& dc, platform::HBITMAP& bitmap, int16_t& width,
                              int16_t& height);
  virtual void RedrawNow() { UpdateNow(); }
  virtual void DrawScreenLayer(const ZN_CRect& rect);
  virtual void DrawForegroundLayer(const ZN_CRect& /*rect*/) {}
  virtual void DrawBackgroundLayer(const ZN_CRect& /*rect*/) {}
  virtual void InvalidateForegroundOnce();
  virtual void InvalidateBackgroundOnce();
  virtual void InvalidateForeground(const ZN_CRect& rect);
  virtual void InvalidateBackground(const ZN_CRect& rect);
  virtual void ValidateBothLayers(const ZN_CRect& rect);
  virtual void ValidateBackground(const ZN_CRect& rect);
  virtual void CopyBackgroundToForeground(const ZN_CRect& rect);
  virtual void CopyForegroundToScreen(const ZN_CRect& rect);
  virtual void EraseBackground(const ZN_CRect& rect);
  // Run by the manager before each of its invalidations and validations.
  virtual void LayerChanging(const ZN_CRect& /*rect*/) {}
  virtual void GetFrameMacRect(ZN_CRect& rect) const;
  virtual void DrawIncremental(const ZN_CRect& /*rect*/) {}
  virtual bool HasIncrementalDrawing() { return false; }
  virtual bool IsDrawnOffScreen();
  virtual void InvalidateOnScreen(const ZN_CRect& rect);
  virtual void InvalidateOnScreenOnce();
  virtual void DrawPlainSubViews(const ZN_CRect& rect);
  virtual void ResetInvalidFlags();
  virtual void ResetPen();
  virtual void RequireBuffers();
  // The scroll-bar control a view keeps, repainted over the composed image (none here).
  virtual platform::HWND GetScrollBarWindow() const { return nullptr; }
  virtual void UpdateScreen();

  bool Focus() override;
  void Update() override;
  void Draw(const ZN_CRect& rect) override;
  void ActivationChanged(int16_t oldState, int16_t newState) override;
  void InvalidateRect(const ZN_CRect& rect) override { InvalidateBackground(rect); }
  void Show(bool shown, bool redraw) override;

  // The title of the host window, from the view's class.
  const char* HostTitle() const;
  TOffScreenMgr* GetManager() const { return fManager; }

  TOffScreenMgr* fManager = nullptr;
  bool fScreenInvalidated = false;
  bool fForegroundInvalidated = false;
  bool fBackgroundInvalidated = false;

protected:
  // The view's extent in port coordinates intersected with the rectangle,
  // moved into the manager's coordinates; false when nothing is left.
  bool ToManagerRect(const ZN_CRect& rect, ZN_CRect& out);
  // Makes the host window (when the view has none) and the port over it.
  void MakeHostWindow(TView* superView, const char* title, LongPoint location, LongPoint size);
};
