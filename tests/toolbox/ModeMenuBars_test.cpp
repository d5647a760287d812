#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GetResource.h"
#include "Menus.h"
#include "platform/menu.h"
#include "platform/module.h"

using namespace platform;

namespace {

// The bars that SwitchMenuBar and the world window install, loaded from the
// second resource library.
class ModeMenuBars : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_NE(fLibrary, nullptr); }
  void TearDown() override {
    for (HMENU bar : fBars) DestroyMenu(bar);
    FreeLibrary(fLibrary);
  }

  HMENU Load(LPCSTR name) {
    HMENU bar = LoadMenu(fLibrary, name);
    if (bar != nullptr) fBars.push_back(bar);
    return bar;
  }

  HMODULE fLibrary = LoadLibrary("kndll2");
  std::vector<HMENU> fBars;
};

struct BarCommands {
  const char* label;
  LPCSTR name;
  std::vector<UINT> commands;
};

// Commands that the application, the document, the world and its objects
// enable in each bar.
TEST_F(ModeMenuBars, EachModeHasTheCommandsOfItsHandlers) {
  const std::vector<UINT> editing = {
      10,   20,   30,   31,   32,   36,   176,  178,  180,  101,  102,  103,   104,   105,   106,   110,   1045,
      1026, 1053, 1054, 1094, 1095, 1047, 1048, 1018, 1012, 1219, 1107, 1108,  1104,  6000,  2012,  5000,  5001,
      5360, 1801, 1802, 1803, 5700, 5709, 1609, 1600, 1672, 11001, 11008, 11200, 1006,  1084,  1110,  1050,
      1085, 1071, 1072, 1074, 1088, 1076, 1105, 10000, 10100, 10200, 1009, 1039, 1005, 1014, 1015, 1056,  1077,
      1025, 1401, 1400, 1599, 1532, 1500, 10424, 10425, 1160, 1161, 1162, 1130, 1031, 1034, 1035, 1032,  1036,
      1101, 1102, 1043, 1100, 1700, 1701, 1711, 1712, 1713, 1725, 1753, 5515, 5521, 24335, 24336, 24337, 931};
  const std::vector<BarCommands> bars = {
      {"normal", MAKEINTRESOURCE(20000), editing},
      {"debug", "DEBUGSHELL", editing},
      {"player", "PLAYERMODE", {20, 31, 36, 178, 1053, 1006, 1031, 1034, 1035, 1032, 1101, 1102, 1009, 5515, 5521, 931}},
      {"locked", MAKEINTRESOURCE(19997), {10, 20, 31, 36, 178, 1053, 1031, 1034, 1032, 1009, 931}},
      {"in place", MAKEINTRESOURCE(4), {101, 103, 104, 105, 106, 110, 11200, 1054, 1053, 1031, 1034, 1032}},
  };
  for (const auto& expected : bars) {
    HMENU bar = Load(expected.name);
    ASSERT_NE(bar, nullptr) << expected.label;
    for (UINT command : expected.commands)
      EXPECT_NE(GetMenuState(bar, command, MF_BYCOMMAND), kNoMenuItem) << expected.label << " " << command;
  }
}

// The positions that the menu code and the world address by index hold in
// every bar a world window shows.
TEST_F(ModeMenuBars, DynamicAndSelectionMenusSitWhereTheCodeLooks) {
  for (LPCSTR name : {MAKEINTRESOURCE(20000), "DEBUGSHELL", "PLAYERMODE", MAKEINTRESOURCE(19997)}) {
    HMENU bar = Load(name);
    ASSERT_NE(bar, nullptr);
    HMENU frames = GetSubMenu(bar, 3);  // menu 1: reference frames
    EXPECT_EQ(GetMenuItemID(frames, 0), 1009u);
    EXPECT_NE(GetSubMenu(frames, 1), nullptr);  // menu 94: their delete items
    EXPECT_EQ(GetMenuItemCount(frames), 3);     // the frames follow from 3 on
  }
  for (LPCSTR name : {MAKEINTRESOURCE(20000), "DEBUGSHELL"}) {
    HMENU bar = Load(name);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 12);  // menu 101: File's fixed part
    HMENU define = GetSubMenu(GetSubMenu(bar, 5), 6);
    ASSERT_NE(define, nullptr);
    EXPECT_NE(GetMenuState(define, 5360, MF_BYCOMMAND), kNoMenuItem);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 6), 0), 5000u);  // the Measure menu
  }
}

