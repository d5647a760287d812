#include "mdi_client.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "gdi.h"
#include "keyboard.h"
#include "menu_bar.h"
#include "window_internal.h"

namespace platform {
namespace {

// How far each cascaded child sits below and right of the one under it.
constexpr int kCascadeStep = 24;

struct ClientState {
  UINT firstChild = 0;  // the control id of the first child
  HWND active = nullptr;
  HMENU systemPopup = nullptr;  // the maximised child's system menu, put in front of the frame's menu bar
  HMENU windowMenu = nullptr;   // the popup that lists the children (not owned)
  std::vector<HWND> made;       // the children in the order they were made
};

// The most children a window menu lists.
constexpr UINT kListedChildren = 9;

std::map<HWND, ClientState>& Clients() {
  static std::map<HWND, ClientState> clients;
  return clients;
}

ClientState& StateOf(HWND client) { return Clients()[client]; }

bool IsMdiClient(HWND w) { return IsWindow(w) && w->className == kMdiClientClass; }

HWND ActiveChild(HWND client) {
  HWND a = StateOf(client).active;
  return IsWindow(a) && GetParent(a) == client ? a : nullptr;
}

enum class Pick { All, Arranged, Icons };

// The client's visible children (not one being destroyed), topmost first: all, those tile and cascade
// place (not minimised; with skipDisabled, only enabled ones), or the icons.
std::vector<HWND> Children(HWND client, Pick pick, bool skipDisabled = false) {
  std::vector<HWND> list;
  for (HWND c : client->children) {
    if (!IsWindowVisible(c) || (skipDisabled && !IsWindowEnabled(c))) continue;
    if (pick == Pick::All || (pick == Pick::Icons) == static_cast<bool>(IsIconic(c))) list.push_back(c);
  }
  return list;
}

RECT ClientArea(HWND client) {
  RECT r;
  GetClientRect(client, &r);
  return r;
}

// The area tile and cascade share out: the client less a row for icons when there are any.
RECT ArrangeArea(HWND client) {
  RECT r = ClientArea(client);
  if (!Children(client, Pick::Icons).empty()) r.bottom = std::max(r.top, r.bottom - GetSystemMetrics(SM_CYMINIMIZED));
  return r;
}

// Cascade positions repeat after this many steps; a cascaded child is the area less that many steps.
int CascadeSteps(const RECT& area) { return std::max(0, (area.bottom - area.top) / (3 * kCascadeStep)); }

RECT CascadeSlot(const RECT& area, int index) {
  int steps = CascadeSteps(area), k = index % (steps + 1);
  int x = area.left + k * kCascadeStep, y = area.top + k * kCascadeStep;
  int w = std::max(0, area.right - area.left - steps * kCascadeStep);
  int h = std::max(0, area.bottom - area.top - steps * kCascadeStep);
  return RECT{x, y, x + w, y + h};
}

void Place(HWND w, const RECT& r) {
  SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HMENU MakeSystemPopup() {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(m, MF_STRING | MF_GRAYED, SC_MOVE, "&Move");
  AppendMenu(m, MF_STRING | MF_GRAYED, SC_SIZE, "&Size");
  AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(m, MF_STRING | MF_GRAYED, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\bCtrl+F4");
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_STRING, SC_NEXTWINDOW, "Nex&t\bCtrl+F6");
  return m;
}

// Puts the system menu in front of the frame's menu bar while a child is
// maximised, and takes it away when none is.
// The window menu lists the children at its end after a separator, numbered
// in the order they were made, the active one checked; the children's ids
// follow that order from the first child's id, so a pick names its child.
// Without `list` the menu only loses the list.
void SyncWindowList(HWND client, bool list = true) {
  ClientState& s = StateOf(client);
  std::erase_if(s.made, [client](HWND c) { return !IsWindow(c) || GetParent(c) != client || c->destroying; });
  for (size_t k = 0; k < s.made.size(); ++k) s.made[k]->id = static_cast<int>(s.firstChild + k);
  HMENU menu = s.windowMenu;
  if (!menu || !s.firstChild) return;
  bool hadList = false;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    UINT id = GetMenuItemID(menu, i);
    if (id >= s.firstChild && id < s.firstChild + kListedChildren) {
      DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
      hadList = true;
    }
  }
  int last = GetMenuItemCount(menu) - 1;
  if (hadList && last >= 0 && (GetMenuState(menu, static_cast<UINT>(last), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
  std::vector<HWND> listed;
  for (HWND c : s.made)
    if (list && c->visible && listed.size() < kListedChildren) listed.push_back(c);
  if (listed.empty()) return;
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t k = 0; k < listed.size(); ++k) {
    std::string text = "&" + std::to_string(k + 1) + " " + listed[k]->text;
    AppendMenu(menu, MF_STRING | (listed[k] == s.active ? MF_CHECKED : 0), static_cast<UINT_PTR>(listed[k]->id),
               text.c_str());
  }
}

void SyncMenuBar(HWND client) {
  SyncWindowList(client);
  ClientState& s = StateOf(client);
  HWND frame = GetParent(client);
  HMENU bar = GetMenu(frame);
  bool present = s.systemPopup && bar && GetSubMenu(bar, 0) == s.systemPopup;
  bool wanted = false;
  for (HWND c : Children(client, Pick::All)) wanted = wanted || IsZoomed(c);
  if (wanted == present || !bar) return;
  if (wanted) {
    s.systemPopup = MakeSystemPopup();
    InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(s.systemPopup), "-");
  } else {
    DeleteMenu(bar, 0, MF_BYPOSITION);
    s.systemPopup = nullptr;
  }
  DrawMenuBar(frame);
}

// Makes `child` the active child (null: none): the child losing activation
// hears of it first; a maximised active child hands its maximised state on.
void Activate(HWND client, HWND child) {
  HWND old = ActiveChild(client);
  if (child && (!IsWindow(child) || GetParent(child) != client)) return;
  if (child) SetWindowPos(child, HWND_TOP(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (child == old) return;
  StateOf(client).active = child;
  if (old && child && IsZoomed(old)) {
    ShowWindow(child, SW_MAXIMIZE);
    ShowWindow(old, SW_RESTORE);
  }
  if (old) SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  if (IsWindow(child) && StateOf(client).active == child) {
    SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    if (!internal::InFilter(GetFocus(), child)) SetFocus(child);
  }
  SyncMenuBar(client);
}

// The child that takes over from `leaving`: the next one down the stacking order.
HWND Successor(HWND client, HWND leaving) {
  for (HWND c : Children(client, Pick::All))
    if (c != leaving) return c;
  return nullptr;
}

void Destroy(HWND client, HWND child) {
  if (!IsWindow(child) || GetParent(child) != client) return;
  if (ActiveChild(client) == child) {
    if (HWND next = Successor(client, child)) {
      Activate(client, next);
    } else {
      StateOf(client).active = nullptr;
      SendMessage(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    }
  }
  DestroyWindow(child);
  if (IsWindow(client)) SyncMenuBar(client);
}

// A child destroyed without WM_MDIDESTROY: another one takes over.
void ChildGone(HWND client, HWND child) {
  ClientState& s = StateOf(client);
  if (s.active != child) return SyncMenuBar(client);
  s.active = nullptr;
  HWND next = Successor(client, child);
  if (next && child->maximized) ShowWindow(next, SW_MAXIMIZE);
  if (next) Activate(client, next);
  SyncMenuBar(client);
}

void Next(HWND client, HWND from, bool previous) {
  std::vector<HWND> list = Children(client, Pick::All);
  from = from ? from : ActiveChild(client);
  auto at = std::find(list.begin(), list.end(), from);
  if (list.size() < 2 || at == list.end()) return;
  if (previous) return Activate(client, list.back());
  Activate(client, at + 1 == list.end() ? list.front() : *(at + 1));
  SetWindowPos(from, HWND_BOTTOM(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Maximize(HWND client, HWND child) {
  if (!IsWindow(child) || GetParent(child) != client) return;
  for (HWND c : Children(client, Pick::All))
    if (c != child && IsZoomed(c)) ShowWindow(c, SW_RESTORE);
  ShowWindow(child, SW_MAXIMIZE);
  Activate(client, child);
  SyncMenuBar(client);
}

void Restore(HWND client, HWND child) {
  if (!IsWindow(child) || GetParent(child) != client) return;
  ShowWindow(child, SW_RESTORE);
  SyncMenuBar(client);
}

void RestoreMaximized(HWND client) {
  for (HWND c : Children(client, Pick::All))
    if (IsZoomed(c)) Restore(client, c);
}

void ArrangeIcons(HWND client) {
  RECT area = ClientArea(client);
  int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  int perRow = std::max(1, (area.right - area.left) / cx);
  std::vector<HWND> icons = Children(client, Pick::Icons);
  for (size_t k = 0; k < icons.size(); ++k) {
    int col = static_cast<int>(k) % perRow, row = static_cast<int>(k) / perRow;
    Place(icons[k], RECT{col * cx, area.bottom - (row + 1) * cy, (col + 1) * cx, area.bottom - row * cy});
  }
}

// Side by side (rows below each other with MDITILE_HORIZONTAL): as many
// columns as the square root of the count, the last column taking the rest;
// the topmost child at the top left.
BOOL Tile(HWND client, UINT flags) {
  RestoreMaximized(client);
  ArrangeIcons(client);
  std::vector<HWND> list = Children(client, Pick::Arranged, flags & MDITILE_SKIPDISABLED);
  if (list.empty()) return FALSE;
  int n = static_cast<int>(list.size());
  int rows = static_cast<int>(std::sqrt(static_cast<double>(n))), columns = n / rows;
  if (flags & MDITILE_HORIZONTAL) std::swap(rows, columns);
  RECT area = ArrangeArea(client);
  int width = (area.right - area.left) / columns, placed = 0;
  for (int c = 0; c < columns; ++c) {
    int inColumn = c == columns - 1 ? n - placed : rows;
    int height = (area.bottom - area.top) / inColumn;
    for (int r = 0; r < inColumn; ++r, ++placed) {
      int x = area.left + c * width, y = area.top + r * height;
      Place(list[static_cast<size_t>(placed)], RECT{x, y, x + width, y + height});
    }
  }
  return TRUE;
}

// The lowest child at the top left, each one above it a step further on.
BOOL Cascade(HWND client, UINT flags) {
  RestoreMaximized(client);
  ArrangeIcons(client);
  std::vector<HWND> list = Children(client, Pick::Arranged, flags & MDITILE_SKIPDISABLED);
  RECT area = ArrangeArea(client);
  int index = 0;
  for (auto it = list.rbegin(); it != list.rend(); ++it) Place(*it, CascadeSlot(area, index++));
  return !list.empty();
}

HWND Create(HWND client, const MDICREATESTRUCT* mcs) {
  if (!mcs) return nullptr;
  ClientState& s = StateOf(client);
  int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
  RECT slot = CascadeSlot(ArrangeArea(client), static_cast<int>(Children(client, Pick::Arranged).size()));
  if (x == CW_USEDEFAULT) x = slot.left, y = slot.top;
  if (cx == CW_USEDEFAULT) cx = slot.right - slot.left, cy = slot.bottom - slot.top;
  DWORD style = (mcs->style | WS_CHILD | WS_CLIPSIBLINGS) & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE | WS_POPUP);
  UINT id = s.firstChild + static_cast<UINT>(s.made.size());
  HWND child = CreateWindowEx(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), mcs->hOwner,
                              const_cast<MDICREATESTRUCT*>(mcs));
  if (!child) return nullptr;
  s.made.push_back(child);
  SetWindowPos(child, HWND_TOP(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!(mcs->style & WS_VISIBLE)) return child;
  HWND active = ActiveChild(client);
  bool maximize = (mcs->style & WS_MAXIMIZE) || (active && IsZoomed(active));
  ShowWindow(child, SW_SHOW);
  if (IsWindow(child)) maximize ? Maximize(client, child) : Activate(client, child);
  return IsWindow(child) ? child : nullptr;
}

HWND HandleOf(WPARAM w) { return reinterpret_cast<HWND>(w); }

LRESULT ClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams)) {
        StateOf(client).firstChild = ccs->idFirstChild;
        StateOf(client).windowMenu = ccs->hWindowMenu;
      }
      return 0;
    }
    case WM_NCDESTROY: Clients().erase(client); return 0;
    case WM_SIZE:
      for (HWND c : Children(client, Pick::All))
        if (IsZoomed(c)) Place(c, ClientArea(client));
      return 0;
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(Create(client, reinterpret_cast<MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY: Destroy(client, HandleOf(wParam)); return 0;
    case WM_MDIACTIVATE: Activate(client, HandleOf(wParam)); return 0;
    case WM_MDINEXT: Next(client, HandleOf(wParam), lParam != 0); return 0;
    case WM_MDIMAXIMIZE: Maximize(client, HandleOf(wParam)); return 0;
    case WM_MDIRESTORE: Restore(client, HandleOf(wParam)); return 0;
    case WM_MDITILE: return Tile(client, static_cast<UINT>(wParam));
    case WM_MDICASCADE: return Cascade(client, static_cast<UINT>(wParam));
    case WM_MDIICONARRANGE: ArrangeIcons(client); return 0;
    case WM_MDIGETACTIVE: {
      HWND active = ActiveChild(client);
      if (auto* maximized = reinterpret_cast<BOOL*>(lParam)) *maximized = active && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDISETMENU: {
      ClientState& s = StateOf(client);
      HWND frame = GetParent(client);
      HMENU old = GetMenu(frame);
      if (lParam) {
        SyncWindowList(client, false);  // the old window menu loses the list
        s.windowMenu = reinterpret_cast<HMENU>(lParam);
      }
      if (!wParam) {
        SyncWindowList(client);
        return reinterpret_cast<LRESULT>(old);
      }
      if (s.systemPopup && old && GetSubMenu(old, 0) == s.systemPopup) DeleteMenu(old, 0, MF_BYPOSITION);
      s.systemPopup = nullptr;
      SetMenu(frame, reinterpret_cast<HMENU>(wParam));
      SyncMenuBar(client);
      return reinterpret_cast<LRESULT>(old);
    }
    default: return DefWindowProc(client, message, wParam, lParam);
  }
}

}  // namespace

void RegisterMdiClientClass() {
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = ClientProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    wc.lpszClassName = kMdiClientClass;
    return RegisterClass(&wc);
  }();
  (void)registered;
}

LRESULT DefMDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND client = internal::IsLive(hwnd) ? hwnd->parent : nullptr;  // also while the child is being destroyed
  if (!IsMdiClient(client)) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_RESTORE: SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_MAXIMIZE: SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hwnd), 0); return 0;
        case SC_MINIMIZE:
          if (IsZoomed(hwnd)) Restore(client, hwnd);
          ShowWindow(hwnd, SW_MINIMIZE);
          ArrangeIcons(client);
          return 0;
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_NEXTWINDOW: Next(client, hwnd, false); return 0;
        default: return 0;
      }
    case WM_MOUSEACTIVATE:
      if (ActiveChild(client) != hwnd) Activate(client, hwnd);
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      ChildGone(client, hwnd);
      return 0;
    case WM_SETTEXT: {
      LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
      SyncWindowList(client);  // the list shows the new title
      return result;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

BOOL TranslateMDISysAccel(HWND client, MSG* msg) {
  if (!msg || !IsMdiClient(client) || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  HWND active = ActiveChild(client);
  if (!active || GetKeyState(VK_CONTROL) >= 0) return FALSE;
  if (msg->wParam == static_cast<WPARAM>(VK_F1 + 3)) {
    SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (msg->wParam == static_cast<WPARAM>(VK_F1 + 5)) {
    Next(client, active, GetKeyState(VK_SHIFT) < 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace platform
