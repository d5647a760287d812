/*
 * Implements the layered manager. Invalidations accumulate in two owned regions, and Update runs
 * DrawLayers. DrawLayers redraws the background where needed, then the foreground, then composes
 * the screen, emptying each layer's region after its pass even when the pass fails. Buffers are
 * remade through RebuildBuffers, throttled unless forced and with the foreground given priority.
 * Open, Show, Activate, Resize and SuperViewMoved keep the buffers only while the manager is open
 * and shown. Absent regions fall back from background to foreground to screen.
 */
#include "TOffScreenMgr.h"

#include "GrafPort.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "TMacApplication.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

bool gOffScreenPainting = false;

void AddRectToRegion(RgnHandle region, const ZN_CRect& rect) {
  if (!region) return;
  RgnHandle piece = NewRgnOrFail();
  RectRgn(piece, rect);
  UnionRgn(region, piece, region);
  DisposeRgn(piece);
}

void RemoveRectFromRegion(RgnHandle region, const ZN_CRect& rect) {
  if (!region) return;
  RgnHandle piece = NewRgnOrFail();
  RectRgn(piece, rect);
  DiffRgn(region, piece, region);
  DisposeRgn(piece);
}

bool RegionHasArea(RgnHandle region) { return region && !EmptyRgn(region); }

void EmptyRegion(RgnHandle region) {
  if (region) SetEmptyRgn(region);
}

void ResetDefaultColours() {
  RGBBackColor(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  RGBForeColor(RGBColor{0, 0, 0});
}

}  // namespace

bool OffScreenPainting() { return gOffScreenPainting; }
void SetOffScreenPainting(bool on) { gOffScreenPainting = on; }

// This static is initialised to the tick count of the first call and shared by every manager.
int32_t& NextBufferAlertTime() {
  static int32_t next = TickCount();
  return next;
}

TOffScreenMgr::~TOffScreenMgr() {
  DisposeRgn(fForegroundRgn);
  DisposeRgn(fBackgroundRgn);
}

// IHostedView may find an outer manager. It is cleared, so this manager's own overrides handle its
// layer calls.
void TOffScreenMgr::IOffScreenMgr(TShellDocument* document, TView* superView, LongPoint& location,
                                  LongPoint& size, int32_t hDeterminer, int32_t vDeterminer) {
  IHostedView(document, superView, location, size, hDeterminer, vDeterminer);
  fManager = nullptr;
}

void TOffScreenMgr::FreeBuffers() {
  FreeBackgroundBuffer();
  FreeForegroundBuffer();
}

// The global flag is set even when throttled. An unforced call before fNextRebuildTime returns.
// For example, a call at tick 1000 with fNextRebuildTime 1200 returns, and a rebuild at 1300 sets
// the next time to 1900. If the foreground fails while a background region exists, the background
// is freed and the foreground tried again. Any remaining failure frees both buffers. An alert is
// shown only when a background region existed before and NextBufferAlertTime has passed.
void TOffScreenMgr::RebuildBuffers(bool force) {
  gOffScreenPainting = true;
  if (!force && TickCount() < fNextRebuildTime) return;
  const bool hadBuffers = fBackgroundRgn != nullptr;
  bool done = false;
  try {
    try {
      MakeForegroundBuffer();
    } catch (ZNException* failure) {
      if (!fBackgroundRgn) throw;
      // Room for the foreground first: give up the background and try again.
      delete failure;
      FreeBackgroundBuffer();
      MakeForegroundBuffer();
    }
    MakeBackgroundBuffer();
    done = true;
  } catch (ZNException* failure) {
    if (!done) {
      FreeForegroundBuffer();
      FreeBackgroundBuffer();
    }
    if (hadBuffers && TickCount() > NextBufferAlertTime()) {
      ReportBufferFailure(failure->fError, failure->fMessage);
      NextBufferAlertTime() = TickCount() + kAlertInterval;
    }
    delete failure;
  }
  fNextRebuildTime = TickCount() + kRebuildInterval;
}

