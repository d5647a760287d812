// The main frame's status bar and tool bars: creation, docking, the command
// bookkeeping the buttons show, the layout kept in the profile and the status
// pane while a menu is open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "CMainFrame.h"
#include "GetResource.h"
#include "TColumnToolBar.h"
#include "platform/frame_bars.h"
#include "platform/menu.h"
#include "platform/module.h"
#include "platform/profile.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// Takes every message queued for the thread and dispatches it, so that creation, layout and close
// work finish before the checks read window state. TearDown also calls it before the libraries are
// freed.
void PumpFrame() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Gives the window's rectangle in screen coordinates, so the edges of a bar, the status bar and
// the frame can be compared directly.
RECT ScreenRect(CWnd& w) {
  RECT r;
  w.GetWindowRect(&r);
  return r;
}

// Walks the rows of bars docked on one side of the frame and returns the whole row that holds the
// bar, in the order GetFrameBarRows gives. It returns an empty vector when the bar is not docked
// on that side.
std::vector<HWND> RowOf(HWND frame, UINT side, HWND bar) {
  for (const std::vector<HWND>& row : GetFrameBarRows(frame, side))
    for (HWND w : row)
      if (w == bar) return row;
  return {};
}

// Loads the two resource libraries that the frame draws its bars and texts from, and points the
// profile at a new file, so each test starts with no saved layout.
class MainFrameBarsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both libraries must load before any frame is made. The ASSERTs end SetUp if either one is
    // missing.
    dll2 = LoadLibrary("kndll2");
    err = LoadLibrary("knerr");
    ASSERT_NE(dll2, nullptr);
    ASSERT_NE(err, nullptr);
    AfxSetResourceHandle(dll2);
    SetResourceLibrary2(dll2);
    SetResourceLibrary3(err);
    // One file per process: the suite runs in several shards at once.
    profile = ::testing::TempDir() + "main_frame_bars_" + std::to_string(::getpid()) + ".ini";
    // Deleting a file left behind by an earlier run under the same process id means the frame
    // never reads a stale layout. Removing a file that does not exist only fails quietly.
    std::remove(profile.c_str());
    SetProfileFile(profile);
  }
  void TearDown() override {
    // Queued messages are handled first. The profile and resource handles are then reset and the
    // libraries freed, which undoes SetUp in reverse order.
    PumpFrame();
    SetProfileFile("");
    SetResourceLibrary2(nullptr);
    SetResourceLibrary3(nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLibrary(err);
    FreeLibrary(dll2);
  }
  // A frame made at a given size, as on a screen of that size.
  static bool Make(CMainFrame& frame, int width, int height) {
    // The size goes straight to CreateEx at origin 0,0. The frame reports SmallScreen true for
    // 640x480 and false for 1024x768, as the next two tests check.
    return frame.CreateEx(0, nullptr, "kn", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr, 0);
  }
  HMODULE dll2 = nullptr, err = nullptr;
  std::string profile;
};

TEST_F(MainFrameBarsTest, TheBarsAreMadeTitledAndDockedAsOnAFirstStart) {
  CMainFrame frame;
  ASSERT_TRUE(Make(frame, 1024, 768));
  PumpFrame();
  EXPECT_FALSE(frame.SmallScreen());
  // titles and ids are parallel arrays, indexed in the order ToolBars returns the bars. The loop
  // reads one entry from each array per bar, so it expects no more than nine bars.
  const char* titles[] = {"Standard", "Body", "Cnstr", "Joint", "Simple", "Point", "Edit", "Run Control", "Join/Split"};
  const UINT ids[] = {59392, 59394, 59398, 59397, 59401, 59396, 59399, 59400, 59395};
  auto bars = frame.ToolBars();
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i]->GetWindowText(), titles[i]);
    EXPECT_EQ(static_cast<UINT>(bars[i]->GetDlgCtrlID()), ids[i]);
  }
  // There are nine flags, and on a first start only the fifth is false.
  EXPECT_EQ(frame.GetBarVisibility(), (BarVisibility{true, true, true, true, false, true, true, true, true}));
  EXPECT_EQ(frame.StatusBar().GetDlgCtrlID(), 59393);
  EXPECT_TRUE(frame.StatusBar().IsWindowVisible());
  CToolBar& standard = *bars[0];
  CToolBar& body = *bars[1];
  // The standard bar holds ten buttons, and index 9 carries the id that is checked.
  ASSERT_EQ(standard.GetCount(), 10);
  EXPECT_EQ(standard.GetItemID(9), 57670u);
  // The column bars show two buttons a row.
  ASSERT_EQ(body.GetCount(), 6);
  // Button 1 wraps and button 2 does not, so Body's six buttons fall into rows of two.
  EXPECT_EQ(body.GetButtonStyle(1) & TBBS_WRAPPED, TBBS_WRAPPED);
  EXPECT_EQ(body.GetButtonStyle(2) & TBBS_WRAPPED, 0u);
  // Standard, Edit and Run Control share the top row; Body, Join/Split, Point, Joint and Cnstr the left column.
  EXPECT_EQ(RowOf(frame.m_hWnd, AFX_IDW_DOCKBAR_TOP, standard.m_hWnd),
            (std::vector<HWND>{standard.m_hWnd, bars[6]->m_hWnd, bars[7]->m_hWnd}));
  EXPECT_EQ(RowOf(frame.m_hWnd, AFX_IDW_DOCKBAR_LEFT, body.m_hWnd),
            (std::vector<HWND>{body.m_hWnd, bars[8]->m_hWnd, bars[5]->m_hWnd, bars[3]->m_hWnd, bars[2]->m_hWnd}));
  // Checks the standard bar's bottom edge against the frame's top edge, and the status bar's top
  // edge against the frame's bottom edge, all in screen coordinates.
  EXPECT_EQ(ScreenRect(standard).bottom, ScreenRect(frame).top);
  EXPECT_EQ(ScreenRect(frame.StatusBar()).top, ScreenRect(frame).bottom);
  // The first button's picture (a white page) shows in the bar.
  RECT first;
  standard.GetItemRect(0, &first);
  // UpdateWindow paints the bar before GetPixel samples a point 8 pixels inside the first button's
  // rectangle.
  HDC dc = standard.GetDC();
  standard.UpdateWindow();
  EXPECT_EQ(GetPixel(dc, first.left + 8, first.top + 8), RGB(255, 255, 255));
  standard.ReleaseDC(dc);
  frame.DestroyWindow();
}

