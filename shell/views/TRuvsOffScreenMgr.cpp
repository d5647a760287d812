/*
 * Composes a view's drawing off screen in two bitmap buffers, a background and a foreground, and
 * copies the result into its own child window. Areas to redraw collect in fScreenRgn through
 * InvalidateScreenRect and paint messages, and Update runs DrawLayers. The layer hooks here erase
 * the background, copy background to foreground within the foreground region, and copy the
 * foreground to the window within the screen region; EndScreenLayer then empties that region.
 * Focus and the FocusXxxLayer methods switch the current device context between a buffer and the
 * window, keyed by fCurrentLayer. IBitmapOffScreenMgr must create the host window and port before
 * the base set-up runs.
 */
#include "TRuvsOffScreenMgr.h"

#include "QDDraw.h"
#include "QDRect.h"
#include "SystemMetrics.h"
#include "TPictureRecord.h"
#include "ZNException.h"

IMPLEMENT_DYNCREATE(TOwlOffScreenMgr, TOwlView)

namespace {

// Sets the context's origins to (0, 0) for a copy and puts them back afterwards.
class ZeroOrigins {
public:
  // A null context is left untouched. Otherwise the previous viewport and window origins are
  // saved, and the destructor restores them on any exit from the enclosing scope.
  explicit ZeroOrigins(platform::HDC dc) : fDC(dc) {
    if (!dc) return;
    SetViewportOrgEx(dc, 0, 0, &fViewport);
    SetWindowOrgEx(dc, 0, 0, &fWindow);
  }
  ~ZeroOrigins() {
    if (!fDC) return;
    platform::SetViewportOrgEx(fDC, fViewport.x, fViewport.y, nullptr);
    platform::SetWindowOrgEx(fDC, fWindow.x, fWindow.y, nullptr);
  }
  ZeroOrigins(const ZeroOrigins&) = delete;
  ZeroOrigins& operator=(const ZeroOrigins&) = delete;

private:
  platform::HDC fDC;
  platform::POINT fViewport{0, 0}, fWindow{0, 0};
};

int RectWidth(const ZN_CRect& r) { return r.right - r.left; }
int RectHeight(const ZN_CRect& r) { return r.bottom - r.top; }

}  // namespace

TRuvsOffScreenMgr::~TRuvsOffScreenMgr() {
  delete fForegroundBuffer;
  delete fBackgroundBuffer;
  DisposeRgn(fScreenRgn);
}

void TRuvsOffScreenMgr::IBitmapOffScreenMgr(TShellDocument* document, TView* superView, LongPoint& location,
                                            LongPoint& size, int32_t hDeterminer, int32_t vDeterminer) {
  // The host window is created with no view and is linked to this manager only after Create
  // succeeds. A failed Create deletes the host and raises Failure.
  auto* host = new TOwlOffScreenMgr(superView ? superView->GetHostWindow() : nullptr, "", nullptr, location, size);
  if (!host->Create(nullptr)) {
    delete host;
    Failure(-108, 0);
  }
  host->SetView(this);
  fHostWindow = host;
  fPort = new TWindowPort(host);
  IOffScreenMgr(document, superView, location, size, hDeterminer, vDeterminer);
  fScreenRgn = NewRgnOrFail();
  SetWholeRegion(fScreenRgn);
  fDrawing = false;
}

void TRuvsOffScreenMgr::SetWholeRegion(RgnHandle& region) {
  if (!region) region = NewRgnOrFail();
  // A 640 by 480 view gives the rectangle (0, 0, 640, 480); both sizes are cut to 16 bits.
  SetRectRgn(region, 0, 0, static_cast<int16_t>(fSize.h), static_cast<int16_t>(fSize.v));
}

