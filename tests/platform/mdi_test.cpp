#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mdi_child_wnd.h"
#include "platform/mdi_frame_wnd.h"
#include "platform/menu_bar.h"

using namespace platform;

namespace {

std::vector<std::string> gLog;

// A child frame that writes down its activation and its commands.
class Child : public CMDIChildWnd {
 public:
  explicit Child(std::string name) : name_(std::move(name)) {
    HandleCommand(100, [this] { gLog.push_back(name_ + " command"); });
  }
  const std::string& name() const { return name_; }

 protected:
  void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated) override {
    auto nameOf = [](CWnd* w) { return w ? dynamic_cast<Child*>(w)->name_ : std::string("-"); };
    gLog.push_back(name_ + (activate ? " on " : " off ") + nameOf(activated) + "/" + nameOf(deactivated));
    CMDIChildWnd::OnMDIActivate(activate, activated, deactivated);
  }

 private:
  std::string name_;
};

class Frame : public CMDIFrameWnd {
 public:
  Frame() {
    HandleCommand(100, [] { gLog.push_back("frame command"); });
  }
};

RECT Rect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(w), &p);
  return RECT{p.x, p.y, p.x + r.right - r.left, p.y + r.bottom - r.top};
}

class MdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 600, 400, nullptr, 0));
    ASSERT_TRUE(IsWindow(frame.m_hWndMDIClient));
  }

  Child& Make(const std::string& name, DWORD style = WS_VISIBLE) {
    children.push_back(std::make_unique<Child>(name));
    EXPECT_TRUE(children.back()->Create(nullptr, name.c_str(), WS_OVERLAPPEDWINDOW | style,
                                        CMDIChildWnd::rectDefault, &frame));
    return *children.back();
  }

  HWND Active() { return reinterpret_cast<HWND>(SendMessage(frame.m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0)); }

  std::vector<std::unique_ptr<Child>> children;  // destroyed after the frame's window is gone
  Frame frame;
};

TEST_F(MdiTest, ActivationGoesToTheNewChildAndToTheNextWhenTheActiveCloses) {
  RECT client;
  GetClientRect(frame.m_hWndMDIClient, &client);
  EXPECT_EQ(client, (RECT{0, 0, 600, 400}));
  Child& a = Make("a");
  EXPECT_EQ(gLog, (std::vector<std::string>{"a on a/-"}));
  gLog.clear();
  Child& b = Make("b");
  // The child losing activation hears of it first.
  EXPECT_EQ(gLog, (std::vector<std::string>{"a off b/a", "b on b/a"}));
  EXPECT_EQ(frame.MDIGetActive(), &b);
  EXPECT_EQ(GetFocus(), b.m_hWnd);
  gLog.clear();
  // Closing the active child activates the next one before the closed one goes.
  b.SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(b.m_hWnd));
  EXPECT_EQ(gLog, (std::vector<std::string>{"b off a/b", "a on a/b"}));
  EXPECT_EQ(frame.MDIGetActive(), &a);
  gLog.clear();
  // The last one closing leaves none active.
  a.MDIDestroy();
  EXPECT_EQ(gLog, (std::vector<std::string>{"a off -/a"}));
  EXPECT_EQ(Active(), nullptr);
}

TEST_F(MdiTest, ADestroyedActiveChildHandsOverToo) {
  Child& a = Make("a");
  Child& b = Make("b");
  b.DestroyWindow();
  EXPECT_EQ(frame.MDIGetActive(), &a);
  // A hidden child is not activated until its frame is.
  Child& c = Make("c", 0);
  EXPECT_EQ(frame.MDIGetActive(), &a);
  c.ActivateFrame();
  EXPECT_EQ(frame.MDIGetActive(), &c);
  EXPECT_TRUE(c.IsWindowVisible());
}