// A menu's position in its popup is what CommandFromMenuItem turns back into
// a command for the step and tracking submenus.
TEST_F(ModeMenuBars, IntervalSubmenusMatchTheirItemTables) {
  HMENU world = GetSubMenu(Load(MAKEINTRESOURCE(20000)), 4);
  ASSERT_NE(world, nullptr);
  struct Submenu {
    int16_t menu;
    UINT host;  // a command that only the submenu holds
  };
  for (const Submenu& sub : {Submenu{5, 1416}, Submenu{6, 1532}}) {
    HMENU popup = nullptr;
    for (int i = 0; i < GetMenuItemCount(world) && popup == nullptr; ++i)
      if (HMENU inner = GetSubMenu(world, i); inner && GetMenuState(inner, sub.host, MF_BYCOMMAND) != kNoMenuItem)
        popup = inner;
    ASSERT_NE(popup, nullptr) << sub.menu;
    ASSERT_GT(GetMenuItemCount(popup), 0);
    for (int item = 1; item <= GetMenuItemCount(popup); ++item)
      EXPECT_EQ(GetMenuItemID(popup, item - 1), static_cast<UINT>(CommandFromMenuItem(sub.menu, item)))
          << sub.menu << " " << item;
  }
}

// The script entries replace the placeholder, the third item of the menu.
TEST_F(ModeMenuBars, ScriptEntriesStartAtTheThirdItem) {
  for (LPCSTR name : {MAKEINTRESOURCE(20000), "PLAYERMODE"}) {
    HMENU bar = Load(name);
    HMENU scripts = nullptr;
    for (int i = 0; i < GetMenuItemCount(bar) && scripts == nullptr; ++i)
      if (GetMenuState(GetSubMenu(bar, i), 5521, MF_BYCOMMAND) != kNoMenuItem) scripts = GetSubMenu(bar, i);
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(GetMenuItemID(scripts, 0), 5515u);
    EXPECT_EQ(GetMenuItemID(scripts, 2), 5521u);
  }
}

// Every key of a mode's table reaches a command of that mode's bar, or a
// reference frame (8241 on), whose items are added at run time.
TEST_F(ModeMenuBars, AcceleratorsReachCommandsOfTheirBar) {
  struct Table {
    const char* keys;
    LPCSTR bar;
  };
  for (const Table& table : {Table{"SHELL", MAKEINTRESOURCE(20000)}, Table{"SHELL", "DEBUGSHELL"},
                             Table{"PLAYER", "PLAYERMODE"}}) {
    HACCEL accelerators = LoadAccelerators(fLibrary, table.keys);
    ASSERT_NE(accelerators, nullptr) << table.keys;
    std::vector<ACCEL> keys(static_cast<size_t>(CopyAcceleratorTable(accelerators, nullptr, 0)));
    CopyAcceleratorTable(accelerators, keys.data(), static_cast<int>(keys.size()));
    HMENU bar = Load(table.bar);
    for (const ACCEL& key : keys) {
      if (key.cmd >= 8241 && key.cmd <= 8250) continue;
      EXPECT_NE(GetMenuState(bar, key.cmd, MF_BYCOMMAND), kNoMenuItem) << table.keys << " " << key.cmd;
    }
    EXPECT_EQ(AcceleratorCommand(accelerators, 'R', FCONTROL), 1031);
    EXPECT_EQ(AcceleratorCommand(accelerators, '9', FCONTROL), 8250);
    DestroyAcceleratorTable(accelerators);
  }
}

// The Undo item and alerts show a command's name; an item whose text carries a
// shortcut or an ellipsis has a name of its own without them.
TEST_F(ModeMenuBars, ItemsWithShortcutsHavePlainNames) {
  HMENU bar = Load(MAKEINTRESOURCE(20000));
  std::vector<HMENU> pending = {bar};
  int checked = 0;
  while (!pending.empty()) {
    HMENU menu = pending.back();
    pending.pop_back();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU inner = GetSubMenu(menu, i)) {
        pending.push_back(inner);
        continue;
      }
      char text[256] = "";
      GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      const std::string item = text;
      if (item.find('\t') == std::string::npos && !item.ends_with("...")) continue;
      const UINT command = GetMenuItemID(menu, i);
      Str255 name;
      GetCmdName(static_cast<int16_t>(command), name);
      const std::string plain = name.Text();
      EXPECT_FALSE(plain.empty()) << command;
      EXPECT_EQ(plain.find_first_of("\t&"), std::string::npos) << command << " " << plain;
      EXPECT_FALSE(plain.ends_with("...")) << command << " " << plain;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
