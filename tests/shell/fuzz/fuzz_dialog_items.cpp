// "fltr" item lists as untrusted bytes: the dialog window builds its items
// from whatever a resource library holds, stopping silently at a bad entry
// with the items made so far; no read may pass the end of the resource.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "TWindowsDialog.h"
#include "platform/module.h"
#include "platform/resource_image.h"

namespace {

constexpr int16_t kDialog = 500;

platform::ResourceEntry Entry(uint32_t typeNumber, const char* typeName, std::vector<uint8_t> data) {
  platform::ResourceEntry e;
  e.typeNumber = typeNumber;
  if (typeName != nullptr) e.typeName = typeName;
  e.number = kDialog;
  e.data = std::move(data);
  return e;
}

// An empty dialog template of 200 by 100 dialog units (the compiled form is big-endian).
std::vector<uint8_t> EmptyTemplate() {
  std::vector<uint8_t> t = {0x80, 0xC8, 0, 0, 0, 0, 0, 0, 0, 200, 0, 100, 0, 8, 0, 4, 'S', 'a', 'n', 's', 0, 0, 0, 0};
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::SetProgramResourceImage(platform::WriteResourceImage(
      {Entry(platform::RT_DIALOG, nullptr, EmptyTemplate()), Entry(0, "fltr", std::vector<uint8_t>(data, data + size))}));
  // Creating the window builds its items (OnInitDialog); deleting it frees them with their controls.
  auto* dialog = new TWindowsDialog(nullptr, kDialog, nullptr);
  dialog->Create(platform::MAKEINTRESOURCE(kDialog), nullptr);
  delete dialog;
  return 0;
}