TEST_F(MainFrameBarsTest, OnASmallScreenJoinSplitDocksRightAndCnstrBesideBody) {
  CMainFrame frame;
  ASSERT_TRUE(Make(frame, 640, 480));
  PumpFrame();
  EXPECT_TRUE(frame.SmallScreen());
  auto bars = frame.ToolBars();
  // On the small frame the Join/Split bar is aligned to the right, and the left column holds only
  // Body and Cnstr.
  EXPECT_EQ(bars[8]->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
  EXPECT_EQ(RowOf(frame.m_hWnd, AFX_IDW_DOCKBAR_LEFT, bars[1]->m_hWnd),
            (std::vector<HWND>{bars[1]->m_hWnd, bars[2]->m_hWnd}));
  frame.DestroyWindow();
}

TEST_F(MainFrameBarsTest, DisabledCommandsStayGreyAcrossUpdatesAndOnlyNewOpenAndAboutWorkWithoutADocument) {
  CMainFrame frame;
  ASSERT_TRUE(Make(frame, 1024, 768));
  CToolBar& standard = *frame.ToolBars()[0];
  CToolBar& run = *frame.ToolBars()[7];
  CToolBar& body = *frame.ToolBars()[1];
  // A button counts as grey when the TBBS_DISABLED bit is set in the style of the button that
  // CommandToIndex finds for the command.
  auto grey = [](CToolBar& bar, UINT id) { return (bar.GetButtonStyle(bar.CommandToIndex(id)) & TBBS_DISABLED) != 0; };
  // WM_IDLEUPDATECMDUI with TRUE runs the update pass on each child bar. With no document open,
  // ids 10 and 20 stay enabled while 30 and 1031 grey.
  frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_FALSE(grey(standard, 10));
  EXPECT_FALSE(grey(standard, 20));
  EXPECT_TRUE(grey(standard, 30));
  EXPECT_TRUE(grey(run, 1031));
  // A disabled command's button greys at once and stays grey through update passes.
  CMainFrame::EnableBarButton(run, 1031, true);
  // Disabling the same command twice still lists it only once.
  frame.DisableCommand(1031, 1);
  frame.DisableCommand(1031, 1);
  EXPECT_TRUE(grey(run, 1031));
  EXPECT_EQ(frame.DisabledCommands(), std::vector<int32_t>{1031});
  frame.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(grey(run, 1031));
  // A count of 0 takes the command off the disabled list.
  frame.DisableCommand(1031, 0);
  EXPECT_TRUE(frame.DisabledCommands().empty());
  EXPECT_TRUE(grey(run, 1031));  // enabled again, but greyed by the update pass: no document is open
  // The checked command shows checked.
  frame.SetCheckedCommand(2500);
  EXPECT_EQ(body.GetButtonStyle(body.CommandToIndex(2500)) & TBBS_CHECKED, TBBS_CHECKED);
  EXPECT_EQ(body.GetButtonStyle(body.CommandToIndex(2502)) & TBBS_CHECKED, 0u);
  frame.DestroyWindow();
}

// Both frames read and write the same profile file set up in SetUp. The first frame writes its
// layout when it closes, and the second frame reads it back.
TEST_F(MainFrameBarsTest, TheLayoutIsSavedAtCloseAsItWasBeforeHidingAndComesBack) {
  {
    CMainFrame frame;
    ASSERT_TRUE(Make(frame, 1024, 768));
    CToolBar& body = *frame.ToolBars()[1];
    // Docking Body on the right makes the saved layout differ from the first-start layout, so
    // restoring it can be told apart.
    frame.DockControlBar(&body, AFX_IDW_DOCKBAR_RIGHT);
    frame.ShowToolBars(false);
    // Hiding keeps the first and eighth flags true and clears all the others.
    EXPECT_EQ(frame.GetBarVisibility(), (BarVisibility{true, false, false, false, false, false, false, true, false}));
    frame.ShowToolBars(false);  // already hidden: nothing changes
    // WM_CLOSE followed by a pump closes the frame and saves the layout. The saved visibility is
    // the one from before the bars were hidden.
    frame.SendMessage(WM_CLOSE);
    PumpFrame();
  }
  CMainFrame again;
  ASSERT_TRUE(Make(again, 1024, 768));
  PumpFrame();
  // Body comes back docked on the right, as saved.
  EXPECT_EQ(again.ToolBars()[1]->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
  EXPECT_EQ(again.GetBarVisibility(), (BarVisibility{true, true, true, true, false, true, true, true, true}));
  // Showing the bars again after hiding them restores the visibility held before the hide.
  again.ShowToolBars(false);
  again.ShowToolBars(true);
  EXPECT_EQ(again.GetBarVisibility(), (BarVisibility{true, true, true, true, false, true, true, true, true}));
  again.DestroyWindow();
}

TEST_F(MainFrameBarsTest, AMenuHelpTextTakesTheWholeStatusBarUntilTheMenuCloses) {
  CMainFrame frame;
  ASSERT_TRUE(Make(frame, 1024, 768));
  TFrameStatusBar& status = frame.StatusBar();
  UINT id, style;
  int width;
  // Records pane 0's starting style and width, to compare against once the menu closes.
  status.GetPaneInfo(0, id, style, width);
  HMENU popup = CreatePopupMenu();
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  UINT nowStyle;
  int nowWidth;
  status.GetPaneInfo(0, id, nowStyle, nowWidth);
  EXPECT_EQ(nowWidth, width);  // nothing selected yet
  // An item selected in the pop-up, followed by another WM_INITMENUPOPUP with lParam 1, gives pane
  // 0 the style and width asserted next.
  frame.SendMessage(WM_MENUSELECT, MAKELONG(10, 0), reinterpret_cast<LPARAM>(popup));
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 1);
  status.GetPaneInfo(0, id, nowStyle, nowWidth);
  EXPECT_EQ(nowStyle, 0x08000100u);
  EXPECT_EQ(nowWidth, 16384);
  // A WM_MENUSELECT with flags 0xFFFF and a null menu is the Windows signal that the menu has
  // closed. Pane 0 returns to its recorded style and width.
  frame.SendMessage(WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
  status.GetPaneInfo(0, id, nowStyle, nowWidth);
  EXPECT_EQ(nowStyle, style);
  EXPECT_EQ(nowWidth, width);
  DestroyMenu(popup);
  // While a progress meter shows, the status bar keeps its text.
  frame.SetStatusMessage("Running");
  ++ShownProgressMeters();
  status.SetWindowText("menu help");
  EXPECT_EQ(status.GetPaneText(0), "Running");
  --ShownProgressMeters();
  status.SetWindowText("menu help");
  EXPECT_EQ(status.GetPaneText(0), "menu help");
  frame.DestroyWindow();
}

TEST(ColumnToolBar, EveryNthButtonWrapsSeparatorsIncluded) {
  CFrameWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "bars", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, 0));
  TColumnToolBar bar;
  ASSERT_TRUE(bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_FIXED));
  // A new column bar defaults to two columns.
  EXPECT_EQ(bar.GetColumnCount(), 2);
  // Id 0 is a separator. Wrapping counts it like a button, so indices 1 and 3 wrap.
  const UINT ids[] = {1, 0, 3, 4, 5};
  ASSERT_TRUE(bar.SetButtons(ids, 5));
  bar.SetColumnCount(2);
  std::vector<bool> wraps;
  for (int i = 0; i < 5; ++i) wraps.push_back(bar.GetButtonStyle(i) & TBBS_WRAPPED);
  EXPECT_EQ(wraps, (std::vector<bool>{false, true, false, true, false}));
  // Rows of 2, 2 and 1.
  RECT third, fifth;
  bar.GetItemRect(2, &third);
  bar.GetItemRect(4, &fifth);
  // The third and fifth buttons each start a row at left 2, and the fifth sits lower than the
  // third.
  EXPECT_EQ(third.left, 2);
  EXPECT_EQ(fifth.left, 2);
  EXPECT_GT(fifth.top, third.top);
  // A column count of 0 removes the wrapping.
  bar.SetColumnCount(0);
  EXPECT_EQ(bar.GetButtonStyle(1) & TBBS_WRAPPED, 0u);
  frame.DestroyWindow();
}

}  // namespace
