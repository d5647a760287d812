// Bitmap resources as untrusted bytes: a DIB is accepted only when its
// header, colour table and rows lie inside the data, and its palette is made
// from those bytes alone.
#include <cstddef>
#include <cstdint>

#include "ResourceBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DIBLayout dib;
  if (ParseDIB(data, size, dib)) {
    const size_t rows = static_cast<size_t>(dib.height < 0 ? -dib.height : dib.height);
    const uint8_t* end = dib.bits + rows * dib.rowBytes;
    if (end > data + size || dib.bits < data) __builtin_trap();
    // Touch the first and last byte of the pixel rows and of the colour table.
    volatile uint8_t sink = dib.bits[0] ^ end[-1];
    if (dib.colours > 0) sink = static_cast<uint8_t>(sink ^ dib.colourTable[4 * dib.colours - 1]);
    (void)sink;
  }
  int32_t colours = 0;
  if (platform::HPALETTE palette = CreateDIBPalette(data, size, colours)) platform::DeleteObject(palette);
  return 0;
}