// A -108 error shows the low-memory message in place of the one given; nothing is shown without an
// application.
void TOffScreenMgr::ReportBufferFailure(int16_t error, int32_t message) {
  if (TMacApplication* app = GetMacApplication()) app->ShowError(error, error == -108 ? kLowMemoryMessage : message);
}

// The screen is invalidated and LayerChanging runs before the region grows. The background variant
// calls this, so it marks all three layers.
void TOffScreenMgr::InvalidateForegroundRect(const ZN_CRect& rect) {
  if (IsPrinting()) return;
  InvalidateScreenRect(rect);
  LayerChanging(rect);
  AddRectToRegion(fForegroundRgn, rect);
}

void TOffScreenMgr::InvalidateBackgroundRect(const ZN_CRect& rect) {
  if (IsPrinting()) return;
  InvalidateForegroundRect(rect);
  AddRectToRegion(fBackgroundRgn, rect);
}

void TOffScreenMgr::ValidateBothRects(const ZN_CRect& rect) {
  fForegroundInvalidated = false;
  LayerChanging(rect);
  RemoveRectFromRegion(fForegroundRgn, rect);
  RemoveRectFromRegion(fBackgroundRgn, rect);
}

void TOffScreenMgr::ValidateBackgroundRect(const ZN_CRect& rect) {
  fBackgroundInvalidated = false;
  LayerChanging(rect);
  RemoveRectFromRegion(fBackgroundRgn, rect);
}

// These take rectangles already in manager coordinates, with no conversion through ToManagerRect,
// and require focus.
void TOffScreenMgr::InvalidateForeground(const ZN_CRect& rect) {
  if (Focus()) InvalidateForegroundRect(rect);
}

void TOffScreenMgr::InvalidateBackground(const ZN_CRect& rect) {
  if (Focus()) InvalidateBackgroundRect(rect);
}

void TOffScreenMgr::ValidateBothLayers(const ZN_CRect& rect) {
  if (Focus()) ValidateBothRects(rect);
}

void TOffScreenMgr::ValidateBackground(const ZN_CRect& rect) {
  if (Focus()) ValidateBackgroundRect(rect);
}

bool TOffScreenMgr::FocusScreenLayer() {
  fCurrentLayer = kScreenLayer;
  return Focus();
}

// When a region is absent, the getters fall back: background to foreground, then foreground to
// screen.
RgnHandle TOffScreenMgr::GetBackgroundRegion() { return fBackgroundRgn ? fBackgroundRgn : GetForegroundRegion(); }

RgnHandle TOffScreenMgr::GetForegroundRegion() { return fForegroundRgn ? fForegroundRgn : GetScreenRegion(); }

// Returns the port's own clip record, refreshed from the client visible region on each call; it is
// null when there is no port.
RgnHandle TOffScreenMgr::GetScreenRegion() {
  GrafPtr port = fSuperView ? fSuperView->GetPort() : ::GetPort();
  if (!port) return nullptr;
  port->ResetVisRgnToClient();
  CopyRgn(port->fVisRgn, port->GetClipRgnRecord());
  return port->GetClipRgnRecord();
}

// Unlike the getters, this does no fallback, so the foreground and background kinds may yield
// null.
RgnHandle TOffScreenMgr::LayerRegion(int32_t kind) {
  switch (kind) {
    case kScreenLayer: return GetScreenRegion();
    case kForegroundLayer: return fForegroundRgn;
    case kBackgroundLayer: return fBackgroundRgn;
    default: return nullptr;
  }
}

void TOffScreenMgr::EraseBackgroundLayer() {
  if (RgnHandle region = GetBackgroundRegion()) EraseBackground(region->rgnBBox);
}

