/*
 * Exercises the platform's tool bars, status bar and docking in a real frame window, using bar and
 * string resources loaded from a test library. Each test gets a fresh frame from SetUp, builds
 * bars from resource 300 through MakeBar, sends mouse input and drains the queue with PumpBars,
 * and reads screen pixels with BarPixel once painting has finished. The resource handle must be
 * set before the frame and bars load anything. TearDown destroys the frame and pumps its last
 * messages before releasing that handle and the library.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cmd_ui.h"
#include "platform/frame_bars.h"
#include "platform/frame_wnd.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/status_bar.h"
#include "platform/tool_bar.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// These are the command numbers of the three buttons in resource 300.
constexpr UINT kFirst = 100, kSecond = 101, kThird = 102;

class BarFrame : public CFrameWnd {
 public:
  using CFrameWnd::HandleCommand;
  using CFrameWnd::HandleUpdate;
  std::vector<UINT> commands;
  // The low word of wParam is the command number. It is recorded before the base class routes it,
  // so tests see every command in the order it arrived.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CFrameWnd::OnCommand(wParam, lParam);
  }
};

// A tool bar whose tips show even while its frame is inactive.
class AlwaysTipBar : public CToolBar {
 public:
  int OnToolHitTest(POINT point, TOOLINFO* info) const override {
    int hit = CToolBar::OnToolHitTest(point, info);
    // Only the flag is added. The hit result from the base class is passed on unchanged.
    if (info) info->uFlags |= TTF_ALWAYSTIP;
    return hit;
  }
};

void PumpBars() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

COLORREF BarPixel(CWnd& w, int x, int y) {
  // UpdateWindow finishes any pending paint first, so the pixel shows the current state of the
  // button.
  w.UpdateWindow();
  HDC dc = w.GetDC();
  COLORREF c = GetPixel(dc, x, y);
  w.ReleaseDC(dc);
  return c;
}

RECT Rect(CWnd& w) {
  RECT r;
  w.GetWindowRect(&r);
  return r;
}

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib = LoadLibrary("kntestres");
    ASSERT_NE(lib, nullptr);
    // From here on LoadToolBar and the tip and status strings are read from this library.
    AfxSetResourceHandle(lib);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 400, 300, nullptr, 0));
    // Docking must be enabled on the frame before DockControlBar can place any bar.
    frame.EnableDocking(CBRS_ALIGN_ANY);
  }
  void TearDown() override {
    frame.DestroyWindow();
    PumpBars();
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
  }
  // A bar of resource 300 (buttons 100, separator, 101, 102) docking anywhere.
  void MakeBar(CToolBar& bar, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC) {
    // The bar is created with the given style before its buttons are loaded from resource 300.
    ASSERT_TRUE(bar.Create(&frame, style, id));
    ASSERT_TRUE(bar.LoadToolBar(300));
    bar.EnableDocking(CBRS_ALIGN_ANY);
  }
  HMODULE lib = nullptr;
  BarFrame frame;
};

TEST_F(BarsTest, AToolBarTakesItsButtonsAndPicturesFromItsResourceAndRefusesBadOnes) {
  CToolBar bar;
  MakeBar(bar, 1);
  ASSERT_EQ(bar.GetCount(), 4);
  EXPECT_EQ(bar.GetItemID(0), kFirst);
  EXPECT_EQ(bar.GetItemID(1), 0u);
  EXPECT_EQ(bar.GetButtonStyle(1) & TBBS_SEPARATOR, TBBS_SEPARATOR);
  EXPECT_EQ(bar.CommandToIndex(kThird), 3);
  // Buttons are the picture and 7 pixels each way; a separator is 8 wide.
  RECT r;
  bar.GetItemRect(0, &r);
  EXPECT_EQ(r, (RECT{2, 2, 13, 12}));
  bar.GetItemRect(2, &r);
  EXPECT_EQ(r, (RECT{21, 2, 32, 12}));
  // The last button spans 32 to 43 and the right margin adds 2, giving 45. The bottom at 12 plus 2
  // gives a height of 14.
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), (SIZE{45, 14}));
  // Pictures go in order: the second button shows the strip's second (black) one.
  EXPECT_EQ(BarPixel(bar, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(BarPixel(bar, 24, 5), RGB(0, 0, 0));
  EXPECT_EQ(BarPixel(bar, 35, 5), RGB(0, 255, 0));

  CToolBar shortStrip, noStrip, missing;
  ASSERT_TRUE(shortStrip.Create(&frame));
  ASSERT_TRUE(noStrip.Create(&frame));
  ASSERT_TRUE(missing.Create(&frame));
  // Resource 301 has too short a picture strip, 302 has none, 999 does not exist, and 303 to 306
  // are damaged. Each is refused, and a refused load leaves the bar with no buttons.
  EXPECT_FALSE(shortStrip.LoadToolBar(301));
  EXPECT_FALSE(noStrip.LoadToolBar(302));
  EXPECT_FALSE(missing.LoadToolBar(999));
  for (UINT damaged : {303u, 304u, 305u, 306u}) EXPECT_FALSE(missing.LoadToolBar(damaged)) << damaged;
  EXPECT_EQ(shortStrip.GetCount(), 0);
  EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(BarsTest, AClickReleasedOverAnEnabledButtonSendsItsCommandAndToggledCheckButtons) {
  CToolBar bar;
  MakeBar(bar, 1);
  // Presses at x, moves to toX and releases there, all on row 5, then delivers the messages.
  auto click = [&](int x, int toX) {
    InjectMouseInput(bar.m_hWnd, WM_LBUTTONDOWN, x, 5, MK_LBUTTON);
    InjectMouseInput(bar.m_hWnd, WM_MOUSEMOVE, toX, 5, MK_LBUTTON);
    InjectMouseInput(bar.m_hWnd, WM_LBUTTONUP, toX, 5, 0);
    PumpBars();
  };
  click(5, 6);
  EXPECT_EQ(frame.commands, std::vector<UINT>{kFirst});
  // Releasing over a different button sends nothing, and neither does a click on the disabled
  // button.
  click(5, 25);  // released over another button
  bar.SetButtonStyle(2, bar.GetButtonStyle(2) | TBBS_DISABLED);
  click(25, 25);
  EXPECT_EQ(frame.commands, std::vector<UINT>{kFirst});
  // A check box flips its checked state on each click and still sends its command each time.
  bar.SetButtonStyle(3, TBBS_CHECKBOX);
  click(35, 35);
  EXPECT_EQ(bar.GetButtonStyle(3) & TBBS_CHECKED, TBBS_CHECKED);
  click(35, 35);
  EXPECT_EQ(bar.GetButtonStyle(3) & TBBS_CHECKED, 0u);
  EXPECT_EQ(frame.commands, (std::vector<UINT>{kFirst, kThird, kThird}));
}

TEST_F(BarsTest, ADisabledButtonShowsItsPictureGreyedAndWrappedButtonsStartRows) {
  CToolBar bar;
  // A fixed-size bar keeps its wrapped rows instead of laying itself out again.
  MakeBar(bar, 1, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_FIXED);
  bar.SetButtonStyle(2, bar.GetButtonStyle(2) | TBBS_DISABLED);
  EXPECT_EQ(BarPixel(bar, 24, 5), GetSysColor(COLOR_BTNSHADOW));
  bar.SetButtonStyle(0, bar.GetButtonStyle(0) | TBBS_WRAPPED);
  RECT r;
  bar.GetItemRect(1, &r);
  // After the wrap, the separator starts the second row at v 12 and is 8 wide: 2 to 10.
  EXPECT_EQ(r, (RECT{2, 12, 10, 22}));
  // Row two runs 2 + 8 + 11 + 11 + 2 = 34 wide. Two rows of 10 plus margins give 24 high.
  EXPECT_EQ(bar.CalcFixedLayout(FALSE, FALSE), (SIZE{34, 24}));
  // A bar of dynamic size at a side shows one column.
  CToolBar column;
  MakeBar(column, 2);
  // The vertical layout is 2 + 11 + 2 = 15 wide and 2 + 10 + 8 + 10 + 10 + 2 = 42 high.
  EXPECT_EQ(column.CalcFixedLayout(FALSE, FALSE), (SIZE{15, 42}));
}

TEST_F(BarsTest, IdleUpdatesSetButtonsUpThroughTheFramesHandlers) {
  CToolBar bar;
  MakeBar(bar, 1);
  frame.HandleCommand(kFirst, [] {});
  frame.HandleUpdate(kSecond, [](CCmdUI* item) {
    item->Enable(FALSE);
  });
  frame.HandleUpdate(kThird, [](CCmdUI* item) {
    item->Enable(TRUE);
    item->SetCheck(1);
  });
  // TRUE asks for buttons with no handler to be disabled. kFirst has a command handler, so it
  // stays enabled.
  frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
  EXPECT_EQ(bar.GetButtonStyle(2) & TBBS_DISABLED, TBBS_DISABLED);
  EXPECT_EQ(bar.GetButtonStyle(3) & (TBBS_DISABLED | TBBS_CHECKED), TBBS_CHECKED);
  // Without disabling for want of a handler, nothing is greyed for it.
  bar.SetButtonStyle(0, TBBS_BUTTON);
  frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, FALSE);
  EXPECT_EQ(bar.GetButtonStyle(0) & TBBS_DISABLED, 0u);
}

TEST_F(BarsTest, TheItemUnderTheMouseGivesTheTipAndFlyByHelpGoesToTheStatusBar) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(&frame));
  UINT indicators[] = {ID_SEPARATOR};
  ASSERT_TRUE(status.SetIndicators(indicators, 1));
  CToolBar plain;
  AlwaysTipBar always;
  // The first bar shows tips and fly-by help in the status bar. The second shows tips only, so the
  // status text comes from the first bar.
  MakeBar(plain, 1, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
  MakeBar(always, 2, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS);
  EXPECT_EQ(CControlBar::ToolTipText(kFirst), "New");
  EXPECT_EQ(CControlBar::ToolTipText(kThird), "Prints");
  InjectMouseInput(plain.m_hWnd, WM_MOUSEMOVE, 5, 5, 0);
  PumpBars();
  EXPECT_EQ(plain.GetToolTip(), "New");
  EXPECT_FALSE(plain.TipShowsWhenInactive());
  EXPECT_EQ(status.GetPaneText(0), "Makes a new file");
  // Over the separator the tip is cleared, but the status pane keeps its last text.
  InjectMouseInput(plain.m_hWnd, WM_MOUSEMOVE, 16, 5, 0);  // over the separator: no idle message to show
  PumpBars();
  EXPECT_EQ(plain.GetToolTip(), "");
  EXPECT_EQ(status.GetPaneText(0), "Makes a new file");
  // Column 24 is the second button, kSecond, whose tip is "Open".
  InjectMouseInput(always.m_hWnd, WM_MOUSEMOVE, 24, 5, 0);
  PumpBars();
  EXPECT_EQ(always.GetToolTip(), "Open");
  EXPECT_TRUE(always.TipShowsWhenInactive());
}

TEST_F(BarsTest, TheStatusBarsPanesShareItsWidthAndTheFirstShowsTheWindowText) {
  CStatusBar status;
  ASSERT_TRUE(status.Create(&frame));
  UINT indicators[] = {ID_SEPARATOR, kThird};
  ASSERT_TRUE(status.SetIndicators(indicators, 2));
  PumpBars();
  RECT bar, first, second;
  status.GetClientRect(&bar);
  // The window rectangles are in screen coordinates, so this compares the bar's top with the
  // frame's own outer bottom edge.
  EXPECT_EQ(Rect(status).top, Rect(frame).bottom);
  EXPECT_EQ(bar.right, 400);
  status.GetItemRect(0, &first);
  status.GetItemRect(1, &second);
  EXPECT_EQ(second.right, bar.right - 2);  // the stretching pane takes what the other leaves
  EXPECT_EQ(second.left, first.right + 2);
  // The pane for kThird shows the string loaded for that command.
  EXPECT_EQ(status.GetPaneText(1), "Prints");
  UINT id, style;
  int width;
  status.GetPaneInfo(0, id, style, width);
  EXPECT_EQ(style, SBPS_STRETCH);
  status.SetWindowText("Ready to go");
  char text[64] = {};
  status.SendMessage(SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "Ready to go");
  // A very wide first pane pushes the other out of sight.
  status.SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 16384);
  status.GetItemRect(1, &second);
  EXPECT_GT(second.left, bar.right);
  // Disabled panes show no text.
  status.SetPaneStyle(1, SBPS_DISABLED);
  status.SendMessage(SB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "");
}

TEST_F(BarsTest, BarsDockInRowsBesideEachOtherAtTheSidesTheyAllowAndFloat) {
  CToolBar a, b, c, topOnly;
  MakeBar(a, 11);
  MakeBar(b, 12);
  MakeBar(c, 13);
  MakeBar(topOnly, 14);
  topOnly.EnableDocking(CBRS_ALIGN_TOP);
  ASSERT_TRUE(frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP));
  ASSERT_TRUE(frame.DockControlBar(&c, AFX_IDW_DOCKBAR_LEFT));
  // topOnly was limited to the top after MakeBar allowed any side, so a left dock is refused.
  EXPECT_FALSE(frame.DockControlBar(&topOnly, AFX_IDW_DOCKBAR_LEFT));
  PumpBars();
  RECT beside = Rect(a);
  // A rectangle overlapping a's own place asks for b to go into a's row, not into a new one.
  beside = RECT{beside.left + 1, beside.top + 1, beside.right + 1, beside.bottom + 1};
  ASSERT_TRUE(frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP, &beside));
  PumpBars();
  auto top = GetFrameBarRows(frame.m_hWnd, AFX_IDW_DOCKBAR_TOP);
  ASSERT_GE(top.size(), 2u);
  // The last top row holds a followed by b, in left-to-right order.
  EXPECT_EQ(top.back(), (std::vector<HWND>{a.m_hWnd, b.m_hWnd}));
  EXPECT_EQ(Rect(b).left, Rect(a).right);
  EXPECT_EQ(Rect(b).top, Rect(a).top);
  EXPECT_EQ(Rect(a).bottom, Rect(frame).top);  // the client area keeps its rectangle below the bars
  EXPECT_EQ(Rect(frame), (RECT{40, 50, 440, 350}));
  EXPECT_EQ(c.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
  EXPECT_EQ(Rect(c).right, Rect(frame).left);
  // A bar docked at a side takes the one-column width of 15 worked out above.
  EXPECT_EQ(Rect(c).right - Rect(c).left, 15);  // one column at a side
  frame.FloatControlBar(&c, POINT{500, 100});
  UINT side;
  int row, index;
  ASSERT_TRUE(GetFrameBarPlace(c.m_hWnd, &side, &row, &index));
  EXPECT_EQ(side, AFX_IDW_DOCKBAR_FLOAT);
  EXPECT_TRUE(c.IsFloating());
  // Floating c leaves the left side with no rows at all.
  EXPECT_TRUE(GetFrameBarRows(frame.m_hWnd, AFX_IDW_DOCKBAR_LEFT).empty());
}

TEST_F(BarsTest, TheDockStateSavedInTheProfileBringsTheLayoutBack) {
  const std::string path = std::string(PLATFORM_ARTEFACTS) + "/bars_profile.ini";
  // The old profile file is removed, so no entries from an earlier run reach LoadState.
  std::remove(path.c_str());
  SetProfileFile(path);
  CToolBar a, b, c, d;
  MakeBar(a, 11);
  MakeBar(b, 12);
  MakeBar(c, 13);
  MakeBar(d, 14);
  frame.DockControlBar(&a, AFX_IDW_DOCKBAR_TOP);
  frame.DockControlBar(&b, AFX_IDW_DOCKBAR_RIGHT);
  frame.DockControlBar(&c, AFX_IDW_DOCKBAR_TOP);
  // c stays docked but hidden, so the saved state records both its place and its visibility.
  frame.ShowControlBar(&c, FALSE, FALSE);
  frame.FloatControlBar(&d, POINT{600, 120});
  PumpBars();
  CDockState saved;
  frame.GetDockState(saved);
  frame.SaveBarState("General");
  // Everything moves, then the saved layout comes back.
  frame.DockControlBar(&a, AFX_IDW_DOCKBAR_BOTTOM);
  frame.DockControlBar(&b, AFX_IDW_DOCKBAR_TOP);
  frame.DockControlBar(&d, AFX_IDW_DOCKBAR_LEFT);
  frame.ShowControlBar(&c, TRUE, FALSE);
  frame.LoadBarState("General");
  PumpBars();
  CDockState restored;
  frame.GetDockState(restored);
  EXPECT_EQ(restored.m_arrBarInfo, saved.m_arrBarInfo);
  EXPECT_TRUE(d.IsFloating());
  EXPECT_EQ(Rect(d).left, 600);
  EXPECT_EQ(Rect(d).top, 120);
  EXPECT_FALSE(c.IsWindowVisible());
  EXPECT_EQ(b.GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
  // Entries with an unknown side or a negative place are left out.
  WriteProfileInt("General-Bar0", "DockBarID", 12345);
  WriteProfileInt("General-Bar1", "Row", -3);
  CDockState checked;
  checked.LoadState("General");
  EXPECT_EQ(checked.m_arrBarInfo.size(), saved.m_arrBarInfo.size() - 2);
  // The profile file is reset, so later tests do not write into this test's file.
  SetProfileFile("");
}

}  // namespace
