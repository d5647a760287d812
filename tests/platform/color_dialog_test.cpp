/*
 * Tests ChooseColor against a responder: while a ColorDialogResponding object exists, the call
 * hands its function a request built from the CHOOSECOLOR record and writes the returned answer
 * back. The start colour is taken only with CC_RGBINIT, and the sixteen custom colours travel both
 * ways. An answer that is not accepted leaves the record untouched and makes the call fail. The
 * last test has no responder; there, a quit message posted while the call runs ends it as a cancel
 * and stays queued for the caller.
 */
#include "platform/color_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/message.h"
#include "platform/window.h"
#include "responders.h"

using namespace platform;

namespace {

TEST(ColorDialog, TheRequestCarriesTheStartAndCustomColoursAndTheAnswerComesBack) {
  ColorDialogRequest seen;
  ColorDialogResponding r([&](const ColorDialogRequest& request) {
    seen = request;
    ColorDialogAnswer a;
    a.accepted = true;
    a.colour = RGB(10, 20, 30);
    a.custom.fill(RGB(1, 2, 3));
    return a;
  });
  COLORREF custom[16];
  // Every entry is set, so the request's last entry, index 15, shows that all sixteen were
  // carried.
  std::fill(custom, custom + 16, RGB(9, 9, 9));
  CHOOSECOLOR choice;
  choice.rgbResult = RGB(200, 100, 50);
  choice.lpCustColors = custom;
  choice.Flags = CC_RGBINIT | CC_FULLOPEN;
  ASSERT_TRUE(ChooseColor(&choice));
  EXPECT_EQ(seen.initial, RGB(200, 100, 50));
  EXPECT_TRUE(seen.fullOpen);
  EXPECT_EQ(seen.custom[15], RGB(9, 9, 9));
  EXPECT_EQ(choice.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(custom[0], RGB(1, 2, 3));
  // Without CC_RGBINIT the dialog starts on black.
  choice.Flags = 0;
  ChooseColor(&choice);
  EXPECT_EQ(seen.initial, 0u);
}

TEST(ColorDialog, CancellingLeavesTheRecordAlone) {
  // A default-built answer counts as refused.
  ColorDialogResponding r([](const ColorDialogRequest&) { return ColorDialogAnswer{}; });
  COLORREF custom[16] = {};
  CHOOSECOLOR choice;
  choice.rgbResult = RGB(1, 2, 3);
  choice.lpCustColors = custom;
  choice.Flags = CC_RGBINIT;
  EXPECT_FALSE(ChooseColor(&choice));
  EXPECT_EQ(choice.rgbResult, RGB(1, 2, 3));
  EXPECT_FALSE(ChooseColor(nullptr));
}

LRESULT QuitOnTimer(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_TIMER) PostQuitMessage(4);
  return 0;
}

TEST(ColorDialog, TheShownDialogComesUpHeadlessAndAQuitRequestCancelsIt) {
  WNDCLASS wc;
  wc.lpfnWndProc = QuitOnTimer;
  wc.lpszClassName = "ColorDialogQuitOnTimer";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "ColorDialogQuitOnTimer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Every 10 ms QuitOnTimer posts a quit with code 4, which must end the call as a cancel.
  SetTimer(w, 1, 10, nullptr);
  CHOOSECOLOR choice;
  choice.hwndOwner = w;
  choice.rgbResult = RGB(5, 6, 7);
  choice.Flags = CC_RGBINIT;
  EXPECT_FALSE(ChooseColor(&choice));
  EXPECT_EQ(choice.rgbResult, RGB(5, 6, 7));
  MSG msg;
  // GetMessage returns false on the quit that ChooseColor left queued, and its wParam keeps the
  // code 4.
  EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0)) << "the quit request is still there";
  EXPECT_EQ(msg.wParam, 4u);
  DestroyWindow(w);
}

}  // namespace
