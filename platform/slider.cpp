/*
 * Implements the trackbar control, whose state per window lives in a map keyed by the window,
 * created on its first message and erased at WM_NCDESTROY. Offset and PositionAt map between
 * positions and pixels along the channel, inset by kMargin at each end, and the thumb and channel
 * rectangles, painting, hit testing and TBM_GETTHUMBRECT all derive from them. Unlike the scroll
 * bar, mouse and keys move the position here first and then tell the parent. CSliderCtrl sends the
 * TBM_ messages.
 */
#include "slider.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "control_paint.h"
#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

// ticksCleared hides the automatic ticks until TBM_SETTICFREQ; pressed covers any held button
// press, dragging only a press that began on the thumb.
struct SliderState {
  int min = 0, max = 100, pos = 0;
  int line = 1, page = 20;
  int ticFrequency = 1;
  bool ticksCleared = false;
  std::vector<int> tics;  // ticks set one by one (TBM_SETTIC), in order
  bool dragging = false;
  bool pressed = false;
  int grip = 0;  // where in the thumb the drag took it
};

std::map<HWND, SliderState>& Sliders() {
  static std::map<HWND, SliderState> sliders;
  return sliders;
}

constexpr int kThumbLength = 11;  // along the channel
// 5 + 4 = 9 pixels, so a thumb centred on either end position still keeps 4 pixels from the edge.
constexpr int kMargin = kThumbLength / 2 + 4;

bool Vertical(HWND w) { return w->style & TBS_VERT; }
int Length(HWND w) { return Vertical(w) ? w->rect.height() : w->rect.width(); }
int Thickness(HWND w) { return Vertical(w) ? w->rect.width() : w->rect.height(); }
// Thickness less 8, kept within 6 to 21: thickness 30 gives 21, 12 gives 6.
int ThumbAcross(HWND w) { return std::max(6, std::min(21, Thickness(w) - 8)); }

// A rectangle from `from` to `to` along the control and from `a` to `b` across it.
RECT Box(HWND w, int from, int to, int a, int b) { return Vertical(w) ? RECT{a, from, b, to} : RECT{from, a, to, b}; }

// Where a position stands along the channel.
int Offset(HWND w, const SliderState& s, int pos) {
  int span = s.max - s.min, room = std::max(0, Length(w) - 2 * kMargin);
  return kMargin + (span > 0 ? static_cast<int>(static_cast<int64_t>(pos - s.min) * room / span) : 0);
}

// The inverse of Offset, rounded to the nearest position: with the same sizes, offset 60 gives (51
// * 50 + 50) / 100 = 26.
int PositionAt(HWND w, const SliderState& s, int offset) {
  int span = s.max - s.min, room = Length(w) - 2 * kMargin;
  if (room <= 0 || span <= 0) return s.min;
  int along = std::clamp(offset - kMargin, 0, room);
  return s.min + static_cast<int>((static_cast<int64_t>(along) * span + room / 2) / room);
}

RECT ThumbRect(HWND w, const SliderState& s) {
  // The thumb starts 4 pixels in from the edge across the control.
  int c = Offset(w, s, s.pos), top = 4;
  return Box(w, c - kThumbLength / 2, c - kThumbLength / 2 + kThumbLength, top, top + ThumbAcross(w));
}

RECT ChannelRect(HWND w) {
  // A 4-pixel channel through the thumb's middle across, reaching 2 pixels past the end positions.
  int mid = 4 + ThumbAcross(w) / 2;
  return Box(w, kMargin - 2, Length(w) - kMargin + 2, mid - 2, mid + 2);
}

