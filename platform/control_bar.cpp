/*
 * Gives control bars their shared behaviour: creating the bar window in a frame, running idle
 * command updates for the bar's items, and tracking the item under the mouse to set tips on the
 * bar's Qt widget and the frame's status message.
 */
#include "control_bar.h"

#include <QWidget>

#include "frame_wnd.h"
#include "resource.h"
#include "win_app.h"
#include "window_internal.h"

namespace platform {

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CFrameWnd* CControlBar::GetDockingFrame() const {
  CWnd* parent = GetParent();
  return parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
}

BOOL CControlBar::CreateBar(LPCSTR className, DWORD style, CWnd* parentFrame, UINT id) {
  if (!parentFrame || !IsWindow(parentFrame->m_hWnd)) return FALSE;
  SetBarStyle(style);
  // CBRS bits are kept only as bar style and stripped from the window style; the window starts
  // with an empty rectangle.
  const DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD;
  RECT none{0, 0, 0, 0};
  return Create(className, "", windowStyle, none, parentFrame, id);
}

// The base bar has no items, so no point hits one.
int CControlBar::OnToolHitTest(POINT, TOOLINFO*) const { return -1; }

std::string CControlBar::ToolTipText(UINT id) {
  char text[512];
  if (LoadString(AfxGetResourceHandle(), id, text, sizeof text) <= 0) return {};
  std::string all = text;
  size_t newline = all.find('\n');
  // "Open\nOpen a file" gives "Open a file"; a string without a newline is the tip whole.
  return newline == std::string::npos ? all : all.substr(newline + 1);
}

std::string CControlBar::GetToolTip() const {
  return m_hWnd && m_hWnd->widget ? m_hWnd->widget->toolTip().toLatin1().toStdString() : std::string();
}

BOOL CControlBar::TipShowsWhenInactive() const {
  return m_hWnd && m_hWnd->widget && m_hWnd->widget->testAttribute(Qt::WA_AlwaysShowToolTips);
}

void CControlBar::TrackTip(POINT point) {
  TOOLINFO info;
  const int hit = OnToolHitTest(point, &info);
  // Work happens only when the hit item changes, so moving within one item resends nothing.
  if (hit == tipHit_) return;
  tipHit_ = hit;
  CFrameWnd* frame = GetDockingFrame();
  if ((m_dwStyle & CBRS_FLYBY) && frame)
    frame->SendMessage(WM_SETMESSAGESTRING, hit >= 0 ? static_cast<WPARAM>(hit) : AFX_IDS_IDLEMESSAGE);
  if (!(m_dwStyle & CBRS_TOOLTIPS) || !m_hWnd->widget) return;
  std::string text;
  if (hit >= 0)
    text = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK ? std::string(info.lpszText)
                                                                : ToolTipText(static_cast<UINT>(hit));
  // info is new each call, so TTF_ALWAYSTIP holds only when this hit test set it.
  m_hWnd->widget->setAttribute(Qt::WA_AlwaysShowToolTips, (info.uFlags & TTF_ALWAYSTIP) != 0);
  m_hWnd->widget->setToolTip(QString::fromLatin1(text.c_str()));
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_IDLEUPDATECMDUI) {
    // Only a visible bar belonging to a frame updates its items.
    if (CFrameWnd* frame = GetDockingFrame(); frame && IsWindowVisible()) OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
    return 0;
  }
  // Tips are not tracked while the left button is down.
  if (message == WM_MOUSEMOVE && (m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY)) && !(wParam & MK_LBUTTON))
    TrackTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace platform
