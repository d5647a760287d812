/*
 * Implements the progress bar as a window procedure over a table of per-window states.
 * ProgressProc looks up the ProgressState for the window, creating it on first use, and updates it
 * for the PBM_* messages; Paint later turns that state into a filled rectangle. Range changes and
 * moves clamp the position into the range, so Paint and Stepped can rely on low <= pos <= high.
 * The state is dropped at WM_NCDESTROY, and CProgressCtrl only sends messages to this procedure.
 */
#include "progress.h"

#include <algorithm>
#include <map>

#include "control_paint.h"
#include "window_internal.h"

namespace platform {
namespace {

struct ProgressState {
  int low = 0, high = 100, pos = 0, step = 10;
};

// One state per bar window, keyed by handle; the function-local static is built on first use.
std::map<HWND, ProgressState>& Bars() {
  static std::map<HWND, ProgressState> bars;
  return bars;
}

void Paint(HWND w, HDC dc) {
  const ProgressState& s = Bars()[w];
  RECT rc;
  GetClientRect(w, &rc);
  HBRUSH back = internal::PrepareControlDC(w, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
  FillRect(dc, &rc, back);
  internal::DrawEdge(dc, rc, false);
  RECT inside{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
  // The filled length is the position's share of the range, scaled to the inner extent in 64 bits
  // so that 32-bit ranges cannot overflow. For example, range 0..100, position 25 and 200 inner
  // pixels give 25 * 200 / 100 = 50.
  int span = s.high - s.low;
  // A zero span, or a box no larger than the 2-pixel border, leaves only the frame drawn.
  if (span <= 0 || inside.right <= inside.left || inside.bottom <= inside.top) return;
  bool vertical = w->style & PBS_VERTICAL;
  int extent = vertical ? inside.bottom - inside.top : inside.right - inside.left;
  int filled = static_cast<int>(static_cast<int64_t>(s.pos - s.low) * extent / span);
  // Vertical bars grow upward from the bottom edge, horizontal ones rightward from the left.
  RECT bar = vertical ? RECT{inside.left, inside.bottom - filled, inside.right, inside.bottom}
                      : RECT{inside.left, inside.top, inside.left + filled, inside.bottom};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
}

// Moves to the position (kept in the range) and answers the one before.
LRESULT MoveTo(HWND w, ProgressState& s, int pos) {
  int old = s.pos;
  s.pos = std::clamp(pos, s.low, s.high);
  // Repaints only on an actual change, so setting the same position again costs nothing.
  if (s.pos != old) InvalidateRect(w, nullptr, TRUE);
  return old;
}

LRESULT SetRange(HWND w, ProgressState& s, int low, int high) {
  // The previous range is answered as two 16-bit words, low bound in the low word, so only the low
  // 16 bits of each bound fit.
  LRESULT old = MAKELONG(static_cast<WORD>(s.low), static_cast<WORD>(s.high));
  s.low = low;
  // A high bound below low collapses the range to one value with span 0, which Paint and Stepped
  // both treat specially.
  s.high = std::max(low, high);
  s.pos = std::clamp(s.pos, s.low, s.high);
  InvalidateRect(w, nullptr, TRUE);
  return old;
}

// One step on; past an end it starts again from the other.
int Stepped(const ProgressState& s) {
  // Wrapping example: range 0..100, position 95 and step 10 give next 105, so 0 + 5 % 100 = 5.
  // Position 3 with step -10 gives -7, so 100 - 7 = 93.
  int next = s.pos + s.step, span = s.high - s.low;
  if (span <= 0) return s.low;
  if (next > s.high) return s.low + (next - s.high) % span;
  if (next < s.low) return s.high - (s.low - next) % span;
  return next;
}

LRESULT ProgressProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressState& s = Bars()[w];
  switch (message) {
    // The lookup above has already run, so the entry is removed here rather than left behind for a
    // dead handle.
    case WM_NCDESTROY: Bars().erase(w); return 0;
    // Reports the background as erased because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, Paint);
    // Each 16-bit half is sign-extended through int16_t, so 0xFFFF reads as -1.
    case PBM_SETRANGE: return SetRange(w, s, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    case PBM_SETRANGE32: return SetRange(w, s, static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
    case PBM_GETRANGE:
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s.low, s.high};
      // wParam picks the bound returned: nonzero gives the low bound, zero gives the high. The
      // struct, when given, receives both.
      return wParam ? s.low : s.high;
    case PBM_SETPOS: return MoveTo(w, s, static_cast<int>(static_cast<intptr_t>(wParam)));
    // The delta is added to the current position, and MoveTo then clamps the result.
    case PBM_DELTAPOS: return MoveTo(w, s, s.pos + static_cast<int>(static_cast<intptr_t>(wParam)));
    case PBM_GETPOS: return s.pos;
    case PBM_SETSTEP: {
      int old = s.step;
      s.step = static_cast<int>(static_cast<intptr_t>(wParam));
      return old;
    }
    // Stepping also goes through MoveTo, so the answer is the position before the step.
    case PBM_STEPIT: return MoveTo(w, s, Stepped(s));
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

namespace internal {
void RegisterProgressClass() { RegisterControlClass(PROGRESS_CLASS, ProgressProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(PROGRESS_CLASS, "", style, rect, parent, id);
}
// Both bounds arrive through the PBRANGE out-parameter, so the message's return value is not
// needed.
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range;
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}

}  // namespace platform
