// The window that hosts one Macintosh-style view: clicks and characters
// become event objects handed to the view tree, activation, size and
// position changes are copied into the view, closing and destruction are
// passed on, and the window can take part in the clipboard-viewer chain.
// The view and its window point at each other; whichever goes first unlinks
// and frees the other.
#pragma once

#include <cstdint>
#include <string>

#include "GrafPort.h"
#include "LongRect.h"
#include "platform/view.h"

class TView;

// Messages of the clipboard-viewer chain and of ending a session.
inline constexpr platform::UINT WM_QUERYENDSESSION = 0x0011, WM_DRAWCLIPBOARD = 0x0308, WM_CHANGECBCHAIN = 0x030D;

class TOwlView : public platform::CView, public TPortWindowHost {
  DECLARE_DYNCREATE(TOwlView)

public:
  static constexpr int16_t kClassId = 339;
  // Child ids: a TOwlWindow's, and the base of the running count of other host windows.
  static constexpr platform::UINT kWindowChildId = 0xE900;
  static constexpr platform::DWORD kDefaultStyle = 0x56000000;

  TOwlView() = default;
  TOwlView(platform::CWnd* parent, const char* title, TView* view, LongPoint location, LongPoint size);
  ~TOwlView() override;

  virtual int16_t GetClassId() const { return kClassId; }
  virtual bool IsMemberClass(int16_t id) const { return id == kClassId; }
  // Creates the window as a child of the parent (a null one keeps the stored parent).
  virtual bool Create(platform::CWnd* parent);
  virtual TView* GetView() const { return fView; }
  virtual void SetView(TView* view) { fView = view; }
  virtual const platform::RECT& GetRectangle() const { return fRectangle; }
  virtual const char* GetClassName() const { return "TOwlView"; }
  virtual void ArrangeIcons() { SendMessage(platform::WM_MDIICONARRANGE); }
  virtual void SetRectangleFromMacRect(const ZN_CRect& rect);
  virtual void Cascade() { SendMessage(platform::WM_MDICASCADE); }
  virtual void Tile() { SendMessage(platform::WM_MDITILE); }

  void SetRectangle(const LongRect& rect) { fRectangle = {rect.left, rect.top, rect.right, rect.bottom}; }
  void SetParentWindow(platform::CWnd* parent) { fParent = parent; }
  int16_t GetActivationState() const { return fActivationState; }
  // Joins the clipboard-viewer chain behind `next` (the viewer before this one).
  void SetNextClipboardViewer(platform::HWND next) { fNextClipboardViewer = next; }
  platform::HWND GetNextClipboardViewer() const { return fNextClipboardViewer; }

  bool MoveSyncEnabled() const override { return fMoveSync != 0; }
  bool SizeSyncEnabled() const override { return fSizeSync != 0; }
  const TObject* HostedView() const override;

  // The running count of the child ids of host windows that are not TOwlWindows.
  static int32_t& ChildIdCounter();

  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

protected:
  // Whether the window is a TOwlWindow (its child id is always 0xE900).
  virtual bool IsOwlWindow() const { return false; }
  bool CreateWithClass(const char* className, platform::CWnd* parent, platform::UINT id);
  void OnDraw(platform::HDC dc) override;
  void PostNcDestroy() override { delete this; }
  int OnCreate(platform::CREATESTRUCT* cs) override;
  void OnDestroy() override;
  void OnSize(platform::UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
  void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
  void OnChar(platform::UINT character, platform::UINT repeat, platform::UINT flags) override;
  void OnActivate(platform::UINT state, platform::CWnd* other, platform::BOOL minimized) override;
  void OnMDIActivate(platform::BOOL activate, platform::CWnd* activated, platform::CWnd* deactivated) override;
  void OnClose() override;
  // The end-of-session question: whether the window may close.
  virtual bool QueryEndSession();

  platform::RECT fRectangle{0, 0, 0, 0};
  TView* fView = nullptr;  // owned
  platform::CWnd* fParent = nullptr;
  std::string fTitle;
  platform::DWORD fStyle = kDefaultStyle;
  int16_t fActivationState = 0;
  int16_t fSizeSync = 1;
  int16_t fMoveSync = 1;
  platform::HWND fNextClipboardViewer = nullptr;

private:
  // Hands a click to the view tree; a single click performs the command, a double click posts it.
  void MouseDown(platform::UINT flags, platform::POINT point, int16_t clicks);
  void ChangeClipboardChain(platform::HWND removed, platform::HWND next);
};
