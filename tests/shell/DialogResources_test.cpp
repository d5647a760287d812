// The dialog resources of the resource library: every "fltr" item list builds
// all its items, fills its resource exactly and attaches only to controls its
// dialog template has; every window-template number opens its dialog.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>

#include "DialogDoubles.h"
#include "DialogFixtures.h"
#include "DialogItemKinds.h"
#include "ShellDoubles.h"
#include "TMacControl.h"
#include "TWindowsDialog.h"
#include "ZNException.h"
#include "GetResource.h"
#include "TemplateWindowFactory.h"
#include "platform/module.h"
#include "platform/resource_image.h"
#include "platform/win_app.h"

namespace {

// Builds an item list entry by entry with the item factory into the dialog window: the
// problem found, or "" when every entry became an item and the entries end with the resource.
std::string BuildWholeList(TWindowsDialog& window, int16_t number, std::span<const uint8_t> fltr) {
  TItemCursor cursor(fltr.data(), fltr.data() + fltr.size());
  int16_t count = 0;
  if (ErrorOfFailure([&] { count = cursor.ReadShort(); }) != 0) return "no count";
  if (count < 0) return "negative count";
  for (int16_t i = 0; i < count; ++i) {
    int16_t kind = 0;
    const int16_t error = ErrorOfFailure([&] {
      TItemCursor peek = cursor;
      kind = peek.ReadShort();
      window.MakeItem(number, cursor);
    });
    // An unknown kind fails with error 0.
    if (error != 0 || FindItemKind(kind) == nullptr)
      return "entry " + std::to_string(i + 1) + " (kind " + std::to_string(kind) + ") was not made";
  }
  return cursor.Position() == fltr.data() + fltr.size() ? "" : "bytes follow the last entry";
}

void FreeListItems(TWindowsDialog& window) {
  while (window.Items()->GetSize() > 0) {
    auto* item = static_cast<TDialogItem*>(window.Items()->Last());
    window.RemoveItem(item);
    delete item;
  }
}

class LibraryDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    fLibrary = platform::LoadLibrary("kndll");
    ASSERT_NE(fLibrary, nullptr);
    auto image = reinterpret_cast<const uint8_t*>(platform::GetProcAddress(fLibrary, platform::kResourceImageSymbol));
    auto size = reinterpret_cast<const unsigned*>(platform::GetProcAddress(fLibrary, platform::kResourceImageSizeSymbol));
    ASSERT_TRUE(image != nullptr && size != nullptr);
    auto views = platform::ReadResourceImage({image, *size});
    ASSERT_TRUE(views.has_value());
    fViews = *views;
    fPrevious = platform::AfxGetResourceHandle();
    platform::AfxSetResourceHandle(fLibrary);
    SetResourceLibrary1(fLibrary);
  }
  void TearDown() override {
    SetResourceLibrary1(nullptr);
    platform::AfxSetResourceHandle(fPrevious);
    if (fLibrary != nullptr) platform::FreeLibrary(fLibrary);
  }
  platform::HMODULE fLibrary = nullptr;
  platform::HMODULE fPrevious = nullptr;
  std::vector<platform::ResourceView> fViews;
};

// Each list is built in a window of its dialog template (a details list n + 1 in that of dialog n):
// every entry becomes an item of a known kind, the entries fill the resource exactly, and every
// attached item found its control in the template.
TEST_F(LibraryDialogs, EveryItemListBuildsAllItsItemsInItsTemplate) {
  std::map<uint32_t, bool> templates;
  for (const auto& view : fViews)
    if (view.typeNumber == platform::RT_DIALOG) templates[view.number] = true;
  int lists = 0;
  for (const auto& view : fViews) {
    if (view.typeName != "fltr") continue;
    ++lists;
    SCOPED_TRACE(view.number);
    const uint32_t owner = templates.count(view.number) != 0 ? view.number : view.number - 1;
    ASSERT_TRUE(templates.count(owner) != 0) << "no dialog template for the list";
    // Deleting the window object destroys its window and frees the items left.
    auto window = std::make_unique<TWindowsDialog>(nullptr, static_cast<int16_t>(owner), nullptr);
    ASSERT_TRUE(window->Create(platform::MAKEINTRESOURCE(owner), nullptr));
    FreeListItems(*window);
    EXPECT_EQ(BuildWholeList(*window, static_cast<int16_t>(view.number), view.data), "");
    window->EachItemDo([](TDialogItem* item) {
      if (!item->fAttached) return;
      const bool found = item->GetControl() != nullptr && item->GetControl()->GetSafeHwnd() != nullptr;
      EXPECT_TRUE(found) << "control " << item->fControlId;
    });
  }
  EXPECT_GT(lists, 0);
}

