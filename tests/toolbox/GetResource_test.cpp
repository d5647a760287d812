/*
 * Tests resource lookup over the program's resource libraries. GetResource hands each caller a
 * private copy, or null when nothing matches. The first library holding a resource wins.
 * GetStringListItem reads string lists with gaps and falls back to string resources. GetCmdName
 * prefers a name resource and otherwise uses the menu item's text. ScopedResourceLibraries swaps
 * the libraries for one scope.
 */
#include "GetResource.h"

#include <gtest/gtest.h>

#include <string>

#include "Menus.h"
#include "ResourceLibraries.h"
#include "platform/menu.h"
#include "TFourCC.h"

namespace {

// Starting from known text lets a case tell an item left unchanged from one set to empty.
std::string Item(int16_t list, int16_t item, const char* before = "") {
  Str255 text = Str255::FromCString(before);
  GetStringListItem(text, list, item);
  return text.Text();
}

}  // namespace

TEST(GetResource, CopiesArePrivateAndMissingOnesAreNull) {
  Handle a = GetResource(FourCC("STRD"), 32609);
  ASSERT_NE(a, nullptr);
  Handle b = GetResource(FourCC("STRD"), 32609);
  // Each call gets its own block, so a write to one copy is not seen in the other, and both must
  // be released.
  EXPECT_NE(*a, *b);
  (*a)[2] = 'X';
  EXPECT_NE((*b)[2], 'X');
  ReleaseResource(a);
  ReleaseResource(b);
  EXPECT_EQ(GetResource(FourCC("STRD"), 4242), nullptr);
  EXPECT_EQ(GetResource(FourCC("nope"), 1), nullptr);
}

TEST(GetResource, TheFirstLibraryHoldingAResourceWins) {
  // 32638 is in kndll (worded for this system) and in knerr.
  EXPECT_EQ(Item(32638, 1), "Use your file manager to make the file writable, then try again.");
  // With the first two libraries null, only the third is searched for the rest of the scope, so
  // its wording wins.
  ScopedResourceLibraries knerrOnly(nullptr, nullptr, GetResourceLibrary3());
  EXPECT_EQ(Item(32638, 1), "Use the 'Get Info' command in the 'Finder' to unlock the file.");
}

TEST(GetStringListItem, ItemsAndFallbacks) {
  struct Case {
    int16_t list, item;
    const char* expected;
  } cases[] = {
      {32609, 9, "delete the point"},
      {32609, 0, "compute the next frame"},
      {32609, 22, "save the script object code"},
      {32609, 19, ""},  // a gap in the list
      {32578, 54, "an internal limit has been reached"},
      {32590, 15, "and"},
      {4003, 1, "  ("},
      {32609, 23, "before"},  // beyond the list, no string resource: unchanged
      {777, 1, ""},           // no list and no string resource: empty
  };
  for (const Case& c : cases) EXPECT_EQ(Item(c.list, c.item, "before"), c.expected) << c.list << "/" << c.item;
  // The fixtures add a string resource for 32609/23, list 900 with trailing NULs and list 901,
  // which is shorter than its stated count.
  auto fixtures = ScopedResourceLibraries::WithFixtures();
  EXPECT_EQ(Item(32609, 23, "before"), "the string-table text");
  EXPECT_EQ(Item(900, 1), "padded");  // trailing NULs dropped
  EXPECT_EQ(Item(901, 2), "two");
  EXPECT_EQ(Item(901, 3, "before"), "before");  // the list ends before its stated count
}

namespace {

// A main window whose menu bar holds the commands 501 and 502 + 0x4000.
struct MenuBarFrame : TMenuFrame {
  MenuBarFrame() {
    platform::HMENU edit = platform::CreatePopupMenu();
    platform::AppendMenu(edit, platform::MF_STRING, 501, "&Paste\bCtrl+V");
    // Only this item has the 0x4000 bit, yet GetCmdName(502) finds it, so the lookup ignores that
    // bit.
    platform::AppendMenu(edit, platform::MF_STRING, 502 + 0x4000, "Cu&t && more");
    platform::AppendMenu(bar, platform::MF_POPUP, reinterpret_cast<platform::UINT_PTR>(edit), "Edit");
  }
  ~MenuBarFrame() override { platform::DestroyMenu(bar); }
  platform::HWND GetWindowHandle() const override { return nullptr; }
  platform::HMENU GetMenuBar() override { return bar; }
  platform::HMENU GetFrameMenu() override { return bar; }
  bool IsChildMaximized() const override { return false; }
  void InstallAccelerators(platform::HACCEL) override {}
  void PostMessage(platform::UINT, platform::WPARAM, platform::LPARAM) override {}
  void DrawMenuBar() override {}
  platform::HMENU bar = platform::CreateMenu();
};

}  // namespace

TEST(GetCmdName, NameResourceElseMenuText) {
  auto fixtures = ScopedResourceLibraries::WithFixtures();
  MenuBarFrame frame;
  SetMenuFrame(&frame);
  Str255 name;
  GetCmdName(500, name);
  EXPECT_STREQ(name.Text(), "Duplicate Objects");
  GetCmdName(501, name);
  // The ampersand is dropped and the \b becomes a space.
  EXPECT_STREQ(name.Text(), "Paste Ctrl+V");
  GetCmdName(502, name);
  EXPECT_STREQ(name.Text(), "Cut && more");  // only the first ampersand goes
  GetCmdName(503, name);
  // 503 has neither a name resource nor a menu item, so the name is empty.
  EXPECT_STREQ(name.Text(), "");
  // The frame pointer is a global, so it is cleared before the frame goes out of scope.
  SetMenuFrame(nullptr);
}
