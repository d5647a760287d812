/*
 * Implements the base view of a tree in which each view has a super view, a list of sub-views, a
 * location and size, and optionally a host window and a port. IView links a view into its super
 * view and document, creating a host window and port when there is a super view; the destructor
 * undoes this and deletes the sub-views first. One view at a time is focused, and the focus origin
 * is shared by all views. A resize moves upward through SubViewChangedSize and downward through
 * SuperViewChangedSize, which uses each view's size determiners. Mouse and cursor handling try
 * sub-views from last to first, giving each a point relative to its own location.
 */
#include "TView.h"

#include <algorithm>
#include <utility>

#include "Menus.h"
#include "QDDraw.h"
#include "QDRect.h"
#include "Scrap.h"
#include "TMacApplication.h"
#include "TOwlView.h"
#include "TPictureRecord.h"
#include "TWindow.h"
#include "ToolboxSubstitutes.h"
#include "ZNException.h"

namespace {

LongPoint& FocusOriginGlobal() {
  // A function-local static, so the shared origin starts at (0, 0) when first used.
  static LongPoint origin;
  return origin;
}

TMacApplication* ViewApplication() { return GetMacApplication(); }

}  // namespace

LongPoint GetFocusOrigin() { return FocusOriginGlobal(); }
void SetFocusOrigin(LongPoint origin) { FocusOriginGlobal() = origin; }
TView* FocusedView() { return dynamic_cast<TView*>(GetFocusedView()); }

TView::~TView() {
  while (fSubViews && fSubViews->GetSize() > 0) delete static_cast<TView*>(fSubViews->Last());
  ReleaseFocus();
  // If this view is the application's target, the target moves to the application's handler part.
  if (TMacApplication* app = ViewApplication(); app && app->GetTarget() == this) app->SetTarget(app->GetHandlerPart());
  if (fSuperView) fSuperView->RemoveSubView(this);
  if (fDocument) fDocument->RemoveView(this);
  if (TOwlView* host = fHostWindow) {
    // The view is detached from the host before the window is destroyed, so the host does not
    // point back at this view while it goes away.
    fHostWindow = nullptr;
    host->SetView(nullptr);
    host->DestroyWindow();
  }
  delete fPort;
  fPort = nullptr;
}

// location and size are both inputs and outputs: after ViewInitialized the caller gets back the
// stored values. If linking or creating the host throws, the view deletes itself and rethrows, so
// the caller must not keep the pointer.
void TView::IView(TShellDocument* document, TView* superView, LongPoint& location, LongPoint& size,
                  int32_t hDeterminer, int32_t vDeterminer) {
  fDocument = document;
  fLocation = location;
  fSize = size;
  fHDeterminer = hDeterminer;
  fVDeterminer = vDeterminer;
  fActivationState = kNeverActivated;
  fIdentifier = kNoIdentifier;
  fShown = true;
  fEnabled = true;
  fSubViews = nullptr;
  IEventHandler(superView);
  try {
    // Only views under a super view get a host window and port here, and only if they do not
    // already have one.
    if (superView && !fHostWindow) {
      CreateHostWindow(superView);
      MakePortForHost();
    }
    if (superView) superView->AddSubView(this);
    if (document) document->AddView(this);
  } catch (...) {
    delete this;
    throw;
  }
  ViewInitialized();
  location = fLocation;
  size = fSize;
}

void TView::MakePortForHost() {
  if (!fPort) fPort = new TWindowPort(fHostWindow);
}

void TView::CreateHostWindow(TView* superView) {
  auto* host = new TOwlView;
  try {
    host->SetRectangle(GetFrameRect());
    // If Create returns false the new host is deleted and fHostWindow is left as it was; on an
    // exception it is reset to null.
    if (!host->Create(superView->GetHostWindow())) {
      delete host;
      return;
    }
  } catch (...) {
    delete host;
    fHostWindow = nullptr;
    throw;
  }
  fHostWindow = host;
  host->SetView(this);
}

void TView::DoItemEvent(TObject* source, int16_t eventCode) {
  // Item events travel up to the root view, which passes them to the event-handler base.
  if (fSuperView)
    fSuperView->DoItemEvent(source, eventCode);
  else
    TEventHandler::DoItemEvent(source, eventCode);
}

