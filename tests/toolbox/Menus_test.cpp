/*
 * Tests the menu layer against a fake frame whose bar holds four popups: File, Edit, View and
 * Scripts. SetMenuFrame must be called before any menu call and cleared in TearDown so that later
 * tests start with no frame. The setup pass greys every item, then lets a callback enable
 * commands; commands with no item go into a status table that IsCommandEnabled checks before the
 * bar. Menus are addressed by number, and item numbers count from 1, so CommandFromMenuItem and
 * SplitCommandNumber convert between commands and menu/item pairs.
 */
#include <gtest/gtest.h>

#include <string>

#include "Menus.h"
#include "platform/application.h"

using namespace platform;

namespace {

HMENU Popup(std::initializer_list<std::pair<UINT, const char*>> items) {
  HMENU m = CreatePopupMenu();
  // An id of 0 makes a separator, so callers pass {0, nullptr} for a divider line.
  for (auto [id, text] : items) AppendMenu(m, id ? MF_STRING : MF_SEPARATOR, id, text);
  return m;
}

struct Frame : TMenuFrame {
  HMENU bar = CreateMenu();
  bool maximised = false;
  UINT postedMessage = 0;
  LPARAM postedMenu = 0;
  // The frame has no real window; the menu code only needs the bar handles and the recorded post.
  HWND GetWindowHandle() const override { return nullptr; }
  HMENU GetMenuBar() override { return bar; }
  HMENU GetFrameMenu() override { return bar; }
  bool IsChildMaximized() const override { return maximised; }
  // The frame takes ownership of the table, so destroying it here keeps the tests from leaking
  // accelerator tables.
  void InstallAccelerators(HACCEL table) override { DestroyAcceleratorTable(table); }
  // Only the last message and its menu argument are kept, which is all SwitchMenuBar's test
  // checks.
  void PostMessage(UINT m, WPARAM, LPARAM l) override {
    postedMessage = m;
    postedMenu = l;
  }
  void DrawMenuBar() override {}
};

class MenusTest : public ::testing::Test {
protected:
  Frame frame;
  void SetUp() override {
    HMENU file = Popup({{100, "New"}, {0, nullptr}, {101, "Close"}});
    // The ten trailing items give File 13 entries in all, so dynamic items in menu 101 start past
    // the fixed part.
    for (int i = 0; i < 10; ++i) AppendMenu(file, MF_STRING, 110 + i, "Recent");
    AppendMenu(frame.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");                           // 0
    // The second Edit item carries command 200 with the 0x4000 bit set, which the menu code treats
    // as a variant of 200.
    AppendMenu(frame.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{200, "Undo"}, {200 | 0x4000, "Undo all"}})),
               "Edit");                                                                                   // 1
    HMENU view = Popup({{300, "Zoom"}});
    AppendMenu(view, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{310, "In"}, {311, "Out"}})), "Zoom to");
    AppendMenu(frame.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "View");                           // 2
    HMENU scripts = Popup({{400, "Run"}});
    AppendMenu(scripts, MF_POPUP, reinterpret_cast<UINT_PTR>(Popup({{410, "Recent"}})), "Recent scripts");
    AppendMenu(frame.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(scripts), "Scripts");                     // 3
    SetMenuFrame(&frame);
    // Menu numbers below are resolved through this position; menu 1 lands on the Scripts popup at
    // bar position 3.
    SetDynamicSubmenuPosition(1);
  }
  void TearDown() override {
    SetMenuFrame(nullptr);
    DestroyMenu(frame.bar);
  }
  // By-command lookup searches nested popups too, so ids inside View's submenu are found from the
  // bar.
  bool Greyed(UINT id) { return GetMenuState(frame.bar, id, MF_BYCOMMAND) & MF_GRAYED; }
  bool PopupGreyed(int position) { return GetMenuState(frame.bar, position, MF_BYPOSITION) & MF_GRAYED; }
};

