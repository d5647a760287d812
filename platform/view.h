#pragma once
// CView: a child window of a frame that shows a document. It paints through
// OnDraw and routes commands to itself, then to its document.
#include "cwnd.h"

namespace platform {

class CDocument;
class CFrameWnd;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CDocument* m_pDocument = nullptr;  // not owned

  CDocument* GetDocument() const { return m_pDocument; }
  // The nearest frame among the window's ancestors.
  CFrameWnd* GetParentFrame() const;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  virtual void OnDraw(HDC) {}
  void OnPaint() override;
  // A destroyed view stops being its frame's active view.
  void OnDestroy() override;
};

}  // namespace platform