void TRuvsOffScreenMgr::MakeBuffer(TOffScreenBuffer*& buffer, RgnHandle& region) {
  // The old buffer is freed first. A new one is made at the view's size only when Focus succeeds,
  // so a failed focus leaves it null. On any exception the region is disposed and the buffer freed
  // before the exception goes on, leaving both null.
  delete buffer;
  buffer = nullptr;
  try {
    SetWholeRegion(region);
    if (Focus() && !buffer) {
      buffer = new TOffScreenBuffer;
      buffer->Create(GetCurrentDC(), static_cast<int16_t>(fSize.h), static_cast<int16_t>(fSize.v));
    }
  } catch (...) {
    DisposeRgn(region);
    region = nullptr;
    delete buffer;
    buffer = nullptr;
    throw;
  }
}

void TRuvsOffScreenMgr::MakeForegroundBuffer() {
  SetWholeRegion(fScreenRgn);
  MakeBuffer(fForegroundBuffer, fForegroundRgn);
}

void TRuvsOffScreenMgr::MakeBackgroundBuffer() {
  // The foreground buffer stays in its drawing state while the background is made, and it is
  // released on both the normal and the exception path.
  if (fForegroundBuffer) fForegroundBuffer->BeginDrawing();
  try {
    MakeBuffer(fBackgroundBuffer, fBackgroundRgn);
  } catch (...) {
    if (fForegroundBuffer) fForegroundBuffer->EndDrawing();
    throw;
  }
  if (fForegroundBuffer) fForegroundBuffer->EndDrawing();
}

void TRuvsOffScreenMgr::FreeForegroundBuffer() {
  delete fForegroundBuffer;
  fForegroundBuffer = nullptr;
  DisposeRgn(fForegroundRgn);
  fForegroundRgn = nullptr;
}

void TRuvsOffScreenMgr::FreeBackgroundBuffer() {
  delete fBackgroundBuffer;
  fBackgroundBuffer = nullptr;
  DisposeRgn(fBackgroundRgn);
  fBackgroundRgn = nullptr;
}

void TRuvsOffScreenMgr::InvalidateScreenRect(const ZN_CRect& rect) {
  // Nothing is recorded while printing or before both buffers exist. Otherwise the host window is
  // invalidated for the rect, the layers are told of the change, and the rect is merged into
  // fScreenRgn.
  if (IsPrinting() || !fForegroundBuffer || !fBackgroundBuffer) return;
  if (fHostWindow && fHostWindow->m_hWnd) {
    const platform::RECT r = rect.ToRECT();
    fHostWindow->InvalidateRect(&r, platform::TRUE);
  }
  LayerChanging(rect);
  RgnHandle piece = NewRgnOrFail();
  RectRgn(piece, rect);
  UnionRgn(fScreenRgn, piece, fScreenRgn);
  DisposeRgn(piece);
}

void TRuvsOffScreenMgr::LeaveWindowDC() {
  AbandonPicture();
  // The window context is released only when it is the current one. The current context, window
  // and focused view are then all cleared.
  if (GetCurrentDCKind() == kWindowDC) ReleaseCurrentDC();
  SetCurrentDC(nullptr);
  SetCurrentWindow(nullptr);
  SetFocusedView(nullptr);
}

bool TRuvsOffScreenMgr::FocusBuffer(TOffScreenBuffer* buffer, int32_t kind) {
  fCurrentLayer = kind;
  // Without a buffer, the layer is still recorded and ordinary view focus is used under the
  // layer's kind. With a buffer, its context becomes current with zero origins, no clip, the
  // buffer's port and a focus origin of (0, 0), and the result is always true.
  if (!buffer) {
    ReleaseFocus();
    const bool focused = TView::Focus();
    SetCurrentDCKind(kind);
    return focused;
  }
  LeaveWindowDC();
  platform::HDC dc = buffer->GetDC();
  SetCurrentDC(dc);
  SetCurrentDCKind(kind);
  buffer->BeginDrawing();
  // A view focused before may have moved the origin or clipped the context.
  platform::SetViewportOrgEx(dc, 0, 0, nullptr);
  platform::SetWindowOrgEx(dc, 0, 0, nullptr);
  platform::SelectClipRgn(dc, nullptr);
  SwapCurrentPort(&buffer->fPort);
  SetFocusOrigin({0, 0});
  SetFocusedView(this);
  return true;
}

