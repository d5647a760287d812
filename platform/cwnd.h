#pragma once
// CWnd: a window object in the class-library manner. A CWnd made with Create
// or CreateEx, or attached with SubclassWindow, receives its window's messages
// in WindowProc, which decodes the common ones and calls the typed handlers
// below; each handler's own version passes the message on with Default() (to
// the procedure of the window's class, else DefWindowProc). Commands go to
// OnCmdMsg (CCmdTarget); a control's notifications are first offered to the
// control's own object (OnChildNotify). PostNcDestroy runs after the window
// is gone (a window that owns its object deletes it there).
#include <string>

#include "cmd_target.h"
#include "gdi.h"
#include "message.h"
#include "window.h"

namespace platform {

class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  WNDPROC m_pfnSuper = nullptr;  // the procedure of the window's own class, if any

  // The window of the object; call it on an object, never through a null pointer.
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The CWnd of a window: its own object, or one made for it that lives as long as the window.
  static CWnd* FromHandle(HWND hwnd);
  // The window's own object only (null for windows made without one).
  static CWnd* FromHandlePermanent(HWND hwnd);

  // A null class gives the layer's default class (double clicks, arrow cursor, no background).
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                HWND parent, UINT id, void* param = nullptr);
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual BOOL DestroyWindow();
  // Makes this object the window's own: its messages come to WindowProc first,
  // and what it passes on goes to the procedure the window had. Fails when the
  // window already has an object or this object has a window.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window back its procedure and answers it.
  HWND UnsubclassWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Passes the message being handled on to the default procedure.
  LRESULT Default();
  virtual void PostNcDestroy() {}
  // Offered each message before it is dispatched (by CWinApp's loop, from
  // the message's window up to the main window); true keeps it from dispatch.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // A control's notification (WM_COMMAND, WM_NOTIFY, scroll, owner drawing,
  // WM_CTLCOLOR*) offered to the control's object before its parent handles
  // it; true when handled, with the answer in *result. The own version offers
  // it to this window as WM_REFLECT_BASE + message, which counts as handled
  // unless it reaches Default().
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // The procedure of windows that have an object: routes to its WindowProc.
  static LRESULT RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Offers the message to the targets from msg->hwnd up to `stop`; true when one took it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  BOOL ShowWindow(int command) { return platform::ShowWindow(m_hWnd, command); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return platform::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL MoveWindow(const RECT& r, BOOL repaint = TRUE) {
    return MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    return platform::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
  }
  void GetClientRect(RECT* r) const { platform::GetClientRect(m_hWnd, r); }
  void GetWindowRect(RECT* r) const { platform::GetWindowRect(m_hWnd, r); }
  void ClientToScreen(POINT* p) const { platform::ClientToScreen(m_hWnd, p); }
  void ScreenToClient(POINT* p) const { platform::ScreenToClient(m_hWnd, p); }
  void Invalidate(BOOL erase = TRUE) { platform::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* r, BOOL erase = TRUE) { platform::InvalidateRect(m_hWnd, r, erase); }
  void InvalidateRgn(HRGN r, BOOL erase = TRUE) { platform::InvalidateRgn(m_hWnd, r, erase); }
  void ValidateRect(const RECT* r) { platform::ValidateRect(m_hWnd, r); }
  void UpdateWindow() { platform::UpdateWindow(m_hWnd); }
  HDC GetDC() { return platform::GetDC(m_hWnd); }
  int ReleaseDC(HDC hdc) { return platform::ReleaseDC(m_hWnd, hdc); }
  uintptr_t SetTimer(uintptr_t id, UINT elapse, TIMERPROC proc = nullptr) {
    return platform::SetTimer(m_hWnd, id, elapse, proc);
  }
  BOOL KillTimer(uintptr_t id) { return platform::KillTimer(m_hWnd, id); }
  CWnd* SetCapture() { return FromHandle(platform::SetCapture(m_hWnd)); }
  CWnd* SetFocus() { return FromHandle(platform::SetFocus(m_hWnd)); }
  CWnd* SetActiveWindow() { return FromHandle(platform::SetActiveWindow(m_hWnd)); }
  CWnd* GetParent() const { return FromHandle(platform::GetParent(m_hWnd)); }
  CWnd* GetDlgItem(int id) const { return FromHandle(platform::GetDlgItem(m_hWnd, id)); }
  int GetDlgCtrlID() const { return platform::GetDlgCtrlID(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(GetWindowLongPtr(m_hWnd, GWL_STYLE)); }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return platform::PostMessage(m_hWnd, message, wParam, lParam);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return platform::SendMessage(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(LPCSTR text) { platform::SetWindowText(m_hWnd, text); }
  std::string GetWindowText() const { return GetWindowTextString(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return platform::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowVisible() const { return platform::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return platform::IsWindowEnabled(m_hWnd); }

  static CWnd* GetCapture() { return FromHandle(platform::GetCapture()); }
  static CWnd* GetFocus() { return FromHandle(platform::GetFocus()); }
  static CWnd* GetActiveWindow() { return FromHandle(platform::GetActiveWindow()); }

  // The object whose window CreateEx is making (taken by the window's creation).
  static CWnd* TakeWindowBeingCreated();
  // Names the object that the next window made becomes the own object of
  // (for windows made by another window's procedure, as MDI children are).
  static void SetWindowBeingCreated(CWnd* object);

 protected:
  // Typed handlers, called by WindowProc with the message's arguments unpacked.
  // Each own version passes the message on with Default(); those of control
  // notifications first offer it to the control's object.
  virtual int OnCreate(CREATESTRUCT* cs);
  virtual void OnDestroy();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMove(int x, int y);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(HDC dc);
  virtual void OnMouseMove(UINT flags, POINT point);
  virtual void OnLButtonDown(UINT flags, POINT point);
  virtual void OnLButtonUp(UINT flags, POINT point);
  virtual void OnLButtonDblClk(UINT flags, POINT point);
  virtual void OnRButtonDown(UINT flags, POINT point);
  virtual void OnRButtonUp(UINT flags, POINT point);
  virtual void OnRButtonDblClk(UINT flags, POINT point);
  virtual void OnMButtonDown(UINT flags, POINT point);
  virtual void OnMButtonUp(UINT flags, POINT point);
  virtual void OnMButtonDblClk(UINT flags, POINT point);
  virtual BOOL OnMouseWheel(UINT flags, short delta, POINT screenPoint);
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnChar(UINT character, UINT repeat, UINT flags);
  virtual void OnTimer(uintptr_t id);
  virtual void OnSetFocus(CWnd* oldFocus);
  virtual void OnKillFocus(CWnd* newFocus);
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
  virtual BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  // A menu, accelerator or control command: offered to the control's object,
  // then routed through OnCmdMsg (a menu or accelerator command whose update
  // handler disables it is not run). False lets the default procedure have it.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnHScroll(UINT code, UINT position, CWnd* scrollBar);
  virtual void OnVScroll(UINT code, UINT position, CWnd* scrollBar);
  virtual void OnDrawItem(int id, DRAWITEMSTRUCT* item);
  virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
  virtual HBRUSH OnCtlColor(HDC dc, CWnd* control, UINT message);
  virtual void OnClose();
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnInitMenu(HMENU menu);
  virtual void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu);
  virtual void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  virtual void OnContextMenu(CWnd* window, POINT screenPoint);
  // WM_MDIACTIVATE at an MDI child: whether this window is the one activated.
  virtual void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);

  // Offers the message being handled to the object of `child`; true when it took it.
  BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 private:
  // Decodes a message for the typed handlers; false for messages it does not know.
  bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  struct Current {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  Current current_;
  bool reflectionUnhandled_ = false;
};

}  // namespace platform
