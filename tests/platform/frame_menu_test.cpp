/*
 * Tests a frame window's menu bar, bar areas, accelerators and context menus against the window
 * system's message order. MenuFrame writes each menu notification and handled command into its
 * log. It can also run a hook when a private message arrives, which lets a test act while a modal
 * menu loop runs. The fixture attaches a File popup holding New and Open to a new frame and makes
 * the frame the application's main window. Pump offers each message to the application before
 * translating and dispatching it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_bars.h"
#include "platform/frame_wnd.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

// kPing lies in the private WM_USER range; posting it before a modal menu call lets that call's
// own loop deliver it and run onPing.
constexpr UINT kNew = 10, kOpen = 20, kPick = 30, kPing = WM_USER + 5;

// A frame that writes down its menu messages in order.
class MenuFrame : public CFrameWnd {
 public:
  std::vector<std::string> log;
  std::function<void()> onPing;
  MenuFrame() {
    HandleCommand(kNew, [this] { log.push_back("command " + std::to_string(kNew)); });
    HandleCommand(kOpen, [this] { log.push_back("command " + std::to_string(kOpen)); });
    HandleCommand(kPick, [this] { log.push_back("command " + std::to_string(kPick)); });
  }
  // The hook runs before the default handling, so a click injected from it lands while the menu is
  // still open.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPing && onPing) onPing();
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

 protected:
  void OnInitMenu(HMENU menu) override {
    log.push_back("initmenu");
    CFrameWnd::OnInitMenu(menu);
  }
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sys) override {
    log.push_back("initmenupopup " + std::to_string(index));
    CFrameWnd::OnInitMenuPopup(popup, index, sys);
  }
  void OnMenuSelect(UINT item, UINT flags, HMENU menu) override {
    // A select with flags 0xFFFF is logged as the menu closing, any other as its item id.
    log.push_back(flags == 0xFFFF ? "menuselect closed" : "menuselect " + std::to_string(item));
    CFrameWnd::OnMenuSelect(item, flags, menu);
  }
};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A true answer from PreTranslateMessage means the application took the message, so it is
    // neither translated nor dispatched; with no application, every message is dispatched.
    if (!AfxGetApp() || !AfxGetApp()->PreTranslateMessage(&msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

class FrameMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kNew, "&New\bCtrl+N");
    AppendMenu(file, MF_STRING, kOpen, "&Open...");
    bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 400, 300, nullptr, 0));
    ASSERT_TRUE(SetMenu(frame.m_hWnd, bar));
    app.m_pMainWnd = &frame;
    Pump();
    // Messages from creation and menu attachment are pumped away so each test's log starts empty.
    frame.log.clear();
  }
  void TearDown() override {
    frame.DestroyWindow();  // its menu goes with it
    Pump();
  }
  CWinApp app;
  MenuFrame frame;
  HMENU bar = nullptr;
};

TEST_F(FrameMenuTest, TheClientAreaSitsBelowTheMenuBarAndKeepsItsRectangle) {
  RECT r;
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, (RECT{50, 60, 450, 360}));
  EXPECT_GT(GetSystemMetrics(SM_CYMENU), 0);
  frame.MoveWindow(20, 30, 200, 100);
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, (RECT{20, 30, 220, 130}));
  frame.GetClientRect(&r);
  // The client area is the whole window, so the menu bar takes none of it.
  EXPECT_EQ(r, (RECT{0, 0, 200, 100}));
  // A tool bar and a status bar go into the bar areas, outside the client area.
  CWnd toolBar, statusBar;
  ASSERT_TRUE(toolBar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 24, frame.m_hWnd, 1));
  ASSERT_TRUE(statusBar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 18, frame.m_hWnd, 2));
  EXPECT_TRUE(SetFrameBar(frame.m_hWnd, toolBar.m_hWnd, AFX_IDW_DOCKBAR_TOP));
  EXPECT_TRUE(SetFrameBar(frame.m_hWnd, statusBar.m_hWnd, AFX_IDW_STATUS_BAR));
  // A frame cannot be used as its own bar.
  EXPECT_FALSE(SetFrameBar(frame.m_hWnd, frame.m_hWnd, AFX_IDW_STATUS_BAR));
  Pump();
  frame.GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 100);
  RECT bar;
  toolBar.GetWindowRect(&bar);
  // The tool bar ends where the frame's rectangle begins, so the frame keeps its 200 by 100; the
  // status bar likewise starts at the frame's bottom.
  EXPECT_EQ(bar.bottom, r.top);
  EXPECT_EQ(bar.bottom - bar.top, 24);
  EXPECT_EQ(bar.right - bar.left, 200);
  // Ten pixels above the frame's top lies inside the 24-pixel tool bar.
  EXPECT_EQ(WindowFromPoint(POINT{30, r.top - 10}), toolBar.m_hWnd);
  statusBar.GetWindowRect(&bar);
  EXPECT_EQ(bar.top, r.bottom);
  EXPECT_EQ(bar.bottom - bar.top, 18);
}

TEST_F(FrameMenuTest, OpeningAMenuAndPickingAnItemGiveTheMessagesInTheWindowSystemsOrder) {
  ASSERT_TRUE(InjectMenuBarClick(frame.m_hWnd, 0));
  ASSERT_TRUE(InjectMenuItemClick(1));
  Pump();
  Pump();
  // Opening gives initmenu and the popup's set-up with its index, the pick selects id 20, the menu
  // reports its close, and only then does the command arrive.
  EXPECT_EQ(frame.log, (std::vector<std::string>{"initmenu", "initmenupopup 0", "menuselect 20", "menuselect closed",
                                                 "command 20"}));
}

TEST_F(FrameMenuTest, AnAcceleratorGivesItsCommandThroughTheMenusSetUpAndTablesSwitch) {
  ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', kNew}, {FVIRTKEY, VK_F1, kPick}};
  frame.m_hAccelTable = CreateAcceleratorTable(keys, 2);
  InjectKeyInput(frame.m_hWnd, VK_CONTROL, true, "");
  InjectKeyInput(frame.m_hWnd, 'N', true, "");
  Pump();  // the key state is that of the moment the keys come in
  InjectKeyInput(frame.m_hWnd, 'N', false, "");
  InjectKeyInput(frame.m_hWnd, VK_CONTROL, false, "");
  Pump();
  // Ctrl+N runs the same menu set-up a click would before New's command.
  EXPECT_EQ(frame.log, (std::vector<std::string>{"initmenu", "initmenupopup 0", "command 10"}));
  // F1's command is in no menu; N without Control matches nothing.
  frame.log.clear();
  InjectKeyInput(frame.m_hWnd, 'N', true, "n");
  InjectKeyInput(frame.m_hWnd, VK_F1, true, "");
  Pump();
  // F1's command sits in no popup, so only initmenu precedes it; the plain N produces no entry.
  EXPECT_EQ(frame.log, (std::vector<std::string>{"initmenu", "command 30"}));
  // A table switched in place of the old one.
  frame.DestroyAccelTable();
  ACCEL other[] = {{FVIRTKEY, VK_F1, kOpen}};
  frame.m_hAccelTable = CreateAcceleratorTable(other, 1);
  frame.log.clear();
  InjectKeyInput(frame.m_hWnd, VK_F1, true, "");
  Pump();
  EXPECT_EQ(frame.log.back(), "command 20");
}

TEST_F(FrameMenuTest, AContextMenuAnswersThePickAndKeepsMessagesFlowing) {
  HMENU context = CreatePopupMenu();
  AppendMenu(context, MF_STRING, kPick, "Pick");
  AppendMenu(context, MF_STRING, kNew, "New");
  frame.onPing = [] { InjectMenuItemClick(0); };
  frame.PostMessage(kPing);
  // onPing runs inside the tracking loop and picks the first item, so with TPM_RETURNCMD the call
  // returns Pick's id.
  EXPECT_EQ(TrackPopupMenu(context, TPM_RETURNCMD, 100, 100, 0, frame.m_hWnd, nullptr), kPick);
  EXPECT_EQ(frame.log.front(), "initmenu");
  EXPECT_EQ(frame.log[1], "initmenupopup 0");
  // Without TPM_RETURNCMD the pick is posted as a command; a cancelled menu answers 0.
  frame.onPing = [] { InjectMenuItemClick(1); };
  frame.PostMessage(kPing);
  EXPECT_EQ(TrackPopupMenu(context, 0, 100, 100, 0, frame.m_hWnd, nullptr), static_cast<UINT>(TRUE));
  // The log is cleared just before pumping, so only the posted command shows.
  frame.log.clear();
  Pump();
  EXPECT_EQ(frame.log, (std::vector<std::string>{"command 10"}));
  frame.onPing = [] { InjectMenuCancel(); };
  frame.PostMessage(kPing);
  EXPECT_EQ(TrackPopupMenu(context, TPM_RETURNCMD, 100, 100, 0, frame.m_hWnd, nullptr), 0u);
  // The context menu is attached to nothing, so the test destroys it.
  DestroyMenu(context);
}

}  // namespace
