/*
 * Tests the platform's command routing and the class machinery around it. A WM_COMMAND sent to the
 * frame is offered to its active view, then the view's document, then the application, and the
 * first handler registered with HandleCommand stops it. Update handlers from HandleUpdate set menu
 * items up through the same route when WM_INITMENUPOPUP arrives. Further tests cover notifications
 * reflected to a control's own object, subclassing a window made without an object, and runtime
 * class lookup and creation by name. Handlers record who ran in gHeard.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cmd_ui.h"
#include "platform/control_messages.h"
#include "platform/document.h"
#include "platform/frame_wnd.h"
#include "platform/menu.h"
#include "platform/menu_bar.h"
#include "platform/view.h"
#include "platform/win_app.h"

using namespace platform;

namespace {

std::vector<std::string> gHeard;

// kShared has handlers in the view, the document and the application, and kNobody has none. IDs
// 200 to 209 belong to the view's range handlers.
constexpr UINT kShared = 100, kAppOnly = 101, kDocOnly = 102, kNobody = 103, kRangeFirst = 200, kRangeLast = 209;

class App : public CWinApp {
 public:
  App() {
    HandleCommand(kShared, [] { gHeard.push_back("app"); });
    HandleCommand(kAppOnly, [] { gHeard.push_back("app"); });
  }
};

class Doc : public CDocument {
 public:
  Doc() {
    HandleCommand(kShared, [] { gHeard.push_back("doc"); });
    HandleCommand(kDocOnly, [] { gHeard.push_back("doc"); });
    // Only checks the item; the command handler for kDocOnly above is what makes it enabled.
    HandleUpdate(kDocOnly, [](CCmdUI* ui) { ui->SetCheck(1); });
  }
};

class View : public CView {
 public:
  View() {
    HandleCommand(kShared, [] { gHeard.push_back("view"); });
    HandleCommands(kRangeFirst, kRangeLast, [](UINT id) { gHeard.push_back("range " + std::to_string(id)); });
    HandleUpdates(kRangeFirst, kRangeLast, [](CCmdUI* ui) {
      // Even IDs are enabled and odd ones disabled, so 201 is also refused as a command.
      ui->Enable(ui->m_nID % 2 == 0);
      if (ui->m_nID == kRangeFirst) ui->SetText("Renamed");
    });
  }
};

class RoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gHeard.clear();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, 0));
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame.m_hWnd, 1));
    // The document is attached by pointer, and the frame is given its active view before the
    // application points at the frame.
    view.m_pDocument = &doc;
    frame.SetActiveView(&view);
    app.m_pMainWnd = &frame;
  }
  // Sends the command as a menu would: the ID in the low word, a zero notification code and no
  // control.
  void Command(UINT id) { frame.SendMessage(WM_COMMAND, id, 0); }

  App app;
  Doc doc;
  CFrameWnd frame;
  View view;
};

TEST_F(RoutingTest, ACommandReachesTheViewBeforeTheDocumentAndTheApplication) {
  Command(kShared);
  Command(kDocOnly);
  Command(kAppOnly);
  Command(kNobody);
  // Each command is heard once, by the first object on the route that handles it, and kNobody
  // reaches none.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"view", "doc", "app"}));
  // Without an active view the frame offers it to itself and then the application.
  frame.SetActiveView(nullptr);
  gHeard.clear();
  Command(kShared);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"app"}));
}

TEST_F(RoutingTest, ARangeHandlerGetsEachNumberAndADisabledCommandIsNotRun) {
  Command(kRangeFirst);
  Command(kRangeFirst + 1);  // its update handler disables it
  Command(kRangeLast + 1);   // outside the range
  EXPECT_EQ(gHeard, (std::vector<std::string>{"range 200"}));
}

TEST_F(RoutingTest, OpeningAMenuSetsItsItemsUpThroughTheRoute) {
  HMENU bar = CreateMenu();
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, kRangeFirst, "First");
  AppendMenu(popup, MF_STRING, kRangeFirst + 1, "Second");
  AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(popup, MF_STRING, kDocOnly, "Document");
  AppendMenu(popup, MF_STRING | MF_GRAYED, kAppOnly, "Application");
  AppendMenu(popup, MF_STRING, kNobody, "Nobody");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "Menu");
  ASSERT_TRUE(SetMenu(frame.m_hWnd, bar));
  // The popup goes in wParam. Handling it runs each item's update handler and grays the items
  // nobody handles.
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(0, 0));
  char text[32];
  GetMenuString(popup, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Renamed");
  EXPECT_EQ(GetMenuState(popup, kRangeFirst, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(popup, kRangeFirst + 1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(popup, kDocOnly, MF_BYCOMMAND), MF_CHECKED);  // handled, so enabled and checked
  // Appended grayed, then enabled because the application handles it.
  EXPECT_EQ(GetMenuState(popup, kAppOnly, MF_BYCOMMAND), 0u);          // a handler exists: enabled
  EXPECT_EQ(GetMenuState(popup, kNobody, MF_BYCOMMAND), MF_GRAYED);    // nobody handles it
  // With automatic enabling off, an item with no handler keeps the state it was given.
  frame.m_bAutoMenuEnable = FALSE;
  EnableMenuItem(popup, kNobody, MF_BYCOMMAND | MF_ENABLED);
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(GetMenuState(popup, kNobody, MF_BYCOMMAND), 0u);
  SetMenu(frame.m_hWnd, nullptr);
  DestroyMenu(bar);
}

// An update handler that replaces its item by several (as a list of entries
// in a menu does) leaves the setting-up to go on after them.
class ExpandingFrame : public CFrameWnd {
 public:
  ExpandingFrame() {
    HandleUpdate(500, [](CCmdUI* ui) {
      // Removes every item from the placeholder's position to the end, then inserts entries 500,
      // 501 and 502 there.
      while (GetMenuItemCount(ui->m_pMenu) > static_cast<int>(ui->m_nIndex))
        DeleteMenu(ui->m_pMenu, ui->m_nIndex, MF_BYPOSITION);
      for (UINT i = 0; i < 3; ++i) InsertMenu(ui->m_pMenu, ui->m_nIndex + i, MF_BYPOSITION, 500 + i, "Entry");
      // Moves the index from the placeholder to the third inserted entry, and the limit to the new
      // count, which is 4 in the test below.
      ui->m_nIndex += 2;
      ui->m_nIndexMax = static_cast<UINT>(GetMenuItemCount(ui->m_pMenu));
      ui->m_bEnableChanged = TRUE;
    });
  }
};

TEST(CommandUpdate, EntriesInsertedByAnUpdateHandlerStayEnabled) {
  ExpandingFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 400, "Unhandled");
  AppendMenu(popup, MF_STRING, 500, "Placeholder");
  frame.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  // The unhandled item plus the three entries that replaced the placeholder.
  ASSERT_EQ(GetMenuItemCount(popup), 4);
  // ID 400 has no handler, so it is grayed.
  EXPECT_EQ(GetMenuState(popup, 0, MF_BYPOSITION), MF_GRAYED);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(GetMenuItemID(popup, i), static_cast<UINT>(499 + i));
    EXPECT_EQ(GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION), 0u);
  }
  DestroyMenu(popup);
}

// A control whose object takes its own click notification.
class SelfHandlingButton : public CWnd {
 public:
  int reflected = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A notification offered back to the control arrives as WM_REFLECT_BASE + WM_COMMAND;
    // answering it here keeps it off the parent's route, as the test checks.
    if (message == WM_REFLECT_BASE + WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      ++reflected;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(RoutingTest, AControlsNotificationIsOfferedToTheControlsObjectFirst) {
  frame.SetActiveView(nullptr);
  SelfHandlingButton taker;
  CWnd passer;
  ASSERT_TRUE(taker.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, kShared));
  ASSERT_TRUE(passer.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, kShared));
  // WM_COMMAND is 0x0111, so this pins WM_REFLECT_BASE at 0xBC00.
  EXPECT_EQ(WM_REFLECT_BASE + WM_COMMAND, 0xBD11u);
  // lParam carries the control's handle, which picks whose object is asked first; both controls
  // share the ID kShared.
  frame.SendMessage(WM_COMMAND, MAKELONG(kShared, BN_CLICKED), reinterpret_cast<LPARAM>(taker.m_hWnd));
  EXPECT_EQ(taker.reflected, 1);
  EXPECT_TRUE(gHeard.empty());
  // A control whose object lets the notification pass: the parent's route has it.
  frame.SendMessage(WM_COMMAND, MAKELONG(kShared, BN_CLICKED), reinterpret_cast<LPARAM>(passer.m_hWnd));
  EXPECT_EQ(gHeard, (std::vector<std::string>{"app"}));
}

// A window made without an object, with a class procedure of its own.
std::vector<UINT> gPlainSaw;
LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  gPlainSaw.push_back(message);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class Subclasser : public CWnd {
 public:
  std::vector<UINT> saw;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    saw.push_back(message);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(Subclassing, AnObjectTakesOverAWindowAndPassesOnToItsProcedure) {
  // Registered once per process, even if the test body runs again.
  static const bool registered = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "PlainChild";
    return RegisterClass(&wc);
  }();
  ASSERT_TRUE(registered);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0));
  HWND child = CreateWindowEx(0, "PlainChild", "", WS_CHILD, 0, 0, 10, 10, parent.m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(33)), nullptr, nullptr);
  ASSERT_TRUE(child);
  Subclasser object;
  // No child has ID 34.
  EXPECT_FALSE(object.SubclassDlgItem(34, &parent));
  ASSERT_TRUE(object.SubclassDlgItem(33, &parent));
  EXPECT_EQ(CWnd::FromHandlePermanent(child), &object);
  Subclasser second;
  EXPECT_FALSE(second.SubclassWindow(child));  // one object per window
  gPlainSaw.clear();
  SendMessage(child, WM_USER + 1, 0, 0);
  EXPECT_EQ(object.saw, (std::vector<UINT>{WM_USER + 1}));
  EXPECT_EQ(gPlainSaw, (std::vector<UINT>{WM_USER + 1}));
  // Hands the window back and restores its class procedure, as the next message shows.
  EXPECT_EQ(object.UnsubclassWindow(), child);
  SendMessage(child, WM_USER + 2, 0, 0);
  EXPECT_EQ(object.saw.size(), 1u);
  EXPECT_EQ(gPlainSaw.back(), WM_USER + 2);
  // GWLP_WNDPROC swaps the procedure and answers the old one for chaining.
  static WNDPROC previous = nullptr;
  static int hooked = 0;
  WNDPROC hook = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    ++hooked;
    return CallWindowProc(previous, h, m, w, l);
  };
  // Returns the procedure it replaced, here PlainProc as installed by the class.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<intptr_t>(hook)));
  EXPECT_EQ(previous, &PlainProc);
  SendMessage(child, WM_USER + 3, 0, 0);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(gPlainSaw.back(), WM_USER + 3);
}

class Shape : public CObject {
  DECLARE_DYNAMIC(Shape)
};
class Circle : public Shape {
  DECLARE_DYNCREATE(Circle)
};
IMPLEMENT_DYNAMIC(Shape, CObject)
IMPLEMENT_DYNCREATE(Circle, Shape)

TEST(RuntimeClasses, KindsFollowTheBasesAndClassesAreMadeByName) {
  Circle c;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(Circle)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(c.IsKindOf(RUNTIME_CLASS(CWnd)));
  CFrameWnd frame;
  EXPECT_TRUE(frame.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  // Circle, declared dynamically creatable, is found and made from its class name.
  CObject* made = CRuntimeClass::CreateObject("Circle");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(Circle));
  delete made;
  EXPECT_EQ(CRuntimeClass::CreateObject("Shape"), nullptr);  // not dynamically creatable
  EXPECT_EQ(CRuntimeClass::CreateObject("NoSuchClass"), nullptr);
  // A null name gives null rather than failing.
  EXPECT_EQ(CRuntimeClass::CreateObject(nullptr), nullptr);
  // Made through its class record rather than by name.
  CObject* window = RUNTIME_CLASS(CFrameWnd)->CreateObject();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->IsKindOf(RUNTIME_CLASS(CWnd)));
  delete window;
}

}  // namespace
