#pragma once
// CFrameWnd: a top-level window with a menu, accelerators and an active view.
// Commands go to the active view (and its document), then to the frame, then
// to the application. When a popup of its menu opens, each item is offered to
// the update handlers of that route; with m_bAutoMenuEnable an item whose
// command nobody handles is disabled.
#include "cwnd.h"

namespace platform {

class CView;
class CDocument;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  ~CFrameWnd() override;

  BOOL m_bAutoMenuEnable = TRUE;
  HACCEL m_hAccelTable = nullptr;  // owned

  CView* GetActiveView() const { return activeView_; }
  void SetActiveView(CView* view);
  virtual CDocument* GetActiveDocument();
  // Loads the accelerator table of that name from the resource module, only
  // when the frame has none (forget the old one with DestroyAccelTable first).
  BOOL LoadAccelTable(LPCSTR name);
  void DestroyAccelTable();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // The route without the application: the active view (and its document), then the frame.
  virtual BOOL OnCmdMsgInFrame(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // Shows the frame (SW_SHOW for -1) and activates it.
  virtual void ActivateFrame(int nCmdShow = -1);
  // Translates the frame's accelerators for keys pressed in the frame or its children.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Sets up each item of a popup through the command route (CCmdUI).
  void UpdatePopupItems(HMENU popup);

 protected:
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu) override;

 private:
  CView* activeView_ = nullptr;
};

}  // namespace platform
