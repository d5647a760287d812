/*
 * Core of the CWnd wrapper over the layer's windows. A CWnd attaches to a window either while it
 * is being created, through a per-thread pointer that CreateEx sets, or through SubclassWindow,
 * which swaps the window's procedure for RouteMessage. RouteMessage stores the message in current_
 * and calls WindowProc, whose OnWndMsg unpacks parameters into On* handlers; each base handler
 * calls Default, which replays current_ to the earlier procedure. Child notifications are first
 * reflected to the child's own CWnd as WM_REFLECT_BASE + message, and the parent's default runs
 * only when the child leaves them unhandled.
 */
#include "cwnd.h"

#include "cmd_ui.h"
#include "control_messages.h"
#include "cursor.h"
#include "window_internal.h"

namespace platform {
namespace {

// Set only for the duration of CreateEx's CreateWindowEx call and handed over through
// TakeWindowBeingCreated; being per thread, it can't reach a window created on another thread.
thread_local CWnd* beingCreated = nullptr;

LPCSTR DefaultClass() {
  // The class is registered on the first call only; later calls just answer its name.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "AfxWnd";
    return RegisterClass(&wc);
  }();
  (void)registered;
  return "AfxWnd";
}

POINT PointOf(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }
HWND HandleOf(uintptr_t v) { return reinterpret_cast<HWND>(v); }
UINT KeyRepeat(LPARAM lp) { return LOWORD(static_cast<uintptr_t>(lp)); }
UINT KeyFlags(LPARAM lp) { return HIWORD(static_cast<uintptr_t>(lp)); }

// Reflected messages take 0x400 numbers from WM_REFLECT_BASE, one for each ordinary message below
// 0x400.
bool IsReflected(UINT message) { return message >= WM_REFLECT_BASE && message < WM_REFLECT_BASE + 0x400; }

}  // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::~CWnd() {
  // A window still alive when its object goes away is destroyed with it.
  if (IsWindow(m_hWnd)) platform::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  // An attached object wins. Otherwise a plain CWnd is made once and kept in ownedObject, so
  // repeated calls answer the same wrapper; it is not attached, so RouteMessage never dispatches
  // to it.
  if (hwnd->object) return hwnd->object;
  if (!hwnd->ownedObject) {
    hwnd->ownedObject = new CWnd;
    hwnd->ownedObject->m_hWnd = hwnd;
  }
  return hwnd->ownedObject;
}

// Only an attached object, never a made-up wrapper.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return IsWindow(hwnd) ? hwnd->object : nullptr; }

CWnd* CWnd::TakeWindowBeingCreated() {
  CWnd* w = beingCreated;
  beingCreated = nullptr;
  return w;
}

void CWnd::SetWindowBeingCreated(CWnd* object) { beingCreated = object; }

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT id, void* param) {
  // A CWnd that already holds a window refuses to create another.
  if (m_hWnd) return FALSE;
  beingCreated = this;
  HWND hwnd = CreateWindowEx(exStyle, className ? className : DefaultClass(), windowName, style, x, y, width, height,
                             parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, param);
  // Cleared even when nothing took it, so a later creation on this thread cannot pick up this
  // object.
  beingCreated = nullptr;
  return hwnd != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  // The rectangle becomes position and size: {10,20,110,70} gives x 10, y 20, width 100, height
  // 50.
  return CreateEx(0, className, windowName, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, id);
}

BOOL CWnd::DestroyWindow() { return platform::DestroyWindow(m_hWnd); }

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Refused when this object already holds a window, the handle is dead, or another object is
  // attached.
  if (m_hWnd || !IsWindow(hwnd) || hwnd->object) return FALSE;
  m_hWnd = hwnd;
  // The earlier procedure is kept so DefWindowProc can chain to it.
  m_pfnSuper = hwnd->proc;
  hwnd->object = this;
  hwnd->proc = RouteMessage;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent && SubclassWindow(platform::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (!IsWindow(hwnd) || hwnd->object != this) return nullptr;
  // Undone in reverse, and only by the object that is attached.
  hwnd->proc = m_pfnSuper;
  hwnd->object = nullptr;
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
  return hwnd;
}