TCommand* TView::DoMenuCommand(int16_t command) { return TEventHandler::DoMenuCommand(command); }

void TView::LocalToSuperView(LongPoint& point) const { AddLongPoint(fLocation, point); }

void TView::AddSubView(TView* view) {
  // The list is created on first use. Appending places the new view last, which makes it the first
  // one tried by mouse and cursor handling.
  if (!fSubViews) fSubViews = NewEmptyObjectList();
  fSubViews->InsertLast(view);
  view->fSuperView = this;
  if (!view->GetNextHandler()) view->SetNextHandler(this);
  view->ReleaseFocus();
  TOwlView* child = view->GetHostWindow();
  // The child's host window is moved under this view's window when its current parent differs.
  if (child && fHostWindow && child->m_hWnd && platform::GetParent(child->m_hWnd) != fHostWindow->m_hWnd) {
    platform::SetParent(child->m_hWnd, fHostWindow->m_hWnd);
    child->SetParentWindow(fHostWindow);
  }
}

void TView::RemoveSubView(TView* view) {
  if (fSubViews) {
    fSubViews->Delete(view);
    // An empty list is freed and set to null, which keeps the invariant relied on by the
    // destructor and EachSubView.
    if (fSubViews->GetSize() == 0) {
      fSubViews->Free();
      fSubViews = nullptr;
    }
  }
  if (view->GetNextHandler() == this) view->SetNextHandler(nullptr);
  view->fSuperView = nullptr;
  view->ReleaseFocus();
  TWindow* window = GetWindow();
  TMacApplication* app = ViewApplication();
  // A window target that pointed at the removed view falls back to this view; otherwise the same
  // is done for the application target.
  if (window && window->fTargetView == view)
    window->fTargetView = this;
  else if (app && app->GetTarget() == view)
    app->SetTarget(this);
}

TView* TView::FindSubView(uint32_t identifier) {
  // Searches depth-first, checking the view itself before its sub-views, using 1-based indices.
  if (fIdentifier == identifier) return this;
  for (int32_t i = 1; i <= CountSubViews(); ++i)
    if (TView* found = SubViewAt(i)->FindSubView(identifier)) return found;
  return nullptr;
}

void TView::Activate(bool active) {
  const int16_t newState = active ? kActive : kInactive;
  // ActivationChanged runs only when the view can focus and its clip is not empty, but the new
  // state is recorded either way.
  if (Focus() && IsFocusedAndVisible()) ActivationChanged(fActivationState, newState);
  fActivationState = newState;
  EachSubViewDo([active](TView* v) { v->Activate(active); });
  InvalidateMenus();
}

void TView::Open() {
  EachSubViewDo([](TView* v) { v->Open(); });
}

void TView::Close() {
  if (TMacApplication* app = ViewApplication()) {
    TCommand* last = app->GetLastCommand();
    // The application's last command is committed when it belongs to this view, before the
    // sub-views close.
    if (last && last->fView && dynamic_cast<TView*>(last->fView) == this) app->CommitLastCommand();
  }
  EachSubViewDo([](TView* v) { v->Close(); });
}

void TView::ComputeSize(LongPoint& size) const {
  // Each axis uses its own determiner: same-as-super copies the super view's size (or the proposed
  // one without a super view), relative takes the proposed size, fixed keeps the stored size, and
  // anything else asks GetSize. A relative width proposed as 300 with a fixed height of 16 gives
  // (300, 16).
  const auto component = [this](int32_t determiner, int32_t proposed, int32_t stored, bool horizontal) {
    switch (determiner) {
      case kSizeSameAsSuperView:
        return fSuperView ? (horizontal ? fSuperView->fSize.h : fSuperView->fSize.v) : proposed;
      case kSizeRelativeToSuperView:
        return proposed;
      case kSizeFixed:
        return stored;
      default: {
        LongPoint own;
        GetSize(own);
        return horizontal ? own.h : own.v;
      }
    }
  };
  size = {component(fHDeterminer, size.h, fSize.h, true), component(fVDeterminer, size.v, fSize.v, false)};
}

