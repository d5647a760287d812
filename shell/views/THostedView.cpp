/*
 * Implements the resizable-view helpers and the hosted view's per-layer invalidation, validation
 * and focusing. IHostedView makes the host window, then takes as manager the nearest ancestor of
 * the off-screen manager class. Each invalidation or validation then goes one of two ways. With a
 * manager, the rectangle is clipped to the view's extent, moved into manager coordinates and
 * handed on. Without one, it goes straight to the window's invalid area. The Once methods and
 * their flags allow one whole-extent invalidation until a validation or ResetInvalidFlags clears
 * them.
 */
#include "THostedView.h"

#include "QDDraw.h"
#include "QDRect.h"
#include "TOffScreenMgr.h"
#include "TOwlView.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

// The view shrinks by (dh, dv) and moves by the same amount, so its bottom-right edge stays put: a
// 100×50 view at (10,10) with dh 5 and dv 0 becomes 95×50 at (15,10). Both calls pass false so
// nothing repaints halfway. If a repaint is asked for, only a hosted view invalidates its
// background, over its whole new extent.
void TResizableView::InsetTopLeft(int32_t dh, int32_t dv, bool invalidate) {
  Resize(fSize.h - dh, fSize.v - dv, false);
  SetLocation(fLocation.h + dh, fLocation.v + dv, false);
  if (invalidate)
    if (auto* hosted = dynamic_cast<THostedView*>(this))
      hosted->InvalidateBackground(LongRectToRect({0, 0, fSize.h, fSize.v}));
}

void TResizableView::GrowBy(int32_t dh, int32_t dv, bool invalidate) {
  Resize(fSize.h + dh, fSize.v + dv, invalidate);
}

void TResizableView::MoveBy(int32_t dh, int32_t dv, bool invalidate) {
  SetLocation(fLocation.h + dh, fLocation.v + dv, invalidate);
}

// Class ids are tested general family first, then the specific members in order, and the first
// match wins. A world view of no listed kind, and any view of neither family, both get "Unknown
// TWorldView".
const char* THostedView::HostTitle() const {
  if (IsMemberClass(kWorldViewId)) {
    if (IsMemberClass(kCoordsViewId)) return "TCoordsView";
    if (IsMemberClass(kFrameIndicatorId)) return "TFrameIndic";
    if (IsMemberClass(kMainWorldViewId)) return "TMainWorldView";
    if (IsMemberClass(kPaletteFrameId)) return "TPaletteFrame";
    if (IsMemberClass(kRulerId)) {
      if (IsMemberClass(kHRulerId)) return "THRulerView";
      if (IsMemberClass(kVRulerId)) return "TVRulerView";
      return "Unknown TRulerView";
    }
    if (IsMemberClass(kScrollBarContainerId)) return "TScrollBarContainer";
    return "Unknown TWorldView";
  }
  if (IsMemberClass(kOffScreenMgrId)) {
    if (IsMemberClass(kBitmapMgrId)) return "TRuvsOffScreenMgr";
    if (IsMemberClass(kDumbMgrId)) return "TDumbOffScreenMgr";
    if (IsMemberClass(kGWorldMgrId)) return "TGWorldMgr";
    if (IsMemberClass(kPlusWorldMgrId)) return "TPlusWorldMgr";
    return "Unknown TOffScreenMgr";
  }
  return "Unknown TWorldView";
}

// A failed Create deletes the window and reports failure -108. The view and its port are attached
// only to a window that was created.
void THostedView::MakeHostWindow(TView* superView, const char* title, LongPoint location, LongPoint size) {
  auto* host = new TOwlView(superView->GetHostWindow(), title, nullptr, location, size);
  if (!host->Create(nullptr)) {
    delete host;
    Failure(-108, 0);
  }
  host->SetView(this);
  fHostWindow = host;
  fPort = new TWindowPort(host);
}

// A host window is made only when the view has none and has a superview. The manager search reads
// fSuperView, so it runs after IView. A null fManager makes every layer operation fall back to the
// window.
void THostedView::IHostedView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                              int32_t hDeterminer, int32_t vDeterminer) {
  if (!fHostWindow && superView) MakeHostWindow(superView, HostTitle(), location, size);
  IView(document, superView, location, size, hDeterminer, vDeterminer);
  fManager = nullptr;
  for (TView* above = fSuperView; above; above = above->fSuperView)
    if (above->IsMemberClass(kOffScreenMgrId)) {
      fManager = static_cast<TOffScreenMgr*>(above);
      break;
    }
}