LRESULT CWnd::RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = hwnd->object;
  if (!object) return platform::DefWindowProc(hwnd, message, wParam, lParam);
  // Saved and restored around the call so a message sent from inside a handler doesn't leave
  // Default replaying the inner message for the outer one.
  Current saved = object->current_;
  object->current_ = Current{message, wParam, lParam};
  LRESULT result = object->WindowProc(message, wParam, lParam);
  object->current_ = saved;
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsReflected(message)) {
    reflectionUnhandled_ = true;  // nobody took the reflected notification
    return 0;
  }
  // Chains to the earlier procedure; when that is the plain default, the call below does the same
  // thing.
  if (m_pfnSuper && m_pfnSuper != platform::DefWindowProc)
    return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return platform::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Meaningful only while a message is being handled, since it replays what RouteMessage stored.
LRESULT CWnd::Default() { return DefWindowProc(current_.message, current_.wParam, current_.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  // The walk starts at the target window and climbs through its parents, including stop; the first
  // object that answers TRUE ends it.
  for (HWND w = msg->hwnd; IsWindow(w); w = platform::GetParent(w)) {
    CWnd* object = FromHandlePermanent(w);
    if (object && object->PreTranslateMessage(msg)) return TRUE;
    if (w == stop) break;
  }
  return FALSE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam) {
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    platform::SendMessage(child, message, wParam, lParam);
    // FromHandle makes wrappers for unattached children too, so the recursion reaches every depth.
    if (CWnd* object = FromHandle(child)) object->SendMessageToDescendants(message, wParam, lParam);
  }
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  bool saved = reflectionUnhandled_;
  // The flag is cleared before the send and its old value restored after, so a nested reflection
  // doesn't change the outer one's outcome.
  reflectionUnhandled_ = false;
  LRESULT answer = SendMessage(WM_REFLECT_BASE + message, wParam, lParam);
  // The child took the message unless its handling reached the reflected case in DefWindowProc,
  // which sets the flag.
  bool handled = !reflectionUnhandled_;
  reflectionUnhandled_ = saved;
  if (handled && result) *result = answer;
  return handled;
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
  CWnd* object = FromHandlePermanent(child);
  // Nothing to reflect to when the child has no attached object or is this window itself.
  if (!object || object == this) return FALSE;
  LRESULT ignored = 0;
  // Uses current_, so it must be called while the parent is handling that same message.
  return object->OnChildNotify(current_.message, current_.wParam, current_.lParam, result ? result : &ignored);
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  POINT pt = PointOf(lParam);
  switch (message) {
    case WM_CREATE: *result = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam)); return true;
    case WM_DESTROY: OnDestroy(); return true;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return true;
    case WM_MOVE: OnMove(pt.x, pt.y); return true;
    case WM_PAINT: OnPaint(); return true;
    case WM_ERASEBKGND: *result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam)); return true;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), pt); return true;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), pt); return true;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), pt); return true;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(static_cast<UINT>(wParam), pt); return true;
    case WM_RBUTTONDOWN: OnRButtonDown(static_cast<UINT>(wParam), pt); return true;
    case WM_RBUTTONUP: OnRButtonUp(static_cast<UINT>(wParam), pt); return true;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(static_cast<UINT>(wParam), pt); return true;
    case WM_MBUTTONDOWN: OnMButtonDown(static_cast<UINT>(wParam), pt); return true;
    case WM_MBUTTONUP: OnMButtonUp(static_cast<UINT>(wParam), pt); return true;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(static_cast<UINT>(wParam), pt); return true;
    case WM_MOUSEWHEEL:
      *result = OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), pt);
      return true;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), KeyRepeat(lParam), KeyFlags(lParam)); return true;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), KeyRepeat(lParam), KeyFlags(lParam)); return true;
    case WM_CHAR: OnChar(static_cast<UINT>(wParam), KeyRepeat(lParam), KeyFlags(lParam)); return true;
    case WM_TIMER: OnTimer(wParam); return true;
    case WM_SETFOCUS: OnSetFocus(FromHandle(HandleOf(wParam))); return true;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(HandleOf(wParam))); return true;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam), FromHandle(HandleOf(static_cast<uintptr_t>(lParam))), HIWORD(wParam) != 0);
      return true;
    case WM_SETCURSOR:
      *result = OnSetCursor(FromHandle(HandleOf(wParam)), LOWORD(lParam), HIWORD(lParam));
      return true;
    case WM_COMMAND:
      // A command nobody takes falls to the default procedure; one that is taken answers 1.
      if (!OnCommand(wParam, lParam)) return false;
      *result = 1;
      return true;
    case WM_NOTIFY: {
      LRESULT answer = 0;
      if (!OnNotify(wParam, lParam, &answer)) return false;
      *result = answer;
      return true;
    }
    case WM_HSCROLL:
      OnHScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(HandleOf(static_cast<uintptr_t>(lParam))));
      return true;
    case WM_VSCROLL:
      OnVScroll(LOWORD(wParam), HIWORD(wParam), FromHandle(HandleOf(static_cast<uintptr_t>(lParam))));
      return true;
    case WM_DRAWITEM:
      OnDrawItem(static_cast<int>(wParam), reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      *result = TRUE;
      return true;
    case WM_MEASUREITEM:
      OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
      *result = TRUE;
      return true;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      *result = reinterpret_cast<LRESULT>(
          OnCtlColor(reinterpret_cast<HDC>(wParam), FromHandle(HandleOf(static_cast<uintptr_t>(lParam))), message));
      return true;
    case WM_CLOSE: OnClose(); return true;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return true;
    case WM_INITMENU: OnInitMenu(reinterpret_cast<HMENU>(wParam)); return true;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam) != 0);
      return true;
    case WM_MENUSELECT: OnMenuSelect(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam)); return true;
    case WM_CONTEXTMENU: OnContextMenu(FromHandle(HandleOf(wParam)), pt); return true;
    case WM_MDIACTIVATE: {
      HWND activated = HandleOf(static_cast<uintptr_t>(lParam));
      // The first argument is true when this window is the one being activated.
      OnMDIActivate(activated == m_hWnd, FromHandle(activated), FromHandle(HandleOf(wParam)));
      return true;
    }
    default: return false;
  }
}

