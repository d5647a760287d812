// The root of a Macintosh-style view tree: one top-level document or tool
// window, hosted by a TOwlWindow inside a child frame. It keeps the
// Macintosh-style state (activation, target view, size limits, its window
// list) and turns show, hide, move, resize and close into operations on its
// host window through its port.
#pragma once

#include <cstdint>
#include <string>

#include "ShellServices.h"
#include "TView.h"
#include "ZN_CRect.h"

class TWindow : public TView, public TShellWindow {
  ZN_CLASS_ID(TView, 336)

public:
  static constexpr int16_t kCloseCommand = 31;

  TWindow();
  ~TWindow() override;

  // Attaches the window to the port's host window, enters it in a window
  // list and takes the host's place, size, title and activation. A failure
  // frees the window and passes on.
  void IWindow(TShellDocument* document, TWindowPort* port, bool resizable, bool closable, bool flag);
  void SetDocument(TShellDocument* document);
  std::string GetTitle() const;
  void SetTitle(const std::string& title);
  void SetSizeLimits(ZN_CPoint minimum, ZN_CPoint maximum);
  void CloseWithDocument() override;
  void SelectWindow();

  TCommand* DoMenuCommand(int16_t command) override;
  void DoSetupMenus() override;
  void Activate(bool active) override;
  void Open() override;
  void Close() override;
  void Resize(int32_t width, int32_t height, bool invalidate) override;
  void SetLocation(int32_t h, int32_t v, bool invalidate) override;
  bool Focus() override;
  bool FocusOnSuperView() override { return false; }
  bool NeedsUpdate() override;
  void UpdateNow() override;
  bool HandleMouseDown(LongPoint point, TToolboxEvent* event, LongPoint hysteresis, TCommand*& command) override;
  TView* HandleCursor(LongPoint point, RgnHandle cursorRegion) override;
  TWindow* GetWindow() override { return this; }
  void Show(bool shown, bool redraw) override;
  bool IsShown() const override;

  virtual void DragWindow(LongPoint point);
  virtual void DrawSizeBox() {}
  virtual void CenterWindow(bool horizontal, bool vertical, bool dialog);
  virtual void StaggerWindow(int16_t /*hStep*/, int16_t /*vStep*/, int16_t& /*counter*/) {}
  virtual void SetTargetView(TView* view);
  virtual void EraseWindow();

  // What the application's window list asks.
  TObject* WindowObject() override { return this; }
  bool IsActive() const override { return fActive; }
  TShellDocument* GetDocument() const override { return fDocument; }
  bool SetCursorAt(int32_t h, int32_t v) override { return HandleCursor({h, v}, nullptr) != nullptr; }

  // The tick count of the last DragWindow.
  static int32_t LastDragTime();

  ZN_CRect fSizeLimits{0, 0, 0, 0};  // top-left: minimum (height, width); bottom-right: maximum
  TView* fTargetView = nullptr;
  bool fActive = false;
  bool fResizable = false;
  bool fClosable = false;

private:
  bool fInWindowList = false;

  void LeaveWindowList();
};
