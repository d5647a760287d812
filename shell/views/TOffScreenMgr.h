// The manager that composes the hosted views below it in three layers, so a
// simulation redraws frame after frame without flicker: it keeps one invalid
// region per layer, turns the views' per-layer invalidations into them, runs
// the drawing pass (background, foreground, then the screen) and owns the
// life cycle of the layer buffers, made again at most every 600 ticks unless
// forced, with at most one low-memory alert per 1800 ticks.
#pragma once

#include <cstdint>

#include "THostedView.h"

class TOffScreenMgr : public THostedView {
  ZN_CLASS_ID(THostedView, 531)

public:
  static constexpr int32_t kRebuildInterval = 600;
  static constexpr int32_t kAlertInterval = 1800;
  static constexpr int32_t kLowMemoryMessage = -64031;

  ~TOffScreenMgr() override;

  virtual void IOffScreenMgr(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                             int32_t hDeterminer, int32_t vDeterminer);
  virtual void FreeBuffers();
  virtual void FreeForegroundBuffer() {}
  virtual void FreeBackgroundBuffer() {}
  virtual void RebuildBuffers(bool force);
  virtual void MakeForegroundBuffer() {}
  virtual void MakeBackgroundBuffer() {}
  virtual void InvalidateScreenRect(const ZN_CRect& /*rect*/) {}
  virtual void InvalidateForegroundRect(const ZN_CRect& rect);
  virtual void InvalidateBackgroundRect(const ZN_CRect& rect);
  virtual void ValidateBothRects(const ZN_CRect& rect);
  virtual void ValidateBackgroundRect(const ZN_CRect& rect);
  virtual void BeginLayers() {}
  virtual void EndLayers() { fCurrentLayer = kScreenLayer; }
  virtual void FocusBackgroundLayer() { fCurrentLayer = kBackgroundLayer; }
  virtual void FocusForegroundLayer() { fCurrentLayer = kForegroundLayer; }
  virtual bool FocusScreenLayer();
  virtual void EndBackgroundLayer() {}
  virtual void EndForegroundLayer() {}
  virtual void EndScreenLayer() {}
  int32_t GetCurrentLayer() const { return fCurrentLayer; }
  static bool IsScreenLayer(int32_t layer) { return layer == kScreenLayer; }
  virtual RgnHandle GetBackgroundRegion();
  virtual RgnHandle GetForegroundRegion();
  virtual void EraseBackgroundLayer();
  virtual void EraseForegroundLayer();
  virtual void EraseScreenLayer();
  virtual RgnHandle GetScreenRegion();
  virtual void ReportBufferFailure(int16_t error, int32_t message);
  void AllowRebuildNow() { fNextRebuildTime = 0; }
  void SetBackgroundLayer() { fCurrentLayer = kBackgroundLayer; }
  // Whether a drawing pass runs (views clip to the layer regions only then).
  virtual bool IsDrawing() const { return false; }
  // The invalid region of a device-context kind (0, 1 or 2).
  RgnHandle LayerRegion(int32_t kind);

  // The views' per-layer operations go straight to the regions here.
  void InvalidateForeground(const ZN_CRect& rect) override;
  void InvalidateBackground(const ZN_CRect& rect) override;
  void ValidateBothLayers(const ZN_CRect& rect) override;
  void ValidateBackground(const ZN_CRect& rect) override;
  bool IsDrawnOffScreen() override { return true; }
  void EraseBackground(const ZN_CRect& rect) override;
  void ResetInvalidFlags() override;
  void Activate(bool active) override;
  void Open() override;
  void Close() override;
  void Show(bool shown, bool redraw) override;
  void Resize(int32_t width, int32_t height, bool invalidate) override;
  void SuperViewMoved(bool invalidate) override;
  void ClipToRect(const ZN_CRect& rect, int16_t dh, int16_t dv) override;
  void Update() override { DrawLayers(); }
  void UpdateNow() override;

  // The drawing pass: each invalid layer redrawn, then the screen.
  void DrawLayers();

  bool fOpened = false;
  RgnHandle fForegroundRgn = nullptr;  // owned
  RgnHandle fBackgroundRgn = nullptr;  // owned
  int32_t fCurrentLayer = kScreenLayer;
  int32_t fNextRebuildTime = 0;

protected:
  using LayerDrawing = void (THostedView::*)(const ZN_CRect& rect);
  // Draws one layer of the direct sub-views that touch the region.
  void DrawSubViewsInLayer(RgnHandle region, LayerDrawing drawing, bool onScreen,
                           bool incrementalOnly = false);
  void IncrementalPass(bool onScreen);
  void DrawBackgroundPass(bool onScreen);
  void DrawForegroundPass(bool onScreen);
  void DrawScreenPass(bool onScreen);
};

// Set by RebuildBuffers; other subsystems clear it while they draw without buffers.
bool OffScreenPainting();
void SetOffScreenPainting(bool on);
// The next tick count at which a buffer failure may be reported again.
int32_t& NextBufferAlertTime();
