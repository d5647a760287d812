/*
 * Checks menus and accelerator tables read from bytes that the project's resource compiler makes
 * from a script. Compiled compiles the text and takes the first entry's bytes, and at throws if
 * there is none. SampleBar loads a File popup and an Edit popup, the Edit one holding a nested
 * popup. The tests cover ids and states found by position or by command through nested popups,
 * item editing, and who owns a popup on replace, remove and delete. They also cover refusal of
 * bytes that are cut, padded or nested too deep, and accelerator lookup.
 */
#include <gtest/gtest.h>

#include "platform/menu.h"
#include "res_compiler.h"

using namespace platform;

namespace {

std::vector<uint8_t> Compiled(const std::string& text) {
  rescomp::ResCompiler c;
  c.CompileText(text, "menu.res");
  return c.Entries().at(0).data;
}

HMENU SampleBar() {
  auto bytes = Compiled(R"(menu 1 {
    popup "&File" { item "&New" 100; separator; item "&Quit" 101 grayed }
    popup "&Edit" { item "&Undo" 200 checked; popup "Paste &as" { item "Text" 210; item "Picture" 211 } }
  })");
  return LoadMenuIndirect(bytes.data(), bytes.size());
}

TEST(Menu, LoadsNestedPopupsWithTheirStates) {
  HMENU bar = SampleBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 3);
  EXPECT_EQ(GetMenuItemID(file, 0), 100u);
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);             // separator
  EXPECT_EQ(GetMenuItemID(bar, 0), kNoMenuItem);     // popup
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND), MF_CHECKED);
  // A popup's state carries its item count in the upper byte: Paste as holds 2 items, giving 0x200
  // with MF_POPUP.
  EXPECT_EQ(GetMenuState(GetSubMenu(bar, 1), 1, MF_BYPOSITION), (2u << 8) | MF_POPUP);
  char text[16];
  // The search by command reaches the nested popup; 7 is the length of Picture without its
  // terminator.
  EXPECT_EQ(GetMenuString(bar, 211, text, sizeof text, MF_BYCOMMAND), 7);
  EXPECT_STREQ(text, "Picture");
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), kNoMenuItem);
  DestroyMenu(bar);
}

TEST(Menu, EnableAndCheckAnswerThePreviousStateOrMissing) {
  HMENU bar = SampleBar();
  EXPECT_EQ(EnableMenuItem(bar, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 101, MF_BYCOMMAND), 0u);
  EXPECT_EQ(EnableMenuItem(bar, 210, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(bar, 210, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(bar, 200, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(bar, 210, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  // Checking keeps the grayed flag set above, so the two combine.
  EXPECT_EQ(GetMenuState(bar, 210, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 777, MF_BYCOMMAND), kNoMenuItem);
  // Position 9 is past the bar's two items.
  EXPECT_EQ(CheckMenuItem(bar, 9, MF_BYPOSITION), kNoMenuItem);
  DestroyMenu(bar);
}

TEST(Menu, EditingItemsAndPopups) {
  HMENU bar = SampleBar();
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_TRUE(AppendMenu(file, MF_STRING, 102, "Close"));
  EXPECT_TRUE(InsertMenu(file, 0, MF_BYPOSITION, 99, "Open"));
  EXPECT_EQ(GetMenuItemID(file, 0), 99u);
  // Open, New, the separator, Quit and Close now make five items, so Close sits at 4.
  EXPECT_EQ(GetMenuItemID(file, 4), 102u);
  // By command the search goes down into the File popup, changing 102 to 103.
  EXPECT_TRUE(ModifyMenu(bar, 102, MF_BYCOMMAND | MF_GRAYED, 103, "Close all"));
  EXPECT_EQ(GetMenuState(bar, 103, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 102, MF_BYCOMMAND), kNoMenuItem);

  // Replacing a popup with itself keeps it; replacing it with another destroys the old one.
  HMENU edit = GetSubMenu(bar, 1);
  EXPECT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit"));
  EXPECT_EQ(GetSubMenu(bar, 1), edit);
  EXPECT_EQ(GetMenuItemCount(edit), 2);
  HMENU fresh = CreatePopupMenu();
  EXPECT_TRUE(ModifyMenu(bar, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(fresh), "&Edit"));
  EXPECT_EQ(GetSubMenu(bar, 1), fresh);
  // A popup item needs a popup handle; zero is refused.
  EXPECT_FALSE(AppendMenu(bar, MF_POPUP, 0, "no popup"));

  // RemoveMenu hands the popup back; DeleteMenu destroys it.
  HMENU removed = GetSubMenu(bar, 0);
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  EXPECT_EQ(GetMenuItemCount(removed), 5);
  // A removed popup is the caller's to destroy.
  DestroyMenu(removed);
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  EXPECT_FALSE(DeleteMenu(bar, 0, MF_BYPOSITION));
  DestroyMenu(bar);
}

TEST(Menu, MalformedBytesLoadNothing) {
  auto bytes = Compiled("menu 1 { popup \"A\" { item \"B\" 1 } }");
  for (size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_EQ(LoadMenuIndirect(bytes.data(), cut), nullptr) << cut;
  bytes.push_back(0);
  // One byte more than the menu needs is refused too, so the size must match exactly.
  EXPECT_EQ(LoadMenuIndirect(bytes.data(), bytes.size()), nullptr);
  // Popups nested beyond any real menu are refused, not followed down the stack.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 1000; ++i) deep.insert(deep.end(), {0, 1, 0, 0x10, 0, 0, 0, 0});
  EXPECT_EQ(LoadMenuIndirect(deep.data(), deep.size()), nullptr);
}

TEST(Accelerators, LookUpTheCommandOfAKeyWithItsModifiers) {
  auto bytes = Compiled(R"(accelerators "SHELL" { key "Ctrl+Z" 7; key "Ctrl+Shift+Z" 8; key "F5" 9 })");
  HACCEL table = LoadAcceleratorsIndirect(bytes.data(), bytes.size());
  ASSERT_NE(table, nullptr);
  // With no buffer the call answers the entry count.
  EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 3);
  struct Case { WORD key; BYTE mods; WORD command; };
  // Modifiers must match exactly: plain Z finds nothing, and Alt added to the key bound without
  // modifiers finds nothing.
  for (Case c : {Case{'Z', FCONTROL, 7}, Case{'Z', FCONTROL | FSHIFT, 8}, Case{'Z', 0, 0}, Case{0x74, 0, 9},
                 Case{0x74, FALT, 0}})
    EXPECT_EQ(AcceleratorCommand(table, c.key, c.mods), c.command) << c.key << " " << int(c.mods);
  // One byte short is refused.
  EXPECT_EQ(LoadAcceleratorsIndirect(bytes.data(), bytes.size() - 1), nullptr);
  DestroyAcceleratorTable(table);
}

}  // namespace
