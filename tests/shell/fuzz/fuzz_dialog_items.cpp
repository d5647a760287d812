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

platform::ResourceEntry ItemList(std::vector<uint8_t> data) {
  platform::ResourceEntry e;
  e.typeName = "fltr";
  e.number = kDialog;
  e.data = std::move(data);
  return e;
}

// One host dialog serves every input, and it gets no window: the items are
// built from the bytes with their control objects, whose windows are left to
// be made later (as for a dialog whose controls could not be created yet), and
// freed after each input. Windows made per input would each keep a retired
// record for the rest of the process.
TWindowsDialog& HostDialog() {
  static auto* host = new TWindowsDialog(nullptr, kDialog, nullptr);
  return *host;
}

void FreeBuiltItems(TWindowsDialog& dialog) {
  while (dialog.Items()->GetSize() > 0) {
    auto* item = static_cast<TDialogItem*>(dialog.Items()->Last());
    dialog.RemoveItem(item);
    delete item;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TWindowsDialog& dialog = HostDialog();
  platform::SetProgramResourceImage(platform::WriteResourceImage({ItemList(std::vector<uint8_t>(data, data + size))}));
  dialog.BuildItems(kDialog);
  FreeBuiltItems(dialog);
  return 0;
}