// Without a manager, zero width and height mean there is no buffer; dc and bitmap are left
// untouched.
void THostedView::GetLayerBuffer(int32_t layer, platform::HDC& dc, platform::HBITMAP& bitmap, int16_t& width,
                                 int16_t& height) {
  if (fManager) {
    fManager->GetLayerBuffer(layer, dc, bitmap, width, height);
    return;
  }
  width = 0;
  height = 0;
}

// Printing or recording a picture stops after the sub-views, so activation drawing stays out of
// the output. After that, this view and each shown, focusable sub-view redraw their activation
// with this view's state.
void THostedView::DrawScreenLayer(const ZN_CRect& rect) {
  DrawPlainSubViews(rect);
  if (IsPrinting() || IsRecordingPicture()) return;
  ResetPen();
  ActivationChanged(1, fActivationState);
  const int16_t state = fActivationState;
  EachSubViewDo([state](TView* v) {
    if (v->IsShown() && v->Focus()) v->ActivationChanged(1, state);
  });
}

// Skipped while printing. The flag is cleared again by ValidateBothLayers or ResetInvalidFlags.
void THostedView::InvalidateForegroundOnce() {
  if (IsPrinting() || fForegroundInvalidated) return;
  InvalidateForeground(LongRectToRect(GetExtent()));
  fForegroundInvalidated = true;
}

void THostedView::InvalidateBackgroundOnce() {
  if (IsPrinting() || fBackgroundInvalidated) return;
  InvalidateBackground(LongRectToRect(GetExtent()));
  fBackgroundInvalidated = true;
}

// The offset adds the location of this view and of each ancestor below the manager, not the
// manager's own. For example, a view at (5,5) inside a view at (20,0) inside the manager moves by
// (25,5). Locations are narrowed to 16 bits.
bool THostedView::ToManagerRect(const ZN_CRect& rect, ZN_CRect& out) {
  const ZN_CRect extent = ToPortRect(GetExtent());
  if (!QDSectRect(rect, extent, out)) return false;
  // Into the manager's coordinates: every location up to the manager.
  for (const TView* v = this; v && v != fManager; v = v->fSuperView)
    out += ZN_CPoint(static_cast<int16_t>(v->fLocation.h), static_cast<int16_t>(v->fLocation.v));
  return true;
}

// Nothing happens while printing or when the view cannot be focused. Focus also prepares the port
// that ClipRectToPort and InvalRect use.
void THostedView::InvalidateForeground(const ZN_CRect& rect) {
  if (IsPrinting() || !Focus()) return;
  if (!fManager) {
    ZN_CRect r = rect;
    ClipRectToPort(r);
    InvalRect(r);
    return;
  }
  ZN_CRect r;
  if (ToManagerRect(rect, r)) fManager->InvalidateForegroundRect(r);
}

// Through a manager, a background invalidation also marks the foreground and the screen.
void THostedView::InvalidateBackground(const ZN_CRect& rect) {
  if (IsPrinting() || !Focus()) return;
  if (!fManager) {
    ZN_CRect r = rect;
    ClipRectToPort(r);
    InvalRect(r);
    return;
  }
  ZN_CRect r;
  if (ToManagerRect(rect, r)) fManager->InvalidateBackgroundRect(r);
}

// The flag is cleared even when focusing fails, so a later InvalidateForegroundOnce runs again.
// Without a manager, the rectangle is validated unclipped.
void THostedView::ValidateBothLayers(const ZN_CRect& rect) {
  fForegroundInvalidated = false;
  if (!Focus()) return;
  if (!fManager) {
    ValidRect(rect);
    return;
  }
  ZN_CRect r;
  if (ToManagerRect(rect, r)) fManager->ValidateBothRects(r);
}

void THostedView::ValidateBackground(const ZN_CRect& rect) {
  fBackgroundInvalidated = false;
  if (!Focus()) return;
  if (!fManager) {
    ValidRect(rect);
    return;
  }
  ZN_CRect r;
  if (ToManagerRect(rect, r)) fManager->ValidateBackgroundRect(r);
}

// Unlike the invalidations, these buffer operations pass the rectangle on without moving it into
// manager coordinates. Without a manager they do nothing.
void THostedView::CopyBackgroundToForeground(const ZN_CRect& rect) {
  if (fManager) fManager->CopyBackgroundToForeground(rect);
}

void THostedView::CopyForegroundToScreen(const ZN_CRect& rect) {
  if (fManager) fManager->CopyForegroundToScreen(rect);
}

