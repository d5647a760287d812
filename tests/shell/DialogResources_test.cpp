// The dialog resources of the resource library: every "fltr" item list fits
// its resource, names only known kinds, and attaches only to controls its
// dialog template has; every window-template number opens its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>

#include "DialogItemKinds.h"
#include "GetResource.h"
#include "TemplateWindowFactory.h"
#include "platform/dialog_template.h"
#include "platform/module.h"
#include "platform/resource_image.h"
#include "platform/win_app.h"

namespace {

constexpr int16_t kTextField = 1, kIntegerField = 2, kIntegerRange = 8, kLayout = 8, kRecordFixed = 14;

struct Reader {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ok = true;
  int16_t Short() {
    if (at + 2 > bytes.size()) return ok = false, 0;
    const auto v = static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return v;
  }
  void Skip(size_t n) {
    if (at + n > bytes.size()) ok = false;
    at = std::min(at + n, bytes.size());
  }
  // An item record: its control id; the title must end within the resource.
  uint16_t Record() {
    const auto id = static_cast<uint16_t>(Short());
    Skip(kRecordFixed - 2);
    while (ok && at < bytes.size() && bytes[at] != 0) ++at;
    Skip(1);
    return id;
  }
};

// The problems of one item list against its dialog's control ids.
std::string CheckItemList(std::span<const uint8_t> fltr, const std::vector<uint16_t>& controls) {
  Reader r{fltr};
  const int16_t count = r.Short();
  if (count < 0) return "negative count";
  for (int16_t i = 0; i < count && r.ok; ++i) {
    const int16_t kind = r.Short();
    if (FindItemKind(kind) == nullptr) return "unknown kind " + std::to_string(kind);
    r.Skip(4);
    const int16_t format = r.Short();
    const int16_t attached = r.Short();
    if (format == 2 && (kind == kTextField || kind == kIntegerField)) r.Record();
    const uint16_t id = r.Record();
    if (attached && std::find(controls.begin(), controls.end(), id) == controls.end())
      return "attached control " + std::to_string(id) + " is not in the template";
    r.Skip(kLayout);
    if (kind == kIntegerField) r.Skip(kIntegerRange);
  }
  return r.ok ? "" : "entries run past the resource";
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
  }
  void TearDown() override {
    if (fLibrary != nullptr) platform::FreeLibrary(fLibrary);
  }
  platform::HMODULE fLibrary = nullptr;
  std::vector<platform::ResourceView> fViews;
};

TEST_F(LibraryDialogs, EveryItemListFitsItsTemplate) {
  std::map<uint32_t, std::vector<uint16_t>> templates;
  for (const auto& view : fViews) {
    if (view.typeNumber != platform::RT_DIALOG) continue;
    platform::DialogTemplate t;
    std::string error;
    ASSERT_TRUE(platform::ParseDialogTemplate(view.data.data(), view.data.size(), &t, &error)) << view.number;
    for (const auto& item : t.items) templates[view.number].push_back(static_cast<uint16_t>(item.id));
  }
  int lists = 0;
  for (const auto& view : fViews) {
    if (view.typeName != "fltr") continue;
    ++lists;
    SCOPED_TRACE(view.number);
    const bool own = templates.count(view.number) != 0;
    // A details list (n + 1) attaches to the controls of its dialog n.
    const auto& controls = own ? templates[view.number] : templates[view.number - 1];
    EXPECT_TRUE(own || templates.count(view.number - 1) != 0) << "no dialog template for the list";
    EXPECT_EQ(CheckItemList(view.data, controls), "");
  }
  EXPECT_GT(lists, 0);
}

TEST_F(LibraryDialogs, EveryTemplateNumberOpensItsDialog) {
  const platform::HMODULE previous = platform::AfxGetResourceHandle();
  platform::AfxSetResourceHandle(fLibrary);
  SetResourceLibrary1(fLibrary);
  for (int16_t number : {1005, 1009, 1014, 1056, 1077, 1400, 1500, 1711, 1712, 1713, 1725, 10420, 10421, 10422,
                         10423, 10425, 1015, 1039, 1600, 10410, 10411, 10412, 10413, 10414, 10416, 10424, 1104}) {
    SCOPED_TRACE(number);
    TMacDialog* dialog = MakeTemplateWindowObject(number, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->ShowModeless();
    ASSERT_NE(dialog->GetWindowHandle(), nullptr);
    platform::DestroyWindow(dialog->GetWindowHandle());
  }
  SetResourceLibrary1(nullptr);
  platform::AfxSetResourceHandle(previous);
}

}  // namespace