void TView::AdjustSize() {
  LongPoint size = fSize;
  ComputeSize(size);
  // Only an unchanged view recurses here; Resize already passes a change on to the sub-views.
  if (size == fSize)
    EachSubViewDo([](TView* v) { v->AdjustSize(); });
  else
    Resize(size.h, size.v, true);
}

void TView::ForceRedraw() {
  AdjustSize();
  InvalidateExtent();
  EachSubViewDo([](TView* v) { v->ForceRedraw(); });
}

void TView::SuperViewChangedSize(LongPoint delta, bool invalidate) {
  LongPoint size = fSize;
  bool changed = false;
  if (fHDeterminer == kSizeSameAsSuperView) changed = true;
  // A relative axis adds the change, so width 200 with delta 50 becomes 250; a same-as-super axis
  // is recomputed by ComputeSize. With only fixed axes nothing is resized.
  if (fHDeterminer == kSizeRelativeToSuperView) size.h += delta.h, changed = true;
  if (fVDeterminer == kSizeSameAsSuperView) changed = true;
  if (fVDeterminer == kSizeRelativeToSuperView) size.v += delta.v, changed = true;
  if (!changed) return;
  ComputeSize(size);
  Resize(size.h, size.v, invalidate);
}

void TView::Resize(int32_t width, int32_t height, bool invalidate) {
  Focus();
  // Focus happens even when the size is unchanged and the method returns early.
  if (width == fSize.h && height == fSize.v) return;
  const LongRect oldFrame = GetFrameRect();
  const LongPoint change{width - fSize.h, height - fSize.v};
  fSize = {width, height};
  MacSizeWindow(fPort, static_cast<int16_t>(width), static_cast<int16_t>(height), invalidate);
  ReleaseFocus();
  const LongRect newFrame = GetFrameRect();
  if (fSuperView && FocusOnSuperView()) {
    // Only the strip between the old and new right edges is invalidated in the super view: at left
    // 10, a width going from 100 to 80 invalidates h 90 to 110 over the combined height. The
    // bottom edge is handled the same way.
    if (newFrame.right != oldFrame.right)
      fSuperView->InvalidateLongRect({std::min(oldFrame.right, newFrame.right), std::min(oldFrame.top, newFrame.top),
                                      std::max(oldFrame.right, newFrame.right),
                                      std::max(oldFrame.bottom, newFrame.bottom)});
    if (newFrame.bottom != oldFrame.bottom)
      fSuperView->InvalidateLongRect({std::min(oldFrame.left, newFrame.left),
                                      std::min(oldFrame.bottom, newFrame.bottom),
                                      std::max(oldFrame.right, newFrame.right),
                                      std::max(oldFrame.bottom, newFrame.bottom)});
  }
  if (fSuperView) fSuperView->SubViewChangedSize(this, change);
  EachSubViewDo([change, invalidate](TView* v) { v->SuperViewChangedSize(change, invalidate); });
}

void TView::SetLocation(int32_t h, int32_t v, bool invalidate) {
  if (fLocation.h == h && fLocation.v == v) return;
  // The old extent is invalidated before the move and the new one after it, so both areas are
  // redrawn.
  if (invalidate) InvalidateExtent();
  fLocation = {h, v};
  ReleaseFocus();
  if (invalidate) InvalidateExtent();
  if (fSuperView) fSuperView->SubViewMoved(this);
  EachSubViewDo([invalidate](TView* sub) { sub->SuperViewMoved(invalidate); });
  // Views of class TWindow do not move their port this way.
  if (!IsMemberClass(TWindow::kClassId))
    MacMoveWindow(fPort, static_cast<int16_t>(h), static_cast<int16_t>(v), invalidate);
}

bool TView::Focus() {
  // Focusing sets this view's port with a zero origin and always reports success.
  if (IsFocused()) return true;
  SetPort(fPort);
  SetOrigin(0, 0);
  SetFocusOrigin({0, 0});
  SetFocusedView(this);
  return true;
}

bool TView::FocusOnSuperView() {
  // While printing or recording a picture, this reports success without focusing the super view.
  if (IsPrinting() || IsRecordingPicture()) return true;
  return fSuperView && fSuperView->Focus();
}

bool TView::IsFocused() const { return GetFocusedView() == this; }