TEST_F(MenusTest, SetupPassGreysAllThenTheChainEnablesItsOwn) {
  InvalidateMenus();
  EXPECT_TRUE(MenusNeedSetup());
  SetupTheMenus([](void*) {
    EnableCommand(100, true);   // one item of File
    EnableCommand(310, true);   // inside a nested popup of View
    EnableCommand(777, true);   // no item: kept in the status table
    EnableCommand(778, false);
  }, nullptr);
  EXPECT_FALSE(MenusNeedSetup());
  EXPECT_FALSE(Greyed(100));
  EXPECT_TRUE(Greyed(101));
  EXPECT_FALSE(PopupGreyed(0));
  EXPECT_TRUE(PopupGreyed(1));   // every Edit item is greyed
  EXPECT_FALSE(PopupGreyed(2));  // a nested item keeps View enabled
  // Position 1 of View is the nested "Zoom to" popup, left enabled because 310 inside it was
  // enabled.
  EXPECT_FALSE(GetMenuState(GetSubMenu(frame.bar, 2), 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(IsCommandEnabled(100));
  EXPECT_FALSE(IsCommandEnabled(101));
  EXPECT_TRUE(IsCommandEnabled(777));
  EXPECT_FALSE(IsCommandEnabled(778));
  // Always-enabled ranges, with the gap at 2012.
  EXPECT_TRUE(IsCommandEnabled(2011));
  EXPECT_FALSE(IsCommandEnabled(2012));
  EXPECT_TRUE(IsCommandEnabled(2013));
  EXPECT_TRUE(IsCommandEnabled(8300));
  // The next pass empties the status table.
  SetupTheMenus(nullptr, nullptr);
  // -1 means the command has no entry in the table.
  EXPECT_EQ(FindCommandStatus(777), -1);
}

TEST_F(MenusTest, VariantsAnswerForTheirCommand) {
  SetupTheMenus(nullptr, nullptr);
  HMENU edit = GetSubMenu(frame.bar, 1);
  // Removing "Undo" leaves only the 0x4000 variant, proving that calls on 200 reach the variant
  // item.
  DeleteMenu(edit, 0, MF_BYPOSITION);  // only the variant of 200 is left
  EnableCommand(200, true);
  EXPECT_FALSE(Greyed(200 | 0x4000));
  EXPECT_TRUE(IsCommandEnabled(200));
  EnableCheckCommand(200, true, true);
  EXPECT_EQ(GetItemMark(200), kCheckMark);
  SetItemMark(200, kNoMark);
  EXPECT_EQ(GetItemMark(200), kNoMark);
  SetCommandName(200, "Undo everything");
  char text[32];
  GetMenuString(frame.bar, 200 | 0x4000, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Undo everything");
  EXPECT_FALSE(Greyed(200 | 0x4000));  // renaming keeps the state
}

TEST_F(MenusTest, OtherMarkCharactersShowAsBitmapsInBothStates) {
  InitApplication(0, nullptr);
  // The reference points into the menu's own item storage, so it shows the effect of later
  // SetItemMark calls directly.
  const MenuItem& undo = GetSubMenu(frame.bar, 1)->items[0];
  SetItemMark(200, '-');
  ASSERT_NE(undo.checkedMark, nullptr);
  // A non-standard mark uses one bitmap for both the checked and unchecked states.
  EXPECT_EQ(undo.checkedMark, undo.uncheckedMark);
  SetItemMark(200, kCheckMark);  // the standard mark again
  EXPECT_EQ(undo.checkedMark, nullptr);
  EXPECT_EQ(GetItemMark(200), kCheckMark);
  InitMarkBitmaps();
}

TEST_F(MenusTest, StatusTableHoldsNinetyNineCommands) {
  SetupTheMenus([](void*) {
    for (int16_t c = 1000; c < 1100; ++c) SetCommandStatus(c, true);
  }, nullptr);
  // The table keeps 99 commands: 1000 to 1098 are stored and 1099, the hundredth, is dropped.
  EXPECT_EQ(FindCommandStatus(1098), 1);
  EXPECT_EQ(FindCommandStatus(1099), -1);
  EXPECT_FALSE(IsCommandEnabled(1099));  // falls back to the menu bar, which has no item
}

TEST_F(MenusTest, DynamicItemsAppendAndDelete) {
  HMENU frames = GetDynamicMenu(1);
  ASSERT_EQ(frames, GetSubMenu(frame.bar, 3));
  EXPECT_EQ(FirstDynamicItem(1), 3);
  AppendCommandItem(1, "Demo", 8241);
  AppendCommandItem(1, "Other", 300);
  char text[32];
  GetMenuString(frames, 2, text, sizeof text, MF_BYPOSITION);
  // Command 8241 gets a shortcut label after a backspace separator; command 300 gets the separator
  // with nothing after it.
  EXPECT_EQ(std::string(text), "Demo\bCtrl+0");
  GetMenuString(frames, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_EQ(std::string(text), "Other\b");
  AppendCommandItem(94, "Second frame", 50);
  // Menu 94 is the "Recent scripts" submenu; its one fixed item plus the appended one gives 2.
  EXPECT_EQ(GetMenuItemCount(GetDynamicMenu(94)), 2);
  EXPECT_TRUE(MenuItemsChanged());

  EXPECT_EQ(FirstDynamicItem(101), 12);
  DeleteDynamicItems(101);
  EXPECT_EQ(GetMenuItemCount(GetDynamicMenu(101)), 12);
  // Item numbers count from 1, so item 12 of File is position 11, command 118.
  DisableItem(101, 12);
  EXPECT_TRUE(Greyed(118));
  EnableItem(101, 12);
  EXPECT_FALSE(Greyed(118));
  DeleteDynamicItems(1);
  EXPECT_EQ(GetMenuItemCount(frames), 3);
}

TEST_F(MenusTest, MaximisedChildShiftsMenuPositions) {
  EXPECT_EQ(GetMenuHandle(1), GetSubMenu(frame.bar, 1));
  frame.maximised = true;
  // While a child window is maximised, the bar gains a leading entry, so each menu index moves one
  // place to the right.
  EXPECT_EQ(MenuIndexToPosition(1), 2);
  EXPECT_EQ(GetMenuHandle(1), GetSubMenu(frame.bar, 2));
}

TEST_F(MenusTest, PopupReplacementGreysEmptyPopups) {
  SetMenuBarPopup(CreatePopupMenu(), 2, "Empty");
  // A popup with no items is greyed as soon as it is installed.
  EXPECT_TRUE(PopupGreyed(2));
  SetSubmenuPopup(Popup({{320, "A"}}), 3, 1, "Sub");  // replace inside a popup
  // A state of 0 means the new item is in the bar and enabled.
  EXPECT_EQ(GetMenuState(frame.bar, 320, MF_BYCOMMAND), 0u);
}

TEST_F(MenusTest, SwitchMenuBarPostsTheBarToTheFrame) {
  SwitchMenuBar(kShellMode);
  EXPECT_EQ(frame.postedMessage, kInstallMenuBarMessage);
  FreeMenuBars();
}

TEST(MenuCommands, MenuItemsMapToCommandNumbers) {
  SetDynamicSubmenuPosition(1);
  struct Case { int16_t menu, item, command; };
  // Items with no fixed command pack into a negative number. For menu 101, item 14, that is -(101
  // * 256 + 14) = -25870, and SplitCommandNumber unpacks it.
  const Case cases[] = {
      {5, 1, 1401}, {5, 6, 1400}, {5, 7, 0}, {6, 1, 1599}, {6, 8, 1500}, {55, 3, 1803}, {55, 4, 0},
      {7, 3, 3}, {64, 0x4005, 5}, {42, 0x4101, 0x101}, {101, 12, 12},
      {101, 14, static_cast<int16_t>(-(101 << 8 | 14))}, {1, 3, 3}, {1, 4, static_cast<int16_t>(-(1 << 8 | 4))},
      {94, 1, static_cast<int16_t>(-(94 << 8 | 1))}};
  for (const Case& c : cases) EXPECT_EQ(CommandFromMenuItem(c.menu, c.item), c.command) << c.menu << "," << c.item;
  int16_t menu, item;
  SplitCommandNumber(static_cast<int16_t>(-(101 << 8 | 14)), menu, item);
  EXPECT_EQ(menu, 101);
  EXPECT_EQ(item, 14);
  // A positive command is not packed, so it comes back as item 250 of menu 0.
  SplitCommandNumber(250, menu, item);
  EXPECT_EQ(menu, 0);
  EXPECT_EQ(item, 250);
}

}  // namespace