void TRuvsOffScreenMgr::FocusBackgroundLayer() { FocusBuffer(fBackgroundBuffer, kBackgroundLayer); }

void TRuvsOffScreenMgr::FocusForegroundLayer() { FocusBuffer(fForegroundBuffer, kForegroundLayer); }

bool TRuvsOffScreenMgr::FocusScreenLayer() {
  LeaveWindowDC();
  fCurrentLayer = kScreenLayer;
  SetCurrentDCKind(kWindowDC);
  return Focus();
}

void TRuvsOffScreenMgr::EndBackgroundLayer() {
  if (!fBackgroundBuffer) return;
  fBackgroundBuffer->EndDrawing();
  // The current context is cleared only if it is still this buffer's, so a context focused since
  // then is left alone.
  if (GetCurrentDCKind() == kBackgroundLayerDC && GetCurrentDC() == fBackgroundBuffer->GetDC()) {
    SetCurrentDC(nullptr);
    SetCurrentWindow(nullptr);
  }
}

void TRuvsOffScreenMgr::EndForegroundLayer() {
  if (!fForegroundBuffer) return;
  fForegroundBuffer->EndDrawing();
  if (GetCurrentDCKind() == kForegroundLayerDC && GetCurrentDC() == fForegroundBuffer->GetDC()) {
    SetCurrentDC(nullptr);
    SetCurrentWindow(nullptr);
  }
}

void TRuvsOffScreenMgr::EndScreenLayer() {
  // Emptying the region means the next invalidation or paint starts from nothing.
  if (fScreenRgn) SetEmptyRgn(fScreenRgn);
}

bool TRuvsOffScreenMgr::Focus() {
  // The background layer falls back to the foreground buffer and then to the window when buffers
  // are missing. An unknown layer value fails focus.
  switch (fCurrentLayer) {
    case kBackgroundLayer:
      if (fBackgroundBuffer) return FocusBuffer(fBackgroundBuffer, kBackgroundLayer);
      [[fallthrough]];
    case kForegroundLayer:
      if (fForegroundBuffer) return FocusBuffer(fForegroundBuffer, kForegroundLayer);
      ReleaseFocus();
      return TView::Focus();
    case kScreenLayer:
      ReleaseFocus();
      if (!TView::Focus()) return false;
      SetCurrentDCKind(kWindowDC);
      return true;
    default:
      return false;
  }
}

void TRuvsOffScreenMgr::Update() {
  // fDrawing is true only while DrawLayers runs, and it is reset if DrawLayers throws.
  if (!fForegroundBuffer || !fBackgroundBuffer) return;
  fDrawing = true;
  try {
    DrawLayers();
  } catch (...) {
    fDrawing = false;
    throw;
  }
  // The panes' own windows must not repaint over the composed image.
  EachSubViewDo([](TView* v) {
    if (TOwlView* host = v->GetHostWindow(); host && host->m_hWnd) {
      const platform::RECT extent{0, 0, v->fSize.h, v->fSize.v};
      host->ValidateRect(&extent);
    }
  });
  fDrawing = false;
}

void TRuvsOffScreenMgr::UpdateNow() {
  if ((!fForegroundBuffer || !fBackgroundBuffer) && !fHostWindow) return;
  // Nothing is painted unless the host window exists with a handle. BeginPaint and EndPaint
  // bracket the update so the window's pending paint is cleared, and the paint rectangle is merged
  // into the screen region first.
  if (!fHostWindow || !fHostWindow->m_hWnd) return;
  platform::PAINTSTRUCT paint{};
  BeginPaint(fHostWindow->m_hWnd, &paint);
  RgnHandle piece = NewRgnOrFail();
  RectRgn(piece, RectFromRECT(paint.rcPaint));
  UnionRgn(fScreenRgn, piece, fScreenRgn);
  DisposeRgn(piece);
  ::SetPort(fPort);
  Update();
  EndPaint(fHostWindow->m_hWnd, &paint);
  ReleaseFocus();
}

