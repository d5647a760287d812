#include "cwnd.h"

#include "cursor.h"
#include "window_internal.h"

namespace platform {
namespace {

thread_local CWnd* beingCreated = nullptr;

LPCSTR DefaultClass() {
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

}  // namespace

CWnd::~CWnd() {
  if (IsWindow(m_hWnd)) platform::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  if (hwnd->object) return hwnd->object;
  if (!hwnd->ownedObject) {
    hwnd->ownedObject = new CWnd;
    hwnd->ownedObject->m_hWnd = hwnd;
  }
  return hwnd->ownedObject;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return IsWindow(hwnd) ? hwnd->object : nullptr; }

CWnd* CWnd::TakeWindowBeingCreated() {
  CWnd* w = beingCreated;
  beingCreated = nullptr;
  return w;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT id, void* param) {
  if (m_hWnd) return FALSE;
  beingCreated = this;
  HWND hwnd = CreateWindowEx(exStyle, className ? className : DefaultClass(), windowName, style, x, y, width, height,
                             parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, param);
  beingCreated = nullptr;
  return hwnd != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, id);
}

BOOL CWnd::DestroyWindow() { return platform::DestroyWindow(m_hWnd); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(message, wParam, lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper && m_pfnSuper != platform::DefWindowProc)
    return CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return platform::DefWindowProc(m_hWnd, message, wParam, lParam);
}

}  // namespace platform