bool TView::IsFocusedAndVisible() {
  if (!IsFocused() || !fShown) return false;
  platform::RECT box{};
  // The view counts as visible only when the current context's clip box is not empty.
  return GetCurrentDC() && platform::GetClipBox(GetCurrentDC(), &box) != platform::NULLREGION;
}

void TView::ReleaseFocus() {
  // Sub-views release first; the current context is released only when it belongs to this view's
  // host window.
  EachSubViewDo([](TView* v) { v->ReleaseFocus(); });
  if (GetFocusedView() == this) SetFocusedView(nullptr);
  AbandonPicture();
  if (fHostWindow && fHostWindow->m_hWnd && GetCurrentWindow() == fHostWindow->m_hWnd) ReleaseCurrentDC();
}

ZN_CPoint TView::FocusOrigin() const {
  const LongPoint origin = GetFocusOrigin();
  // The shared origin is cut to 16-bit coordinates.
  return ZN_CPoint(static_cast<int16_t>(origin.h), static_cast<int16_t>(origin.v));
}

ZN_CRect TView::ToPortRect(const LongRect& rect) const {
  LongRect r = rect;
  const LongPoint origin = GetFocusOrigin();
  // View coordinates become port coordinates by subtracting the focus origin: with origin (100,
  // 50), a left edge of 120 becomes 20.
  OffsetLongRect(r, -origin.h, -origin.v);
  return LongRectToRect(r);
}

void TView::ClipToRect(const ZN_CRect& rect, int16_t dh, int16_t dv) {
  GrafPtr port = ::GetPort();
  if (!port) return;
  // A port without a visible region gets one reset to its client area before the rectangle is
  // intersected with it.
  if (!port->fVisRgn) port->ResetVisRgnToClient();
  RgnHandle clip = NewRgnOrFail();
  RectRgn(clip, rect);
  SectRgn(clip, port->fVisRgn, clip);
  if (dh != 0 || dv != 0) OffsetRgn(clip, dh, dv);
  SetClip(clip);
  DisposeRgn(clip);
}

void TView::Update() {
  platform::RECT box{};
  // With no current context the box stays zero, so an empty rectangle is drawn.
  if (GetCurrentDC()) platform::GetClipBox(GetCurrentDC(), &box);
  Draw(RectFromRECT(box));
}

// Only the root view answers; a view with no super view returns false.
bool TView::NeedsUpdate() { return fSuperView && fSuperView->NeedsUpdate(); }

void TView::UpdateNow() {
  if (fSuperView)
    fSuperView->UpdateNow();
  else
    Update();
}

void TView::InvalidateRect(const ZN_CRect& rect) {
  if (!Focus()) return;
  ZN_CRect r = rect;
  // The rectangle is clipped to the port before it is marked invalid; nothing is invalidated if
  // focusing fails.
  ClipRectToPort(r);
  InvalRect(r);
}

void TView::InvalidateExtent() { InvalidateLongRect(GetExtent()); }

void TView::InvalidateLongRect(const LongRect& rect) { InvalidateRect(ToPortRect(rect)); }

bool TView::ContainsPoint(LongPoint point) const { return fShown && PtInLongRect(point, GetExtent()); }

bool TView::HandleMouseDown(LongPoint point, TToolboxEvent* event, LongPoint hysteresis, TCommand*& command) {
  command = nullptr;
  for (int32_t i = CountSubViews(); i >= 1; --i) {
    TView* sub = SubViewAt(i);
    LongPoint local = point;
    SubLongPoint(sub->fLocation, local);
    // A sub-view gets the point minus its location, so it is relative to its own origin.
    if (sub->ContainsPoint(local) && sub->HandleMouseDown(local, event, hysteresis, command)) return true;
  }
  // Once a view is focused it claims the click and returns true, even if DoMouseCommand produces
  // no command.
  if (!fEnabled || !Focus()) return false;
  const LongPoint origin = GetFocusOrigin();
  const LongPoint portPoint{point.h - origin.h, point.v - origin.v};
  command = DoMouseCommand(LongPointToPoint(&portPoint), event, hysteresis);
  return true;
}

