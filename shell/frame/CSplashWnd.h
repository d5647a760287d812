// The start-up picture: a bordered pop-up the size of bitmap 106 showing the
// bitmap and the program's version lines. It closes after 3000 ms or at the
// first key or mouse button press on any of the program's windows.
#pragma once

#include "platform/cwnd.h"

class CSplashWnd : public platform::CWnd {
public:
  static constexpr int kBitmap = 106;
  static constexpr unsigned kDisplayMilliseconds = 3000;
  static constexpr platform::DWORD kStyle = 0x90800000;  // WS_POPUP | WS_VISIBLE | WS_BORDER

  ~CSplashWnd() override;

  static void EnableSplashScreen(bool enable);
  static void ShowSplashScreen(platform::CWnd* parent);
  // Closes the splash on a key or button press; the message itself goes on.
  static void PreTranslateAppMessage(const platform::MSG* message);
  static void HideSplashScreen();
  static CSplashWnd* Current();

protected:
  bool Create(platform::CWnd* parent);
  int OnCreate(platform::CREATESTRUCT* cs) override;
  void OnPaint() override;
  void OnTimer(uintptr_t id) override;
  void PostNcDestroy() override { delete this; }
};

// The release lines the splash shows, centred under each other.
inline constexpr const char* kSplashVersionLines[] = {"Kinemora", "Version 4.0", "Release data of this build"};
