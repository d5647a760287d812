// The window classes between TWindow and the document and tool windows:
// the palette window (creatable by its code "pltt"), the window that makes
// its target view the application's target on every activation, the window
// that installs its own menu bar when activated, and the document and tool
// window class, which becomes active when shown and keeps the target chain
// linked when its target view changes.
#pragma once

#include "TFourCC.h"
#include "TWindow.h"

class TPaletteWindow : public TWindow {
  ZN_CLASS_ID(TWindow, 393)

public:
  static constexpr uint32_t kCode = FourCC("pltt");
  // Registers the class under "pltt" with the class registry.
  static void Register();
};

class TRetargetingWindow : public TPaletteWindow {
  ZN_CLASS_ID(TPaletteWindow, 395)

public:
  void Activate(bool active) override;
  // The location is not taken from the host window.
  void DragWindow(LongPoint /*point*/) override {}
};

// The window whose document's own menu bar the world window installs when it
// is activated (the world window overrides InstallMenuBar).
class TMenuBarWindow : public TRetargetingWindow {
  ZN_CLASS_ID(TRetargetingWindow, 448)

public:
  void Activate(bool active) override;
  virtual void InstallMenuBar() {}
};

class TZNWindow : public TMenuBarWindow {
  ZN_CLASS_ID(TMenuBarWindow, 449)

public:
  // The window module's start-up step: its process-wide modal-window state cleared.
  static void StartModule();

  void Show(bool shown, bool redraw) override;
  void SetTargetView(TView* view) override;
};
