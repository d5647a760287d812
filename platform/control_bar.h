#pragma once
// CControlBar: a bar along a side of a frame (a tool bar or the status bar).
// It keeps the bar style (CBRS_*) apart from the window style, the sides it
// may dock to, registers itself with its frame, sets its items up through the
// frame's command route on WM_IDLEUPDATECMDUI and, with CBRS_TOOLTIPS, gives
// its widget the tip of the item under the mouse, which the desktop shows as
// it hovers there (while the frame is active, or always when the hit test's
// record says TTF_ALWAYSTIP); with CBRS_FLYBY it hands the
// item's command to the frame for the status bar's message (WM_SETMESSAGESTRING).
#include <string>

#include "cwnd.h"

namespace platform {

class CFrameWnd;

inline constexpr DWORD CBRS_FLOATING = 0x0001, CBRS_SIZE_FIXED = 0x0002, CBRS_SIZE_DYNAMIC = 0x0004,
                       CBRS_HIDE_INPLACE = 0x0008, CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020,
                       CBRS_FLOAT_MULTI = 0x0040, CBRS_BORDER_3D = 0x0080, CBRS_BORDER_LEFT = 0x0100,
                       CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
                       CBRS_BORDER_ANY = 0x0F00, CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000,
                       CBRS_ALIGN_RIGHT = 0x4000, CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000,
                       CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM,
                       CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT, CBRS_ALL = 0x0040FFFF,
                       CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                       CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                       CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                       CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800, AFX_IDS_IDLEMESSAGE = 0xE001;

// The record a bar's tool hit test fills for the tip it shows.
struct TOOLINFO {
  UINT cbSize = sizeof(TOOLINFO);
  UINT uFlags = 0;
  HWND hwnd = nullptr;
  uintptr_t uId = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;
  LPARAM lParam = 0;
};
inline constexpr UINT TTF_IDISHWND = 0x0001, TTF_NOTBUTTON = 0x80000000u, TTF_ALWAYSTIP = 0x40000000u;
inline LPSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(-1);

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  DWORD m_dwStyle = 0;      // the bar style: CBRS_* bits
  DWORD m_dwDockStyle = 0;  // the sides it may dock to: CBRS_ALIGN_* bits

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }
  void EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }
  BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
  // The frame the bar belongs to (its parent), or null.
  CFrameWnd* GetDockingFrame() const;
  // The bar's size: along the whole side when stretched, else what its items need.
  virtual SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) = 0;
  // Sets each item up through the frame's command route.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
  // The command of the item at point (client coordinates), -1 for none, with
  // the tip's record filled when one is given.
  virtual int OnToolHitTest(POINT point, TOOLINFO* info) const;
  // The tip of a command: the part after '\n' of its string, else all of it.
  static std::string ToolTipText(UINT id);
  // The tip of the item the mouse is over ("" when none), and whether it shows while the frame is inactive.
  std::string GetToolTip() const;
  BOOL TipShowsWhenInactive() const;

 protected:
  // Creates the bar window of that class in the frame (style: WS_* and CBRS_* bits).
  BOOL CreateBar(LPCSTR className, DWORD style, CWnd* parentFrame, UINT id);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void TrackTip(POINT point);
  int tipHit_ = -1;
};

}  // namespace platform