// The foreground is erased by copying the background over the region's bounding box.
void TOffScreenMgr::EraseForegroundLayer() {
  if (RgnHandle region = GetForegroundRegion()) CopyBackgroundToForeground(region->rgnBBox);
}

void TOffScreenMgr::EraseScreenLayer() {
  if (RgnHandle region = GetScreenRegion()) CopyForegroundToScreen(region->rgnBBox);
}

void TOffScreenMgr::EraseBackground(const ZN_CRect& rect) {
  ResetPen();
  EraseRect(rect);
}

// Only direct sub-views that are hosted views are reset.
void TOffScreenMgr::ResetInvalidFlags() {
  THostedView::ResetInvalidFlags();
  EachSubViewDo([](TView* v) {
    if (auto* hosted = dynamic_cast<THostedView*>(v)) hosted->ResetInvalidFlags();
  });
}

void TOffScreenMgr::Activate(bool active) {
  if (active && fOpened && IsShown()) RebuildBuffers(true);
  TView::Activate(active);
}

// Zeroing the next rebuild time lets the next unforced RebuildBuffers run at once.
void TOffScreenMgr::Open() {
  TView::Open();
  fOpened = true;
  if (IsShown()) AllowRebuildNow();
}

void TOffScreenMgr::Close() {
  fOpened = false;
  FreeBuffers();
  TView::Close();
}

// Buffers are freed whenever the manager is hidden or not open. A manager just shown is allowed an
// immediate rebuild.
void TOffScreenMgr::Show(bool shown, bool redraw) {
  const bool wasShown = IsShown();
  THostedView::Show(shown, redraw);
  if (!IsShown() || !fOpened)
    FreeBuffers();
  else if (!wasShown)
    AllowRebuildNow();
}

// The old extent is invalidated before the size changes. The rebuild is forced past the throttle.
void TOffScreenMgr::Resize(int32_t width, int32_t height, bool invalidate) {
  InvalidateBackgroundOnce();
  TView::Resize(width, height, invalidate);
  if (fOpened && IsShown()) {
    RebuildBuffers(true);
    InvalidateBackgroundOnce();
  }
}

void TOffScreenMgr::SuperViewMoved(bool) {
  if (fOpened && IsShown()) RebuildBuffers(true);
}

// For example, a rectangle with left edge 10 and dh 5 clips from 15.
void TOffScreenMgr::ClipToRect(const ZN_CRect& rect, int16_t dh, int16_t dv) {
  ZN_CRect r = rect;
  QDOffsetRect(r, dh, dv);
  ClipRect(r);
}

// On any exception, focus is released and the port unfocused in the same order as on normal exit
// before the exception is rethrown.
void TOffScreenMgr::UpdateNow() {
  FocusPort(fPort);
  ReleaseFocus();
  try {
    Update();
  } catch (...) {
    ReleaseFocus();
    UnfocusPort();
    throw;
  }
  ReleaseFocus();
  UnfocusPort();
}

// Sub-views are indexed from 1 to CountSubViews. On screen, a view draws only if its frame meets
// both the region's bounding box and the region. The rectangle is then clipped to that box and
// moved into view coordinates. For example, a frame at left 40, box left 50 and view h 40 give a
// left edge of 10. Off screen, the whole frame is drawn.
void TOffScreenMgr::DrawSubViewsInLayer(RgnHandle region, LayerDrawing drawing, bool onScreen,
                                        bool incrementalOnly) {
  for (int32_t i = 1; i <= CountSubViews(); ++i) {
    auto* view = dynamic_cast<THostedView*>(SubViewAt(i));
    if (!view || !view->IsShown() || (incrementalOnly && !view->HasIncrementalDrawing())) continue;
    if (!Focus()) continue;
    ZN_CRect r;
    view->GetFrameMacRect(r);
    if (onScreen) {
      if (!region || !QDSectRect(r, region->rgnBBox, r) || !RectInRgn(r, region)) continue;
    }
    if (!view->Focus()) continue;
    r += ZN_CPoint(static_cast<int16_t>(-view->fLocation.h), static_cast<int16_t>(-view->fLocation.v));
    view->ResetPen();
    (view->*drawing)(r);
  }
}

