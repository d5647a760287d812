// Frees the current drawing port's window device context while messages are
// dispatched, and takes one again afterwards with the same brush, pen and font.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

class TPortDCSaver {
public:
  // Whether the port holds a window device context that the saver should release.
  static bool PortHoldsWindowDC();
  explicit TPortDCSaver(bool release);
  ~TPortDCSaver();
  TPortDCSaver(const TPortDCSaver&) = delete;
  TPortDCSaver& operator=(const TPortDCSaver&) = delete;

private:
  // Deletes the port's brush and pen when no context of its window is taken back to hold them.
  void DropPortObjects();

  int16_t fActive = 0;
  bool fPortOwned = false;
  platform::HGDIOBJ fBrush = nullptr, fFont = nullptr, fPen = nullptr;
  platform::HWND fWindow = nullptr;
};
