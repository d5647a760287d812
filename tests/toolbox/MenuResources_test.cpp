#include <gtest/gtest.h>

#include <string>

#include "Menus.h"
#include "platform/resource.h"

using namespace platform;

namespace {

// The menus, accelerators, patterns, icons and cursors the program reads from
// its resource libraries are there, in the shape the menu code expects.
TEST(ProgramResources, MenuBarsMatchTheDynamicMenuLayout) {
  HMODULE library = LoadLibrary("kndll2");
  ASSERT_NE(library, nullptr);
  for (LPCSTR name : {MAKEINTRESOURCE(20000), "PLAYERMODE", "DEBUGSHELL", MAKEINTRESOURCE(19997), MAKEINTRESOURCE(4)}) {
    HMENU bar = LoadMenu(library, name);
    ASSERT_NE(bar, nullptr);
    DestroyMenu(bar);
  }
  HMENU bar = LoadMenu(library, MAKEINTRESOURCE(20000));
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 12);  // the File menu's fixed part
  HMENU scripts = GetSubMenu(bar, 3);
  EXPECT_NE(GetSubMenu(scripts, 1), nullptr);  // the recent-scripts popup
  EXPECT_EQ(GetMenuItemCount(scripts), 3);
  for (UINT command : {10u, 20u, 31u, 36u, 101u, 105u, 1031u, 1034u, 1401u, 1532u, 5521u, 24337u, 931u})
    EXPECT_NE(GetMenuState(bar, command, MF_BYCOMMAND), kNoMenuItem) << command;
  DestroyMenu(bar);
  for (const char* name : {"SHELL", "PLAYER"}) {
    HACCEL keys = LoadAccelerators(library, name);
    ASSERT_NE(keys, nullptr) << name;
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
  EXPECT_NE(FindResource(first, MAKEINTRESOURCE(3138), "dfft"), nullptr);
  FreeLibrary(first);
  FreeLibrary(second);
}

}  // namespace