void THostedView::EraseBackground(const ZN_CRect& rect) {
  if (fManager) fManager->EraseBackground(rect);
}

void THostedView::GetFrameMacRect(ZN_CRect& rect) const {
  rect = LongRectToRect(GetFrameRect());
}

bool THostedView::IsDrawnOffScreen() { return fManager && fManager->IsDrawnOffScreen(); }

// This bypasses the manager entirely and marks only the window.
void THostedView::InvalidateOnScreen(const ZN_CRect& rect) {
  if (IsPrinting() || !Focus()) return;
  ZN_CRect r = rect;
  ClipRectToPort(r);
  InvalRect(r);
}

void THostedView::InvalidateOnScreenOnce() {
  if (fScreenInvalidated) return;
  InvalidateOnScreen(LongRectToRect(GetExtent()));
  fScreenInvalidated = true;
}

// Each shown sub-view that can be focused gets the rectangle in its own coordinates: a left edge
// of 30 for a sub-view at h 10 becomes 20. Draw runs both layers of a hosted sub-view.
void THostedView::DrawPlainSubViews(const ZN_CRect& rect) {
  EachSubViewDo([&rect](TView* v) {
    if (!v->IsShown() || !v->Focus()) return;
    ZN_CRect local = rect;
    local += ZN_CPoint(static_cast<int16_t>(-v->fLocation.h), static_cast<int16_t>(-v->fLocation.v));
    v->Draw(local);
  });
}

void THostedView::ResetInvalidFlags() {
  fScreenInvalidated = fForegroundInvalidated = fBackgroundInvalidated = false;
}

void THostedView::ResetPen() {
  PenNormal();
  RGBBackColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  RGBForeColor(RGBColor{0, 0, 0});
}

void THostedView::RequireBuffers() {
  if (fManager) fManager->RequireBuffers();
}

void THostedView::UpdateScreen() {
  if (fManager) fManager->UpdateScreen();
}

// The superview must focus first, because it prepares the context whose origin is shifted here.
// With no current context, the view is only marked focused. The clip is built in device units. For
// example, viewport (0,0), window origin (0,0), location (10,20) and size 100×50 give the clip
// (10,20)-(110,70). While the manager draws, the clip is further cut to that layer kind's invalid
// region.
bool THostedView::Focus() {
  if (IsFocused()) return true;
  if (!FocusOnSuperView()) return false;
  platform::HDC dc = GetCurrentDC();
  if (fHostWindow) SetCurrentWindow(fHostWindow->m_hWnd);
  if (!dc) {
    SetFocusedView(this);
    return true;
  }
  // View coordinates map onto the context the superview prepared.
  platform::POINT viewport{0, 0}, window{0, 0};
  platform::GetViewportOrgEx(dc, &viewport);
  platform::GetWindowOrgEx(dc, &window);
  platform::SetViewportOrgEx(dc, viewport.x + fLocation.h, viewport.y + fLocation.v, nullptr);
  const int left = viewport.x - window.x + fLocation.h, top = viewport.y - window.y + fLocation.v;
  platform::HRGN clip = platform::CreateRectRgn(left, top, left + fSize.h, top + fSize.v);
  if (fManager && fManager->IsDrawing())
    if (RgnHandle layer = fManager->LayerRegion(GetCurrentDCKind()); layer && layer->rgn)
      CombineRgn(clip, clip, layer->rgn, platform::RGN_AND);
  PortSelectClipRgn(dc, clip);
  platform::DeleteObject(clip);
  SetFocusedView(this);
  return true;
}

// After the update, drawing starts again from a white back colour and a black fore colour.
void THostedView::Update() {
  TView::Update();
  RGBBackColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  RGBForeColor(RGBColor{0, 0, 0});
}

// The background is drawn first so the foreground lands over it.
void THostedView::Draw(const ZN_CRect& rect) {
  DrawBackgroundLayer(rect);
  DrawForegroundLayer(rect);
}

// Both states are ignored. Pen mode 10 stays set for the drawing that follows.
void THostedView::ActivationChanged(int16_t, int16_t) {
  ResetPen();
  PenMode(10);
}

// An unchanged state returns at once. Hiding invalidates before TView::Show and showing
// invalidates after it, so each invalidation runs while the view is in its shown state.
void THostedView::Show(bool shown, bool redraw) {
  if (IsShown() == shown) return;
  const ZN_CRect whole = LongRectToRect(GetExtent());
  if (redraw && !shown) InvalidateBackground(whole);
  TView::Show(shown, redraw);
  if (redraw && shown) InvalidateBackground(whole);
}
