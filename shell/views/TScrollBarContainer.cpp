/*
 * Implements the scroll-bar control classes and the pane that hosts one bar. TSSScrollBar wraps
 * the control's range and position calls, clamping every requested value into the range and
 * stepping by its line and page amounts. TWorldScrollBar caches the range and position it was last
 * given; its SetValue does not move the thumb itself but scrolls the world view by the difference
 * and asks the view to refresh its bars, which comes back through
 * TScrollBarContainer::UpdateScrollBar and SetValues. Scroll messages reach HandleScroll through
 * OnChildNotify. Scrolling is ignored until the first SetValues marks the bar initialised.
 */
#include "TScrollBarContainer.h"

#include <algorithm>
#include <cmath>

#include "SystemMetrics.h"
#include "TOwlView.h"
#include "ZNException.h"

IMPLEMENT_DYNCREATE(TSSScrollBar, CScrollBar)
IMPLEMENT_DYNCREATE(TWorldScrollBar, TSSScrollBar)

namespace {

// Rounded to the nearest integer, halves away from zero.
int32_t RoundHalfAway(double value) { return static_cast<int32_t>(std::lround(value)); }

}  // namespace

void TSSScrollBar::SetControlRange(int32_t minimum, int32_t maximum, bool redraw) {
  SetScrollRange(minimum, maximum, redraw ? platform::TRUE : platform::FALSE);
}

void TSSScrollBar::SetControlPosition(int32_t position, bool redraw) {
  SetScrollPos(position, redraw ? platform::TRUE : platform::FALSE);
}

void TSSScrollBar::SetRange(int32_t minimum, int32_t maximum) { SetControlRange(minimum, maximum, false); }

// GetScrollRange takes int pointers, so the bounds are read into int locals and then copied out.
void TSSScrollBar::GetRange(int32_t& minimum, int32_t& maximum) const {
  int low = 0, high = 0;
  GetScrollRange(&low, &high);
  minimum = low;
  maximum = high;
}

void TSSScrollBar::SetValue(int32_t value) {
  int32_t minimum, maximum;
  GetRange(minimum, maximum);
  // The bounds are ordered before clamping because std::clamp needs low <= high; with a range of
  // 100..0 a value of 150 becomes 100. ScrollBy, ToMinimum and ToMaximum reach this through the
  // virtual call, so on a TWorldScrollBar they run the override instead.
  const int32_t clamped = std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
  if (clamped != GetPosition()) SetControlPosition(clamped, true);
}

// Returns the control's position after the change, which for a world bar is whatever the view has
// fed back by then.
int32_t TSSScrollBar::ScrollBy(int32_t delta) {
  if (delta != 0) SetValue(GetPosition() + delta);
  return GetPosition();
}

void TSSScrollBar::ToMinimum() {
  int32_t minimum, maximum;
  GetRange(minimum, maximum);
  SetValue(minimum);
}

void TSSScrollBar::ToMaximum() {
  int32_t minimum, maximum;
  GetRange(minimum, maximum);
  SetValue(maximum);
}

int TSSScrollBar::OnCreate(platform::CREATESTRUCT* cs) {
  const int result = CScrollBar::OnCreate(cs);
  // -1 means creation failed. A TWorldScrollBar is not yet initialised here, so its SetValue
  // returns early and only the 0..100 range takes effect.
  if (result != -1) {
    SetRange(0, 100);
    SetValue(50);
  }
  return result;
}

// Only the lower bound changes; the upper bound is re-read from the control so it is kept.
void TWorldScrollBar::SetMinimum(int32_t value, bool redraw) {
  fCachedMinimum = value;
  int32_t minimum, maximum;
  GetRange(minimum, maximum);
  SetControlRange(value, maximum, redraw);
}

void TWorldScrollBar::SetMaximum(int32_t value, bool redraw) {
  fCachedMaximum = value;
  int32_t minimum, maximum;
  GetRange(minimum, maximum);
  SetControlRange(minimum, value, redraw);
}

void TWorldScrollBar::SetPosition(int32_t value, bool redraw) {
  fCachedPosition = value;
  SetControlPosition(value, redraw);
}

void TWorldScrollBar::SetOwner(TScrollBarContainer* container, int32_t orientation, TWorldView* scrolledView) {
  fContainer = container;
  fOrientation = orientation;
  fScrolledView = scrolledView;
}

// The control is redrawn at most once, by the last change.
void TWorldScrollBar::SetValues(int32_t position, int32_t minimum, int32_t maximum, bool redraw) {
  const bool maximumChanged = maximum != fCachedMaximum, minimumChanged = minimum != fCachedMinimum,
             positionChanged = position != fCachedPosition;
  // Changes are applied as maximum, minimum, then position, and only the last one that changes
  // gets the redraw flag; if only minimum and position differ, SetMinimum runs without redraw and
  // SetPosition with it.
  if (maximumChanged) SetMaximum(maximum, redraw && !minimumChanged && !positionChanged);
  if (minimumChanged) SetMinimum(minimum, redraw && !positionChanged);
  if (positionChanged) SetPosition(position, redraw);
  // Set even when nothing changed, which lets SetValue start scrolling the view.
  fInitialised = true;
}

// Works on the difference from the current thumb: position 40 and value 55 give a delta of 15,
// sent as (15, 0) on a horizontal bar and (0, 15) otherwise.
void TWorldScrollBar::SetValue(int32_t value) {
  const int32_t difference = value - GetPosition();
  if (difference == 0 || !fInitialised || !fScrolledView) return;
  const LongPoint delta = fOrientation == kHorizontal ? LongPoint{difference, 0} : LongPoint{0, difference};
  // The thumb follows when the world view feeds the bar back.
  fScrolledView->ScrollByDelta(delta);
  fScrolledView->UpdateScrollBars();
}