// When both regions exist, the background region is overwritten with a copy of the foreground
// region. The incremental views then draw where the foreground will be redrawn.
void TOffScreenMgr::IncrementalPass(bool onScreen) {
  if (!Focus()) return;
  if (fBackgroundRgn && fForegroundRgn) CopyRgn(fForegroundRgn, fBackgroundRgn);
  DrawSubViewsInLayer(fBackgroundRgn ? fBackgroundRgn : GetForegroundRegion(), &THostedView::DrawIncremental,
                      onScreen, true);
}

// Three cases are handled. If the background has area, it is fully redrawn and the incremental
// pass follows. If only the foreground has area, just the incremental pass runs in the background
// layer. Otherwise nothing runs. Both drawing paths end the layer and empty the background region,
// even when an exception is rethrown.
void TOffScreenMgr::DrawBackgroundPass(bool onScreen) {
  RgnHandle background = GetBackgroundRegion();
  if (RegionHasArea(background)) {
    try {
      FocusBackgroundLayer();
      if (Focus()) EraseBackgroundLayer();
      DrawSubViewsInLayer(background, &THostedView::DrawBackgroundLayer, onScreen);
      SetBackgroundLayer();
      IncrementalPass(onScreen);
    } catch (...) {
      EndBackgroundLayer();
      EmptyRegion(fBackgroundRgn);
      throw;
    }
  } else if (RegionHasArea(GetForegroundRegion())) {
    SetBackgroundLayer();
    try {
      IncrementalPass(onScreen);
    } catch (...) {
      EndBackgroundLayer();
      EmptyRegion(fBackgroundRgn);
      throw;
    }
  } else {
    return;
  }
  EndBackgroundLayer();
  EmptyRegion(fBackgroundRgn);
}

void TOffScreenMgr::DrawForegroundPass(bool onScreen) {
  RgnHandle foreground = GetForegroundRegion();
  if (!RegionHasArea(foreground)) return;
  try {
    FocusForegroundLayer();
    if (Focus()) EraseForegroundLayer();
    DrawSubViewsInLayer(foreground, &THostedView::DrawForegroundLayer, onScreen);
  } catch (...) {
    EndForegroundLayer();
    EmptyRegion(fForegroundRgn);
    throw;
  }
  EmptyRegion(fForegroundRgn);
  EndForegroundLayer();
}

// The screen pass always runs, with no check for area, over the port's visible client region.
void TOffScreenMgr::DrawScreenPass(bool onScreen) {
  try {
    if (FocusScreenLayer()) EraseScreenLayer();
    DrawSubViewsInLayer(GetScreenRegion(), &THostedView::DrawScreenLayer, onScreen);
  } catch (...) {
    EndScreenLayer();
    throw;
  }
  EndScreenLayer();
}

// Flags are reset first, so Once invalidations made during or after drawing take effect again.
// When not on screen, sub-views draw their whole frames. Exceptions other than ZNException
// propagate after EndLayers.
void TOffScreenMgr::DrawLayers() {
  try {
    ResetInvalidFlags();
    const bool onScreen = !IsPrinting() && !IsRecordingPicture();
    if (Focus()) {
      BeginLayers();
      try {
        DrawBackgroundPass(onScreen);
        DrawForegroundPass(onScreen);
        DrawScreenPass(onScreen);
      } catch (...) {
        EndLayers();
        throw;
      }
      EndLayers();
    }
    ResetDefaultColours();
  } catch (ZNException* failure) {
    // A failed pass ends silently; its window is not asked to paint it again.
    delete failure;
    if (fPort)
      if (RgnHandle update = fPort->GetUpdateRegion()) SetEmptyRgn(update);
  }
}
