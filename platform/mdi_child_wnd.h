#pragma once
// CMDIChildWnd: a document window's frame inside the MDI client of a
// CMDIFrameWnd. It is made through the client (WM_MDICREATE), passes what it
// does not handle to DefMDIChildProc (closing asks the client to destroy it,
// so the next child is activated first) and is told of activation by
// OnMDIActivate.
#include "frame_wnd.h"
#include "mdi_client.h"

namespace platform {

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)

 public:
  // The rectangle that lets the client choose (the next cascade position and size).
  static const RECT rectDefault;

  // A null class gives the layer's child frame class. WS_VISIBLE shows and
  // activates the child at once (maximised while the active child is);
  // without it the child stays hidden until ActivateFrame.
  virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CMDIFrameWnd* parent);
  // The frame whose client holds this child.
  CMDIFrameWnd* GetMDIFrame() const;
  void MDIActivate();
  void MDIDestroy();
  void MDIMaximize();
  void MDIRestore();
  // Shows the child (maximised, for -1, when the active child is) and activates it.
  void ActivateFrame(int nCmdShow = -1) override;

 private:
  HWND Client() const;
};

}  // namespace platform