int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
void CWnd::OnRButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnMButtonDown(UINT, POINT) { Default(); }
void CWnd::OnMButtonUp(UINT, POINT) { Default(); }
void CWnd::OnMButtonDblClk(UINT, POINT) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, POINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(uintptr_t) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnClose() { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnInitMenu(HMENU) { Default(); }
void CWnd::OnInitMenuPopup(HMENU, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnContextMenu(CWnd*, POINT) { Default(); }
void CWnd::OnMDIActivate(BOOL, CWnd*, CWnd*) { Default(); }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  HWND control = HandleOf(static_cast<uintptr_t>(lParam));
  int code = HIWORD(wParam);
  if (control) {
    // A control's notification goes to the control's own CWnd first; if it is taken there, the
    // command handlers are not consulted.
    if (ReflectLastMsg(control)) return TRUE;
  } else {
    // No control in lParam: the command came from a menu or accelerator, and is routed as
    // CN_COMMAND.
    code = CN_COMMAND;
    CCmdUI probe;
    probe.m_nID = id;
    // The update handlers get the chance to clear m_bEnabled before the command runs.
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
    if (!probe.m_bEnabled) return TRUE;  // a disabled command is not run
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // hwndFrom names the child that sent the notice; a null lParam leaves the message unhandled.
  return header && ReflectLastMsg(header->hwndFrom, result);
}

void CWnd::OnHScroll(UINT, UINT, CWnd* scrollBar) {
  if (!scrollBar || !ReflectLastMsg(scrollBar->m_hWnd)) Default();
}

void CWnd::OnVScroll(UINT, UINT, CWnd* scrollBar) {
  if (!scrollBar || !ReflectLastMsg(scrollBar->m_hWnd)) Default();
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item) {
  // Menu items have no control window, so they go straight to the default.
  if (!item || item->CtlType == ODT_MENU || !ReflectLastMsg(item->hwndItem)) Default();
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* item) {
  // The record gives only the control's id, so the control is looked up among this window's
  // children by CtlID.
  HWND control = item && item->CtlType != ODT_MENU ? platform::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)) : nullptr;
  if (!control || !ReflectLastMsg(control)) Default();
}

HBRUSH CWnd::OnCtlColor(HDC, CWnd* control, UINT) {
  LRESULT brush = 0;
  // The child's answer to the reflected message is the brush.
  if (control && ReflectLastMsg(control->m_hWnd, &brush)) return reinterpret_cast<HBRUSH>(brush);
  return reinterpret_cast<HBRUSH>(Default());
}

}  // namespace platform