void TRuvsOffScreenMgr::GetLayerBuffer(int32_t layer, platform::HDC& dc, platform::HBITMAP& bitmap, int16_t& width,
                                       int16_t& height) {
  TOffScreenBuffer* buffer =
      layer == kForegroundLayer ? fForegroundBuffer : layer == kBackgroundLayer ? fBackgroundBuffer : nullptr;
  // For the screen layer or a missing buffer, every output keeps whatever the caller put in it.
  if (!buffer) return;
  dc = buffer->GetDC();
  bitmap = buffer->fBitmap;
  width = buffer->fWidth;
  height = buffer->fHeight;
}

void TRuvsOffScreenMgr::ClipTo(platform::HDC dc, RgnHandle region) {
  SelectClipRgn(dc, region ? region->rgn : nullptr);
}

void TRuvsOffScreenMgr::EraseBackground(const ZN_CRect&) {
  if (fBackgroundBuffer) {
    platform::HDC dc = fBackgroundBuffer->GetDC();
    fBackgroundBuffer->BeginDrawing();
    ZeroOrigins zero(dc);
    // With no background region the box is empty, and PatBlt changes nothing.
    const ZN_CRect box = fBackgroundRgn ? fBackgroundRgn->rgnBBox : ZN_CRect{0, 0, 0, 0};
    ClipTo(dc, fBackgroundRgn);
    platform::PatBlt(dc, box.left, box.top, RectWidth(box), RectHeight(box), platform::WHITENESS);
    fBackgroundBuffer->EndDrawing();
    return;
  }
  // Without a background buffer, the screen region is whitened on the focused window context
  // instead.
  if (!Focus() || !GetCurrentDC()) return;
  platform::HDC dc = GetCurrentDC();
  ZeroOrigins zero(dc);
  const ZN_CRect box = fScreenRgn->rgnBBox;
  ClipTo(dc, fScreenRgn);
  platform::PatBlt(dc, box.left, box.top, RectWidth(box), RectHeight(box), platform::WHITENESS);
}

void TRuvsOffScreenMgr::CopyBackgroundToForeground(const ZN_CRect&) {
  // The copy keeps the same coordinates in both buffers. It is limited to the foreground region's
  // bounding box and clipped to the region itself.
  if (!fForegroundBuffer || !fBackgroundBuffer || !fForegroundRgn) return;
  fBackgroundBuffer->BeginDrawing();
  platform::HDC to = fForegroundBuffer->GetDC(), from = fBackgroundBuffer->GetDC();
  ZeroOrigins zeroTo(to), zeroFrom(from);
  const ZN_CRect box = fForegroundRgn->rgnBBox;
  ClipTo(to, fForegroundRgn);
  platform::BitBlt(to, box.left, box.top, RectWidth(box), RectHeight(box), from, box.left, box.top, platform::SRCCOPY);
  fBackgroundBuffer->EndDrawing();
}

