/*
 * Implements a status bar control and the CStatusBar wrapper that drives it. StatusBarProc keeps,
 * for each window handle, a list of parts: each part has a right edge, border flags and text, and
 * the paint code frames and labels them. CStatusBar keeps its own list of panes, each with an id,
 * a style, a measured width and text. After any pane change, UpdateParts works out the part edges
 * from the widths and the client width, then resends every part's text and flags. The control
 * therefore only ever shows what the wrapper last pushed. CStatusCmdUI turns command-UI enable and
 * check calls into the SBPS_DISABLED and SBPS_POPOUT pane styles.
 */
#include "status_bar.h"

#include <algorithm>
#include <map>

#include "cmd_ui.h"
#include "control_paint.h"
#include "frame_bars.h"
#include "frame_wnd.h"
#include "resource.h"
#include "win_app.h"
#include "window_internal.h"

namespace platform {
namespace {

// These are pixel insets. kStatusBorder surrounds the whole bar, kPaneGap separates adjacent
// parts, and kPanePadding keeps text away from a part's frame.
constexpr int kStatusBorder = 2, kPaneGap = 2, kPanePadding = 2;

struct StatusPart {
  int right = -1;  // -1: to the bar's end
  UINT flags = 0;  // SBT_*
  std::string text;
};

// Part lists are keyed by window handle. Any message creates the entry through operator[], and
// WM_NCDESTROY removes it.
std::map<HWND, std::vector<StatusPart>>& StatusBars() {
  static std::map<HWND, std::vector<StatusPart>> bars;
  return bars;
}

// A part starts kPaneGap after the previous part's right edge, or at the border for part 0. A
// right edge of -1 runs to the client width minus the border. std::max keeps the rectangle from
// turning inside out when an edge lies left of its start.
RECT PartRect(HWND w, const std::vector<StatusPart>& parts, size_t i) {
  RECT rc;
  GetClientRect(w, &rc);
  int left = i == 0 ? kStatusBorder : parts[i - 1].right + kPaneGap;
  int right = parts[i].right < 0 ? rc.right - kStatusBorder : parts[i].right;
  return RECT{left, kStatusBorder, std::max(left, right), rc.bottom - 1};
}

// Fills the whole client area, which is why WM_ERASEBKGND can skip erasing. It then draws each
// part's frame: shadow at top and left with highlight at bottom and right, reversed for
// SBT_POPOUT. The text is drawn on one line, vertically centred, inside the padding.
void PaintStatusBar(HWND w, HDC dc) {
  const std::vector<StatusPart>& parts = StatusBars()[w];
  RECT rc;
  GetClientRect(w, &rc);
  FillRect(dc, &rc, internal::PrepareControlDC(w, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
  for (size_t i = 0; i < parts.size(); ++i) {
    RECT r = PartRect(w, parts, i);
    if (!(parts[i].flags & SBT_NOBORDERS)) {
      const bool out = parts[i].flags & SBT_POPOUT;
      RECT top{r.left, r.top, r.right, r.top + 1}, left{r.left, r.top, r.left + 1, r.bottom};
      RECT bottom{r.left, r.bottom - 1, r.right, r.bottom}, right{r.right - 1, r.top, r.right, r.bottom};
      HBRUSH dark = GetSysColorBrush(COLOR_BTNSHADOW), light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
      FillRect(dc, &top, out ? light : dark);
      FillRect(dc, &left, out ? light : dark);
      FillRect(dc, &bottom, out ? dark : light);
      FillRect(dc, &right, out ? dark : light);
    }
    RECT text{r.left + kPanePadding, r.top + 1, r.right - kPanePadding, r.bottom - 1};
    DrawText(dc, parts[i].text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

// The low byte of which selects the part and only the two SBT_ border bits are kept as flags. For
// example, which 0x0201 sets part 1's text with SBT_POPOUT. A null text is stored as empty.
LRESULT SetPartText(HWND w, std::vector<StatusPart>& parts, WPARAM which, LPCSTR text) {
  const size_t index = which & 0xFF;
  if (index >= parts.size()) return FALSE;
  parts[index].flags = static_cast<UINT>(which) & (SBT_NOBORDERS | SBT_POPOUT);
  parts[index].text = text ? text : "";
  InvalidateRect(w, nullptr, TRUE);
  return TRUE;
}

LRESULT StatusBarProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<StatusPart>& parts = StatusBars()[w];
  switch (message) {
    case WM_NCDESTROY: StatusBars().erase(w); return 0;
    // A new control starts with one part spanning the whole bar.
    case WM_CREATE: parts.assign(1, StatusPart{}); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return internal::PaintControl(w, PaintStatusBar);
    case WM_SETTEXT:
      DefWindowProc(w, message, wParam, lParam);
      // Passing part 0's own flags as which keeps its borders, because those flags have a zero low
      // byte and so still address index 0.
      return parts.empty() ? TRUE : SetPartText(w, parts, parts[0].flags, reinterpret_cast<LPCSTR>(lParam));
    case SB_SETTEXT: return SetPartText(w, parts, wParam, reinterpret_cast<LPCSTR>(lParam));
    case SB_GETTEXTLENGTH:
    case SB_GETTEXT: {
      if (wParam >= parts.size()) return 0;
      const StatusPart& p = parts[wParam];
      if (message == SB_GETTEXT && lParam)
        std::copy(p.text.c_str(), p.text.c_str() + p.text.size() + 1, reinterpret_cast<char*>(lParam));
      // The high word carries the flags, which fit because SBT_NOBORDERS and SBT_POPOUT are below
      // 0x10000.
      return MAKELONG(static_cast<WORD>(p.text.size()), static_cast<WORD>(p.flags));
    }
    case SB_SETPARTS: {
      const int* edges = reinterpret_cast<const int*>(lParam);
      // The limit of 256 matches the 0xFF index mask in SetPartText, so every part stays
      // addressable by SB_SETTEXT.
      if (!edges || wParam == 0 || wParam > 256) return FALSE;
      parts.resize(wParam);
      for (size_t i = 0; i < wParam; ++i) parts[i].right = edges[i];
      InvalidateRect(w, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* edges = reinterpret_cast<int*>(lParam);
      // Copies at most wParam edges and always returns the full part count. A null buffer
      // therefore just asks how many parts there are.
      for (size_t i = 0; edges && i < std::min<size_t>(wParam, parts.size()); ++i) edges[i] = parts[i].right;
      return static_cast<LRESULT>(parts.size());
    }
    case SB_GETRECT:
      if (wParam >= parts.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = PartRect(w, parts, wParam);
      return TRUE;
    default: return DefWindowProc(w, message, wParam, lParam);
  }
}

// A pane while it is set up: disabled panes show no text, checked ones pop out.
class CStatusCmdUI : public CCmdUI {
 public:
  // A disabled pane keeps its text in panes_ but UpdateParts sends it as empty, so re-enabling
  // brings the text back.
  void Enable(BOOL on) override {
    m_bEnableChanged = TRUE;
    m_bEnabled = on;
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_DISABLED;
    bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? style : style | SBPS_DISABLED);
  }
  void SetCheck(int check) override {
    auto* bar = static_cast<CStatusBar*>(m_pOther);
    UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex)) & ~SBPS_POPOUT;
    bar->SetPaneStyle(static_cast<int>(m_nIndex), check ? style | SBPS_POPOUT : style);
  }
  void SetText(LPCSTR text) override {
    static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), text);
  }
};

}  // namespace

namespace internal {
void RegisterStatusBarClass() { RegisterControlClass(STATUSCLASSNAME, StatusBarProc); }
}  // namespace internal

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BOOL CStatusBar::Create(CWnd* parentFrame, DWORD style, UINT id) {
  // The bar's height comes from the control font. SetFrameBar then records the window as the
  // frame's status bar, and the window is destroyed if that fails so no unregistered bar is left
  // behind.
  if (!CreateBar(STATUSCLASSNAME, style, parentFrame, id)) return FALSE;
  SIZE size = CalcFixedLayout(FALSE, TRUE);
  platform::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  if (!SetFrameBar(parentFrame->m_hWnd, m_hWnd, AFX_IDW_STATUS_BAR)) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

// Any earlier panes are discarded. Each id's string is measured in the control font to fix the
// pane's width. A missing string still adds a pane, with empty text, but makes the result FALSE.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
  if (count < 0 || (count > 0 && !ids)) return FALSE;
  panes_.clear();
  HDC dc = platform::GetDC(m_hWnd);
  HFONT old = SelectObject(dc, internal::ControlFont(m_hWnd));
  BOOL all = TRUE;
  for (int i = 0; i < count; ++i) {
    Pane pane;
    pane.id = ids[i];
    // Separators get width 0 and stretch. Only the first stretching pane receives the spare room.
    if (pane.id == ID_SEPARATOR) {
      pane.style = SBPS_STRETCH;
    } else {
      char text[256];
      if (LoadString(AfxGetResourceHandle(), pane.id, text, sizeof text) <= 0) all = FALSE;
      else pane.text = text;
      SIZE extent{};
      GetTextExtentPoint32(dc, pane.text.c_str(), static_cast<int>(pane.text.size()), &extent);
      pane.width = extent.cx;
    }
    panes_.push_back(pane);
  }
  SelectObject(dc, old);
  platform::ReleaseDC(m_hWnd, dc);
  UpdateParts();
  return all;
}

int CStatusBar::CommandToIndex(UINT id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (panes_[i].id == id) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int index) const { return ValidIndex(index) ? panes_[index].id : 0; }

// The rectangle is zeroed first because SB_GETRECT leaves it untouched for an index out of range.
void CStatusBar::GetItemRect(int index, RECT* rect) const {
  *rect = RECT{};
  platform::SendMessage(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
  if (!ValidIndex(index)) return;
  id = panes_[index].id;
  style = panes_[index].style;
  width = panes_[index].width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
  if (!ValidIndex(index)) return;
  panes_[index].id = id;
  panes_[index].style = style;
  // Negative widths are clamped to zero so they cannot shrink the layout.
  panes_[index].width = std::max(0, width);
  UpdateParts();
}

UINT CStatusBar::GetPaneStyle(int index) const { return ValidIndex(index) ? panes_[index].style : 0; }

void CStatusBar::SetPaneStyle(int index, UINT style) {
  if (!ValidIndex(index) || panes_[index].style == style) return;
  panes_[index].style = style;
  UpdateParts();
}

std::string CStatusBar::GetPaneText(int index) const { return ValidIndex(index) ? panes_[index].text : std::string(); }

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
  if (!ValidIndex(index)) return FALSE;
  std::string now = text ? text : "";
  // Unchanged text returns early, so repeated command-UI updates cause no repaint.
  if (panes_[index].text == now) return TRUE;
  panes_[index].text = now;
  UpdateParts();
  // UpdateWindow paints at once instead of waiting for the invalidated area to be handled.
  if (update) UpdateWindow();
  return TRUE;
}

// Example: two panes, a separator (width 0) then width 30, with client width 200. used = 4 + 6 +
// 36 = 46 and spare = 200 - 46 + 2 = 156. The edges come out at 162 and 198, which is 200 minus
// the border. kPaneGap is added back because the last pane has no gap after it.
void CStatusBar::UpdateParts() {
  if (panes_.empty()) return;
  RECT rc;
  GetClientRect(&rc);
  int used = kStatusBorder * 2;
  for (const Pane& p : panes_) used += p.width + 2 * kPanePadding + kPaneGap;
  const int spare = std::max(0, static_cast<int>(rc.right) - used + kPaneGap);
  std::vector<int> edges;
  int x = kStatusBorder;
  bool stretched = false;
  for (const Pane& p : panes_) {
    int width = p.width + 2 * kPanePadding;
    if ((p.style & SBPS_STRETCH) && !stretched) {
      width += spare;
      stretched = true;
    }
    x += width;
    edges.push_back(x);
    x += kPaneGap;
  }
  platform::SendMessage(m_hWnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  for (size_t i = 0; i < panes_.size(); ++i) {
    const Pane& p = panes_[i];
    const char* shown = (p.style & SBPS_DISABLED) ? "" : p.text.c_str();
    // SBPS_NOBORDERS and SBPS_POPOUT equal the SBT_ bits, so they can be ORed into wParam
    // unchanged next to the index.
    platform::SendMessage(m_hWnd, SB_SETTEXT, i | (p.style & (SBPS_NOBORDERS | SBPS_POPOUT)),
                          reinterpret_cast<LPARAM>(shown));
  }
}

void CStatusBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  UpdateParts();
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SETTEXT || panes_.empty()) return CControlBar::WindowProc(message, wParam, lParam);
  // The base class handles the message first. panes_[0] is then updated to match, because
  // UpdateParts resends the panes_ text and would otherwise restore the old text on the next
  // resize.
  CControlBar::WindowProc(message, wParam, lParam);
  SetPaneText(0, reinterpret_cast<LPCSTR>(lParam));
  return TRUE;
}

SIZE CStatusBar::CalcFixedLayout(BOOL stretch, BOOL) {
  TEXTMETRIC metrics{};
  HDC dc = platform::GetDC(m_hWnd);
  HFONT old = SelectObject(dc, internal::ControlFont(m_hWnd));
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  platform::ReleaseDC(m_hWnd, dc);
  RECT rc;
  GetClientRect(&rc);
  // Example: a font with tmHeight 13 gives 13 + 4 + 4 = 21 pixels of height. With stretch, the
  // width is 32767 rather than the current client width.
  return SIZE{stretch ? 32767 : rc.right, metrics.tmHeight + 2 * kStatusBorder + 4};
}

// Separators are skipped. The other panes are visited by index, and CStatusCmdUI reads m_nIndex
// and m_pOther to reach the pane.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = panes_[state.m_nIndex].id;
    if (state.m_nID != ID_SEPARATOR) state.DoUpdate(target, disableIfNoHandler);
  }
}

}  // namespace platform