TEST_F(MdiTest, TileAndCascadeRectangles) {
  for (const char* n : {"a", "b", "c", "d", "e"}) Make(n);
  std::vector<HWND> top;  // the stacking order, topmost first: e d c b a
  for (HWND w = GetWindow(frame.m_hWndMDIClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) top.push_back(w);
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top.front(), children[4]->m_hWnd);
  // Five children: two columns, the last one taking three rows; the topmost at the top left.
  EXPECT_TRUE(frame.MDITile());
  EXPECT_EQ(Rect(top[0]), (RECT{0, 0, 300, 200}));
  EXPECT_EQ(Rect(top[1]), (RECT{0, 200, 300, 400}));
  EXPECT_EQ(Rect(top[2]), (RECT{300, 0, 600, 133}));
  EXPECT_EQ(Rect(top[4]), (RECT{300, 266, 600, 399}));
  children[0]->DestroyWindow();
  children[1]->DestroyWindow();
  // Three children: side by side, or one above the other when horizontal.
  frame.MDITile(MDITILE_VERTICAL);
  EXPECT_EQ(Rect(top[0]), (RECT{0, 0, 200, 400}));
  EXPECT_EQ(Rect(top[2]), (RECT{400, 0, 600, 400}));
  frame.MDITile(MDITILE_HORIZONTAL);
  EXPECT_EQ(Rect(top[0]), (RECT{0, 0, 600, 133}));
  EXPECT_EQ(Rect(top[1]), (RECT{0, 133, 600, 266}));
  // Cascade: the lowest at the top left, each one above a step on, all of one size.
  EXPECT_TRUE(frame.MDICascade());
  EXPECT_EQ(Rect(top[2]), (RECT{0, 0, 480, 280}));
  EXPECT_EQ(Rect(top[1]), (RECT{24, 24, 504, 304}));
  EXPECT_EQ(Rect(top[0]), (RECT{48, 48, 528, 328}));
  // The next child made goes to the next cascade position.
  Child& f = Make("f");
  EXPECT_EQ(Rect(f.m_hWnd), (RECT{72, 72, 552, 352}));
}

TEST_F(MdiTest, AMaximisedChildShiftsTheMenuBarAndStaysMaximisedAcrossActivation) {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Window");
  SetMenu(frame.m_hWnd, bar);
  Child& a = Make("a");
  RECT before = Rect(a.m_hWnd);
  Child& b = Make("b");
  b.MDIMaximize();
  BOOL maximized = FALSE;
  EXPECT_EQ(frame.MDIGetActive(&maximized), &b);
  EXPECT_TRUE(maximized);
  EXPECT_EQ(Rect(b.m_hWnd), (RECT{0, 0, 600, 400}));
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  char text[16];
  GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&File");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 0), 0), SC_RESTORE);
  // Activating another child maximises it and restores the one before.
  frame.MDIActivate(&a);
  EXPECT_TRUE(IsZoomed(a.m_hWnd));
  EXPECT_FALSE(IsZoomed(b.m_hWnd));
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  // A new visible child comes maximised while the active one is.
  Child& c = Make("c");
  EXPECT_TRUE(IsZoomed(c.m_hWnd));
  EXPECT_FALSE(IsZoomed(a.m_hWnd));
  // Closing the maximised child hands the state on.
  c.SendMessage(WM_CLOSE);
  EXPECT_TRUE(IsZoomed(a.m_hWnd));
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  // The system menu's Restore, picked from the frame's menu bar, restores the child.
  frame.SendMessage(WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(a.m_hWnd));
  EXPECT_EQ(Rect(a.m_hWnd), before);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  // The client follows the frame; a maximised child follows the client.
  a.MDIMaximize();
  frame.MoveWindow(10, 10, 500, 300);
  EXPECT_EQ(Rect(a.m_hWnd), (RECT{0, 0, 500, 300}));
  SetMenu(frame.m_hWnd, nullptr);
  DestroyMenu(bar);
}

