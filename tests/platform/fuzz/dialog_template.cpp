// Fuzz target: the dialog template reader takes any bytes without a crash or a leak.
#include <cstddef>
#include <cstdint>

#include "platform/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::DialogTemplate t;
  std::string error;
  if (platform::ParseDialogTemplate(data, size, &t, &error)) {
    size_t total = t.caption.size() + t.fontName.size();
    for (const auto& item : t.items) total += item.className.size() + item.text.size();
    if (total > size) __builtin_trap();  // every text came from the bytes
  }
  return 0;
}
