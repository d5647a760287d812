/*
 * Implements the SCROLLBAR control and the scroll calls. Each control's values and press state
 * live in a map keyed by window, created on its first message and erased at WM_NCDESTROY; a
 * window's own SB_HORZ and SB_VERT bars keep only values, in a second map keyed by window and bar.
 * Apply clamps incoming SCROLLINFO into the values, Fill copies them out, and Measure turns them
 * into the arrow and thumb extents that painting, hit testing and dragging share. The free
 * functions send SBM_ messages to a control, or read and write the stored values of a window's own
 * bar.
 */
#include "scroll_bar.h"

#include <algorithm>
#include <map>

#include "control_paint.h"
#include "keyboard.h"
#include "window_internal.h"

namespace platform {
namespace {

// Defaults give a range of 0 to 100 with no page; trackPos holds the position while the thumb is
// dragged and is what SIF_TRACKPOS reports.
struct ScrollValues {
  int min = 0, max = 100, pos = 0, trackPos = 0;
  UINT page = 0;
};

// What a press on the bar is doing while the button is held.
enum class Press { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

struct BarState {
  ScrollValues values;
  Press press = Press::kNone;
  // Measured from the thumb's start, so the thumb keeps the same spot under the cursor while
  // dragged.
  int grip = 0;  // where in the thumb the drag took it
};

// BarProc indexes this with operator[], so any message creates a default entry for the window.
std::map<HWND, BarState>& Bars() {
  static std::map<HWND, BarState> bars;
  return bars;
}

// A window's own bars: their values only.
std::map<std::pair<HWND, int>, ScrollValues>& WindowBars() {
  static std::map<std::pair<HWND, int>, ScrollValues> bars;
  return bars;
}

// One timer id per bar: the first repeat comes 400 ms after the press, later ones every 60 ms.
constexpr UINT kRepeatTimer = 0x5B;
constexpr UINT kFirstRepeatMs = 400, kRepeatMs = 60;

// The highest position a full page allows, never below min: range 0 to 100 with page 10 gives 91,
// and page 0 or 1 gives 100.
int LastPosition(const ScrollValues& v) {
  return std::max(v.min, v.max - std::max(0, static_cast<int>(v.page) - 1));
}

// Keeps max at least min, the page no larger than the range's count, and pos within min to
// LastPosition, even when only the range or page changes; range 0 to 9 with page 20 becomes page
// 10 and moves pos to 0.
void Apply(ScrollValues& v, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    v.min = info.nMin;
    v.max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) v.page = info.nPage;
  v.page = std::min<UINT>(v.page, static_cast<UINT>(v.max - v.min) + 1);
  if (info.fMask & SIF_POS) v.pos = info.nPos;
  v.pos = std::clamp(v.pos, v.min, LastPosition(v));
}

// Writes only the fields the caller's mask names; the rest of the caller's struct is left as it
// was.
void Fill(const ScrollValues& v, SCROLLINFO* info) {
  if (info->fMask & SIF_RANGE) {
    info->nMin = v.min;
    info->nMax = v.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = v.page;
  if (info->fMask & SIF_POS) info->nPos = v.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = v.trackPos;
}

bool Vertical(HWND w) { return w->style & SBS_VERT; }

// The bar's parts along its length: the arrows' length, then the thumb's start and length.
struct Parts {
  int length = 0, arrow = 0, thumbStart = 0, thumb = 0;
};

// Arrows are as long as the bar is thick but at most half its length. The thumb is track times
// page over the range's count (or the thickness when there is no page), then at least 8 pixels and
// never longer than the track. Example: length 100, thickness 16, range 0 to 99, page 25 gives
// arrow 16, track 68, thumb 17; span 75 and room 51 put pos 30 at 16 + 1530/75 = 36.
Parts Measure(HWND w, const ScrollValues& v) {
  Parts p;
  p.length = Vertical(w) ? w->rect.height() : w->rect.width();
  int thickness = Vertical(w) ? w->rect.width() : w->rect.height();
  p.arrow = std::min(thickness, p.length / 2);
  int track = p.length - 2 * p.arrow, range = v.max - v.min + 1;
  // The product goes through int64_t so a long track times a large page cannot overflow int.
  p.thumb = v.page ? static_cast<int>(static_cast<int64_t>(track) * v.page / range) : thickness;
  p.thumb = std::min(track, std::max(p.thumb, std::min(track, 8)));
  int span = LastPosition(v) - v.min, room = track - p.thumb;
  p.thumbStart = p.arrow + (span > 0 ? static_cast<int>(static_cast<int64_t>(v.pos - v.min) * room / span) : 0);
  return p;
}

// A rectangle across the bar from `from` to `to` along it.
RECT Across(HWND w, int from, int to) {
  return Vertical(w) ? RECT{0, from, w->rect.width(), to} : RECT{from, 0, to, w->rect.height()};
}

// The whole client area is filled first, which is why WM_ERASEBKGND does nothing.
void Paint(HWND w, HDC dc) {
  const BarState& s = Bars()[w];
  Parts p = Measure(w, s.values);
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH track = internal::PrepareControlDC(w, dc, WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR);
  FillRect(dc, &rc, track);
  RECT first = Across(w, 0, p.arrow), second = Across(w, p.length - p.arrow, p.length);
  // An arrow is drawn pushed in only while a press on it is held.
  internal::DrawButtonFace(dc, first, s.press == Press::kLineUp);
  internal::DrawButtonFace(dc, second, s.press == Press::kLineDown);
  using internal::ArrowWay;
  internal::DrawArrowGlyph(dc, first, Vertical(w) ? ArrowWay::kUp : ArrowWay::kLeft);
  internal::DrawArrowGlyph(dc, second, Vertical(w) ? ArrowWay::kDown : ArrowWay::kRight);
  // The thumb is left out when the bar is disabled or its range has a single position.
  if (IsWindowEnabled(w) && s.values.max > s.values.min) {
    RECT thumb = Across(w, p.thumbStart, p.thumbStart + p.thumb);
    internal::DrawButtonFace(dc, thumb, false);
  }
}

void Tell(HWND w, UINT code, int position = 0) { internal::NotifyScroll(w, Vertical(w), code, position); }

// Only the repeating presses have a scroll code; the thumb and no press fall to SB_ENDSCROLL.
UINT CodeOf(Press press) {
  switch (press) {
    case Press::kLineUp: return SB_LINEUP;
    case Press::kLineDown: return SB_LINEDOWN;
    case Press::kPageUp: return SB_PAGEUP;
    case Press::kPageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

int Along(HWND w, LPARAM lParam) { return Vertical(w) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

// The arrows are tested first, so on a bar too short for a track they take the press. A thumb
// press sends nothing until the thumb moves; any other press tells the parent once at once and
// then arms the repeat timer.
void ButtonDown(HWND w, BarState& s, int at) {
  Parts p = Measure(w, s.values);
  if (at < p.arrow) s.press = Press::kLineUp;
  else if (at >= p.length - p.arrow) s.press = Press::kLineDown;
  else if (at < p.thumbStart) s.press = Press::kPageUp;
  else if (at >= p.thumbStart + p.thumb) s.press = Press::kPageDown;
  else s.press = Press::kThumb;
  SetCapture(w);
  InvalidateRect(w, nullptr, TRUE);
  if (s.press == Press::kThumb) {
    s.grip = at - p.thumbStart;
    // Starting the drag from the current position means a release without movement reports the
    // position unchanged.
    s.values.trackPos = s.values.pos;
    return;
  }
  Tell(w, CodeOf(s.press));
  SetTimer(w, kRepeatTimer, kFirstRepeatMs, nullptr);
}

// The position the thumb would stand for with its start at `start`.
int PositionAt(HWND w, const ScrollValues& v, int start) {
  Parts p = Measure(w, v);
  int room = p.length - 2 * p.arrow - p.thumb, span = LastPosition(v) - v.min;
  // With no room to slide, every start maps to min.
  if (room <= 0) return v.min;
  int offset = std::clamp(start - p.arrow, 0, room);
  return v.min + static_cast<int>((static_cast<int64_t>(offset) * span + room / 2) / room);
}

// The press is cleared before releasing capture, so a WM_CAPTURECHANGED arriving meanwhile finds
// no press and does not end it twice. The bar never moves itself; the parent sets the position it
// receives.
void ButtonUp(HWND w, BarState& s) {
  Press was = s.press;
  s.press = Press::kNone;
  KillTimer(w, kRepeatTimer);
  if (GetCapture() == w) ReleaseCapture();
  InvalidateRect(w, nullptr, TRUE);
  if (was == Press::kThumb) Tell(w, SB_THUMBPOSITION, s.values.trackPos);
  if (was != Press::kNone) Tell(w, SB_ENDSCROLL);
}

// SB_ENDSCROLL here marks a key the bar ignores.
UINT KeyCode(WPARAM key) {
  switch (key) {
    case VK_UP: case VK_LEFT: return SB_LINEUP;
    case VK_DOWN: case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return SB_ENDSCROLL;
  }
}

LRESULT BarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  BarState& s = Bars()[w];
  switch (message) {
    // The state reference is not used after the erase, since the case returns at once.
    case WM_NCDESTROY: Bars().erase(w); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    case WM_ENABLE: InvalidateRect(w, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Only a bar with WS_TABSTOP takes the focus on a click.
      if (w->style & WS_TABSTOP) SetFocus(w);
      ButtonDown(w, s, Along(w, lParam));
      return 0;
    case WM_MOUSEMOVE:
      // The parent hears of a drag only when the rounded position actually changes.
      if (s.press == Press::kThumb && GetCapture() == w) {
        int pos = PositionAt(w, s.values, Along(w, lParam) - s.grip);
        if (pos != s.values.trackPos) {
          s.values.trackPos = pos;
          Tell(w, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP: ButtonUp(w, s); return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining capture; losing it to another window ends the press like a
      // release.
      if (s.press != Press::kNone && reinterpret_cast<HWND>(lParam) != w) ButtonUp(w, s);
      return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer || s.press == Press::kNone || s.press == Press::kThumb) return 0;
      // Re-arming switches from the first delay to the shorter repeat interval.
      SetTimer(w, kRepeatTimer, kRepeatMs, nullptr);
      Tell(w, CodeOf(s.press));
      return 0;
    case WM_KEYDOWN:
      // Keys only notify the parent; the position stays as it is.
      if (KeyCode(wParam) != SB_ENDSCROLL) Tell(w, KeyCode(wParam));
      return 0;
    case WM_KEYUP:
      if (KeyCode(wParam) != SB_ENDSCROLL) Tell(w, SB_ENDSCROLL);
      return 0;
    case SBM_SETSCROLLINFO: {
      // A null SCROLLINFO changes nothing and answers the current position.
      if (!lParam) return s.values.pos;
      Apply(s.values, *reinterpret_cast<const SCROLLINFO*>(lParam));
      if (wParam) InvalidateRect(w, nullptr, TRUE);
      return s.values.pos;
    }
    case SBM_GETSCROLLINFO:
      if (!lParam) return FALSE;
      Fill(s.values, reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    case SBM_SETPOS: {
      int old = s.values.pos;
      SCROLLINFO info;
      info.fMask = SIF_POS;
      // The cast through intptr_t keeps a negative position's sign.
      info.nPos = static_cast<int>(static_cast<intptr_t>(wParam));
      Apply(s.values, info);
      if (lParam) InvalidateRect(w, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return s.values.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s.values.pos;
      SCROLLINFO info;
      info.fMask = SIF_RANGE;
      info.nMin = static_cast<int>(static_cast<intptr_t>(wParam));
      info.nMax = static_cast<int>(lParam);
      Apply(s.values, info);
      // Plain SBM_SETRANGE never repaints; both answer the position from before the change.
      if (message == SBM_SETRANGEREDRAW) InvalidateRect(w, nullptr, TRUE);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s.values.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s.values.max;
      return 0;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

// Only SB_CTL on a live window of class SCROLLBAR counts as a control; everything else goes to the
// window's own bars.
bool IsControl(HWND hwnd, int bar) { return bar == SB_CTL && IsWindow(hwnd) && hwnd->className == "SCROLLBAR"; }

// A window's own bar, forgotten with the window.
ScrollValues* WindowBar(HWND hwnd, int bar) {
  if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  auto& bars = WindowBars();
  for (auto it = bars.begin(); it != bars.end();) it = IsWindow(it->first.first) ? std::next(it) : bars.erase(it);
  return &bars[{hwnd, bar}];
}

}  // namespace

namespace internal {
void RegisterScrollBarClass() { RegisterControlClass("SCROLLBAR", BarProc); }
}  // namespace internal

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  if (IsControl(hwnd, bar)) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  ScrollValues* v = WindowBar(hwnd, bar);
  if (!v) return 0;
  // A null info changes nothing and answers the position.
  if (info) Apply(*v, *info);
  return v->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info) return FALSE;
  if (IsControl(hwnd, bar)) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  ScrollValues* v = WindowBar(hwnd, bar);
  if (!v) return FALSE;
  Fill(*v, info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw) {
  // Reading first lets the previous position be returned; 0 when the bar cannot be found.
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minimum;
  info.nMax = maximum;
  // Checked first so an unknown bar answers FALSE, which SetScrollInfo alone would not report.
  if (!IsControl(hwnd, bar) && !WindowBar(hwnd, bar)) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
  if (minimum) *minimum = info.nMin;
  if (maximum) *maximum = info.nMax;
  return TRUE;
}

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("SCROLLBAR", "", style, rect, parent, id);
}
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
  if (!info) return FALSE;
  info->fMask = mask;
  return platform::GetScrollInfo(m_hWnd, SB_CTL, info);
}
int CScrollBar::GetScrollLimit() const {
  SCROLLINFO info;
  if (!GetScrollInfo(&info, SIF_RANGE | SIF_PAGE)) return 0;
  // The same limit LastPosition computes, or 0 when the info cannot be read.
  return std::max(info.nMin, info.nMax - std::max(0, static_cast<int>(info.nPage) - 1));
}

}  // namespace platform
