#pragma once
// CWinApp: the one application object. Its Run loop gives idle time while no
// message waits (OnIdle with a rising count; the first call updates the
// command user interface of the main window's bars with WM_IDLEUPDATECMDUI),
// and pumps messages, each first offered to PreTranslateMessage (the window
// objects from the message's window up to the main window, where a frame
// translates its accelerators). It ends every command route.
#include "cmd_target.h"
#include "message.h"

namespace platform {

class CWnd;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // The application is made once, before anything asks for it.
  CWinApp();
  ~CWinApp() override;

  CWnd* m_pMainWnd = nullptr;
  MSG m_msgCur;  // the message being pumped

  virtual BOOL InitInstance() { return TRUE; }
  // Answers the program's exit code (that of the quit request).
  virtual int ExitInstance();
  virtual int Run();
  // Takes and dispatches one message; false at the quit request.
  virtual BOOL PumpMessage();
  // True while more idle work is wanted.
  virtual BOOL OnIdle(long count);
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Whether the program may quit; the class library has no documents to ask.
  virtual BOOL SaveAllModified() { return TRUE; }
  // The Exit command: closes the main window.
  void OnAppExit();

 private:
  int exitCode_ = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The module that frames and dialogs load their resources from (null: the program's own).
HMODULE AfxGetResourceHandle();
void AfxSetResourceHandle(HMODULE module);

}  // namespace platform
