#pragma once
// CFrameWnd: a top-level window with a menu, accelerators and an active view.
// Commands go to the active view (and its document), then to the frame, then
// to the application. When a popup of its menu opens, each item is offered to
// the update handlers of that route; with m_bAutoMenuEnable an item whose
// command nobody handles is disabled. Its control bars (its children that are
// CControlBar objects) dock to the sides it allows, float, show and hide, and
// their places are read and applied as a CDockState (kept in the profile).
#include <vector>

#include "cwnd.h"
#include "dock_state.h"

namespace platform {

class CView;
class CDocument;
class CControlBar;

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

  // The sides (CBRS_ALIGN_*) bars may dock to.
  void EnableDocking(DWORD dockStyle);
  // Docks a bar at a side it and the frame allow (0: the first of top, bottom,
  // left, right); with a screen rectangle, in the row it lies across (placed
  // by its position), else in a new row after the others.
  BOOL DockControlBar(CControlBar* bar, UINT dockBarId = 0, const RECT* rect = nullptr);
  // Floats a bar at a screen point.
  void FloatControlBar(CControlBar* bar, POINT point);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  // Sizes each bar to what it shows at its side.
  virtual void RecalcLayout(BOOL notify = TRUE);
  CControlBar* GetControlBar(UINT id) const;
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  void LoadBarState(LPCSTR profileName);
  void SaveBarState(LPCSTR profileName) const;
  // The bar that shows messages: the child with id AFX_IDW_STATUS_BAR.
  CWnd* GetMessageBar() const;

 protected:
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL systemMenu) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The bars that are children of the frame, topmost first (the order they were made, unless raised).
  std::vector<CControlBar*> ControlBars() const;

 private:
  // Docks a bar at a side and sizes it for that side.
  BOOL PlaceBar(CControlBar* bar, UINT side, int row, int index, BOOL newRow);
  CView* activeView_ = nullptr;
  DWORD dockSides_ = 0;
};

}  // namespace platform