TEST_F(MdiTest, AClickActivatesAChildAndHitTestingFollowsTheStackingOrder) {
  Child& a = Make("a");
  Child& b = Make("b");
  RECT ra = Rect(a.m_hWnd), rb = Rect(b.m_hWnd);
  ASSERT_LT(rb.left, ra.right);  // b overlaps a
  POINT overlap{rb.left + 2, rb.top + 2}, onlyA{ra.left + 2, ra.top + 2};
  ClientToScreen(frame.m_hWndMDIClient, &overlap);
  ClientToScreen(frame.m_hWndMDIClient, &onlyA);
  EXPECT_EQ(WindowFromPoint(overlap), b.m_hWnd);
  EXPECT_EQ(WindowFromPoint(onlyA), a.m_hWnd);
  gLog.clear();
  InjectMouseInput(a.m_hWnd, WM_LBUTTONDOWN, 2, 2, MK_LBUTTON);
  EXPECT_EQ(gLog, (std::vector<std::string>{"b off a/b", "a on a/b"}));
  EXPECT_EQ(WindowFromPoint(overlap), a.m_hWnd);
  // Next from the system menu goes back to b and puts a at the bottom.
  a.SendMessage(WM_SYSCOMMAND, SC_NEXTWINDOW);
  EXPECT_EQ(frame.MDIGetActive(), &b);
  EXPECT_EQ(GetWindow(frame.m_hWndMDIClient, GW_CHILD), b.m_hWnd);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

TEST_F(MdiTest, CommandsReachTheActiveChildBeforeTheFrame) {
  frame.SendMessage(WM_COMMAND, 100);
  EXPECT_EQ(gLog, (std::vector<std::string>{"frame command"}));
  Make("a");
  gLog.clear();
  frame.SendMessage(WM_COMMAND, 100);
  EXPECT_EQ(gLog, (std::vector<std::string>{"a command"}));
}

TEST_F(MdiTest, MinimisedChildrenLineUpAtTheBottomAndRestoreToTheirPlace) {
  Child& a = Make("a");
  Child& b = Make("b");
  RECT ra = Rect(a.m_hWnd);
  a.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  b.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(a.m_hWnd));
  EXPECT_EQ(Rect(b.m_hWnd), (RECT{0, 376, 160, 400}));
  EXPECT_EQ(Rect(a.m_hWnd), (RECT{160, 376, 320, 400}));
  // Tiling leaves the icons their row.
  a.MDIRestore();
  EXPECT_EQ(Rect(a.m_hWnd), ra);
  frame.MDITile();
  EXPECT_EQ(Rect(a.m_hWnd), (RECT{0, 0, 600, 376}));
  EXPECT_EQ(Rect(b.m_hWnd), (RECT{0, 376, 160, 400}));
}

// The window menu's items as "text" (checked ones with a "*" in front), from position `from` on.
std::vector<std::string> MenuTexts(HMENU menu, int from) {
  std::vector<std::string> texts;
  for (int i = from; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    bool checked = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED;
    texts.push_back((checked ? "*" : "") + std::string(text));
  }
  return texts;
}

TEST_F(MdiTest, TheWindowMenuListsTheChildrenAndAPickActivatesOne) {
  HMENU bar = CreateMenu(), window = CreatePopupMenu();
  AppendMenu(window, MF_STRING, 200, "&Tile");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), "&Window");
  frame.MDISetMenu(bar, window);
  Child& a = Make("Pendulum");
  Child& b = Make("Ramp");
  EXPECT_EQ(MenuTexts(window, 1), (std::vector<std::string>{"", "&1 Pendulum", "*&2 Ramp"}));
  EXPECT_EQ(GetMenuItemID(window, 2), AFX_IDM_FIRST_MDICHILD);
  // A pick of the first child's item activates it.
  frame.SendMessage(WM_COMMAND, AFX_IDM_FIRST_MDICHILD, 0);
  EXPECT_EQ(frame.MDIGetActive(), &a);
  EXPECT_EQ(MenuTexts(window, 2), (std::vector<std::string>{"*&1 Pendulum", "&2 Ramp"}));
  // A new title shows; a closed child leaves and the others are numbered again.
  b.SetWindowText("Ramp 2");
  EXPECT_EQ(MenuTexts(window, 3), (std::vector<std::string>{"&2 Ramp 2"}));
  a.MDIDestroy();
  EXPECT_EQ(MenuTexts(window, 0), (std::vector<std::string>{"&Tile", "", "*&1 Ramp 2"}));
  EXPECT_EQ(GetDlgCtrlID(b.m_hWnd), static_cast<int>(AFX_IDM_FIRST_MDICHILD));
  b.MDIDestroy();
  EXPECT_EQ(MenuTexts(window, 0), (std::vector<std::string>{"&Tile"}));
}

}  // namespace
