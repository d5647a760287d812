/*
 * Implements the view's frame lookup, command routing, painting and teardown. OnCmdMsg tries the
 * view's own handlers before the document's, and OnPaint brackets OnDraw with BeginPaint and
 * EndPaint so the update region is taken and cleared around the drawing.
 */
#include "view.h"

#include "document.h"
#include "frame_wnd.h"

namespace platform {

IMPLEMENT_DYNAMIC(CView, CWnd)

CFrameWnd* CView::GetParentFrame() const {
  for (HWND w = platform::GetParent(m_hWnd); w; w = platform::GetParent(w)) {
    CWnd* object = FromHandlePermanent(w);
    if (object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(object);
  }
  return nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  OnDraw(dc);
  EndPaint(m_hWnd, &ps);
}

void CView::OnDestroy() {
  for (HWND w = platform::GetParent(m_hWnd); w; w = platform::GetParent(w)) {
    CWnd* object = FromHandlePermanent(w);
    if (object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      auto* frame = static_cast<CFrameWnd*>(object);
      // Every frame ancestor is checked, not just the nearest, so any enclosing frame that had
      // this view active lets go of it.
      if (frame->GetActiveView() == this) frame->SetActiveView(nullptr);
    }
  }
  CWnd::OnDestroy();
}

}  // namespace platform
