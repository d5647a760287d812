// The host window of a TWindow: created hidden inside a child frame, it
// turns its close box into command 31, keeps the window within its size
// limits, copies its size into the window and draws the window.
#pragma once

#include "TOwlView.h"

class TWindow;

// The frame that holds a host window forgets it when the window goes.
class THostedWindowFrame {
public:
  virtual ~THostedWindowFrame() = default;
  virtual void ForgetHostedWindow() = 0;
};

class TOwlWindow : public TOwlView {
  DECLARE_DYNCREATE(TOwlWindow)

public:
  static constexpr int16_t kClassId = 337;
  static constexpr platform::DWORD kWindowStyle = 0x46000000;

  TOwlWindow() { fStyle = kWindowStyle; }
  TOwlWindow(platform::CWnd* parent, const char* title, LongPoint location, LongPoint size);

  int16_t GetClassId() const override { return kClassId; }
  bool IsMemberClass(int16_t id) const override { return id == kClassId || TOwlView::IsMemberClass(id); }
  const char* GetClassName() const override { return "TOwlWindow"; }
  // The hosted window (null until IWindow attached it).
  virtual TWindow* GetMacWindow() const;

protected:
  bool IsOwlWindow() const override { return true; }
  bool QueryEndSession() override;
  void OnClose() override;
  void OnGetMinMaxInfo(platform::MINMAXINFO* info) override;
  void OnSize(platform::UINT type, int cx, int cy) override;
  void OnDestroy() override;
  void OnDraw(platform::HDC dc) override;

public:
  // Tells the parent frame (when it keeps one) that its hosted window is gone.
  void ForgetInParentFrame();

private:
  // Resizes the window to `width` by `height` with the size sync off, then
  // places the first child at (0, top) with its own size.
  void ResizeHostedWindow(int32_t width, int32_t height, int top);
};

// Set while the video export records frames: the host windows keep their size.
void SetVideoRecording(bool on);
bool VideoRecording();
// Leaves the process-wide modes of the host windows: the recording freeze
// and the guard of a maximised resize in progress.
void ClearHostWindowModes();