void TRuvsOffScreenMgr::CopyForegroundToScreen(const ZN_CRect&) {
  platform::HDC window = GetCurrentDC();
  if (!fForegroundBuffer || !window) return;
  fForegroundBuffer->BeginDrawing();
  platform::HDC from = fForegroundBuffer->GetDC();
  ZeroOrigins zeroTo(window), zeroFrom(from);
  ClipTo(window, fScreenRgn);
  // Subviews are numbered from 1. Scroll-bar containers are cut out of the clip so the copy does
  // not paint over them. Beside the main world view, a corner the size of the scroll bars is
  // filled light grey and cut out as well: a frame ending at (500, 400) with 17-pixel bars fills
  // (500, 400, 517, 417).
  for (int32_t i = 1; i <= CountSubViews(); ++i) {
    TView* view = SubViewAt(i);
    const LongRect frame = view->GetFrameRect();
    if (view->IsMemberClass(kScrollBarContainerId)) {
      platform::ExcludeClipRect(window, frame.left, frame.top, frame.right, frame.bottom);
    } else if (view->IsMemberClass(kMainWorldViewId)) {
      const platform::RECT corner{frame.right, frame.bottom, frame.right + SystemMetrics::cxVScroll,
                        frame.bottom + SystemMetrics::cyHScroll};
      FillRect(window, &corner, platform::GetStockBrush(platform::LTGRAY_BRUSH));
      platform::ExcludeClipRect(window, corner.left, corner.top, corner.right, corner.bottom);
    }
  }
  const ZN_CRect box = fScreenRgn->rgnBBox;
  platform::BitBlt(window, box.left, box.top, RectWidth(box), RectHeight(box), from, box.left, box.top,
                   platform::SRCCOPY);
  // The copied region is validated on the host window so it is not painted again. The scroll-bar
  // windows are then invalidated without erasing, so they draw over the copy.
  if (fHostWindow && fHostWindow->m_hWnd) ValidateRgn(fHostWindow->m_hWnd, fScreenRgn->rgn);
  EachSubViewDo([](TView* v) {
    if (auto* hosted = dynamic_cast<THostedView*>(v))
      if (platform::HWND bar = hosted->GetScrollBarWindow()) platform::InvalidateRect(bar, nullptr, platform::FALSE);
  });
  platform::SelectClipRgn(window, nullptr);
  fForegroundBuffer->EndDrawing();
}

void TRuvsOffScreenMgr::RequireBuffers() {
  if (!fForegroundBuffer || !fBackgroundBuffer) Failure(-108, 0);
}

void TRuvsOffScreenMgr::UpdateScreen() {
  if (fHostWindow && fHostWindow->m_hWnd) fHostWindow->UpdateWindow();
}

bool TOwlOffScreenMgr::Create(CWnd* parent) {
  if (parent) fParent = parent;
  // Unlike TOwlView::Create, this window always uses the fixed kChildId and leaves the shared
  // count alone.
  return CreateWithClass(nullptr, fParent, kChildId);
}

void TOwlOffScreenMgr::OnPaint() {
  platform::PAINTSTRUCT paint{};
  // BeginPaint and EndPaint are paired whether or not a manager is hosted, so the paint request is
  // always cleared. When painting goes ahead, the paint rectangle joins the screen region before
  // the update.
  BeginPaint(m_hWnd, &paint);
  if (auto* manager = dynamic_cast<TOffScreenMgr*>(fView); manager && OffScreenPainting()) {
    manager->InvalidateScreenRect(RectFromRECT(paint.rcPaint));
    ::SetPort(manager->GetPort());
    manager->Update();
  }
  EndPaint(m_hWnd, &paint);
}

TRuvsOffScreenMgr* NewOffScreenMgr(TShellDocument* document, TView* windowView) {
  if (!windowView || !windowView->GetPort()) Failure(-108, 0);
  auto* manager = new TRuvsOffScreenMgr;
  LongPoint location{0, 0};
  // The manager is two borders wider and taller than the window view: 400 by 300 with 1-pixel
  // borders gives 402 by 302. It is placed at (0, 0) and sized relative to its superview on both
  // axes.
  LongPoint size{windowView->fSize.h + 2 * SystemMetrics::cxBorder, windowView->fSize.v + 2 * SystemMetrics::cyBorder};
  manager->IBitmapOffScreenMgr(document, windowView, location, size, TView::kSizeRelativeToSuperView,
                               TView::kSizeRelativeToSuperView);
  return manager;
}
