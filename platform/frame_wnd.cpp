/*
 * Routes the frame's commands, updates its popup items, translates its accelerators and manages
 * its control bars over the layer's frame bar functions. Commands go to the active view, then to
 * the frame (CWnd), then to the application, and each popup item passes through CCmdUI along that
 * route when the popup opens. Bars are the frame's CControlBar children. DockControlBar picks a
 * side and a row from the allowed alignments and an optional rectangle, and PlaceBar sets the
 * bar's alignment and size before calling DockFrameBar. GetDockState and SetDockState turn the
 * places read by GetFrameBarPlace into CControlBarInfo entries and back.
 */
#include "frame_wnd.h"

#include <algorithm>
#include <climits>
#include <string>
#include <tuple>

#include "cmd_ui.h"
#include "control_bar.h"
#include "frame_bars.h"
#include "resource.h"
#include "menu.h"
#include "menu_bar.h"
#include "view.h"
#include "win_app.h"

namespace platform {

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

CFrameWnd::~CFrameWnd() { DestroyAccelTable(); }

void CFrameWnd::SetActiveView(CView* view) { activeView_ = view; }

CDocument* CFrameWnd::GetActiveDocument() { return activeView_ ? activeView_->GetDocument() : nullptr; }

BOOL CFrameWnd::LoadAccelTable(LPCSTR name) {
  // A second table is refused, so the owned handle is never overwritten.
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = LoadAccelerators(AfxGetResourceHandle(), name);
  return m_hAccelTable != nullptr;
}

// Also run by the destructor; the cleared handle lets a later LoadAccelTable load again.
void CFrameWnd::DestroyAccelTable() {
  DestroyAcceleratorTable(m_hAccelTable);
  m_hAccelTable = nullptr;
}

BOOL CFrameWnd::OnCmdMsgInFrame(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (activeView_ && activeView_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (OnCmdMsgInFrame(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  // With no application object the command counts as unhandled.
  return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // The frame is activated only if the show left it visible, so SW_HIDE does not activate it.
  ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
  if (IsWindowVisible()) SetActiveWindow();
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  return m_hAccelTable && TranslateAccelerator(m_hWnd, m_hAccelTable, msg);
}

// The system menu's items are not updated.
void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL systemMenu) {
  if (!systemMenu) UpdatePopupItems(popup);
}

void CFrameWnd::UpdatePopupItems(HMENU popup) {
  CCmdUI state;
  state.m_pMenu = popup;
  // A negative count becomes 0, so no item is visited.
  state.m_nIndexMax = static_cast<UINT>(std::max(0, GetMenuItemCount(popup)));
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetMenuItemID(popup, static_cast<int>(state.m_nIndex));
    if (state.m_nID == 0) continue;  // a separator
    if (state.m_nID == kNoMenuItem) {
      // A popup item is set up by the command of its popup's first item, never disabled for want of a handler.
      state.m_pSubMenu = GetSubMenu(popup, static_cast<int>(state.m_nIndex));
      state.m_nID = GetMenuItemID(state.m_pSubMenu, 0);
      // Skipped when there is no submenu, or its first item is a separator or a popup itself.
      if (!state.m_pSubMenu || state.m_nID == 0 || state.m_nID == kNoMenuItem) continue;
      state.DoUpdate(this, FALSE);
    } else {
      state.m_pSubMenu = nullptr;
      // Items with an ID of 0xF000 or more are never disabled for want of a handler.
      state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
    }
    // A handler may have removed or added items: keep to the items after the one just set up.
    UINT count = static_cast<UINT>(std::max(0, GetMenuItemCount(popup)));
    // E.g. with 5 items, a handler at index 2 that deletes 2 items leaves 3: the index moves back
    // to 0, then past the items with the same ID.
    if (count < state.m_nIndexMax) {
      state.m_nIndex -= state.m_nIndexMax - count;  // wraps below 0, as the next step brings it back
      while (state.m_nIndex < count && GetMenuItemID(popup, static_cast<int>(state.m_nIndex)) == state.m_nID)
        ++state.m_nIndex;
    }
    state.m_nIndexMax = count;
  }
}

namespace {

struct SideBit {
  UINT side;
  DWORD align;
};
// The sides in the order a bar without a given side is docked.
constexpr SideBit kSides[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                              {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                              {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                              {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

// 0 for AFX_IDW_DOCKBAR_FLOAT, the status bar or any other value; callers use this to pick out the
// four sides.
DWORD AlignOf(UINT side) {
  for (const SideBit& s : kSides)
    if (s.side == side) return s.align;
  return 0;
}

bool Across(UINT side) { return side == AFX_IDW_DOCKBAR_TOP || side == AFX_IDW_DOCKBAR_BOTTOM; }

// A string resource's part before '\n' (the status bar's message of a command).
std::string MessageText(UINT id) {
  char text[512];
  // A missing string gives empty text, which WindowProc ignores.
  if (LoadString(AfxGetResourceHandle(), id, text, sizeof text) <= 0) return {};
  std::string all = text;
  // Without '\n', find gives npos and the whole string is kept.
  return all.substr(0, all.find('\n'));
}

}  // namespace

// Only the alignment bits are kept.
void CFrameWnd::EnableDocking(DWORD dockStyle) { dockSides_ = dockStyle & CBRS_ALIGN_ANY; }

std::vector<CControlBar*> CFrameWnd::ControlBars() const {
  std::vector<CControlBar*> bars;
  // Only children with a permanent CWnd object of kind CControlBar count.
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (CWnd* object = FromHandlePermanent(child); object && object->IsKindOf(RUNTIME_CLASS(CControlBar)))
      bars.push_back(static_cast<CControlBar*>(object));
  return bars;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
  for (CControlBar* bar : ControlBars())
    if (static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
  return nullptr;
}

CWnd* CFrameWnd::GetMessageBar() const { return FromHandle(platform::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_STATUS_BAR))); }

BOOL CFrameWnd::PlaceBar(CControlBar* bar, UINT side, int row, int index, BOOL newRow) {
  // The floating and old alignment bits give way to the side's bit; the bar is then sized by
  // CalcFixedLayout (horizontal at the top and bottom) before docking, since docking fixes the
  // widget to the bar's rectangle.
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | AlignOf(side);
  SIZE size = bar->CalcFixedLayout(FALSE, Across(side));
  platform::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  return DockFrameBar(m_hWnd, bar->m_hWnd, side, row, index, newRow);
}

BOOL CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const RECT* rect) {
  if (!bar || !IsWindow(bar->m_hWnd)) return FALSE;
  // A side must be allowed both by the bar's own dock style and by EnableDocking.
  const DWORD allowed = bar->m_dwDockStyle & dockSides_;
  UINT side = 0;
  for (const SideBit& s : kSides)
    if ((allowed & s.align) && (dockBarId == 0 || dockBarId == s.side)) {
      side = s.side;
      break;
    }
  // No allowed side, or dockBarId names a side that is not allowed.
  if (!side) return FALSE;
  const std::vector<std::vector<HWND>> rows = GetFrameBarRows(m_hWnd, side);
  if (!rect) return PlaceBar(bar, side, static_cast<int>(rows.size()), 0, TRUE);
  // Rows are bands across the side: the one the rectangle's edge lies in takes
  // the bar, placed after the bars that start before it; else a new row in order.
  const bool across = Across(side);
  // E.g. at the top, a rectangle with top 40 lands in a row whose bars span y 28 to 56, at the
  // index counting that row's bars whose left edge lies left of the rectangle's.
  const LONG cross = across ? rect->top : rect->left, along = across ? rect->left : rect->top;
  int before = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    LONG from = INT_MAX, to = INT_MIN;
    int index = 0;
    for (HWND other : rows[r]) {
      if (other == bar->m_hWnd) continue;
      RECT o;
      platform::GetWindowRect(other, &o);
      from = std::min(from, across ? o.top : o.left);
      to = std::max(to, across ? o.bottom : o.right);
      index += (across ? o.left : o.top) < along;
    }
    // A row holding only this bar is not counted.
    if (from == INT_MAX) continue;
    if (cross >= from && cross < to) return PlaceBar(bar, side, static_cast<int>(r), index, FALSE);
    // Counts the rows that start before the edge, so a new row goes after them.
    before += from < cross;
  }
  return PlaceBar(bar, side, before, 0, TRUE);
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT point) {
  if (!bar || !IsWindow(bar->m_hWnd)) return;
  bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_FLOATING;
  // A floating bar is laid out horizontally.
  SIZE size = bar->CalcFixedLayout(FALSE, TRUE);
  platform::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  FloatFrameBar(m_hWnd, bar->m_hWnd, point);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
  if (!bar || !IsWindow(bar->m_hWnd)) return;
  // SW_SHOWNA shows the bar without activating it; the delay argument is ignored.
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL) {
  for (CControlBar* bar : ControlBars()) {
    UINT side = 0;
    int row = 0, index = 0;
    GetFrameBarPlace(bar->m_hWnd, &side, &row, &index);
    if (row < 0) continue;  // a bar across the whole side keeps its size
    // The status bar and other places off the four sides keep their size.
    if (side != AFX_IDW_DOCKBAR_FLOAT && !AlignOf(side)) continue;
    SIZE size = bar->CalcFixedLayout(FALSE, side == AFX_IDW_DOCKBAR_FLOAT || Across(side));
    RECT now;
    bar->GetClientRect(&now);
    // The client rectangle starts at 0, so right and bottom are the width and height; a bar is
    // resized only when they differ.
    if (now.right != size.cx || now.bottom != size.cy)
      platform::SetWindowPos(bar->m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
}

void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  for (CControlBar* bar : ControlBars()) {
    CControlBarInfo info;
    int row = 0, index = 0;
    GetFrameBarPlace(bar->m_hWnd, &info.m_nDockBarID, &row, &index);
    info.m_bFloating = info.m_nDockBarID == AFX_IDW_DOCKBAR_FLOAT;
    // Bars on a line of their own, and bars not at a side or floating, are not saved.
    if (row < 0 || (!info.m_bFloating && !AlignOf(info.m_nDockBarID))) continue;
    info.m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
    info.m_bVisible = (bar->GetStyle() & WS_VISIBLE) != 0;
    info.m_nRow = row;
    info.m_nIndex = index;
    if (info.m_bFloating) {
      RECT r;
      bar->GetWindowRect(&r);
      info.m_pointPos = POINT{r.left, r.top};
      // Floating bars are saved with side 0 and their screen position, so they sort first in
      // SetDockState.
      info.m_nDockBarID = 0;
    }
    state.m_arrBarInfo.push_back(info);
  }
}

void CFrameWnd::SetDockState(const CDockState& state) {
  std::vector<CControlBarInfo> infos = state.m_arrBarInfo;
  // The stable sort orders the entries by side, row and index, so each side's bars arrive row by
  // row; ties keep their saved order.
  std::stable_sort(infos.begin(), infos.end(), [](const CControlBarInfo& a, const CControlBarInfo& b) {
    return std::tie(a.m_nDockBarID, a.m_nRow, a.m_nIndex) < std::tie(b.m_nDockBarID, b.m_nRow, b.m_nIndex);
  });
  // Each saved row becomes a row again, in order, ahead of the rows of bars the state does not name.
  UINT side = 0;
  int savedRow = -1, made = 0;
  for (const CControlBarInfo& info : infos) {
    CControlBar* bar = GetControlBar(info.m_nBarID);
    if (!bar) continue;
    if (info.m_bFloating) {
      FloatControlBar(bar, info.m_pointPos);
    } else if (AlignOf(info.m_nDockBarID)) {
      // A new side restarts the row count.
      if (info.m_nDockBarID != side) {
        side = info.m_nDockBarID;
        savedRow = -1;
        made = 0;
      }
      const bool newRow = info.m_nRow != savedRow;
      savedRow = info.m_nRow;
      // E.g. saved rows 3, 3, 5: the first bar makes row 0, the second joins row 0 at its end
      // (INT_MAX is clamped), the third makes row 1.
      PlaceBar(bar, side, newRow ? made++ : made - 1, newRow ? 0 : INT_MAX, newRow);
    }
    // Visibility is applied to every bar found, floating ones included.
    bar->ShowWindow(info.m_bVisible ? SW_SHOWNA : SW_HIDE);
  }
  RecalcLayout();
}

void CFrameWnd::LoadBarState(LPCSTR profileName) {
  CDockState state;
  state.LoadState(profileName);
  SetDockState(state);
}

void CFrameWnd::SaveBarState(LPCSTR profileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(profileName);
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // For WM_SETMESSAGESTRING, wParam is the ID of the string resource.
  if (message != WM_SETMESSAGESTRING) return CWnd::WindowProc(message, wParam, lParam);
  // A command without a message leaves the status text as it is.
  const std::string text = MessageText(static_cast<UINT>(wParam));
  if (CWnd* bar = GetMessageBar(); bar && !text.empty()) bar->SetWindowText(text.c_str());
  return 0;
}

}  // namespace platform
