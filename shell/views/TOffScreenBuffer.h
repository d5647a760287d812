// One layer buffer: a memory device context holding a bitmap of the layer's
// size, with the drawing state used while it is the current port.
#pragma once

#include <cstdint>

#include "GrafPort.h"
#include "TObject.h"
#include "platform/gdi.h"

class TOffScreenBuffer : public TObject {
  ZN_CLASS_ID(TObject, 389)

public:
  TOffScreenBuffer() = default;
  ~TOffScreenBuffer() override;

  // Makes the context and bitmap compatible with `reference`; failure -108 when either cannot be had.
  void Create(platform::HDC reference, int16_t width, int16_t height);
  platform::HDC GetDC() const { return fDC; }
  // Removes the clip of the current context once, at the start of drawing.
  bool BeginDrawing();
  void EndDrawing() { fDrawing = false; }

  GrafPort fPort;
  platform::HDC fDC = nullptr;
  platform::HBITMAP fBitmap = nullptr;
  platform::HBITMAP fPreviousBitmap = nullptr;
  int16_t fWidth = 0;
  int16_t fHeight = 0;
  bool fDrawing = false;
};
