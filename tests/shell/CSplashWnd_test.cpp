/*
 * Tests the splash window against the resources of the kndll2 library. SetUp loads the library and
 * makes it the resource handle. TearDown hides any splash, switches splashes off and frees the
 * library, so each test starts with none. The splash appears only when enabled, and a second
 * request to show it makes no second window. Through PreTranslateAppMessage, a mouse move leaves
 * it up and a key press closes it.
 */
#include <gtest/gtest.h>

#include "CSplashWnd.h"
#include "ShellDoubles.h"
#include "platform/module.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

class SplashTest : public ::testing::Test {
protected:
  void SetUp() override {
    library = LoadLibrary("kndll2");
    ASSERT_NE(library, nullptr);
    AfxSetResourceHandle(library);
  }
  void TearDown() override {
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(false);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(library);
  }
  HMODULE library = nullptr;
};

TEST_F(SplashTest, NoSplashWhenSwitchedOff) {
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen(nullptr);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST_F(SplashTest, ShowsBitmap106UntilAKeyOrAButtonPress) {
  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(nullptr);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  RECT client;
  splash->GetClientRect(&client);
  EXPECT_EQ(client.right, 220);
  EXPECT_EQ(client.bottom, 64);
  // The picture is drawn: the band at the bottom is dark grey.
  HDC dc = GetDC(splash->m_hWnd);
  // Point (5, 60) lies in the bottom band of the 64-pixel-high client area.
  EXPECT_EQ(GetPixel(dc, 5, 60), RGB(60, 60, 60));
  ReleaseDC(splash->m_hWnd, dc);
  // Shown once: a second request makes no second window.
  CSplashWnd::ShowSplashScreen(nullptr);
  EXPECT_EQ(CSplashWnd::Current(), splash);

  MSG move{};
  move.message = WM_MOUSEMOVE;
  CSplashWnd::PreTranslateAppMessage(&move);
  EXPECT_NE(CSplashWnd::Current(), nullptr);
  MSG key{};
  key.message = WM_KEYDOWN;
  CSplashWnd::PreTranslateAppMessage(&key);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

}  // namespace
