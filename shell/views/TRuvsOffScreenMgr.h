// The off-screen manager the program creates, one per world window: two
// memory bitmaps the size of the manager for the background and foreground
// layers, and a window of its own (TOwlOffScreenMgr, child id 0xE932) whose
// painting copies the composed foreground to the screen.
#pragma once

#include "TOffScreenBuffer.h"
#include "TOffScreenMgr.h"
#include "TOwlView.h"

class TRuvsOffScreenMgr : public TOffScreenMgr {
  ZN_CLASS_ID(TOffScreenMgr, 391)

public:
  ~TRuvsOffScreenMgr() override;

  virtual void IBitmapOffScreenMgr(TShellDocument* document, TView* superView, LongPoint& location,
                                   LongPoint& size, int32_t hDeterminer, int32_t vDeterminer);

  void FreeForegroundBuffer() override;
  void FreeBackgroundBuffer() override;
  void MakeForegroundBuffer() override;
  void MakeBackgroundBuffer() override;
  void InvalidateScreenRect(const ZN_CRect& rect) override;
  void FocusBackgroundLayer() override;
  void FocusForegroundLayer() override;
  bool FocusScreenLayer() override;
  void EndBackgroundLayer() override;
  void EndForegroundLayer() override;
  void EndScreenLayer() override;
  RgnHandle GetScreenRegion() override { return fScreenRgn; }
  bool Focus() override;
  void Update() override;
  void UpdateNow() override;
  void GetLayerBuffer(int32_t layer, platform::HDC& dc, platform::HBITMAP& bitmap, int16_t& width,
                      int16_t& height) override;
  void EraseBackground(const ZN_CRect& rect) override;
  void CopyBackgroundToForeground(const ZN_CRect& rect) override;
  void CopyForegroundToScreen(const ZN_CRect& rect) override;
  void RequireBuffers() override;
  void UpdateScreen() override;
  bool IsDrawing() const override { return fDrawing; }

  TOffScreenBuffer* fForegroundBuffer = nullptr;  // owned
  TOffScreenBuffer* fBackgroundBuffer = nullptr;  // owned
  RgnHandle fScreenRgn = nullptr;                 // owned
  bool fDrawing = false;

private:
  // Leaves a window device context and the focused view behind before a layer buffer becomes current.
  static void LeaveWindowDC();
  // Makes the buffer's context current for layer `kind`; false without the buffer.
  bool FocusBuffer(TOffScreenBuffer* buffer, int32_t kind);
  void SetWholeRegion(RgnHandle& region);
  void MakeBuffer(TOffScreenBuffer*& buffer, RgnHandle& region);
  // Selects the region as the clip of the context, or removes the clip for null.
  static void ClipTo(platform::HDC dc, RgnHandle region);
};

// The window of a bitmap manager: its painting brings the composed image to the screen.
class TOwlOffScreenMgr : public TOwlView {
  DECLARE_DYNCREATE(TOwlOffScreenMgr)

public:
  static constexpr platform::UINT kChildId = 0xE932;
  static constexpr platform::DWORD kStyle = 0x54000000;

  TOwlOffScreenMgr() { fStyle = kStyle; }
  TOwlOffScreenMgr(platform::CWnd* parent, const char* title, TView* view, LongPoint location, LongPoint size)
      : TOwlView(parent, title, view, location, size) {
    fStyle = kStyle;
  }
  bool Create(platform::CWnd* parent) override;

protected:
  platform::BOOL OnEraseBkgnd(platform::HDC) override { return platform::TRUE; }
  void OnPaint() override;
};

// The manager of a world window view, under the view (which must have a port).
TRuvsOffScreenMgr* NewOffScreenMgr(TShellDocument* document, TView* windowView);
