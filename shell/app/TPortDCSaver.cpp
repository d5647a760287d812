#include "TPortDCSaver.h"

#include "GrafPort.h"

bool TPortDCSaver::PortHoldsWindowDC() { return GetCurrentDC() && GetCurrentWindow() && !IsRecordingPicture(); }

TPortDCSaver::TPortDCSaver(bool release) {
  if (!release) return;
  platform::HDC dc = GetCurrentDC();
  fWindow = GetCurrentWindow();
  fPortOwned = PortOwnsCurrentDC();
  fBrush = PortSelectObject(dc, platform::GetStockObject(platform::BLACK_BRUSH));
  fPen = PortSelectObject(dc, platform::GetStockObject(platform::BLACK_PEN));
  fFont = PortSelectObject(dc, platform::GetStockObject(platform::SYSTEM_FONT));
  ReleaseDC(fWindow, dc);
  SetCurrentDC(nullptr);
  fActive = 1;
}

// The saved objects are selected back into a context taken again for the same
// window; a context that was the port's becomes the port's again, so the next
// SetPort releases it.
TPortDCSaver::~TPortDCSaver() {
  if (!fActive) return;
  platform::HDC dc = nullptr;
  if (!GetCurrentDC() && fWindow && GetCurrentWindow() == fWindow) dc = GetDC(fWindow);
  if (!dc) {
    DropPortObjects();
    return;
  }
  if (fPortOwned) {
    AdoptPortDC(dc);
  } else {
    SetCurrentDC(dc);
  }
  PortSelectObject(dc, fBrush);
  PortSelectObject(dc, fPen);
  PortSelectObject(dc, fFont);
}

// The port made its brush and pen and deletes them when it releases its
// context; the font is the font cache's.
void TPortDCSaver::DropPortObjects() {
  if (!fPortOwned) return;
  platform::DeleteObject(fBrush);
  platform::DeleteObject(fPen);
}