void TWorldScrollBar::HandleScroll(int32_t code, int32_t thumb) {
  switch (code) {
    case kLineUp:
    case kLineDown:
      // The step is refreshed before each line scroll so it follows the view's current LineStep;
      // without a view it is 1.
      fLineStep = fScrolledView ? fScrolledView->LineStep() : 1;
      code == kLineUp ? LineUp() : LineDown();
      break;
    case kPageUp:
    case kPageDown:
      // The page is the scrolled view's width, for both bars.
      fPageStep = static_cast<int16_t>(fScrolledView ? fScrolledView->fSize.h : 10);
      code == kPageUp ? PageUp() : PageDown();
      break;
    case kThumbPosition:
    // Tracking and release both scroll at once to the thumb's position.
    case kThumbTrack: SetValue(thumb); break;
    case kTop: ToMinimum(); break;
    case kBottom: ToMaximum(); break;
    default: break;
  }
}

platform::BOOL TWorldScrollBar::OnChildNotify(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                                              platform::LRESULT* result) {
  if (message != platform::WM_HSCROLL && message != platform::WM_VSCROLL)
    return TSSScrollBar::OnChildNotify(message, wParam, lParam, result);
  // The message carries 16 bits of the thumb; the control keeps all 32.
  platform::SCROLLINFO info{};
  info.fMask = platform::SIF_TRACKPOS;
  GetScrollInfo(&info, platform::SIF_TRACKPOS);
  // The low word of wParam is the scroll code; the thumb comes from the track position read above.
  HandleScroll(platform::LOWORD(wParam), info.nTrackPos);
  // Returning TRUE marks the message as handled here, with a result of 0.
  if (result) *result = 0;
  return platform::TRUE;
}

void TScrollBarContainer::IScrollBarContainer(TShellDocument* document, TView* superView, LongPoint location,
                                              int32_t length, int32_t orientation, TWorldView* mainView,
                                              TWorldView* scrolledView) {
  fOrientation = orientation;
  const bool horizontal = orientation == TWorldScrollBar::kHorizontal;
  // A horizontal bar is the given length wide and one system scroll-bar height tall, and grows in
  // width with its superview; a vertical bar is the mirror image.
  LongPoint size =
      horizontal ? LongPoint{length, SystemMetrics::cyHScroll} : LongPoint{SystemMetrics::cxVScroll, length};
  IWorldView(document, superView, location, size, horizontal ? kSizeRelativeToSuperView : kSizeFixed,
             horizontal ? kSizeFixed : kSizeRelativeToSuperView, mainView);
  auto* bar = new TWorldScrollBar;
  bar->SetOwner(this, orientation, scrolledView);
  const platform::DWORD style =
      platform::WS_CHILD | platform::WS_VISIBLE | (horizontal ? platform::SBS_HORZ : platform::SBS_VERT);
  // The control fills the container from its origin inside the container's host window. If
  // creation fails the bar is deleted, Failure is called with -108, and fScrollBar is not set.
  if (!bar->Create(style, platform::RECT{0, 0, fSize.h, fSize.v}, fHostWindow, kControlId)) {
    delete bar;
    Failure(-108, 0);
  }
  fScrollBar = bar;
}

void TScrollBarContainer::Resize(int32_t width, int32_t height, bool invalidate) {
  // The control is moved without repainting before the pane itself is resized.
  if (fScrollBar && fScrollBar->m_hWnd) fScrollBar->MoveWindow(0, 0, width, height, platform::FALSE);
  TWorldView::Resize(width, height, invalidate);
}

void TScrollBarContainer::SuperViewChangedSize(LongPoint delta, bool invalidate) {
  TWorldView::SuperViewChangedSize(delta, invalidate);
  // The bar stays on the bottom or the right edge.
  if (fOrientation == TWorldScrollBar::kHorizontal)
    MoveBy(0, delta.v, invalidate);
  else
    MoveBy(delta.h, 0, invalidate);
}

void TScrollBarContainer::DrawScreenLayer(const ZN_CRect&) {
  // Forces any pending paint of the control to happen now.
  if (fScrollBar && fScrollBar->m_hWnd) fScrollBar->RedrawNow();
}

void TScrollBarContainer::UpdateScrollBar(LongPoint position, const double (&extent)[4]) {
  if (!fScrollBar) return;
  const bool horizontal = fOrientation == TWorldScrollBar::kHorizontal;
  // The screen's vertical axis is the negated world y.
  const int32_t minimum = horizontal ? RoundHalfAway(extent[0]) : RoundHalfAway(-extent[1]);
  const int32_t maximum = horizontal ? RoundHalfAway(extent[2]) : RoundHalfAway(-extent[3]);
  const int32_t at = horizontal ? position.h : position.v;
  // Nothing is sent when the range and position match the cached values on an initialised bar, so
  // a view that feeds the bar back after its own scroll causes no further change.
  if (minimum == fScrollBar->GetMinimum() && maximum == fScrollBar->GetMaximum() &&
      at == fScrollBar->GetCachedPosition() && fScrollBar->IsInitialised())
    return;
  fScrollBar->SetValues(at, minimum, maximum, true);
}

platform::HWND TScrollBarContainer::GetScrollBarWindow() const { return fScrollBar ? fScrollBar->m_hWnd : nullptr; }
