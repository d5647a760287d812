/*
 * Tests the contents of the resource libraries kndll and kndll2: menu bars and their command
 * items, accelerator tables, bitmaps, icons, cursors and a "dfft" resource. Context menus must
 * hold commands only in their object range. The starting bar holds the empty-selection menus under
 * the titles from library 1, and list 248 holds the Undo texts. Commands collects a menu's item
 * ids without separators and backs the comparisons.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GetResource.h"
#include "Menus.h"
#include "platform/resource.h"

using namespace platform;

namespace {

// The menus, accelerators, patterns, icons and cursors the program reads from
// its resource libraries are there, in the shape the menu code expects.
TEST(ProgramResources, MenuBarsMatchTheDynamicMenuLayout) {
  // The library is loaded by name and freed at the end of the test.
  HMODULE library = LoadLibrary("kndll2");
  ASSERT_NE(library, nullptr);
  // Each bar, whether named by number or by name, must load, and each is destroyed right away.
  for (LPCSTR name : {MAKEINTRESOURCE(20000), "PLAYERMODE", "DEBUGSHELL", MAKEINTRESOURCE(19997), MAKEINTRESOURCE(4)}) {
    HMENU bar = LoadMenu(library, name);
    ASSERT_NE(bar, nullptr);
    DestroyMenu(bar);
  }
  HMENU bar = LoadMenu(library, MAKEINTRESOURCE(20000));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 12);  // the File menu's fixed part
  // The frames menu has three items, and its second is a popup.
  HMENU frames = GetSubMenu(bar, 3);
  EXPECT_NE(GetSubMenu(frames, 1), nullptr);  // the reference frames' delete popup
  EXPECT_EQ(GetMenuItemCount(frames), 3);
  // MF_BYCOMMAND also searches submenus, so commands deep in popups are found, and kNoMenuItem
  // marks a missing one.
  for (UINT command : {10u, 20u, 31u, 36u, 101u, 105u, 1031u, 1034u, 1401u, 1532u, 5521u, 24337u, 931u})
    EXPECT_NE(GetMenuState(bar, command, MF_BYCOMMAND), kNoMenuItem) << command;
  DestroyMenu(bar);
  for (const char* name : {"SHELL", "PLAYER"}) {
    HACCEL keys = LoadAccelerators(library, name);
    ASSERT_NE(keys, nullptr) << name;
    // Both tables map Ctrl+0 to 8241.
    EXPECT_EQ(AcceleratorCommand(keys, '0', FCONTROL), 8241);
    DestroyAcceleratorTable(keys);
  }
  FreeLibrary(library);
}

TEST(ProgramResources, PatternsIconsCursorsAndDefaultFont) {
  HMODULE first = LoadLibrary("kndll");
  HMODULE second = LoadLibrary("kndll2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Bitmaps 10 through 33 are all in the first library.
  for (unsigned id = 10; id <= 33; ++id) EXPECT_NE(FindResource(first, MAKEINTRESOURCE(id), RT_BITMAP), nullptr) << id;
  for (const char* name : {"AnchorIcon", "RLockSpringCnstrIcon", "RSpringCnstrIcon", "PointIcon", "LockedPointIcon",
                           "BasePointIcon", "COMIcon", "COMXIcon", "MinusIcon", "PlusIcon", "EyeIcon",
                           "RLockDamperCnstrIcon", "RDamperCnstrIcon", "RPistonCnstrIcon", "RCnstrIcon", "RLockCnstrIcon",
                           "PinIcon", "RotateIcon", "ButtonIcon", "BeadIcon", "PressedButtonIcon", "PinLockIcon",
                           "GearIcon", "GearInternalIcon", "GearHiliteIcon", "GearInternalHiliteIcon",
                           "FrameOfReferenceIcon"})
    EXPECT_NE(FindResource(second, name, RT_ICON), nullptr) << name;
  for (unsigned id : {11u, 12u, 13u, 14u, 16u, 27u, 1000u, 1012u, 1013u, 1014u, 1015u, 1020u, 26000u, 26001u})
    EXPECT_NE(FindResource(first, MAKEINTRESOURCE(id), RT_CURSOR), nullptr) << id;
  // A resource of the custom type "dfft" under number 3138 is also in the first library.
  EXPECT_NE(FindResource(first, MAKEINTRESOURCE(3138), "dfft"), nullptr);
  FreeLibrary(first);
  FreeLibrary(second);
}

// The commands of a menu's items, separators left out.
std::vector<UINT> Commands(HMENU menu) {
  // Items are read by position, so GetMenuItemID takes the same index as GetMenuState.
  std::vector<UINT> commands;
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
      commands.push_back(GetMenuItemID(menu, i));
  return commands;
}

// A context menu loaded by name, with commands that must appear in it.
struct ContextMenu {
  const char* name;
  std::vector<UINT> handled;  // the commands the object answers for a new control or meter
};

// Every Define menu offers the control templates its objects bind, every
// Measure menu meter templates: the world makes a control for 5200-5415 and a
// meter for 5000-5199, so an item outside its range would do nothing.
TEST(ProgramResources, DefineAndMeasureMenusCarryTheCommandsOfTheirObjects) {
  const std::vector<ContextMenu> define = {
      {"InNoMenu", {5360}},
      {"InMassMenu", {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5210, 5211, 5212, 5213, 5214, 5215, 5216, 5217}},
      {"InRectangleMenu", {5226, 5227, 5201, 5211}},
      {"InSquareMenu", {5227, 5201, 5211}},
      {"InCircleMenu", {5228, 5201, 5211}},
      {"InPointMenu", {5230, 5231, 5232, 5233}},
      {"InPinMenu", {5240}},
      {"InActuatorMenu", {5270, 5271, 5272, 5273, 5274, 5275, 5276}},
      {"InMotorMenu", {5250, 5251, 5252, 5253, 5254, 5255, 5256}},
      {"InSpringMenu", {5320, 5321, 5322}},
      {"InDampSpringMenu", {5320, 5321, 5322}},
      {"InRSpringMenu", {5330, 5331, 5332}},
      {"InDamperMenu", {5340, 5341}},
      {"InRopeMenu", {5310, 5311, 5312}},
      {"InRRopeMenu", {5350, 5351, 5352}},
      {"InGearMenu", {5410, 5411, 5412}},
      {"InForceMenu", {5300, 5301, 5302, 5303, 5304}},
      {"InTorqueMenu", {5290, 5291}},
      {"mInAeDDEObject", {}},
  };
  // Menus with an empty list get only the range check.
  const std::vector<ContextMenu> measure = {
      {"OutNoMenu", {5000, 5001}}, {"Out2MassMenu", {}},   {"OutMassMenu", {}},   {"OutPointMenu", {}},
      {"OutCOMMenu", {}},          {"OutPinMenu", {5080, 5081}}, {"OutLConstrMenu", {}}, {"OutRConstrMenu", {}},
      {"OutGearMenu", {}},         {"OutForceMenu", {}}, {"OutTorqueMenu", {}}, {"OutInputMenu", {}},
      {"OutOutputMenu", {}},
  };
  // A failed ASSERT returns only from this lambda, so one missing menu skips its own checks while
  // the others still run.
  auto check = [](const ContextMenu& expected, UINT low, UINT high) {
    HMENU menu = LoadMenuByName(expected.name);
    ASSERT_NE(menu, nullptr) << expected.name;
    const std::vector<UINT> commands = Commands(menu);
    for (UINT command : commands) {
      EXPECT_GE(command, low) << expected.name;
      EXPECT_LE(command, high) << expected.name;
    }
    for (UINT command : expected.handled)
      EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end())
          << expected.name << " " << command;
    DestroyMenu(menu);
  };
  for (const ContextMenu& menu : define) check(menu, 5200, 5415);
  for (const ContextMenu& menu : measure) check(menu, 5000, 5199);
  // An unknown name loads no menu.
  EXPECT_EQ(LoadMenuByName("InNoSuchMenu"), nullptr);
}

// Until something is selected the bar's Define and Measure menus are the
// ones of an empty selection, under the titles that replace them later.
TEST(ProgramResources, TheBarStartsWithTheMenusOfAnEmptySelection) {
  HMENU bar = LoadMenu(GetResourceLibrary2(), MAKEINTRESOURCE(20000));
  ASSERT_NE(bar, nullptr);
  HMENU none = LoadMenuByName("InNoMenu");
  HMENU out = LoadMenuByName("OutNoMenu");
  // The Define popup is item 6 of submenu 5, and the Measure popup is item 6 of the bar itself.
  EXPECT_EQ(Commands(GetSubMenu(GetSubMenu(bar, 5), 6)), Commands(none));
  EXPECT_EQ(Commands(GetSubMenu(bar, 6)), Commands(out));
  char title[64], loaded[64];
  // Each tuple gives a menu, a position in it and the id of the string in library 1 that its title
  // must match.
  for (auto [menu, position, id] : {std::tuple{GetSubMenu(bar, 5), 6, 314159u}, std::tuple{bar, 6, 271828u}}) {
    // LoadString returns the length copied, so 0 means the string is missing.
    ASSERT_GT(LoadString(GetResourceLibrary1(), id, loaded, sizeof loaded), 0) << id;
    GetMenuString(menu, static_cast<UINT>(position), title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(loaded, title) << id;
  }
  DestroyMenu(none);
  DestroyMenu(out);
  DestroyMenu(bar);
}

// The Undo item reads "Undo", "Redo" and "Can't Undo" from list 248.
TEST(ProgramResources, UndoTextsOfTheFramework) {
  struct Case { int16_t item; const char* text; };
  // These items keep their ampersand mnemonics, and Undo and Redo keep a trailing space.
  for (Case c : {Case{5, "&Undo "}, Case{6, "&Redo "}, Case{11, "Can't &Undo"}}) {
    Str255 text;
    GetStringListItem(text, 248, c.item);
    EXPECT_STREQ(text.Text(), c.text) << c.item;
  }
}

// The main frame's table loads by number, the dialog and editing tables by
// name; the last two leave text keys to the text fields.
TEST(ProgramResources, FrameDialogAndEditingAccelerators) {
  HMODULE library = GetResourceLibrary2();
  // The frame table maps Ctrl+N to 10, Ctrl+Z to 101 and Ctrl+3 to 8244.
  HACCEL frame = LoadAccelerators(library, MAKEINTRESOURCE(19999));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(AcceleratorCommand(frame, 'N', FCONTROL), 10);
  EXPECT_EQ(AcceleratorCommand(frame, 'Z', FCONTROL), 101);
  EXPECT_EQ(AcceleratorCommand(frame, '3', FCONTROL), 8244);
  DestroyAcceleratorTable(frame);
  for (const char* name : {"FLOATER", "EDITING"}) {
    HACCEL keys = LoadAccelerators(library, name);
    ASSERT_NE(keys, nullptr) << name;
    EXPECT_EQ(AcceleratorCommand(keys, 'R', FCONTROL), 1031) << name;
    EXPECT_EQ(AcceleratorCommand(keys, 'S', FCONTROL), 30) << name;
    // Ctrl+C, Ctrl+V, Ctrl+Z, key 0x2E and an unmodified space must map to no command, 0.
    for (auto [key, modifiers] : {std::pair{'C', FCONTROL}, std::pair{'V', FCONTROL}, std::pair{'Z', FCONTROL},
                                  std::pair{char{0x2E}, BYTE{0}}, std::pair{' ', BYTE{0}}})
      EXPECT_EQ(AcceleratorCommand(keys, static_cast<WORD>(key), modifiers), 0) << name << " " << int{key};
    DestroyAcceleratorTable(keys);
  }
  // Menu 19999 must hold commands 10, 20, 36 and 931.
  HMENU bar = LoadMenu(library, MAKEINTRESOURCE(19999));
  ASSERT_NE(bar, nullptr);
  for (UINT command : {10u, 20u, 36u, 931u}) EXPECT_NE(GetMenuState(bar, command, MF_BYCOMMAND), kNoMenuItem);
  DestroyMenu(bar);
}

}  // namespace