// Each group table fits its resource and names only item groups that have an item list.
TEST_F(LibraryDialogs, EveryGroupTableFitsAndNamesListedGroups) {
  std::map<uint32_t, bool> lists;
  for (const auto& view : fViews)
    if (view.typeName == "fltr") lists[view.number] = true;
  int tables = 0;
  for (const auto& view : fViews) {
    if (view.typeName != "l)(a") continue;
    ++tables;
    SCOPED_TRACE(view.number);
    const auto word = [&view](size_t at) { return static_cast<int16_t>(view.data[at] | view.data[at + 1] << 8); };
    ASSERT_GE(view.data.size(), 4u);
    const int16_t count = word(2);
    ASSERT_GE(count, 0);
    ASSERT_EQ(view.data.size(), 4u + 8u * static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) {
      const int16_t group = word(8 + 8 * static_cast<size_t>(i));
      EXPECT_TRUE(lists.count(static_cast<uint32_t>(group)) != 0) << "group " << group;
      EXPECT_TRUE(word(10 + 8 * static_cast<size_t>(i)) == 0 || word(10 + 8 * static_cast<size_t>(i)) == 1);
    }
  }
  EXPECT_GT(tables, 0);
}

TEST_F(LibraryDialogs, EveryTemplateNumberOpensItsDialog) {
  for (int16_t number : {1005, 1009, 1014, 1056, 1077, 1400, 1500, 1711, 1712, 1713, 1725, 10420, 10421, 10422,
                         10423, 10425, 1015, 1039, 1600, 10410, 10411, 10412, 10413, 10414, 10416, 10424, 1104}) {
    SCOPED_TRACE(number);
    TMacDialog* dialog = MakeTemplateWindowObject(number, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->ShowModeless();
    ASSERT_NE(dialog->GetWindowHandle(), nullptr);
    platform::DestroyWindow(dialog->GetWindowHandle());
  }
  // The palettes come from the factory existing and hidden.
  for (int16_t number : {10000, 10100, 10200}) {
    SCOPED_TRACE(number);
    TMacDialog* palette = MakeTemplateWindowObject(number, nullptr);
    ASSERT_NE(palette, nullptr);
    ASSERT_NE(palette->GetWindowHandle(), nullptr);
    EXPECT_FALSE(platform::IsWindowVisible(palette->GetWindowHandle()));
    platform::DestroyWindow(palette->GetWindowHandle());
  }
}

// The vector display dialog of the library loads its settings object's values and turns a
// changed check box into a queued property command.
TEST_F(LibraryDialogs, TheVectorDisplayDialogEditsItsSettingsObject) {
  EnsureEditClass();
  RecordingApp app;
  RecordingPropertyCommands commands;
  TestClasses classes;
  ObjectA settings;
  settings.bools = {{FourCC("vdCx"), 0}, {FourCC("vdCm"), 1}};
  settings.numbers[FourCC("vly ")] = 0.25;
  std::unique_ptr<TObjectList> objects(ListOf({&settings}));
  TTemplateDialog* dialog = OpenModeless(10425, objects.get());
  EXPECT_EQ(dialog->FindItem(FourCC("vdCm"))->fValue, 1);
  EXPECT_EQ(dialog->FindItem(FourCC("vdCx"))->fValue, 0);
  EXPECT_EQ(dialog->FindItem(FourCC("vly "))->GetControl()->GetWindowText(), "0.25");
  dialog->FindItem(FourCC("vdCx"))->GetControl()->SendMessage(platform::BM_CLICK);
  ASSERT_EQ(commands.log.made.size(), 1u);
  EXPECT_EQ(commands.log.made[0].kind, 1001);
  EXPECT_EQ(commands.log.made[0].code, FourCC("vdCx"));
  while (app.PerformNextCommand()) {
  }
  EXPECT_EQ(settings.bools[FourCC("vdCx")], 1);
  platform::DestroyWindow(dialog->GetWindowHandle());
}

}  // namespace
