// The MDI child frame of a document window and the two routines that make a
// Macintosh-style window by window kind: OpenToolWindow while a child frame
// is made, and NewTemplateWindow when the program wants a window of a kind
// for a document. The frame keeps its hosted window, passes activation to
// it and keeps the document zoom state current.
#pragma once

#include <cstdint>

#include "ShellServices.h"
#include "TOwlWindow.h"
#include "platform/mdi_child_wnd.h"

class TWindow;

// Window kinds.
inline constexpr int32_t kZNWindowKind = 1000, kPlainWindowKind = 1001, kClipboardWindowKind = 1502,
                         kHiddenZNWindowKind = 6662, kUntitledZNWindowKind = 6666;

class CChildFrame : public platform::CMDIChildWnd, public THostedWindowFrame {
  DECLARE_DYNCREATE(CChildFrame)

public:
  CChildFrame() = default;
  explicit CChildFrame(TShellDocument* document) : fDocument(document) {}

  TWindow* GetHostedWindow() const { return fHostedWindow; }
  void SetHostedWindow(TWindow* window) { fHostedWindow = window; }
  void ForgetHostedWindow() override { fHostedWindow = nullptr; }
  int32_t GetWindowKind() const { return fWindowKind; }
  void ActivateFrame(int nCmdShow = -1) override;

  // Makes the frame in the main frame's MDI client; when that fails the frame has deleted itself.
  bool CreateInClient(platform::CMDIFrameWnd* mainFrame);

protected:
  int OnCreate(platform::CREATESTRUCT* cs) override;
  // The frame's window is gone: the frame deletes itself.
  void PostNcDestroy() override { delete this; }
  void OnMDIActivate(platform::BOOL activate, platform::CWnd* activated, platform::CWnd* deactivated) override;
  void OnSize(platform::UINT type, int cx, int cy) override;
  void OnGetMinMaxInfo(platform::MINMAXINFO* info) override;
  void OnInitMenuPopup(platform::HMENU popup, platform::UINT index, platform::BOOL systemMenu) override;
  void OnMenuSelect(platform::UINT item, platform::UINT flags, platform::HMENU menu) override;

private:
  void UpdateZoomState();
  platform::HWND ParentFrameWindow() const;

  TWindow* fHostedWindow = nullptr;
  int32_t fWindowKind = kZNWindowKind;
  TShellDocument* fDocument = nullptr;
};

// The window of the pending kind (else of `kind`) for the document, hosted in
// `frame`; null for kinds no frame makes. A failure frees what was made.
TWindow* OpenToolWindow(int32_t kind, TShellDocument* document, CChildFrame* frame);
// A window of the kind for the document: kinds 1000, 1001 and 6662 in a new
// child frame, 1502 and 6666 in a hidden "Untitled" host; null for other kinds.
TWindow* NewTemplateWindow(int32_t kind, TShellDocument* document);
// Set by MDI activation when one child window replaces another.
bool MDIReplacement();