void Paint(HWND w, HDC dc) {
  const SliderState& s = Sliders()[w];
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH back = internal::PrepareControlDC(w, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  FillRect(dc, &rc, back);
  RECT channel = ChannelRect(w);
  FillRect(dc, &channel, GetSysColorBrush(COLOR_WINDOW));
  internal::DrawEdge(dc, channel, false);
  // TBM_CLEARTICS hides the automatic ticks even when the style asks for them.
  const bool autoTicks = (w->style & TBS_AUTOTICKS) && !s.ticksCleared && s.ticFrequency > 0;
  if (!(w->style & TBS_NOTICKS) && (autoTicks || !s.tics.empty())) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HPEN old = SelectObject(dc, pen);
    // Ticks sit 2 pixels beyond the thumb's far side and are 3 pixels long.
    const int at = 4 + ThumbAcross(w) + 2;
    auto tickAt = [&](int pos) {
      RECT tick = Box(w, Offset(w, s, pos), Offset(w, s, pos) + 1, at, at + 3);
      MoveToEx(dc, tick.left, tick.top, nullptr);
      LineTo(dc, Vertical(w) ? tick.right : tick.left, Vertical(w) ? tick.top : tick.bottom);
    };
    // Every step (or only the ends), and the ticks set one by one.
    for (int p = s.min;; p += autoTicks ? s.ticFrequency : std::max(1, s.max - s.min)) {
      // Clamping keeps the last step on max: range 0 to 10 with frequency 3 ticks 0, 3, 6, 9 and
      // 10. Without automatic ticks the step is the whole range, so only the two ends are drawn.
      tickAt(std::min(p, s.max));
      if (p >= s.max) break;
    }
    for (int pos : s.tics) tickAt(pos);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  RECT thumb = ThumbRect(w, s);
  internal::DrawButtonFace(dc, thumb, s.dragging);
  if (GetFocus() == w) DrawFocusRect(dc, &rc);
}

// Clamps into the range and repaints only on a real change; it never tells the parent.
void MoveTo(HWND w, SliderState& s, int pos) {
  pos = std::clamp(pos, s.min, s.max);
  if (pos == s.pos) return;
  s.pos = pos;
  InvalidateRect(w, nullptr, TRUE);
}

void Tell(HWND w, UINT code, int position = 0) { internal::NotifyScroll(w, Vertical(w), code, position); }

int Along(HWND w, LPARAM lParam) { return Vertical(w) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

// The parent is told even when the position already sits at an end and does not move.
bool KeyMove(HWND w, SliderState& s, WPARAM key) {
  switch (key) {
    case VK_LEFT: case VK_UP: MoveTo(w, s, s.pos - s.line); Tell(w, TB_LINEUP); return true;
    case VK_RIGHT: case VK_DOWN: MoveTo(w, s, s.pos + s.line); Tell(w, TB_LINEDOWN); return true;
    case VK_PRIOR: MoveTo(w, s, s.pos - s.page); Tell(w, TB_PAGEUP); return true;
    case VK_NEXT: MoveTo(w, s, s.pos + s.page); Tell(w, TB_PAGEDOWN); return true;
    case VK_HOME: MoveTo(w, s, s.min); Tell(w, TB_TOP); return true;
    case VK_END: MoveTo(w, s, s.max); Tell(w, TB_BOTTOM); return true;
    default: return false;
  }
}

void SetRange(HWND w, SliderState& s, int minimum, int maximum, bool redraw) {
  s.min = minimum;
  s.max = std::max(minimum, maximum);
  // Positions are clamped to the new range at once.
  s.pos = std::clamp(s.pos, s.min, s.max);
  if (redraw) InvalidateRect(w, nullptr, TRUE);
}

LRESULT SliderProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Font messages are answered before the state is looked up.
  if (internal::HandleFontMessage(w, message, wParam, lParam, &result)) return result;
  SliderState& s = Sliders()[w];
  switch (message) {
    case WM_NCDESTROY: Sliders().erase(w); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_ENABLE:
    case WM_SETFOCUS:
    // Focus changes repaint because Paint draws the focus rectangle.
    case WM_KILLFOCUS: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(w);
      SetCapture(w);
      s.pressed = true;
      RECT thumb = ThumbRect(w, s);
      int at = Along(w, lParam), start = Vertical(w) ? thumb.top : thumb.left;
      // A press on the thumb starts a drag; elsewhere it moves one page toward the click, once per
      // press with no repeat.
      if (at >= start && at < start + kThumbLength) {
        s.dragging = true;
        // Measured from the thumb's centre, since Offset and PositionAt work in centres.
        s.grip = at - (start + kThumbLength / 2);
        InvalidateRect(w, nullptr, TRUE);
      } else if (at < start) {
        MoveTo(w, s, s.pos - s.page);
        Tell(w, TB_PAGEUP);
      } else {
        MoveTo(w, s, s.pos + s.page);
        Tell(w, TB_PAGEDOWN);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.dragging && GetCapture() == w) {
        int pos = PositionAt(w, s, Along(w, lParam) - s.grip);
        if (pos != s.pos) {
          MoveTo(w, s, pos);
          Tell(w, TB_THUMBTRACK, s.pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      // The pressed flag stops a second run when ReleaseCapture brings WM_CAPTURECHANGED; capture
      // passing to the control itself is ignored.
      if (!s.pressed || (message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) == w)) return 0;
      bool dragged = s.dragging;
      s.pressed = s.dragging = false;
      if (GetCapture() == w) ReleaseCapture();
      InvalidateRect(w, nullptr, TRUE);
      if (dragged) Tell(w, TB_THUMBPOSITION, s.pos);
      Tell(w, TB_ENDTRACK);
      return 0;
    }
    case WM_KEYDOWN: KeyMove(w, s, wParam); return 0;
    case WM_KEYUP: {
      static constexpr WPARAM kMovers[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END};
      // Only the keys KeyMove handles end a move with TB_ENDTRACK.
      if (std::find(std::begin(kMovers), std::end(kMovers), wParam) != std::end(kMovers)) Tell(w, TB_ENDTRACK);
      return 0;
    }
    case TBM_GETPOS: return s.pos;
    case TBM_SETPOS:
      // The redraw flag in wParam is not read; MoveTo repaints whenever the position changes.
      MoveTo(w, s, static_cast<int>(lParam));
      return 0;
    case TBM_GETRANGEMIN: return s.min;
    case TBM_GETRANGEMAX: return s.max;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves of lParam, min low and max high: 0x0064FFF6 sets -10 to
      // 100.
      SetRange(w, s, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), wParam != 0);
      return 0;
    case TBM_SETRANGEMIN: SetRange(w, s, static_cast<int>(lParam), s.max, wParam != 0); return 0;
    case TBM_SETRANGEMAX: SetRange(w, s, s.min, static_cast<int>(lParam), wParam != 0); return 0;
    case TBM_SETTICFREQ:
      // Frequencies below 1 become 1, and setting one brings back automatic ticks hidden by
      // TBM_CLEARTICS.
      s.ticFrequency = std::max(1, static_cast<int>(static_cast<intptr_t>(wParam)));
      s.ticksCleared = false;
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_CLEARTICS:
      s.ticksCleared = true;
      s.tics.clear();
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case TBM_SETTIC: {
      const int pos = static_cast<int>(lParam);
      if (pos < s.min || pos > s.max) return FALSE;
      auto at = std::lower_bound(s.tics.begin(), s.tics.end(), pos);
      // Kept sorted for lower_bound; a repeated tick is not stored twice but still answers TRUE.
      if (at == s.tics.end() || *at != pos) s.tics.insert(at, pos);
      InvalidateRect(w, nullptr, TRUE);
      return TRUE;
    }
    // wParam is unsigned, so any index past the set ticks, negative ones included, answers -1.
    case TBM_GETTIC: return wParam < s.tics.size() ? s.tics[wParam] : -1;
    case TBM_GETTICPOS: return wParam < s.tics.size() ? Offset(w, s, s.tics[wParam]) : -1;
    case TBM_GETNUMTICS: {
      if (w->style & TBS_NOTICKS) return 0;
      const bool autoTicks = (w->style & TBS_AUTOTICKS) && !s.ticksCleared;
      // Counts what Paint draws: range 0 to 10 with frequency 3 gives (10 + 2) / 3 + 1 = 5, the
      // same five automatic ticks.
      const int steps = autoTicks ? (s.max - s.min + s.ticFrequency - 1) / s.ticFrequency + 1 : 2;
      return steps + static_cast<LRESULT>(s.tics.size());
    }
    // Both size setters answer the previous size.
    case TBM_SETLINESIZE: return std::exchange(s.line, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return s.line;
    case TBM_SETPAGESIZE: return std::exchange(s.page, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return s.page;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(w, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect(w);
      return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
void RegisterTrackbarClass() { RegisterControlClass(TRACKBAR_CLASS, SliderProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TRACKBAR_CLASS, "", style, rect, parent, id);
}
void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
  minimum = GetRangeMin();
  maximum = GetRangeMax();
}
void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  // Min goes first with no redraw, so only the second message repaints.
  SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
  SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(redraw), maximum);
}

}  // namespace platform
