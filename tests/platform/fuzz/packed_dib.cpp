// Fuzz target: a packed device-independent bitmap (as the clipboard and resources hold one) from any bytes
// makes a bitmap of the size its header gives, or none, without a crash or a leak.
#include <cstddef>
#include <cstdint>

#include "platform/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::HBITMAP bitmap = platform::CreateBitmapFromPackedDib(data, size);
  if (!bitmap) return 0;
  platform::BITMAP bm;
  if (!platform::GetObject(bitmap, sizeof bm, &bm) || static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight) > size * 8)
    __builtin_trap();  // every pixel came from the bytes
  if (platform::PackedDibFromBitmap(bitmap, 24).empty()) __builtin_trap();
  platform::DeleteObject(bitmap);
  return 0;
}
