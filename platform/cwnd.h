#pragma once
// CWnd: a window object in the class-library manner. A CWnd made with Create
// or CreateEx receives its window's messages in WindowProc; what it does not
// handle goes to DefWindowProc (the class's own procedure when the window's
// class has one). PostNcDestroy runs after the window is gone (a window that
// owns its object deletes it there).
#include <string>

#include "gdi.h"
#include "message.h"
#include "window.h"

namespace platform {

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  HWND m_hWnd = nullptr;
  WNDPROC m_pfnSuper = nullptr;  // the procedure of the window's own class, if any

  HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
  // The CWnd of a window: its own object, or one made for it that lives as long as the window.
  static CWnd* FromHandle(HWND hwnd);
  // The window's own object only (null for windows made without one).
  static CWnd* FromHandlePermanent(HWND hwnd);

  // A null class gives the layer's default class (double clicks, arrow cursor, no background).
  BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                HWND parent, UINT id, void* param = nullptr);
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  virtual BOOL DestroyWindow();

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void PostNcDestroy() {}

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
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return platform::PostMessage(m_hWnd, message, wParam, lParam);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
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
};

}  // namespace platform