TCommand* TView::DoMouseCommand(ZN_CPoint, TToolboxEvent*, LongPoint) { return nullptr; }

TView* TView::HandleCursor(LongPoint point, RgnHandle cursorRegion) {
  TMacApplication* app = ViewApplication();
  TClipView* clipView = app ? app->GetClipView() : nullptr;
  const auto isClipView = [clipView](TView* v) { return clipView && dynamic_cast<TClipView*>(v) == clipView; };
  for (int32_t i = CountSubViews(); i >= 1; --i) {
    TView* sub = SubViewAt(i);
    LongPoint local = point;
    SubLongPoint(sub->fLocation, local);
    // The application's clip view and everything under it are skipped, and the clip view itself
    // never sets the cursor.
    if (sub->ContainsPoint(local) && !isClipView(sub))
      if (TView* answer = sub->HandleCursor(local, cursorRegion)) return answer;
  }
  if (isClipView(this) || !fEnabled) return nullptr;
  const LongPoint origin = GetFocusOrigin();
  const LongPoint portPoint{point.h - origin.h, point.v - origin.v};
  if (Focus() && DoSetCursor(LongPointToPoint(&portPoint), cursorRegion)) return this;
  return nullptr;
}

bool TView::DoSetCursor(ZN_CPoint point, RgnHandle cursorRegion) {
  if (!cursorRegion) return true;
  RgnHandle extent = NewRgnOrFail();
  RectRgn(extent, ToPortRect(GetExtent()));
  RgnHandle dot = NewRgnOrFail();
  SetRectRgn(dot, point.h, point.v, static_cast<int16_t>(point.h + 1), static_cast<int16_t>(point.v + 1));
  // cursorRegion receives the union of the view's extent in port coordinates and the single pixel
  // under the point.
  UnionRgn(extent, dot, cursorRegion);
  DisposeRgn(dot);
  DisposeRgn(extent);
  return true;
}

TWindow* TView::GetWindow() { return fSuperView ? fSuperView->GetWindow() : nullptr; }

void TView::Show(bool shown, bool redraw) {
  if (fShown == shown) return;
  if (redraw) {
    // When redraw is set, the extent is invalidated while the view is flagged as shown, whether it
    // is being shown or hidden.
    fShown = true;
    InvalidateExtent();
  }
  ReleaseFocus();
  fShown = shown;
}

void TView::SetEnabled(bool enabled, bool redraw) {
  fEnabled = enabled;
  if (redraw) InvalidateExtent();
}

int16_t TView::GetScrap(Handle destination, OSType type) { return ::GetScrap(destination, type); }

void TView::DrawDragFeedback(LongPoint first, LongPoint second, int32_t, bool on) {
  // Nothing is drawn when the feedback is turned off; otherwise the rectangle spanned by the two
  // points is framed.
  if (!on) return;
  LongRect spanned;
  Pt2LongRect(first, second, spanned);
  PenPat(1);
  FrameRect(ToPortRect(spanned));
}

platform::CView* TView::GetHostView() const { return fHostWindow; }

void TView::EachSubView(ViewFunction fn, void* data) {
  if (!fSubViews) return;
  // The function and its data travel as one pair, because the list's callback has only one data
  // pointer.
  std::pair<ViewFunction, void*> call(fn, data);
  fSubViews->Each(
      [](TObject* o, void* d) {
        auto* pair = static_cast<std::pair<ViewFunction, void*>*>(d);
        pair->first(static_cast<TView*>(o), pair->second);
      },
      &call);
}

TView* TView::FirstSubViewThat(ViewTest fn, void* data) {
  // Searches in list order; LastSubViewThat searches from the end.
  for (int32_t i = 1; i <= CountSubViews(); ++i)
    if (fn(SubViewAt(i), data)) return SubViewAt(i);
  return nullptr;
}

TView* TView::LastSubViewThat(ViewTest fn, void* data) {
  for (int32_t i = CountSubViews(); i >= 1; --i)
    if (fn(SubViewAt(i), data)) return SubViewAt(i);
  return nullptr;
}

void TView::DeleteViewOrDocument() {
  // A view with a document frees the document rather than deleting itself.
  if (fDocument)
    fDocument->Free();
  else
    delete this;
}
